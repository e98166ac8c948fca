#include "engine/nodes/Sprite.h"

#include <gtest/gtest.h>

#include "NodesFixture.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/FrameImage.h"
#include "engine/resources/Image.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace mp::test {
namespace {

std::vector<uint8_t> pngBytes(int width, int height) {
    return encodePng(Image{width, height, patternPixels(width, height)});
}

// A format 2 sheet over a 64 x 32 PVR texture in a CCZ container, as the art pack ships.
// "btn_ok" is trimmed (a 20 x 10 cell of a 24 x 12 image, moved 1 right and 1 down);
// "bar" is stored turned 90 degrees (upright it is 8 wide and 16 high).
void writeSheet(TempDir& dir) {
    auto frame = [](const std::string& name, const std::string& rect, const std::string& offset, bool rotated,
                    const std::string& source) {
        return "<key>" + name + "</key><dict><key>frame</key><string>" + rect + "</string><key>offset</key><string>" +
               offset + "</string><key>rotated</key>" + (rotated ? "<true/>" : "<false/>") +
               "<key>sourceColorRect</key><string>{{0,0},{1,1}}</string>" + "<key>sourceSize</key><string>" + source +
               "</string></dict>\n";
    };
    dir.write("ui/Sheet.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>\n" +
                  frame("btn_ok", "{{2,2},{20,10}}", "{1,-1}", false, "{24,12}") +
                  frame("bar", "{{30,0},{8,16}}", "{0,0}", true, "{8,16}") +
                  "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
                  "<key>textureFileName</key><string>Sheet.pvr.ccz</string>"
                  "<key>size</key><string>{64,32}</string></dict></dict></plist>\n");
    dir.write("ui/Sheet.pvr.ccz", makePvrCcz(64, 32, patternPixels(64, 32)));
}

class SpriteTest : public NodesTest {};

// Every way of asking for an image that does not exist: one log line naming it, and a
// visible stand-in that keeps a usable size and still answers to its name.
TEST_F(SpriteTest, MissingImagesGiveAPlaceholderAndOneLogLine) {
    struct Case {
        const char* how;
        std::function<RefPtr<Sprite>()> make;
        const char* name;
    };
    const std::vector<Case> cases = {
        {"create(name)", [] { return Sprite::create("card_99.pvr.ccz"); }, "card_99.pvr.ccz"},
        {"frame name", [] { return Sprite::createWithSpriteFrameName("Popup_Board_S.pvr.ccz"); },
         "Popup_Board_S.pvr.ccz"},
        {"file", [] { return Sprite::createWithFile("R-18/r-18.pvr.ccz"); }, "R-18/r-18.pvr.ccz"},
        {"setSpriteFrame(name)",
         [this] {
             makeFrame("card_00", 10, 10);
             RefPtr<Sprite> s = Sprite::create("card_00");
             s->setSpriteFrame("card_77");
             return s;
         },
         "card_77"},
        {"setTexture(file)",
         [] {
             RefPtr<Sprite> s = Sprite::create();
             s->setTexture("p_1_1.png");
             return s;
         },
         "p_1_1.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        LogCapture log;
        RefPtr<Sprite> sprite = c.make();
        ASSERT_TRUE(sprite);
        ASSERT_EQ(log.count(), 1u);
        EXPECT_NE(log.lines()[0].find(c.name), std::string::npos) << log.lines()[0];
        EXPECT_TRUE(sprite->isPlaceholder());
        EXPECT_EQ(sprite->getImageName(), c.name);
        EXPECT_EQ(sprite->getContentSize(), Sprite::kPlaceholderSize);
        recorder.clear();
        drawAlone(sprite);
        ASSERT_EQ(recorder.quads.size(), 1u);
        EXPECT_EQ(recorder.quads[0].quad.texture, TextureCache::instance().placeholder());
        EXPECT_EQ(recorder.quads[0].quad.destination, Rect(0, 0, 64, 64));
    }
}

TEST_F(SpriteTest, AFrameIsTriedFirstThenAFileOfThatName) {
    assets.write("Login_Bg.png", pngBytes(30, 20));
    LogCapture log;
    RefPtr<Sprite> fromFile = Sprite::create("Login_Bg.png");
    EXPECT_FALSE(fromFile->isPlaceholder());
    EXPECT_EQ(fromFile->getContentSize(), Size(30, 20));
    EXPECT_EQ(fromFile->getTexture(), TextureCache::instance().getTextureForKey("Login_Bg.png"));

    // Once a frame of the same name exists, it wins over the file.
    SpriteFrame* frame = makeFrame("Login_Bg.png", 12, 6);
    RefPtr<Sprite> fromFrame = Sprite::create("Login_Bg.png");
    EXPECT_EQ(fromFrame->getSpriteFrame(), frame);
    EXPECT_EQ(fromFrame->getContentSize(), Size(12, 6));
    EXPECT_EQ(log.count(), 0u);
}

TEST_F(SpriteTest, SheetFramesKeepTheirOriginalSizeTrimAndRotation) {
    writeSheet(assets);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui/Sheet.plist"));

    RefPtr<Sprite> ok = Sprite::create("btn_ok");
    EXPECT_FALSE(ok->isPlaceholder());
    EXPECT_EQ(ok->getContentSize(), Size(24, 12));  // the untrimmed size: children lay out against it
    EXPECT_EQ(ok->getTextureRect(), Rect(2, 2, 20, 10));

    struct Case {
        bool flipX, flipY;
        Rect destination;
    };
    // The 20 x 10 cell sits 2 + 1 from the left and 1 - 1 from the bottom of its 24 x 12
    // box; flipping mirrors its place in the box.
    for (const Case& c : {Case{false, false, Rect(3, 0, 20, 10)}, Case{true, false, Rect(1, 0, 20, 10)},
                          Case{false, true, Rect(3, 2, 20, 10)}}) {
        ok->setFlippedX(c.flipX);
        ok->setFlippedY(c.flipY);
        recorder.clear();
        drawAlone(ok);
        ASSERT_EQ(recorder.quads.size(), 1u);
        const TextureQuad& q = recorder.quads[0].quad;
        EXPECT_EQ(q.destination, c.destination) << c.flipX << c.flipY;
        EXPECT_EQ(q.sourcePixels, Rect(2, 2, 20, 10));
        EXPECT_EQ(q.flipX, c.flipX);
        EXPECT_EQ(q.flipY, c.flipY);
        EXPECT_FALSE(q.rotated);
    }

    RefPtr<Sprite> bar = Sprite::create("bar");
    EXPECT_EQ(bar->getContentSize(), Size(8, 16));
    recorder.clear();
    drawAlone(bar);
    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_TRUE(recorder.quads[0].quad.rotated);
    EXPECT_EQ(recorder.quads[0].quad.sourcePixels, Rect(30, 0, 8, 16));
    EXPECT_EQ(recorder.quads[0].quad.destination, Rect(0, 0, 8, 16));
}

// Parts of an upright image map into the turned block the sheet stores: the block is 16
// wide and 8 high at (30, 0); upright (x, y) sits at (16 - y, x) in it.
TEST_F(SpriteTest, PartsOfARotatedCellMapIntoTheStoredBlock) {
    Texture* texture = makeTexture("sheet", 64, 32);
    RefPtr<SpriteFrame> frame = SpriteFrame::create(texture, Rect(30, 0, 8, 16), true, Vec2(), Size(8, 16));
    struct Case {
        const char* part;
        Rect upright, stored;
    };
    for (const Case& c : {Case{"whole", Rect(0, 0, 8, 16), Rect(30, 0, 8, 16)},
                          Case{"left half", Rect(0, 0, 4, 16), Rect(30, 0, 4, 16)},
                          Case{"right half", Rect(4, 0, 4, 16), Rect(30, 4, 4, 16)},
                          Case{"top half", Rect(0, 0, 8, 8), Rect(38, 0, 8, 8)},
                          Case{"bottom quarter", Rect(0, 12, 8, 4), Rect(30, 0, 8, 4)}}) {
        EXPECT_EQ(frameSourceRect(*frame, c.upright), c.stored) << c.part;
    }
    RefPtr<SpriteFrame> plain = SpriteFrame::create(texture, Rect(30, 0, 8, 16), false, Vec2(), Size(8, 16));
    EXPECT_EQ(frameSourceRect(*plain, Rect(4, 8, 4, 8)), Rect(34, 8, 4, 8));
}

TEST_F(SpriteTest, SetTextureResetsTheRectToTheNewTexture) {
    writeSheet(assets);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("ui/Sheet.plist"));
    RefPtr<Sprite> photo = Sprite::create("btn_ok");  // a cell of a larger sheet
    Texture* downloaded = makeTexture("p_42_1.png", 90, 120);
    photo->setTexture(downloaded);
    EXPECT_EQ(photo->getTexture(), downloaded);
    EXPECT_EQ(photo->getTextureRect(), Rect(0, 0, 90, 120));
    EXPECT_EQ(photo->getContentSize(), Size(90, 120));
    EXPECT_EQ(photo->getImageName(), "p_42_1.png");

    photo->setTextureRect(Rect(10, 20, 30, 40));
    EXPECT_EQ(photo->getContentSize(), Size(30, 40));
    Texture* replaced = makeTexture("p_42_2.png", 50, 60);
    photo->setTexture(replaced);
    EXPECT_EQ(photo->getTextureRect(), Rect(0, 0, 50, 60));
    EXPECT_EQ(photo->getContentSize(), Size(50, 60));
    recorder.clear();
    drawAlone(photo);
    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_EQ(recorder.quads[0].quad.sourcePixels, Rect(0, 0, 50, 60));
    EXPECT_EQ(recorder.quads[0].quad.destination, Rect(0, 0, 50, 60));

    // No texture: nothing is drawn, rather than the previous picture.
    photo->setTexture(static_cast<Texture*>(nullptr));
    EXPECT_EQ(photo->getTexture(), nullptr);
    recorder.clear();
    drawAlone(photo);
    EXPECT_TRUE(recorder.quads.empty());
}

// A photo replaced by a card frame must not stay in memory because the sprite remembers
// the photo's name.
TEST_F(SpriteTest, AnImageNoLongerShownIsNotKeptAlive) {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(makeTexture("p_7_1.png", 20, 20));
    EXPECT_EQ(sprite->getImageName(), "p_7_1.png");
    sprite->setSpriteFrame(makeFrame("card_10", 10, 10));
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().getTextureForKey("p_7_1.png"), nullptr);
    EXPECT_NE(TextureCache::instance().getTextureForKey("card_10.texture"), nullptr);
    EXPECT_EQ(sprite->getImageName(), "");
}

