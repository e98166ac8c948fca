// The window renderer, drawing into an off-screen canvas: orientation of textures through
// flips, rotation and sheet cells stored turned; colour and opacity; the point-to-pixel
// stretch; clipping; nine-slice boxes; uploads per pixel generation; TrueType and bitmap
// text.
#include <cstdlib>
#include <functional>
#include <vector>

#include "CanvasFixture.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/Texture.h"

using namespace mp;

namespace desktoptest {
namespace {

// Draws small scenes into an off-screen canvas and checks single pixels or counts of matching
// pixels. Most tests build a texture from a function of x and y, put a node showing it into the
// fixture's scene, call drawFrame and sample with at; the clip tests call the renderer directly
// instead. Node positions and clips are in window points with y up, while textures and sampled
// pixels count y from the top, so a point's y has to be turned over to find its pixel. Tests that
// need another canvas size call open before they add nodes.
constexpr Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};
constexpr Color4B kBlack{0, 0, 0, 255};

// Builds a texture by asking `pixel` for each texel, row by row from the top. The function is
// called only while the texture is being built, so it may capture locals by reference.
RefPtr<Texture> makeTexture(const char* key, int w, int h, const std::function<Color4B(int x, int y)>& pixel) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const Color4B c = pixel(x, y);
            // Four bytes per texel, rows without padding: in a texture 32 wide, texel (3, 2)
            // starts at byte (2 * 32 + 3) * 4 = 268.
            uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    }
    return Texture::create(key, w, h, std::move(rgba));
}

// The image every orientation case starts from: red, green / blue, white quarters (y down).
Color4B quarter(int x, int y, int w, int h) {
    // The middle column and row belong to the right and bottom halves: in a 32 x 32 image x = 15
    // is still left and x = 16 is right.
    const bool right = x >= w / 2, bottom = y >= h / 2;
    if (!bottom) return right ? kGreen : kRed;
    return right ? kWhite : kBlue;
}

// Colours by their place on the screen, not by their place in the image.
struct Quarters {
    Color4B topLeft, topRight, bottomLeft, bottomRight;
};

// One way to place the quartered image and what must then be seen. The expected colours are those
// after flip, rotation and unturning of the cell together.
struct OrientationCase {
    const char* name;
    bool flipX, flipY;
    // In degrees, positive turning clockwise on the screen.
    float rotation;
    bool storedTurned;  // the sheet keeps the cell turned 90 degrees clockwise
    Quarters seen;
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OrientationCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const OrientationCase& c, std::ostream* os) { *os << c.name; }

class OrientationTest : public CanvasTest, public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(OrientationTest, QuartersLandWhereTheNodeAsks) {
    const OrientationCase& c = GetParam();
    // A 32 x 32 image, or the same image stored turned in a 32 x 32 cell of a wider sheet
    // (the cell sits at x = 16 so that a wrong origin shows).
    RefPtr<Texture> texture;
    RefPtr<SpriteFrame> frame;
    if (!c.storedTurned) {
        // The texture is exactly the image, so the frame below covers all of it.
        texture = makeTexture("upright", 32, 32, [](int x, int y) { return quarter(x, y, 32, 32); });
        frame = SpriteFrame::create(texture, Rect(0, 0, 32, 32), false, Vec2(), Size(32, 32));
    } else {
        // Image point (x, y) is stored at (cellHeight - 1 - y, x) inside the cell.
        texture = makeTexture("turned", 64, 32, [](int sx, int sy) {
            // Magenta is none of the four quarter colours, so a frame that samples outside its
            // cell fails the comparison instead of passing by chance.
            if (sx < 16 || sx >= 48) return Color4B{255, 0, 255, 255};
            const int cellX = sx - 16;
            // The inverse of the mapping above: cellX = 31 - y and sy = x, so x = sy and y = 31 -
            // cellX. The cell's top right texel (sx 47, sy 0) gives image point (0, 0), red; its
            // top left (sx 16, sy 0) gives (0, 31), blue.
            return quarter(sy, 31 - cellX, 32, 32);
        });
        // The true tells the frame that its cell is stored turned; the sprite made from it must
        // look the same as one made from the upright texture.
        frame = SpriteFrame::create(texture, Rect(16, 0, 32, 32), true, Vec2(), Size(32, 32));
    }
    RefPtr<Sprite> sprite = Sprite::createWithSpriteFrame(frame);
    sprite->setPosition(32, 32);
    sprite->setScale(1.5f);  // 48 x 48 pixels around the centre
    sprite->setFlippedX(c.flipX);
    sprite->setFlippedY(c.flipY);
    sprite->setRotation(c.rotation);
    scene->addChild(sprite);
    drawFrame();

