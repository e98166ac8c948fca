/*
 * Checks the size, colour, fading and placement of a layer filled with one colour. The alpha given
 * at creation becomes the node's opacity, so a fade action changes the colour that is drawn, and
 * the fixture's recorder shows which rectangles reached the renderer.
 */
#include "engine/nodes/LayerColor.h"

#include <gtest/gtest.h>

#include "NodesFixture.h"
#include "engine/actions/IntervalActions.h"

namespace mp::test {
namespace {

class LayerColorTest : public NodesTest {};

TEST_F(LayerColorTest, CoversTheWindowUnlessGivenASize) {
    director().setWindowSize(Size(360, 640), Size(720, 1280));
    RefPtr<LayerColor> cover = LayerColor::create(Color4B{0, 0, 0, 192});
    EXPECT_EQ(cover->getContentSize(), Size(360, 640));  // window points, not pixels
    EXPECT_EQ(cover->getOpacity(), 192);
    EXPECT_EQ(cover->getColor(), Color3B::black());

    RefPtr<LayerColor> panel = LayerColor::create(Color4B{82, 82, 82, 255}, 324, 202);
    EXPECT_EQ(panel->getContentSize(), Size(324, 202));
    drawAlone(panel);
    ASSERT_EQ(recorder.rects.size(), 1u);
    EXPECT_EQ(recorder.rects[0].rect, Rect(0, 0, 324, 202));
    EXPECT_EQ(recorder.rects[0].color, (Color4B{82, 82, 82, 255}));
}

// The image popup's cover: starts transparent and fades to 192 in 0.15 s.
TEST_F(LayerColorTest, FadesThroughItsOpacity) {
    RefPtr<LayerColor> cover = LayerColor::create(Color4B{0, 0, 0, 0});
    scene->addChild(cover, 128);
    cover->runAction(FadeTo::create(0.15, 192));
    drawAlone(cover);
    EXPECT_TRUE(recorder.rects.empty());  // alpha 0 draws nothing
    // Nine frames make 0.15 s at 60 frames a second, just enough for the fade to finish.
    frames(9);                            // 0.15 s
    EXPECT_EQ(cover->getOpacity(), 192);
    EXPECT_EQ(cover->getColor4B(), (Color4B{0, 0, 0, 192}));
    recorder.clear();
    drawAlone(cover);
    ASSERT_EQ(recorder.rects.size(), 1u);
    EXPECT_EQ(recorder.rects[0].color.a, 192);
}

TEST_F(LayerColorTest, IgnoresItsAnchorLikeEveryLayer) {
    RefPtr<LayerColor> dim = LayerColor::create(Color4B{0, 0, 0, 127}, 100, 50);
    dim->setPosition(20, 30);
    scene->addChild(dim);
    // The layer has a size so that an anchor would show: a centred one would put this corner at
    // (20 - 50, 30 - 25) = (-30, 5).
    EXPECT_EQ(dim->convertToWorldSpace(Vec2(0, 0)), Vec2(20, 30));
}

}  // namespace
}  // namespace mp::test
