/*
 * Writes small sprite sheets and textures into a temporary folder, loads them through the sprite
 * frame and texture caches, and checks the frames, textures and log lines that come out. The
 * string builders assemble property list XML in pieces, so a test can swap in one odd frame or
 * metadata block and keep the rest valid. The fixture points the file search at its own folder and
 * empties both shared caches around each test. The format test goes straight to the parser, with
 * no files or textures.
 */
#include "engine/resources/SpriteSheet.h"

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"

namespace mp {
namespace {

// Both arguments are pasted in unescaped, so they must be ready-made key and value pairs. Frames
// come before metadata, so a reader meets them before the format number.
std::string plist(const std::string& frames, const std::string& metadata) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "  <key>frames</key>\n  <dict>\n" +
           frames + "  </dict>\n  <key>metadata</key>\n  <dict>\n" + metadata + "  </dict>\n</dict>\n</plist>\n";
}

// The geometry goes in as text, so a malformed value such as {{0,0},{4}} can reach the parser. The
// sourceColorRect value is a fixed filler on which the tests assert nothing.
std::string format2Frame(const std::string& name, const std::string& frame, const std::string& offset, bool rotated,
                         const std::string& sourceSize) {
    return "    <key>" + name + "</key>\n    <dict>\n" + "      <key>frame</key><string>" + frame + "</string>\n" +
           "      <key>offset</key><string>" + offset + "</string>\n" + "      <key>rotated</key>" +
           (rotated ? "<true/>" : "<false/>") + "\n" +
           "      <key>sourceColorRect</key><string>{{0,0},{1,1}}</string>\n" + "      <key>sourceSize</key><string>" +
           sourceSize + "</string>\n    </dict>\n";
}

// The size entry stays {64,32} whatever the texture measures. A sheet over the 32 by 32
// Sheet.pvr.ccz thus claims twice its width, and a frame ending at x = 34 is caught only if the
// limit comes from the loaded texture.
std::string format2Metadata(const std::string& texture) {
    return "    <key>format</key><integer>2</integer>\n"
           "    <key>realTextureFileName</key><string>" +
           texture +
           "</string>\n"
           "    <key>size</key><string>{64,32}</string>\n"
           "    <key>textureFileName</key><string>" +
           texture + "</string>\n";
}

// The asset generator's output: a format 2 sheet over a PVR v3 RGBA8888 texture in CCZ.
std::string loginSheet() {
    // The second frame is rotated: its rect gives the upright size, 8 by 16, so on the texture it
    // covers 16 by 8, from x = 30 to 46.
    return plist(format2Frame("btn_ok.png", "{{2,2},{20,10}}", "{1,-1}", false, "{24,12}") +
                     format2Frame("Login_Progress00", "{{30,0},{8,16}}", "{0,0}", true, "{16,8}"),
                 format2Metadata("Login.pvr.ccz"));
}

// Members are constructed before SetUp, so dir already has a path there. They are destroyed after
// TearDown in reverse order, guard first, while dir still exists.
class SpriteSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the test's folder: the generated art pack on the usual path has sheets of the same names.
        FileUtils::instance().setSearchPaths({dir.path()});
        // Several tests reuse Login.plist and btn_ok.png. A sheet left from an earlier test would
        // count as already read, and its new file would be ignored.
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAll();
    }
    void TearDown() override {
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAll();
    }
    test::TempDir dir;
    test::SearchPathGuard guard;
};

// The sheet lies in the ui folder but names its texture as plain Login.pvr.ccz. No such file
// exists at the top level, so loading works only if the sheet's folder is put in front.
TEST_F(SpriteSheetTest, GeneratedSheetLoadsItsFramesOverItsTexture) {
    dir.write("ui/Login.plist", loginSheet());
    std::vector<uint8_t> pixels = test::patternPixels(64, 32);
    dir.write("ui/Login.pvr.ccz", test::makePvrCcz(64, 32, pixels));

    SpriteFrameCache& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("ui/Login.plist"));
    SpriteFrame* ok = frames.getSpriteFrameByName("btn_ok.png");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->rect(), Rect(2, 2, 20, 10));
    EXPECT_EQ(ok->offset(), Vec2(1, -1));
    EXPECT_FALSE(ok->rotated());
    EXPECT_EQ(ok->originalSize(), Size(24, 12));
    ASSERT_NE(ok->texture(), nullptr);
    EXPECT_EQ(ok->texture()->pixelsWide(), 64);
    EXPECT_EQ(ok->texture()->pixelsHigh(), 32);
    EXPECT_EQ(ok->texture()->rgba(), pixels);
    // The texture is named relative to the sheet's folder and cached under that name.
    EXPECT_EQ(TextureCache::instance().getTextureForKey("ui/Login.pvr.ccz"), ok->texture());

    SpriteFrame* progress = frames.getSpriteFrameByName("Login_Progress00");
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->rotated());
    // Rotation is reported by the flag alone; the rect keeps the sheet's width and height
    // unswapped.
    EXPECT_EQ(progress->rect(), Rect(30, 0, 8, 16));
    EXPECT_EQ(progress->texture(), ok->texture());

    EXPECT_TRUE(frames.hasSpriteFrame("btn_ok.png"));
    EXPECT_FALSE(frames.hasSpriteFrame("btn_cancel.png"));
    EXPECT_EQ(frames.getSpriteFrameByName("btn_cancel.png"), nullptr);
}