    // The sprite covers pixels 8 to 56 both ways. 20 and 44 lie 12 pixels either side of the
    // centre at 32, the middle of each 24-pixel quarter and far from blended borders, while (4, 4)
    // lies outside.
    EXPECT_TRUE(colorNear(at(20, 20), c.seen.topLeft)) << "top left";
    EXPECT_TRUE(colorNear(at(44, 20), c.seen.topRight)) << "top right";
    EXPECT_TRUE(colorNear(at(20, 44), c.seen.bottomLeft)) << "bottom left";
    EXPECT_TRUE(colorNear(at(44, 44), c.seen.bottomRight)) << "bottom right";
    EXPECT_TRUE(colorNear(at(4, 4), kBlack)) << "outside the sprite stays clear";
}

// The three turned-cell rows expect the same colours as plain, flipX and rotated90, since the way
// a sheet stores a cell must not show. The lambda at the end turns each case's name into the
// test's name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sprites, OrientationTest,
    ::testing::Values(OrientationCase{"plain", false, false, 0, false, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"flipX", true, false, 0, false, {kGreen, kRed, kWhite, kBlue}},
                      OrientationCase{"flipY", false, true, 0, false, {kBlue, kWhite, kRed, kGreen}},
                      OrientationCase{"flipBoth", true, true, 0, false, {kWhite, kBlue, kGreen, kRed}},
                      // Clockwise on screen: the top-left quarter moves to the top right.
                      OrientationCase{"rotated90", false, false, 90, false, {kBlue, kRed, kWhite, kGreen}},
                      OrientationCase{"rotated180", false, false, 180, false, {kWhite, kBlue, kGreen, kRed}},
                      OrientationCase{"rotatedMinus90", false, false, -90, false, {kGreen, kWhite, kRed, kBlue}},
                      OrientationCase{"turnedCell", false, false, 0, true, {kRed, kGreen, kBlue, kWhite}},
                      OrientationCase{"turnedCellFlipX", true, false, 0, true, {kGreen, kRed, kWhite, kBlue}},
                      OrientationCase{"turnedCellRotated90", false, false, 90, true, {kBlue, kRed, kWhite, kGreen}}),
    [](const ::testing::TestParamInfo<OrientationCase>& testCase) { return std::string(testCase.param.name); });

TEST_F(CanvasTest, TurnedQuadsReachingTheLastRowAndColumnDrawTheEdgeTexels) {
    // Turned by a hair so that the quad goes through the triangle path, over the whole
    // canvas: its texture coordinates reach the texture's far edges.
    open(Size(576, 1024), 576, 1024);
    // Blue is tested first, so the corner texel (575, 1023) belongs to the blue row. Drawn one
    // texel to a pixel, each edge colour is only a single pixel wide on the canvas.
    RefPtr<Texture> texture = makeTexture("edges", 576, 1024, [](int x, int y) {
        return y == 1023 ? kBlue : x == 575 ? kGreen : kRed;
    });
    RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(288, 512);
    // At 512 pixels from the centre 0.001 degrees moves a point by about 0.009 pixels: the sprite
    // counts as rotated, yet every texel still lands on its own pixel.
    sprite->setRotation(0.001f);
    scene->addChild(sprite);
    drawFrame();
    EXPECT_TRUE(colorNear(at(288, 512), kRed));
    // The wide tolerance of 40 leaves room for some blending with the neighbouring red, but a red
    // or black pixel would still fail.
    EXPECT_TRUE(colorNear(at(288, 1023), kBlue, 40)) << "the last row";
    EXPECT_TRUE(colorNear(at(575, 300), kGreen, 40)) << "the last column";
}

