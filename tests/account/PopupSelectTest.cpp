// The list-selection popup: its panel and scroll view for short and long lists, choosing a
// row, a drag that never chooses, and touches beside the list that reach nothing below.
#include "account/PopupSelect.h"

#include <string>
#include <vector>

#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "tests/account/AccountFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace {

using accounttest::AccountTest;

// The number in each text is the row's zero-based index, the same value the popup gives a row as
// its tag and passes to the action.
std::vector<std::string> Items(int count) {
    std::vector<std::string> items;
    for (int i = 0; i < count; ++i) items.push_back("항목 " + std::to_string(i));
    return items;
}

class PopupSelectTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        // A fresh host for each test. gtest skips the test body when an assertion in SetUp fails,
        // so the helpers below can use host without checking it.
        host = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "host");
        ASSERT_NE(host, nullptr);
    }

    // A list on the centred host screen, shown.
    CPopupSelect* open(int count) {
        // The local reference ends with this function, and after that the host's child list keeps
        // the popup alive. The returned pointer therefore holds until a test calls
        // removeFromParent. Each choice is appended to chosen, so a test can see a second call as
        // well as a wrong index.
        mp::RefPtr<CPopupSelect> list =
            CPopupSelect::create([this](int index) { chosen.push_back(index); }, "고르세요", Items(count));
        host->addChild(list.get(), 10);
        list->openPopup();
        step();
        return list.get();
    }

    // Rows are found by tag rather than by their place among the children. The result is null when
    // no child has the tag or when the tagged child is not a menu item.
    mp::MenuItem* row(CPopupSelect* list, int index) {
        for (const mp::RefPtr<mp::Node>& child : list->getItemMenu()->getChildren())
            if (child->getTag() == index) return dynamic_cast<mp::MenuItem*>(child.get());
        return nullptr;
    }

    apptest::RecordingScreen* host = nullptr;
    std::vector<int> chosen;
};