// Frames keep their texture alive. The purge of unused textures therefore runs twice: once while
// btn_ok.png still holds the texture, and once after the sheet is removed.
TEST_F(SpriteSheetTest, RemovingASheetDropsItsFramesAndFreesItsTexture) {
    dir.write("Login.plist", loginSheet());
    dir.write("Login.pvr.ccz", test::makePvrCcz(64, 32, test::patternPixels(64, 32)));
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("Login.plist"));
    // Another sheet later takes one of the names over: removing Login must leave it.
    RefPtr<SpriteFrame> other = SpriteFrame::create(TextureCache::instance().placeholder());
    // This replaces the sheet's own frame under that name. Removal by file cannot go by name
    // alone; it has to notice that the entry is no longer the frame the sheet added.
    frames.addSpriteFrame(other, "Login_Progress00");

    TextureCache::instance().removeUnusedTextures();
    EXPECT_NE(TextureCache::instance().getTextureForKey("Login.pvr.ccz"), nullptr) << "frames still use it";

    frames.removeSpriteFramesFromFile("Login.plist");
    EXPECT_FALSE(frames.hasSpriteFrame("btn_ok.png"));
    EXPECT_EQ(frames.getSpriteFrameByName("Login_Progress00"), other.get());
    TextureCache::instance().removeUnusedTextures();
    EXPECT_EQ(TextureCache::instance().getTextureForKey("Login.pvr.ccz"), nullptr);
}