TEST_F(CanvasTest, SkewedSpritesAreParallelograms) {
    RefPtr<Sprite> sprite = Sprite::createWithTexture(makeTexture("solid", 32, 32, [](int, int) { return kRed; }));
    sprite->setPosition(32, 32);
    sprite->setSkewX(30);
    scene->addChild(sprite);
    drawFrame();
    // Scans a row from the left and returns the first x that is more than half red, or -1 for a
    // row without any. The ASSERT_GE lines below keep a -1 out of the slant calculation.
    auto leftmostRed = [&](int y) {
        for (int x = 0; x < 64; ++x) {
            if (at(x, y).r > 128) return x;
        }
        return -1;
    };
    // The sprite spans rows 16 to 48, so both rows lie two pixels inside its edges.
    const int top = leftmostRed(18), bottom = leftmostRed(46);
    ASSERT_GE(top, 0);
    ASSERT_GE(bottom, 0);
    // 28 rows apart, tan(30 degrees) * 28 = 16 pixels of slant.
    EXPECT_NEAR(std::abs(top - bottom), 16, 2);
    int red = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) red += at(x, y).r > 128 ? 1 : 0;
    }
    // A skew slides rows sideways without changing their length, so about 32 * 32 = 1024 pixels
    // stay red. The 64 allowed covers edge pixels that fall on either side of the threshold.
    EXPECT_NEAR(red, 32 * 32, 64) << "skewing keeps the area";
}

TEST_F(CanvasTest, ColourAndOpacityTintTheTexels) {
    RefPtr<Texture> white = makeTexture("white", 8, 8, [](int, int) { return kWhite; });
    RefPtr<Sprite> sprite = Sprite::createWithTexture(white);
    sprite->setScale(4);
    sprite->setPosition(32, 32);
    // Colour multiplies the white texel and opacity scales the result: green is 128 * 128 / 255,
    // about 64, and red is 255 * 128 / 255 = 128.
    sprite->setColor(Color3B{255, 128, 0});
    sprite->setOpacity(128);
    scene->addChild(sprite);
    drawFrame();
    // Half of (255, 128, 0) over black.
    EXPECT_TRUE(colorNear(at(32, 32), Color4B{128, 64, 0, 255}));
}

TEST_F(CanvasTest, WindowPointsStretchOverThePixelsWithYUp) {
    // A design-shaped window drawn at half size: the lower-left quarter of the points is the
    // lower-left quarter of the picture.
    open(Size(576, 1024), 288, 512);
    // The layer starts at the window's origin, the lower left. At half size its 288 x 512 points
    // cover pixels x 0 to 144 and y 256 to 512, so (130, 260) is just inside, (150, 500) six
    // pixels too far right and (10, 240) sixteen too high.
    RefPtr<LayerColor> layer = LayerColor::create(Color4B{0, 200, 0, 255}, 288, 512);
    scene->addChild(layer);
    drawFrame();
    EXPECT_TRUE(colorNear(at(10, 500), Color4B{0, 200, 0, 255})) << "lower left is coloured";
    EXPECT_TRUE(colorNear(at(130, 260), Color4B{0, 200, 0, 255})) << "just inside the corner";
    EXPECT_TRUE(colorNear(at(150, 500), kBlack)) << "lower right is not";
    EXPECT_TRUE(colorNear(at(10, 240), kBlack)) << "upper left is not";
}

