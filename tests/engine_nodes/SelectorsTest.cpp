/*
 * Tests the harness calls that other tests use to find nodes, judge whether they can be seen,
 * press them and move the clock. The searches walk the running scene, so a node counts only once
 * it has been added there. Finding and seeing are kept apart: a hidden button is still found, but
 * it is not on screen and can't be pressed. Presses go in as touches at a place in the window, so
 * whatever lies on top receives them. Time moves only by stepping the director's virtual clock.
 */
#include <gtest/gtest.h>

#include "EngineSelectors.h"
#include "NodesFixture.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"

namespace mp::test {
namespace {

class SelectorsTest : public NodesTest {};

TEST_F(SelectorsTest, FindsSpritesByTheFrameTheyShow) {
    makeFrame("card_01", 40, 60);
    makeFrame("card_02", 40, 60);
    makeFrame("Toast_Rect.pvr.ccz", 30, 20);
    LogCapture log;  // the missing frame's line
    RefPtr<Node> field = Node::create();
    scene->addChild(field);
    RefPtr<Sprite> first = Sprite::create("card_01");
    RefPtr<Sprite> second = Sprite::create("card_01");
    RefPtr<Sprite> behind = Sprite::create("card_01");
    // Added in the order first, second, behind, but with z 1, 2 and -1, so a search that kept the
    // order of adding would fail the check below.
    field->addChild(first, 1);
    field->addChild(second, 2);
    field->addChild(behind, -1);
    RefPtr<Sprite> missing = Sprite::create("card_53");
    scene->addChild(missing);
    RefPtr<Scale9Sprite> toast = Scale9Sprite::create("Toast_Rect.pvr.ccz", Rect(10, 10, 1, 1));
    scene->addChild(toast);
    RefPtr<ProgressTimer> gauge = ProgressTimer::create(Sprite::create("card_02"));
    scene->addChild(gauge);

    // Back to front, the way they are drawn.
    EXPECT_EQ(harness::findBySpriteFrame("card_01"), (std::vector<Node*>{behind, first, second}));
    // The second argument is where the search starts, and that node itself can match.
    EXPECT_EQ(harness::findBySpriteFrame("card_01", first), (std::vector<Node*>{first}));
    EXPECT_EQ(harness::findSprite("card_53"), missing.get());  // the placeholder answers to its name
    EXPECT_EQ(harness::findSprite("Toast_Rect.pvr.ccz"), toast.get());
    // The frame belongs to the sprite inside the gauge, yet the answer is the gauge, the node a
    // test can work with.
    EXPECT_EQ(harness::findSprite("card_02"), gauge.get());
    EXPECT_EQ(harness::findSprite("card_99"), nullptr);

    // A card turned by setting a frame object (an animation step) is found by that frame.
    second->setSpriteFrame(SpriteFrameCache::instance().getSpriteFrameByName("card_02"));
    // The search goes by the frame shown now, not the name the sprite was created with.
    EXPECT_EQ(harness::findBySpriteFrame("card_01"), (std::vector<Node*>{behind, first}));
    // The field was added to the scene before the gauge, so its child comes first, even with z 2.
    EXPECT_EQ(harness::findBySpriteFrame("card_02"), (std::vector<Node*>{second, gauge}));
}

TEST_F(SelectorsTest, FindsLabelsByTextAndNodesByTag) {
    RefPtr<Label> a = Label::createWithTTF("테스트", "fonts/NanumGothic.ttf", 24);
    // One trailing space is the whole difference: a search that trimmed text or accepted part of
    // it would return both labels.
    RefPtr<Label> b = Label::createWithTTF("테스트 ", "fonts/NanumGothic.ttf", 24);
    scene->addChild(a);
    scene->addChild(b);
    EXPECT_EQ(harness::findByLabelText("테스트"), (std::vector<Label*>{a.get()}));  // exact text only
    b->setString("테스트");
    EXPECT_EQ(harness::findByLabelText("테스트").size(), 2u);
    EXPECT_EQ(harness::findLabel("없음"), nullptr);

    // Several notice covers may share the tag.
    RefPtr<LayerColor> n1 = LayerColor::create(Color4B{0, 0, 0, 192});
    RefPtr<LayerColor> n2 = LayerColor::create(Color4B{0, 0, 0, 192});
    // Both covers have the same z and the same tag, so the result follows the order of adding.
    scene->addChild(n1, 128, 10000);
    scene->addChild(n2, 128, 10000);
    EXPECT_EQ(harness::findByTag(10000), (std::vector<Node*>{n1, n2}));
    EXPECT_TRUE(harness::findByTag(12345).empty());
}

TEST_F(SelectorsTest, VisibleOnScreenMeansShownAllTheWayUpAndInTheWindow) {
    makeFrame("ico_heart.pvr.ccz", 20, 20);
    RefPtr<Node> parent = Node::create();
    scene->addChild(parent);
    RefPtr<Sprite> heart = Sprite::create("ico_heart.pvr.ccz");
    heart->setPosition(100, 100);
    parent->addChild(heart);
    RefPtr<Sprite> loose = Sprite::create("ico_heart.pvr.ccz");

    struct Case {
        const char* state;
        std::function<void()> apply, undo;
        bool visible;
    };
    // The heart is 20 x 20 around its position. At x -11 it spans -21..-1 and is out of the
    // window; at x -5 it spans -15..5, and the strip that remains is enough. Opacity is cut off at
    // zero in the same way: 1 still counts as visible.
    const std::vector<Case> cases = {
        {"plain", [] {}, [] {}, true},
        {"hidden", [&] { heart->setVisible(false); }, [&] { heart->setVisible(true); }, false},
        {"parent hidden", [&] { parent->setVisible(false); }, [&] { parent->setVisible(true); }, false},
        {"faded out", [&] { heart->setOpacity(0); }, [&] { heart->setOpacity(255); }, false},
        {"barely there", [&] { heart->setOpacity(1); }, [&] { heart->setOpacity(255); }, true},
        // Screens fade each child themselves: a parent's opacity only counts when it cascades.
        {"parent faded", [&] { parent->setOpacity(0); }, [&] { parent->setOpacity(255); }, true},
        {"parent faded, cascading",
         [&] {
             // Both settings are needed: the row above has the same zero opacity without the
             // cascade, and there the heart stays visible.
             parent->setOpacity(0);
             parent->setCascadeOpacityEnabled(true);
         },
         [&] {
             parent->setOpacity(255);
             parent->setCascadeOpacityEnabled(false);
         },
         false},
        {"off the left edge", [&] { heart->setPosition(-11, 100); }, [&] { heart->setPosition(100, 100); }, false},
        {"half off the left edge", [&] { heart->setPosition(-5, 100); }, [&] { heart->setPosition(100, 100); }, true},
        {"above the window", [&] { heart->setPosition(100, 2000); }, [&] { heart->setPosition(100, 100); }, false},
        {"removed", [&] { heart->removeFromParent(false); }, [&] { parent->addChild(heart); }, false},
    };
    // Each case starts from the plain state, so its undo must restore everything its apply
    // changed. The test's own reference keeps the heart alive while the last case has it out of
    // the tree.
    for (const Case& c : cases) {
        c.apply();
        EXPECT_EQ(harness::isVisibleOnScreen(heart), c.visible) << c.state;
        c.undo();
    }
    EXPECT_FALSE(harness::isVisibleOnScreen(loose));  // never added to the scene
    EXPECT_FALSE(harness::isVisibleOnScreen(nullptr));
}

// Follows one lobby button through being free, covered by a popup, uncovered and hidden, with a
// counter on each side to show who received the press.
TEST_F(SelectorsTest, PressButtonSendsARealTouchThatAPopupAboveCanSwallow) {
    makeFrame("btn_start_off", 100, 50);
    int lobbyPresses = 0, popupPresses = 0;
    RefPtr<MenuItemImage> start = MenuItemImage::create("btn_start_off", [&](MenuItem*) { ++lobbyPresses; });
    start->setPosition(288, 200);
    scene->addChild(Menu::create({start.get()}), 0);

    EXPECT_TRUE(harness::pressButton("btn_start_off"));
    EXPECT_EQ(lobbyPresses, 1);
    // No button shows this frame, so there is nothing to touch and the call reports false.
    EXPECT_FALSE(harness::pressButton("btn_nothing"));

    // A request popup's full-screen swallower above the lobby: the press lands on it.
    RefPtr<MenuItem> swallower = MenuItem::create(Size(576, 1024), [&](MenuItem*) { ++popupPresses; });
    // Centred at (288, 512), the 576 x 1024 box spans 0..576 by 0..1024 and so covers the lobby
    // button at (288, 200). Its z of 127 against 0 puts it on top.
    swallower->setPosition(288, 512);
    scene->addChild(Menu::create({swallower.get()}), 127);
    // True means that the touch was sent, not that this button received it; only the counters show
    // where it landed.
    EXPECT_TRUE(harness::pressButton("btn_start_off"));
    EXPECT_EQ(lobbyPresses, 1);
    EXPECT_EQ(popupPresses, 1);

    // An invisible hit box is pressed as itself.
    EXPECT_TRUE(harness::pressItem(swallower));
    EXPECT_EQ(popupPresses, 2);

    // A hidden button is not pressed at all.
    swallower->getParent()->removeFromParent();
    EXPECT_FALSE(harness::pressItem(swallower));  // no longer on screen
    // In the tree but hidden: found, yet not on screen (a popup built before its answer shows it).
    EXPECT_TRUE(harness::buttonOnScreen("btn_start_off"));
    start->setVisible(false);
    EXPECT_FALSE(harness::findButtons("btn_start_off").empty());
    EXPECT_FALSE(harness::buttonOnScreen("btn_start_off"));
    EXPECT_FALSE(harness::pressButton("btn_start_off"));
    // Still the single press from the start: neither the covered nor the hidden button ran its
    // callback.
    EXPECT_EQ(lobbyPresses, 1);
}

TEST_F(SelectorsTest, StepsVirtualTime) {
    // Times are taken relative to this value, so the test doesn't depend on what the clock reads
    // at the start.
    const double t0 = director().getTotalTime();
    harness::stepFrames(30);
    EXPECT_NEAR(director().getTotalTime() - t0, 0.5, 1e-6);
    // 2.25 s is 135 frames of 1/60 s, and with the 30 before them the clock has moved 165 / 60 =
    // 2.75 s. The tolerance leaves room for rounding in the sum.
    harness::stepSeconds(2.25);
    EXPECT_NEAR(director().getTotalTime() - t0, 2.75, 1e-6);
}

}  // namespace
}  // namespace mp::test
