#include "engine/nodes/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "EngineSelectors.h"
#include "NodesFixture.h"
#include "engine/core/Layer.h"
#include "engine/nodes/Menu.h"

namespace mp::test {
namespace {

// A list of 300 x 200 at (50, 100) over a 300 x 600 container, scrolled to its top: the
// offset is (0, -400), so container y maps to window y = 100 - 400 + y = y - 300. Six
// rows of buttons 80 high at container y 550, 450, ... 50 (rows 0 to 5, top first).
class ScrollViewTest : public NodesTest {
protected:
    void SetUp() override {
        NodesTest::SetUp();
        list = ScrollView::create(Size(300, 200));
        list->setPosition(50, 100);
        list->setContainerSize(Size(300, 600));
        scene->addChild(list);
        RefPtr<Menu> menu = Menu::create();
        list->getContainer()->addChild(menu);
        for (int row = 0; row < 6; ++row) {
            RefPtr<MenuItem> item =
                MenuItem::create(Size(300, 80), [this](MenuItem* s) { pressed.push_back(s->getTag()); });
            item->setTag(row);
            item->setPosition(150, static_cast<float>(550 - 100 * row));
            menu->addChild(item);
            rows.push_back(item);
        }
        list->setOnScroll([this](ScrollView* v) { scrolls.push_back(v->getContentOffset().y); });
        list->scrollToTop();
        scrolls.clear();
    }