// Works on the renderer without a scene, so the clips are exactly those a test pushes. Each frame
// has to be opened with beginFrame and closed with endFrame before pixels are read.
class ClipTest : public CanvasTest {
protected:
    // Fills the whole window inside the clips given, in window points.
    void fillInside(const std::vector<Rect>& clips) {
        Renderer& r = canvas->renderer();
        r.beginFrame(Size(64, 64), Size(64, 64));
        // With the identity transform a clip's box is already in window points.
        for (const Rect& clip : clips) r.pushClip(clip, Transform::identity());
        r.drawRect(Rect(0, 0, 64, 64), kRed, Transform::identity());
        // One pop for each push, so that no clip is left when the marker below is drawn.
        for (size_t i = 0; i < clips.size(); ++i) r.popClip();
        // The marker covers points (0, 0) to (4, 4), which are pixel rows 60 to 64. Tests look for
        // it at pixel (1, 62).
        r.drawRect(Rect(0, 0, 4, 4), kBlue, Transform::identity());  // after the pops: unclipped
        r.endFrame();
    }
};

TEST_F(ClipTest, OneClipCutsToItsBox) {
    fillInside({Rect(16, 16, 32, 16)});  // points y up: pixels y 32..48
    EXPECT_TRUE(colorNear(at(20, 40), kRed));
    EXPECT_TRUE(colorNear(at(20, 20), kBlack)) << "above the clip";
    EXPECT_TRUE(colorNear(at(10, 40), kBlack)) << "left of the clip";
    EXPECT_TRUE(colorNear(at(1, 62), kBlue)) << "popping the clip lets drawing reach everywhere again";
}

TEST_F(ClipTest, NestedClipsIntersect) {
    // The clips span x 0 to 40 and 24 to 64, so only 24 to 40 may be red. The last check fails if
    // the inner clip replaces the outer one instead of narrowing it.
    fillInside({Rect(0, 0, 40, 64), Rect(24, 0, 40, 64)});
    EXPECT_TRUE(colorNear(at(30, 30), kRed)) << "inside both";
    EXPECT_TRUE(colorNear(at(10, 30), kBlack)) << "inside the outer only";
    EXPECT_TRUE(colorNear(at(50, 30), kBlack)) << "inside the inner only";
}

TEST_F(ClipTest, ClipsThatDoNotMeetDrawNothing) {
    // The overlap of x 0 to 20 and 40 to 60 is empty, and an empty clip must stop all drawing; if
    // it were taken for no clip, the whole row would be red.
    fillInside({Rect(0, 0, 20, 64), Rect(40, 0, 20, 64)});
    // Steps of 7 put samples inside the first clip (0, 7, 14), in the gap (21, 28, 35), inside the
    // second (42, 49, 56) and beyond both (63).
    for (int x = 0; x < 64; x += 7) EXPECT_TRUE(colorNear(at(x, 30), kBlack)) << "x " << x;
    EXPECT_TRUE(colorNear(at(1, 62), kBlue));
}

TEST_F(ClipTest, ClipOfATransformedNodeIsItsWindowBox) {
    Renderer& r = canvas->renderer();
    r.beginFrame(Size(64, 64), Size(64, 64));
    // A 16 x 16 box scaled by 2 and moved to (8, 8): the window box (8, 8)-(40, 40).
    const Transform world = Transform::translation(8, 8) * Transform::scaling(2, 2);
    // The factor on the right applies first: corner (16, 16) is scaled to (32, 32) and then moved
    // to (40, 40). The other order would give (48, 48), and the black check at x = 44 would fail.
    r.pushClip(Rect(0, 0, 16, 16), world);
    r.drawRect(Rect(0, 0, 64, 64), kRed, Transform::identity());
    r.popClip();
    r.endFrame();
    // Pixel row 30 is point 34, inside the box's 8 to 40, so between this check and the next only
    // x decides.
    EXPECT_TRUE(colorNear(at(36, 30), kRed));
    EXPECT_TRUE(colorNear(at(44, 30), kBlack));
    EXPECT_TRUE(colorNear(at(20, 20), kBlack)) << "pixel row 20 is point 44, above the box";
}