TEST_F(SpriteTest, DrawsWithItsColourAndOpacity) {
    makeFrame("ico_heart", 10, 10);
    RefPtr<Sprite> heart = Sprite::create("ico_heart");
    heart->setColor(Color3B{127, 127, 127});
    heart->setOpacity(96);
    drawAlone(heart);
    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_EQ(recorder.quads[0].quad.color, (Color4B{127, 127, 127, 96}));

    heart->setOpacity(0);  // fully faded: nothing reaches the renderer
    recorder.clear();
    drawAlone(heart);
    EXPECT_TRUE(recorder.quads.empty());
}

// An animation on an empty host sprite: frames show through the hook, the content size
// follows the frame, and a restoring animation gives back the original image and name.
TEST_F(SpriteTest, AnimationFramesShowThroughTheHookAndRestore) {
    makeFrame("Bomb00", 20, 20);
    makeFrame("Bomb01", 30, 30);
    makeFrame("card_05", 40, 60);
    RefPtr<Sprite> host = Sprite::create("card_05");
    scene->addChild(host);
    RefPtr<Animation> bomb = Animation::createWithFrameNames({"Bomb00", "Bomb01"}, 0.1f);
    bomb->setRestoreOriginalFrame(true);
    host->runAction(Animate::create(bomb));

    frames(1);
    EXPECT_EQ(host->getSpriteFrame(), SpriteFrameCache::instance().getSpriteFrameByName("Bomb00"));
    EXPECT_EQ(host->getContentSize(), Size(20, 20));
    EXPECT_EQ(host->getImageName(), "");  // a frame object, not a name
    frames(6);
    EXPECT_EQ(host->getSpriteFrame(), SpriteFrameCache::instance().getSpriteFrameByName("Bomb01"));
    EXPECT_EQ(host->getContentSize(), Size(30, 30));
    frames(6);  // 0.2 s: done, restored
    EXPECT_EQ(host->getImageName(), "card_05");
    EXPECT_EQ(host->getContentSize(), Size(40, 60));

    RefPtr<Sprite> empty = Sprite::create();
    scene->addChild(empty);
    EXPECT_EQ(empty->getContentSize(), Size());
    empty->runAction(Animate::create(bomb));
    frames(1);
    EXPECT_EQ(empty->getContentSize(), Size(20, 20));
    frames(12);
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);  // restored to showing nothing
}

}  // namespace
}  // namespace mp::test