    RefPtr<ScrollView> list;
    std::vector<RefPtr<MenuItem>> rows;
    std::vector<int> pressed;
    std::vector<float> scrolls;
};

TEST_F(ScrollViewTest, ScrollToTopIsNegativeAndTheEndIsZero) {
    EXPECT_EQ(list->getContentOffset(), Vec2(0, -400));
    EXPECT_EQ(list->minContainerOffset(), Vec2(0, -400));
    EXPECT_EQ(list->maxContainerOffset(), Vec2(0, 0));
    EXPECT_EQ(list->getViewSize(), Size(300, 200));

    list->setContentOffset(Vec2(0, -139));
    EXPECT_EQ(scrolls, (std::vector<float>{-139}));
    list->setContentOffset(Vec2(0, -139));  // no change, no call
    EXPECT_EQ(scrolls.size(), 1u);
    // Row 4 (container y 150) is now at window y 100 - 139 + 150 = 111.
    EXPECT_NEAR(harness::worldCentre(rows[4]).y, 111, 1e-3);
}

TEST_F(ScrollViewTest, OnlyButtonsInsideTheViewArePressed) {
    struct Case {
        const char* where;
        Vec2 point;
        int row;  // -1: nothing pressed
    };
    const std::vector<Case> cases = {
        {"row 0", {200, 250}, 0},
        {"row 1", {200, 150}, 1},
        {"row 2, scrolled out below the view", {200, 50}, -1},
        {"left of the view, beside row 0", {45, 250}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        pressed.clear();
        harness::tap(c.point);
        EXPECT_EQ(pressed, c.row < 0 ? std::vector<int>{} : std::vector<int>{c.row});
    }
    // Row 2 (container 310..390) half in the view at offset -350: window 60..140.
    list->setContentOffset(Vec2(0, -350));
    pressed.clear();
    harness::tap(Vec2(200, 80));  // its clipped part
    EXPECT_TRUE(pressed.empty());
    harness::tap(Vec2(200, 120));
    EXPECT_EQ(pressed, (std::vector<int>{2}));
    list->scrollToTop();
    pressed.clear();

    EXPECT_TRUE(harness::isVisibleOnScreen(rows[0]));
    EXPECT_FALSE(harness::isVisibleOnScreen(rows[2]));
    list->setContentOffset(Vec2(0, -200));  // rows 2 and 3 come into view, at window y 250 and 150
    EXPECT_TRUE(harness::isVisibleOnScreen(rows[2]));
    EXPECT_FALSE(harness::isVisibleOnScreen(rows[0]));
    harness::tap(Vec2(200, 150));
    EXPECT_EQ(pressed, (std::vector<int>{3}));
}

TEST_F(ScrollViewTest, DraggingScrollsBetweenTheEndsAndCancelsThePress) {
    harness::Finger finger;
    finger.down(Vec2(200, 250));  // on row 0
    EXPECT_TRUE(rows[0]->isSelected());
    finger.move(Vec2(200, 255));  // under the threshold: nothing moves yet
    EXPECT_EQ(list->getContentOffset(), Vec2(0, -400));
    EXPECT_TRUE(rows[0]->isSelected());
    finger.move(Vec2(200, 310));  // 60 up: the content follows
    EXPECT_EQ(list->getContentOffset(), Vec2(0, -340));
    EXPECT_TRUE(list->isDragging());
    EXPECT_FALSE(rows[0]->isSelected());
    finger.move(Vec2(200, 250));  // back over the button: still a drag
    EXPECT_FALSE(rows[0]->isSelected());
    finger.up();
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(scrolls, (std::vector<float>{-340, -400}));

    // Held between the top (-400) and the end (0).
    finger.down(Vec2(200, 150));
    finger.move(Vec2(200, 100));
    EXPECT_EQ(list->getContentOffset(), Vec2(0, -400));
    finger.move(Vec2(200, 900));
    EXPECT_EQ(list->getContentOffset(), Vec2(0, 0));
    finger.up();

    // A short wobble is still a tap.
    list->scrollToTop();
    finger.down(Vec2(200, 250));
    finger.move(Vec2(203, 246));
    finger.up();
    EXPECT_EQ(pressed, (std::vector<int>{0}));
}

// A flick: 20 points in one frame, then 6 in the next, then lift. The list glides on at
// the finger's speed (26 points over 2 frames: 780 points a second) and slows down, about
// 780 / 4 = 195 points further in all.
TEST_F(ScrollViewTest, AFlickGlidesOnAndSlowsDown) {
    harness::Finger finger;
    finger.down(Vec2(200, 150));
    frames(1);
    finger.move(Vec2(200, 170));
    frames(1);
    finger.move(Vec2(200, 176));
    EXPECT_EQ(list->getContentOffset(), Vec2(0, -374));
    finger.up();
    EXPECT_TRUE(list->isGliding());
    scrolls.clear();
    frames(1);
    EXPECT_NEAR(list->getContentOffset().y, -374 + 13, 0.01);  // one frame at full speed
    frames(180);
    EXPECT_FALSE(list->isGliding());
    EXPECT_GT(list->getContentOffset().y, -374 + 180);
    EXPECT_LT(list->getContentOffset().y, -374 + 205);
    // Every glide step was a scroll the screen heard, each one further on.
    ASSERT_GT(scrolls.size(), 20u);
    EXPECT_TRUE(std::is_sorted(scrolls.begin(), scrolls.end()));
    EXPECT_EQ(scrolls.back(), list->getContentOffset().y);
}

TEST_F(ScrollViewTest, AFlingStopsAtTheEndAtANewTouchAndWhenTheFingerRested) {
    harness::Finger finger;
    // Hard flick towards the end: it stops exactly there.
    finger.down(Vec2(200, 110));
    frames(1);
    finger.move(Vec2(200, 290));
    finger.up();
    frames(120);
    EXPECT_EQ(list->getContentOffset(), Vec2(0, 0));
    EXPECT_FALSE(list->isGliding());

    // A finger put on a gliding list holds it.
    list->scrollToTop();
    finger.down(Vec2(200, 150));
    frames(1);
    finger.move(Vec2(200, 200));
    finger.up();
    frames(2);
    ASSERT_TRUE(list->isGliding());
    finger.down(Vec2(200, 200));
    const Vec2 held = list->getContentOffset();
    frames(30);
    EXPECT_FALSE(list->isGliding());
    EXPECT_EQ(list->getContentOffset(), held);
    finger.up();

    // Moved, then rested a while before lifting: no glide.
    list->scrollToTop();
    finger.down(Vec2(200, 150));
    frames(1);
    finger.move(Vec2(200, 200));
    frames(10);
    finger.up();
    EXPECT_FALSE(list->isGliding());
}

// The screen is swapped while its list glides: nothing runs on the dead list.
TEST_F(ScrollViewTest, AGlidingListCanBeRemoved) {
    harness::Finger finger;
    finger.down(Vec2(200, 150));
    frames(1);
    finger.move(Vec2(200, 200));
    finger.up();
    ASSERT_TRUE(list->isGliding());
    WeakRef<ScrollView> watch(list.get());
    list->removeFromParent();
    list = nullptr;
    rows.clear();
    EXPECT_FALSE(watch.alive());
    frames(10);
}

TEST_F(ScrollViewTest, AContainerThatFitsDoesNotMoveAndHorizontalListsMoveSideways) {
    list->setContainerSize(Size(300, 150));
    list->setContentOffset(Vec2(0, 50));  // top-aligned
    harness::Finger finger;
    finger.down(Vec2(200, 200));
    finger.move(Vec2(200, 300));
    finger.up();
    EXPECT_EQ(list->getContentOffset(), Vec2(0, 50));

    list->setDirection(ScrollView::Direction::Horizontal);
    list->setContainerSize(Size(900, 200));
    list->setContentOffset(Vec2(0, 0));
    finger.down(Vec2(300, 200));
    finger.move(Vec2(100, 250));
    finger.up();
    EXPECT_EQ(list->getContentOffset(), Vec2(-200, 0));
}

TEST_F(ScrollViewTest, TouchOffStopsDraggingAndSilencesTheList) {
    list->setTouchEnabled(false);
    harness::Finger finger;
    finger.down(Vec2(200, 250));
    finger.move(Vec2(200, 350));
    finger.up();
    EXPECT_EQ(list->getContentOffset(), Vec2(0, -400));
    EXPECT_TRUE(pressed.empty());
    list->setTouchEnabled(true);
    harness::tap(Vec2(200, 250));
    EXPECT_EQ(pressed, (std::vector<int>{0}));
}

// The lobby's list refresh empties the view and scrolls to the top from inside the
// did-scroll call.
TEST_F(ScrollViewTest, TheScrollCallbackMayRebuildTheList) {
    int calls = 0;
    list->setOnScroll([&](ScrollView* v) {
        if (++calls > 1) return;
        v->getContainer()->removeAllChildren();
        v->setContainerSize(Size(300, 1000));
        v->scrollToTop();
    });
    rows.clear();
    list->setContentOffset(Vec2(0, -100));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(list->getContentOffset(), Vec2(0, -800));
    EXPECT_EQ(list->getContainer()->getChildrenCount(), 0u);
}

TEST_F(ScrollViewTest, DrawingIsClippedToTheView) {
    director().setRenderer(&recorder);
    frames(1);
    ASSERT_EQ(recorder.clips.size(), 1u);
    EXPECT_TRUE(rectNear(recorder.clips[0], Rect(50, 100, 300, 200)));
    EXPECT_EQ(recorder.clipDepth, 0);
    list->setVisible(false);
    recorder.clear();
    frames(1);
    EXPECT_TRUE(recorder.clips.empty());
    EXPECT_EQ(recorder.clipDepth, 0);
}

}  // namespace
}  // namespace mp::test