TEST_F(CanvasTest, NineSliceKeepsCornersAndStretchesTheCentre) {
    // A 30 x 30 image of nine 10 x 10 blocks of different colours.
    const Color4B blocks[3][3] = {{{200, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 200, 255}},
                                  {{200, 200, 0, 255}, {0, 200, 200, 255}, {200, 0, 200, 255}},
                                  {{100, 100, 100, 255}, {250, 250, 250, 255}, {50, 100, 150, 255}}};
    // Integer division picks the block: texel (25, 4) gives row 0 and column 2, the top right one.
    RefPtr<Texture> image = makeTexture("nine", 30, 30, [&](int x, int y) { return blocks[y / 10][x / 10]; });
    RefPtr<SpriteFrame> frame = SpriteFrame::create(image, Rect(0, 0, 30, 30), false, Vec2(), Size(30, 30));
    // The inner rectangle is the middle block, which leaves borders of 10 on every side.
    RefPtr<Scale9Sprite> box = Scale9Sprite::createWithSpriteFrame(frame, Rect(10, 10, 10, 10));
    box->setPreferredSize(Size(60, 60));
    box->setPosition(32, 32);  // pixels 2..62
    scene->addChild(box);
    drawFrame();
    EXPECT_TRUE(colorNear(at(6, 6), blocks[0][0], 10)) << "top-left corner";
    EXPECT_TRUE(colorNear(at(58, 6), blocks[0][2], 10)) << "top-right corner";
    EXPECT_TRUE(colorNear(at(6, 58), blocks[2][0], 10)) << "bottom-left corner";
    EXPECT_TRUE(colorNear(at(58, 58), blocks[2][2], 10)) << "bottom-right corner";
    // Corners keep 10 pixels; the centre covers 40: its colour reaches well past 20.
    EXPECT_TRUE(colorNear(at(18, 32), blocks[1][1], 10)) << "centre stretched";
    // The top edge stretches sideways only: it keeps rows 2 to 12 and spans x 12 to 52. If the
    // image were scaled evenly, each block would be 20 pixels wide and the check at (18, 32) above
    // would hit the left column instead of the centre.
    EXPECT_TRUE(colorNear(at(32, 6), blocks[0][1], 10)) << "top edge stretched";
    EXPECT_TRUE(colorNear(at(6, 32), blocks[1][0], 10)) << "left edge stretched";
}

TEST_F(CanvasTest, TexturesUploadOncePerPixelGeneration) {
    RefPtr<Texture> texture = makeTexture("changing", 8, 8, [](int, int) { return kRed; });
    RefPtr<Sprite> sprite = Sprite::createWithTexture(texture);
    sprite->setScale(4);
    sprite->setPosition(32, 32);
    scene->addChild(sprite);
    drawFrame();
    // The second frame is the point of the test: it draws the same pixels again, and the count
    // below must still be 1.
    drawFrame();
    EXPECT_EQ(canvas->renderer().textureUploads().uploadCount(), 1u) << "an unchanged texture is not sent again";
    EXPECT_TRUE(colorNear(at(32, 32), kRed));

    std::vector<uint8_t> blue(8 * 8 * 4);
    // The vector starts as zeros, so setting bytes 2 and 3 of each texel gives opaque blue.
    for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
    // The same Texture object gets new pixels, so the renderer has to notice the change of
    // content; comparing texture objects alone would keep showing red.
    ASSERT_TRUE(texture->setPixels(8, 8, blue));
    drawFrame();
    EXPECT_EQ(canvas->renderer().textureUploads().uploadCount(), 2u);
    EXPECT_TRUE(colorNear(at(32, 32), kBlue)) << "new pixels show in the next frame";
}