TEST_F(PopupSelectTest, ThePanelHoldsAtMostTenRowsOfSeventyPointsAndLongerListsScroll) {
    struct Case {
        int items;
        float panelHeight;
        bool scrolls;
    };
    // The heights follow 62 + 70 * min(items, 10): one row gives 132, three give 272, ten give
    // 762. Ten and eleven stand on either side of the limit, where the height stops growing and
    // scrolling begins.
    const Case cases[] = {{1, 132, false}, {3, 272, false}, {10, 762, false}, {11, 762, true}, {12, 762, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        CPopupSelect* list = open(c.items);
        EXPECT_EQ(CPopupSelect::PanelHeight(c.items), c.panelHeight);
        EXPECT_EQ(list->getPanel()->getContentSize(), mp::Size(324, c.panelHeight));
        EXPECT_EQ(list->getPanel()->getPosition(), mp::Vec2(-162, -c.panelHeight / 2)) << "centred";

        mp::ScrollView* view = list->getScrollView();
        const float shown = 70.0f * static_cast<float>(std::min(c.items, 10));
        EXPECT_EQ(view->getViewSize(), mp::Size(320, shown));
        EXPECT_EQ(view->getContainerSize(), mp::Size(320, 70.0f * static_cast<float>(c.items)));
        // Equal lowest and highest offsets leave the container no room to move, which is how a
        // list that fits is told from one that scrolls.
        EXPECT_EQ(view->minContainerOffset().y != view->maxContainerOffset().y, c.scrolls);
        // With 12 items this is 700 - 840 = -140: the container hangs 140 points below the view,
        // so that its top edge meets the view's top. Up to ten items it is 0.
        EXPECT_EQ(view->getContentOffset().y, shown - 70.0f * static_cast<float>(c.items)) << "at the first item";

        for (int i = 0; i < c.items; ++i) {
            mp::MenuItem* item = row(list, i);
            ASSERT_NE(item, nullptr) << i;
            // Heights count upwards from the container's bottom, so the first row has the largest
            // y. Of three rows, row 0 is at 210, the container's full height, and row 2 at 70.
            EXPECT_EQ(item->getPosition().y, 70.0f * static_cast<float>(c.items - i)) << "row " << i << " from the top";
            EXPECT_EQ(item->getContentSize(), mp::Size(320, 70));
            // Rows 10 and 11 exist in the menu but lie outside the view until the list is
            // scrolled.
            EXPECT_EQ(harness::isVisibleOnScreen(item), i < 10) << "row " << i;
        }
        EXPECT_NE(harness::findLabel("항목 0", list), nullptr);
        EXPECT_NE(harness::findLabel("고르세요", list), nullptr);
        list->removeFromParent();
    }
}

TEST_F(PopupSelectTest, ChoosingARowCallsTheActionWithItsIndexAndHidesTheList) {
    // The first, a middle and the last row of eight.
    for (int index : {0, 4, 7}) {
        chosen.clear();
        CPopupSelect* list = open(8);
        ASSERT_TRUE(harness::pressItem(row(list, index))) << index;
        EXPECT_EQ(chosen, std::vector<int>{index});
        EXPECT_FALSE(list->isVisible());
        // The press must fail, and the count after it shows that the action did not run a second
        // time.
        EXPECT_FALSE(harness::pressItem(row(list, 0))) << "a hidden list takes no touch";
        EXPECT_EQ(chosen.size(), 1u);
        list->removeFromParent();
    }
}

TEST_F(PopupSelectTest, ALongListOpensAgainAtItsFirstItem) {
    CPopupSelect* list = open(12);
    mp::ScrollView* view = list->getScrollView();
    const float top = view->getContentOffset().y;
    harness::Finger finger;
    const mp::Vec2 start = harness::worldCentre(row(list, 5));
    finger.down(start);
    // Ten moves of 14 points make 140, the whole scroll range of twelve rows: 840 of content less
    // 700 shown.
    for (int i = 1; i <= 10; ++i) finger.move(mp::Vec2(start.x, start.y + 14.0f * static_cast<float>(i)));
    finger.up();
    stepSeconds(2);  // any glide is over
    EXPECT_GT(view->getContentOffset().y, top) << "scrolled on towards the end";
    EXPECT_TRUE(chosen.empty());
    // The same popup object is closed and opened again, so the offset left by the drag would still
    // be there if opening did not reset it.
    list->closePopup();
    list->openPopup();
    EXPECT_EQ(view->getContentOffset().y, top);
    EXPECT_TRUE(harness::isVisibleOnScreen(row(list, 0)));
    EXPECT_FALSE(list->isDragging());
}

TEST_F(PopupSelectTest, AListMadeFromTextArgumentsEndsAtTheNullPointer) {
    int picked = -1;
    // The cast makes the end mark a const char* like the texts before it; a bare 0 would be an
    // int.
    mp::RefPtr<CPopupSelect> list = CPopupSelect::create([&](int index) { picked = index; }, "title", "하나", "둘",
                                                         "셋", static_cast<const char*>(nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItems(), (std::vector<std::string>{"하나", "둘", "셋"}));
    EXPECT_EQ(list->getPanel()->getContentSize().height, 272);
    host->addChild(list.get());
    list->openPopup();
    step();
    ASSERT_TRUE(harness::pressItem(row(list.get(), 2)));
    EXPECT_EQ(picked, 2);
}

TEST_F(PopupSelectTest, AFingerThatMovesTenPointsIsADragAndPicksNothing) {
    struct Case {
        int items;
        float move;  // design points, downwards
        bool drag;
    };
    // The window shows the design area at scale 1 in the headless engine.
    const Case cases[] = {{3, 9, false}, {3, 10, true}, {3, 30, true}, {12, 9, false}, {12, 60, true}};
    // Three rows have nothing to scroll, so those cases show that the finger's distance makes the
    // drag and not any movement of the content.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, moved " + std::to_string(c.move));
        chosen.clear();
        CPopupSelect* list = open(c.items);
        mp::MenuItem* first = row(list, 1);
        const mp::Vec2 start = harness::worldCentre(first);
        harness::Finger finger;
        finger.down(start);
        // The distance is covered in two halves. In the 10 point case each move is only 5, so the
        // limit has to be measured over the whole touch and not from one move to the next.
        finger.move(mp::Vec2(start.x, start.y - c.move / 2));
        finger.move(mp::Vec2(start.x, start.y - c.move));
        EXPECT_EQ(list->isDragging(), c.drag);
        EXPECT_EQ(list->getItemMenu()->isEnabled(), !c.drag) << "the rows ignore touches while it drags";
        // Back over the row it began on: only the drag decides.
        finger.move(start);
        finger.up(start);
        // A short movement still counts as a press: the row's action runs once and the list hides.
        // After a drag neither happens.
        EXPECT_EQ(chosen.size(), c.drag ? 0u : 1u);
        EXPECT_EQ(list->isVisible(), c.drag);
        step();
        EXPECT_FALSE(list->isDragging()) << "over when the touch ended";
        EXPECT_TRUE(list->getItemMenu()->isEnabled());
        if (c.drag) {
            // Pressing after the drag chooses as ever.
            list->getScrollView()->scrollToTop();
            ASSERT_TRUE(harness::pressItem(row(list, 0)));
            EXPECT_EQ(chosen, std::vector<int>{0});
        }
        list->removeFromParent();
    }
}

TEST_F(PopupSelectTest, TouchesBesideTheListReachNothingBelowIt) {
    int below = 0;
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    // This item lies under the list, at z 0 against the list's 10, and counts each touch that gets
    // through.
    mp::RefPtr<mp::MenuItem> everywhere = mp::MenuItem::create(mp::Size(576, 1024), [&](mp::MenuItem*) { ++below; });
    everywhere->setPosition(mp::Vec2(0, 0));
    menu->addChild(everywhere.get());
    host->addChild(menu.get(), 0);

    CPopupSelect* list = open(3);
    const mp::Rect panel = harness::worldBox(list->getPanel());
    // One point 40 outside each edge of the panel: above, below, left and right.
    const mp::Vec2 beside[] = {{panel.midX(), panel.maxY() + 40},
                               {panel.midX(), panel.minY() - 40},
                               {panel.minX() - 40, panel.midY()},
                               {panel.maxX() + 40, panel.midY()}};
    for (const mp::Vec2& point : beside) harness::tap(point);
    // The title bar is not a row either.
    harness::tap(mp::Vec2(panel.midX(), panel.maxY() - 20));
    EXPECT_EQ(below, 0);
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(list->isVisible());

    // The same tap above the panel now arrives, which proves that the item below was reachable
    // there and that the open list had held the touch back.
    list->closePopup();
    harness::tap(mp::Vec2(panel.midX(), panel.maxY() + 40));
    EXPECT_EQ(below, 1) << "the hidden list lets touches through";
}

}  // namespace
