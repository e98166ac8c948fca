#include "engine/nodes/Scale9Sprite.h"

#include <gtest/gtest.h>

#include "NodesFixture.h"
#include "engine/resources/TextureCache.h"

namespace mp::test {
namespace {

class Scale9SpriteTest : public NodesTest {};

// The toast box: a 30 x 20 image cut at (10, 10, 1, 1), drawn at its label's size plus
// padding. Corners keep their pixels, edges stretch one way, the centre both ways.
TEST_F(Scale9SpriteTest, CornersKeepTheirSizeAndTheMiddleStretches) {
    makeFrame("Toast_Rect.pvr.ccz", 30, 20);
    RefPtr<Scale9Sprite> box = Scale9Sprite::create("Toast_Rect.pvr.ccz", Rect(10, 10, 1, 1));
    EXPECT_EQ(box->getContentSize(), Size(30, 20));  // the image's size until told otherwise
    box->setPreferredSize(Size(200, 50));
    drawAlone(box);
    ASSERT_EQ(recorder.quads.size(), 9u);
    // Rows top first (image y from the top), columns left first; source rects are in the
    // image, destinations in the box (y up).
    const Rect source[9] = {Rect(0, 0, 10, 10), Rect(10, 0, 1, 10), Rect(11, 0, 19, 10),
                            Rect(0, 10, 10, 1), Rect(10, 10, 1, 1), Rect(11, 10, 19, 1),
                            Rect(0, 11, 10, 9), Rect(10, 11, 1, 9), Rect(11, 11, 19, 9)};
    const Rect dest[9] = {Rect(0, 40, 10, 10), Rect(10, 40, 171, 10), Rect(181, 40, 19, 10),
                          Rect(0, 9, 10, 31),  Rect(10, 9, 171, 31),  Rect(181, 9, 19, 31),
                          Rect(0, 0, 10, 9),   Rect(10, 0, 171, 9),   Rect(181, 0, 19, 9)};
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(recorder.quads[i].quad.sourcePixels, source[i]) << i;
        EXPECT_EQ(recorder.quads[i].quad.destination, dest[i]) << i;
    }
}

TEST_F(Scale9SpriteTest, ABoxSmallerThanItsBordersShrinksThemAndDropsTheCentre) {
    makeFrame("login_rect.pvr.ccz", 30, 30);
    RefPtr<Scale9Sprite> box = Scale9Sprite::create("login_rect.pvr.ccz", Rect(10, 10, 10, 10));
    box->setContentSize(Size(10, 40));  // width 10 < borders 10 + 10
    drawAlone(box);
    // Three rows of two columns (left and right halved to 5), the centre column is gone.
    ASSERT_EQ(recorder.quads.size(), 6u);
    float covered = 0;
    for (const auto& q : recorder.quads) {
        EXPECT_EQ(q.quad.destination.size.width, 5);
        covered += q.quad.destination.size.width * q.quad.destination.size.height;
    }
    EXPECT_FLOAT_EQ(covered, 10 * 40);
}

TEST_F(Scale9SpriteTest, InsetsNotGivenMeanTheMiddleThird) {
    makeFrame("tempButton2.pvr.ccz", 30, 60);
    RefPtr<Scale9Sprite> box = Scale9Sprite::create("tempButton2.pvr.ccz");
    box->setContentSize(Size(90, 60));
    drawAlone(box);
    ASSERT_EQ(recorder.quads.size(), 9u);
    EXPECT_EQ(recorder.quads[4].quad.sourcePixels, Rect(10, 20, 10, 20));
    EXPECT_EQ(recorder.quads[4].quad.destination, Rect(10, 20, 70, 20));
}

TEST_F(Scale9SpriteTest, AMissingImageStillDrawsAPlaceholderBox) {
    LogCapture log;
    RefPtr<Scale9Sprite> box = Scale9Sprite::create("txt_area.pvr.ccz", Rect(16, 16, 1, 1));
    EXPECT_EQ(log.count(), 1u);
    EXPECT_TRUE(box->isPlaceholder());
    EXPECT_EQ(box->getImageName(), "txt_area.pvr.ccz");
    box->setPreferredSize(Size(300, 40));
    drawAlone(box);
    ASSERT_FALSE(recorder.quads.empty());
    float covered = 0;
    for (const auto& q : recorder.quads) {
        EXPECT_EQ(q.quad.texture, TextureCache::instance().placeholder());
        covered += q.quad.destination.size.width * q.quad.destination.size.height;
    }
    EXPECT_FLOAT_EQ(covered, 300 * 40);
}

}  // namespace
}  // namespace mp::test