TEST_F(CanvasTest, UploadsOfDestroyedTexturesAreFreed) {
    // The texture is passed on without a local RefPtr, so the test itself holds no reference that
    // would keep it alive.
    RefPtr<Sprite> sprite = Sprite::createWithTexture(makeTexture("short-lived", 8, 8, [](int, int) { return kRed; }));
    sprite->setPosition(32, 32);
    scene->addChild(sprite);
    drawFrame();
    EXPECT_EQ(canvas->renderer().textureUploads().size(), 1u);
    // Takes away the scene's reference. The test's own goes on the next line, and only then can
    // the sprite be destroyed.
    sprite->removeFromParent();
    sprite = nullptr;  // the texture dies with its only sprite
    // The upload may outlive its texture for a while: the test gives it 60 frames to go and does
    // not fix the frame in which it is freed.
    for (int i = 0; i < 60; ++i) drawFrame();
    EXPECT_EQ(canvas->renderer().textureUploads().size(), 0u);
}

// Pixels in the rectangle (x0, y0)-(x1, y1) for which `match` holds.
int countPixels(const OffscreenCanvas& canvas, int x0, int y0, int x1, int y1,
                const std::function<bool(Color4B)>& match) {
    // x1 and y1 are not included, so the ranges 0 to 80 and 80 to 160 share no column. Nothing is
    // clamped here, so callers keep the rectangle inside the canvas.
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) n += match(canvas.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

TEST_F(CanvasTest, TrueTypeLabelsDrawInsideTheirBoxInTheirColour) {
    open(Size(160, 64), 160, 64);
    RefPtr<Label> label = Label::createWithTTF("가나다 ABC", "fonts/NanumGothic.ttf", 24);
    label->setColor(Color3B{255, 60, 60});
    label->setPosition(80, 32);
    scene->addChild(label);
    drawFrame();
    // One point is one pixel on this canvas, so the content size can be used as pixels. The label
    // sits at half the height, 32 of 64, so its box is the same with y up or down.
    const Size size = label->getContentSize();
    const int x0 = static_cast<int>(80 - size.width / 2), x1 = static_cast<int>(80 + size.width / 2);
    const int y0 = static_cast<int>(32 - size.height / 2), y1 = static_cast<int>(32 + size.height / 2);
    auto reddish = [](Color4B c) { return c.r > 150 && c.g < 120 && c.b < 120; };
    auto lit = [](Color4B c) { return c.r > 40 || c.g > 40 || c.b > 40; };
    EXPECT_GT(countPixels(*canvas, x0, y0, x1, y1, reddish), 80) << "glyphs in the label's colour";
    // If any lit pixel lay outside the box, the count over the whole canvas would be larger. The
    // extra pixel on each side makes up for the cut to whole numbers above.
    EXPECT_EQ(countPixels(*canvas, 0, 0, 160, 64, lit), countPixels(*canvas, x0 - 1, y0 - 1, x1 + 1, y1 + 1, lit))
        << "nothing drawn outside the label's box";
    EXPECT_EQ(canvas->renderer().textTextures().size(), 1u);

    label->setColor(Color3B{60, 255, 60});
    drawFrame();
    // The colour must not be part of what identifies a rendered line of text, or each change of
    // colour would render the line again.
    EXPECT_EQ(canvas->renderer().textTextures().renderCount(), 1u) << "a new colour reuses the line";
    EXPECT_EQ(countPixels(*canvas, x0, y0, x1, y1, reddish), 0);
}

TEST_F(CanvasTest, TextOnADenseWindowIsRasterisedAtItsPixelSize) {
    // 80 x 32 points over 160 x 64 pixels: the glyphs are drawn at twice the font size, not
    // drawn small and stretched.
    open(Size(80, 32), 160, 64);
    RefPtr<Label> label = Label::createWithTTF("가나", "fonts/NanumGothic.ttf", 20);
    label->setPosition(40, 16);
    scene->addChild(label);
    drawFrame();
    RefPtr<Label> reference = Label::createWithTTF("가나", "fonts/NanumGothic.ttf", 40);
    // Fully lit pixels: a stretched small rendering would have only soft edges there.
    auto solid = [](Color4B c) { return c.r > 250; };
    // Counted now, because the next open sets up a different canvas.
    const int dense = countPixels(*canvas, 0, 0, 160, 64, solid);
    open(Size(160, 64), 160, 64);
    reference->setPosition(80, 32);
    scene->addChild(reference);
    drawFrame();
    const int native = countPixels(*canvas, 0, 0, 160, 64, solid);
    // Guards the comparison below: with hardly any solid pixels in either picture, it could pass
    // without showing anything.
    ASSERT_GT(native, 50);
    // The allowed difference is a tenth of the reference count, cut to a whole number.
    EXPECT_NEAR(dense, native, native / 10) << "the same pixels as the font drawn at 40";
}

TEST_F(CanvasTest, OutlinesDrawAroundTheGlyphs) {
    open(Size(160, 64), 160, 64);
    // On mid grey neither the black outline nor the white fill can be confused with the
    // background, as neither the dark nor the bright test matches 128.
    canvas->renderer().setClearColor(Color4B{128, 128, 128, 255});
    RefPtr<Label> plain = Label::createWithTTF("맞고", "fonts/NanumGothicBold.ttf", 28);
    plain->setPosition(40, 32);
    scene->addChild(plain);
    RefPtr<Label> outlined = Label::createWithTTF("맞고", "fonts/NanumGothicBold.ttf", 28);
    outlined->enableOutline(Color4B{0, 0, 0, 255}, 2);
    // The labels are centred in the two 80-pixel halves of the canvas, so each can be counted
    // separately by its x range.
    outlined->setPosition(120, 32);
    scene->addChild(outlined);
    drawFrame();
    auto dark = [](Color4B c) { return c.r < 40 && c.g < 40 && c.b < 40; };
    auto bright = [](Color4B c) { return c.r > 220 && c.g > 220 && c.b > 220; };
    EXPECT_EQ(countPixels(*canvas, 0, 0, 80, 64, dark), 0) << "no outline on the plain label";
    EXPECT_GT(countPixels(*canvas, 80, 0, 160, 64, dark), 60) << "a dark ring around the outlined one";
    EXPECT_GT(countPixels(*canvas, 80, 0, 160, 64, bright), 40) << "with its white fill on top";
}

TEST_F(CanvasTest, BitmapFontLabelsDrawTheirGlyphsFromThePage) {
    open(Size(120, 60), 120, 60);
    RefPtr<Label> level = Label::createWithBMFont("fonts/LevelNumber.fnt", "27");
    ASSERT_TRUE(level->isBitmapFont()) << "the generated pack has the font";
    level->setPosition(60, 30);
    scene->addChild(level);
    drawFrame();
    // The level font is drawn yellow.
    auto yellow = [](Color4B c) { return c.r > 180 && c.g > 150 && c.b < 110; };
    const Size size = level->getContentSize();
    // With an empty box the range below would shrink to nothing, and the test would be about a
    // label that has no glyphs.
    ASSERT_GT(size.width, 0);
    const int x0 = static_cast<int>(60 - size.width / 2), x1 = static_cast<int>(60 + size.width / 2);
    EXPECT_GT(countPixels(*canvas, x0, 0, x1, 60, yellow), 40);
    // Two pixels beside the box are left out, which allows for soft glyph edges and the rounding
    // of x0 and x1.
    EXPECT_EQ(countPixels(*canvas, 0, 0, x0 - 2, 60, yellow), 0);
    EXPECT_EQ(countPixels(*canvas, x1 + 2, 0, 120, 60, yellow), 0);
}

}  // namespace
}  // namespace desktoptest