// Each half leaves out a file on purpose. Popup has no Popup.pvr.ccz, so the search must move on
// to Popup.png; Rank has no texture file at all, so only the cached entry can satisfy it.
TEST_F(SpriteSheetTest, TextureComesFromTheCacheOrTheSheetsBaseName) {
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    // No texture name in the metadata: the .pvr.ccz of the same base name, then the .png.
    dir.write("Popup.plist", plist(format2Frame("a", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}"),
                                   "<key>format</key><integer>2</integer>\n"));
    Image png{8, 8, test::patternPixels(8, 8)};
    dir.write("Popup.png", encodePng(png));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("Popup.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("a")->texture()->key(), "Popup.png");

    // A texture already in the cache is used without any file.
    RefPtr<Texture> preloaded = Texture::create("Rank.pvr.ccz", 16, 16, test::patternPixels(16, 16));
    TextureCache::instance().addTexture(preloaded, "Rank.pvr.ccz");
    dir.write("Rank.plist",
              plist(format2Frame("r", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}"), format2Metadata("Rank.pvr.ccz")));
    ASSERT_TRUE(frames.addSpriteFramesWithFile("Rank.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("r")->texture(), preloaded.get());
}

// Format 0 spells each number as its own entry, format 1 uses brace strings, and format 3 renames
// the entries and adds rotation and aliases. In the format 0 case an original height of -8 must
// come back as 8, while the offset keeps its -1.
TEST_F(SpriteSheetTest, OlderAndNewerSheetFormatsRead) {
    struct Case {
        const char* name;
        int format;
        std::string frame;
        Rect rect;
        bool rotated;
        Vec2 offset;
        Size original;
    } cases[] = {
        {"format 0", 0,
         "<key>x</key><integer>1</integer><key>y</key><integer>2</integer><key>width</key><integer>5</integer>"
         "<key>height</key><integer>6</integer><key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>"
         "<key>originalWidth</key><integer>7</integer><key>originalHeight</key><integer>-8</integer>",
         Rect(1, 2, 5, 6), false, Vec2(0.5f, -1), Size(7, 8)},
        {"format 1", 1,
         "<key>frame</key><string>{{3,4},{5,6}}</string><key>offset</key><string>{1,2}</string>"
         "<key>sourceSize</key><string>{9,9}</string>",
         Rect(3, 4, 5, 6), false, Vec2(1, 2), Size(9, 9)},
        {"format 3", 3,
         "<key>aliases</key><array><string>alias_a</string></array>"
         "<key>spriteOffset</key><string>{-1,1}</string><key>spriteSize</key><string>{5,6}</string>"
         "<key>spriteSourceSize</key><string>{10,12}</string><key>textureRect</key><string>{{7,8},{5,6}}</string>"
         "<key>textureRotated</key><true/>",
         Rect(7, 8, 5, 6), true, Vec2(-1, 1), Size(10, 12)},
    };
    for (const Case& c : cases) {
        std::string xml = plist("<key>f</key><dict>" + c.frame + "</dict>\n",
                                "<key>format</key><integer>" + std::to_string(c.format) + "</integer>\n");
        std::string error;
        auto sheet = parseSpriteSheet(xml, &error);
        ASSERT_TRUE(sheet) << c.name << ": " << error;
        ASSERT_FALSE(sheet->frames.empty()) << c.name;
        const SpriteSheetFrame& f = sheet->frames.front();
        EXPECT_EQ(f.name, "f") << c.name;
        EXPECT_EQ(f.rect, c.rect) << c.name;
        EXPECT_EQ(f.rotated, c.rotated) << c.name;
        EXPECT_EQ(f.offset, c.offset) << c.name;
        EXPECT_EQ(f.originalSize, c.original) << c.name;
        // An alias becomes a full entry with the same rect, placed after the frame it belongs to,
        // so one dict with one alias yields two frames.
        if (c.format == 3) {
            ASSERT_EQ(sheet->frames.size(), 2u);
            EXPECT_EQ(sheet->frames[1].name, "alias_a");
            EXPECT_EQ(sheet->frames[1].rect, c.rect);
        }
    }
}

// In several cases a valid frame stands before the bad one. A count of zero then shows that the
// whole sheet is checked before the first frame is added.
TEST_F(SpriteSheetTest, BrokenSheetsAddNothingAndSayWhy) {
    dir.write("Sheet.pvr.ccz", test::makePvrCcz(32, 32, test::patternPixels(32, 32)));
    std::string goodFrame = format2Frame("ok", "{{0,0},{4,4}}", "{0,0}", false, "{4,4}");
    // The bounds cases use a 32 by 32 texture. The plain frame at x = 30 is 4 wide and ends at 34.
    // The rotated one at x = 20 would end at 24 if upright, but it lies 16 wide and ends at 36, so
    // a check that ignored rotation would let it through.
    struct Case {
        const char* name;
        std::string xml;
    } cases[] = {
        {"not a plist", "this is not xml"},
        {"cut short", loginSheet().substr(0, 200)},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>"},
        {"frames not a dict", "<plist><dict><key>frames</key><array/></dict></plist>"},
        {"frame not a dict", plist(goodFrame + "<key>bad</key><string>x</string>", format2Metadata("Sheet.pvr.ccz"))},
        {"frame rect malformed", plist(goodFrame + format2Frame("bad", "{{0,0},{4}}", "{0,0}", false, "{4,4}"),
                                       format2Metadata("Sheet.pvr.ccz"))},
        {"frame member missing",
         plist(goodFrame + "<key>bad</key><dict><key>frame</key><string>{{0,0},{4,4}}</string></dict>",
               format2Metadata("Sheet.pvr.ccz"))},
        {"rotated not a bool",
         plist(
             "<key>bad</key><dict><key>frame</key><string>{{0,0},{4,4}}</string><key>offset</key><string>{0,0}</string>"
             "<key>rotated</key><string>yes</string><key>sourceSize</key><string>{4,4}</string></dict>",
             format2Metadata("Sheet.pvr.ccz"))},
        {"negative size",
         plist(format2Frame("bad", "{{0,0},{-4,4}}", "{0,0}", false, "{4,4}"), format2Metadata("Sheet.pvr.ccz"))},
        {"frame outside the texture", plist(goodFrame + format2Frame("bad", "{{30,0},{4,4}}", "{0,0}", false, "{4,4}"),
                                            format2Metadata("Sheet.pvr.ccz"))},
        {"rotated frame outside the texture",
         plist(format2Frame("bad", "{{20,0},{4,16}}", "{0,0}", true, "{4,16}"), format2Metadata("Sheet.pvr.ccz"))},
        {"unknown format", plist(goodFrame, "<key>format</key><integer>9</integer>")},
        {"texture missing", plist(goodFrame, format2Metadata("Nowhere.pvr.ccz"))},
    };
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    int index = 0;
    for (const Case& c : cases) {
        // A fresh name for each case, with no texture of its base name beside it.
        std::string name = "case" + std::to_string(index++) + ".plist";
        dir.write(name, c.xml);
        // A new capture in each round ties the count of one to this sheet: a failure is reported
        // once, and the line names the file.
        test::LogCapture logs;
        EXPECT_FALSE(frames.addSpriteFramesWithFile(name)) << c.name;
        EXPECT_EQ(logs.count(), 1u) << c.name;
        EXPECT_TRUE(logs.contains(name)) << c.name;
        EXPECT_EQ(frames.count(), 0u) << c.name << ": a broken sheet must add nothing";
    }
    test::LogCapture logs;
    EXPECT_FALSE(frames.addSpriteFramesWithFile("absent.plist"));
    EXPECT_EQ(logs.count(), 1u);
}

TEST_F(SpriteSheetTest, ASheetIsReadOnce) {
    dir.write("Login.plist", loginSheet());
    dir.write("Login.pvr.ccz", test::makePvrCcz(64, 32, test::patternPixels(64, 32)));
    SpriteFrameCache& frames = SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("Login.plist"));
    SpriteFrame* first = frames.getSpriteFrameByName("btn_ok.png");
    // Shared sheets are added by several screens; the frames handed out stay the same objects.
    dir.write("Login.plist", "garbage now");
    // The file now holds text that would not parse, so a true result means it was not read again.
    // The pointer check also rules out a rebuilt frame under the same name.
    EXPECT_TRUE(frames.addSpriteFramesWithFile("Login.plist"));
    EXPECT_EQ(frames.getSpriteFrameByName("btn_ok.png"), first);
}

}  // namespace
}  // namespace mp
