/*
 * Checks how a progress bar turns a percentage into the visible part of its image, first as a
 * rectangle and then as the quad that reaches the recorder. Most tests start from bar(), a 200 x
 * 20 image, and set the percentage directly; the action test lets the director's frames change it
 * instead. A sheet cell stored turned and a tinted, half-faded bar cover what must survive the
 * cut.
 */
#include "engine/nodes/ProgressTimer.h"

#include <gtest/gtest.h>

#include "NodesFixture.h"
#include "engine/actions/IntervalActions.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"

namespace mp::test {
namespace {

class ProgressTimerTest : public NodesTest {
protected:
    RefPtr<ProgressTimer> bar(int width = 200, int height = 20) {
        // The frame has to be in the cache before the sprite asks for it by name.
        makeFrame("main_expbar", width, height);
        return ProgressTimer::create(Sprite::create("main_expbar"));
    }
};

TEST_F(ProgressTimerTest, TheShownPartGrowsFromTheMidpointAlongChangingAxes) {
    RefPtr<ProgressTimer> timer = bar();
    EXPECT_EQ(timer->getContentSize(), Size(200, 20));
    EXPECT_EQ(timer->getType(), ProgressTimer::Type::Bar);
    struct Case {
        float percentage;
        Vec2 midpoint, rate;
        Rect shown;
    };
    // The expected rectangles fit a span centred on the midpoint and then shifted inside the
    // image. At 50 % from 0.9 the centre is x 180, the span 130..230, and the shift makes it
    // 100..200. From 0 it is -50..50, shifted to 0..100. An axis with rate 0 keeps its full
    // length, so 30 % along y alone shows 200 x 6.
    const std::vector<Case> cases = {
        {0, {0, 0}, {1, 0}, Rect(0, 0, 0, 20)},  // the default: fills from the left
        {50, {0, 0}, {1, 0}, Rect(0, 0, 100, 20)},      {100, {0, 0}, {1, 0}, Rect(0, 0, 200, 20)},
        {150, {0, 0}, {1, 0}, Rect(0, 0, 200, 20)},                                                  // clamped
        {-10, {0, 0}, {1, 0}, Rect(0, 0, 0, 20)},       {25, {1, 0}, {1, 0}, Rect(150, 0, 50, 20)},  // from the right
        {50, {0.5f, 0}, {1, 0}, Rect(50, 0, 100, 20)},   // from the middle outwards
        {50, {0.9f, 0}, {1, 0}, Rect(100, 0, 100, 20)},  // pushed back inside
        {30, {0, 0}, {0, 1}, Rect(0, 0, 200, 6)},        // vertical, from the bottom
        {50, {0, 0}, {1, 1}, Rect(0, 0, 100, 10)},       // both axes
    };
    // One timer serves all the cases, so each sets all three values; one left out would carry over
    // from the row before.
    for (const Case& c : cases) {
        timer->setMidpoint(c.midpoint);
        timer->setBarChangeRate(c.rate);
        timer->setPercentage(c.percentage);
        EXPECT_TRUE(rectNear(timer->shownRect(), c.shown)) << c.percentage << "% from " << c.midpoint.x;
    }
}

TEST_F(ProgressTimerTest, DrawsOnlyTheShownPartOfTheImage) {
    RefPtr<ProgressTimer> timer = bar();
    timer->setPercentage(40);
    drawAlone(timer);
    ASSERT_EQ(recorder.quads.size(), 1u);
    // 40 % of 200 is 80. The image is drawn at its own size, so the source and destination match;
    // cutting only one of them would squeeze or stretch the picture.
    EXPECT_EQ(recorder.quads[0].quad.destination, Rect(0, 0, 80, 20));
    EXPECT_EQ(recorder.quads[0].quad.sourcePixels, Rect(0, 0, 80, 20));

    timer->setPercentage(0);  // empty: nothing at all
    recorder.clear();
    drawAlone(timer);
    EXPECT_TRUE(recorder.quads.empty());
}

TEST_F(ProgressTimerTest, CutsRotatedSheetCellsInTheirStoredBlock) {
    Texture* sheet = makeTexture("sheet", 64, 64);
    // Upright 40 x 10, stored turned at (8, 4) as a 10 x 40 block.
    SpriteFrameCache::instance().addSpriteFrame(
        SpriteFrame::create(sheet, Rect(8, 4, 40, 10), true, Vec2(), Size(40, 10)), "invitebar");
    RefPtr<ProgressTimer> timer = ProgressTimer::create(Sprite::create("invitebar"));
    timer->setMidpoint(Vec2(1, 0));  // fills from the right
    timer->setPercentage(20);
    drawAlone(timer);
    ASSERT_EQ(recorder.quads.size(), 1u);
    // 20 % of 40 columns is 8, taken from the right. The stored block starts at y 4, so the cut
    // starts at 4 + 32 = 36. The source rect keeps the upright size, 8 x 10, although it covers 10
    // x 8 pixels of the sheet; the rotated flag tells the two apart.
    const TextureQuad& q = recorder.quads[0].quad;
    EXPECT_TRUE(q.rotated);
    EXPECT_TRUE(rectNear(q.destination, Rect(32, 0, 8, 10)));
    // Upright columns 32..40 are rows 32..40 of the stored block, across its whole width.
    EXPECT_TRUE(rectNear(q.sourcePixels, Rect(8, 36, 8, 10)));
}

// The decision bar runs from 100 % to 0 % over 10 s and then calls back.
TEST_F(ProgressTimerTest, ProgressActionsRunOnTheVirtualClock) {
    RefPtr<ProgressTimer> timer = bar();
    // The timer joins the running scene so that stepping the director reaches its action.
    scene->addChild(timer);
    timer->setPercentage(100);
    timer->runAction(ProgressTo::create(10, 0));
    frames(300);  // 5 s
    EXPECT_NEAR(timer->getPercentage(), 50, 0.01);
    EXPECT_NEAR(timer->shownRect().size.width, 100, 0.02);
    frames(300);
    // Halfway a small rounding error from the summed frame times is allowed, but a finished action
    // must land exactly on its target.
    EXPECT_EQ(timer->getPercentage(), 0);

    // Half a second is 30 frames, so 15 frames give 20 + 50 / 2 = 45. The start value comes from
    // the action, not from the 0 left by the one before.
    timer->runAction(ProgressFromTo::create(0.5, 20, 70));
    frames(15);
    EXPECT_NEAR(timer->getPercentage(), 45, 0.01);
    frames(15);
    EXPECT_EQ(timer->getPercentage(), 70);
}

TEST_F(ProgressTimerTest, ColourAndOpacityReachTheBar) {
    RefPtr<ProgressTimer> timer = bar();
    // An empty bar draws no quad, so it is filled before its colour can be read back.
    timer->setPercentage(100);
    timer->setColor(Color3B{255, 0, 0});
    timer->setOpacity(100);
    EXPECT_EQ(timer->getSprite()->getColor(), (Color3B{255, 0, 0}));
    drawAlone(timer);
    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_EQ(recorder.quads[0].quad.color, (Color4B{255, 0, 0, 100}));
}

}  // namespace
}  // namespace mp::test
