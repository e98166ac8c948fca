// Touch dispatch: hit tests through scaled and offset parents, scene-graph priority,
// swallowing, hidden nodes, touch-disabled layers silencing their subtree, all-at-once
// layers, and the Back key.
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using TouchTest = EngineFixture;

// A button-like node: claims touches that begin inside its content box and records what
// it hears.
struct Pad : Node {
    // Builds a pad with its listener already attached. The callbacks hold a raw pointer to the
    // pad, because the pad owns the listener and a strong reference would close a ring that is
    // never freed. The log is borrowed.
    static RefPtr<Pad> make(std::vector<std::string>* log, std::string name, Size size, bool swallow = true) {
        auto pad = makeRef<Pad>();
        pad->log = log;
        pad->name = std::move(name);
        pad->setContentSize(size);
        pad->listener = TouchListener::create();
        pad->listener->swallow = swallow;
        Pad* self = pad.get();
        // Converting the touch to the pad's own space undoes each parent's offset and scale, so a
        // plain box from (0, 0) to the content size is enough, whatever the anchor. The return
        // value claims the touch, and without a claim the later events do not arrive.
        pad->listener->onBegan = [self](const Touch& t) {
            const Vec2 p = self->convertToNodeSpace(t.getLocation());
            const bool inside = Rect(0, 0, self->getContentSize().width, self->getContentSize().height).contains(p);
            if (inside) self->log->push_back(self->name + ".began");
            return inside;
        };
        // The later callbacks do no hit test, so a claimed touch is still reported after the
        // finger leaves the box.
        pad->listener->onMoved = [self](const Touch&) { self->log->push_back(self->name + ".moved"); };
        pad->listener->onEnded = [self](const Touch&) { self->log->push_back(self->name + ".ended"); };
        pad->listener->onCancelled = [self](const Touch&) { self->log->push_back(self->name + ".cancelled"); };
        pad->addTouchListener(pad->listener);
        return pad;
    }
    std::vector<std::string>* log = nullptr;
    std::string name;
    // Kept within reach so that tests can change swallowing or replace a callback after the pad is
    // built.
    RefPtr<TouchListener> listener;
};

// Window of 360 x 640 points shown on 720 x 1280 pixels, so that points and pixels differ.
class TouchOnScreen : public TouchTest {
protected:
    // The base set-up has to run first, as the scene used below comes from it. The screen's origin
    // sits at the window centre with a scale of 0.625 both ways, so a 576 x 1024 area around it
    // covers the 360 x 640 points. A point is two pixels.
    void SetUp() override {
        TouchTest::SetUp();
        director().setWindowSize({360, 640}, {720, 1280});
        screen = Layer::create();
        screen->setPosition(180, 320);
        screen->setScale(360.0f / 576, 640.0f / 1024);
        scene->addChild(screen, 0);
    }
    // A tap at a point given in `node`'s space, sent as window pixels.
    void tapAt(Node* node, Vec2 local, int id = 0) {
        // Goes from node space to window points and then to pixels: the screen's (0, 0) becomes
        // (180, 320) and then (360, 640). No frame is stepped, so dispatch must work from the
        // current state of the tree.
        const Vec2 pixels = director().pointsToPixels(node->convertToWorldSpace(local));
        director().touchBegan(id, pixels);
        director().touchEnded(id, pixels);
    }
    RefPtr<Layer> screen;
    std::vector<std::string> log;
};

// Uneven scaling on the board makes a wrong order of transforms visible. The button's middle (30,
// 20) is (50, 30) on the board, then (-125, 124) on the screen, and (101.875, 397.5) in window
// points.
TEST_F(TouchOnScreen, HitTestsAButtonInsideAScaledOffsetParent) {
    auto board = Node::create();
    board->setPosition(-200, 100);
    board->setScale(1.5f, 0.8f);
    screen->addChild(board);
    auto button = Pad::make(&log, "button", {60, 40});
    button->setAnchorPoint({0.5f, 0.5f});
    button->setPosition(50, 30);
    board->addChild(button);

    struct Case {
        Vec2 local;
        bool hits;
    };
    // The hits include points just inside two opposite corners, and the misses lie 2 units beyond
    // each of the four edges of the 60 x 40 box.
    const Case cases[] = {{{30, 20}, true},  {{1, 1}, true},    {{59, 39}, true}, {{-2, 20}, false},
                          {{62, 20}, false}, {{30, -2}, false}, {{30, 42}, false}};
    for (const Case& c : cases) {
        log.clear();
        tapAt(button, c.local);
        if (c.hits) {
            EXPECT_EQ(log, (std::vector<std::string>{"button.began", "button.ended"})) << c.local.x << "," << c.local.y;
        } else {
            EXPECT_TRUE(log.empty()) << c.local.x << "," << c.local.y;
        }
    }
    // The touch carries points for listeners and the raw pixels, y up.
    Vec2 seenPoints, seenPixels;
    auto probe = TouchListener::create();
    probe->onBegan = [&](const Touch& t) {
        seenPoints = t.getLocation();
        seenPixels = t.getLocationInPixels();
        // Declines the touch, since the probe just reads the two locations.
        return false;
    };
    scene->addTouchListener(probe);
    director().touchBegan(1, {700, 100});
    director().touchEnded(1, {700, 100});
    // Half of (700, 100), as the window has two pixels per point. The y value is not flipped.
    EXPECT_EQ(seenPoints, Vec2(350, 50));
    EXPECT_EQ(seenPixels, Vec2(700, 100));
}

// A drag (the select popup's rows are disabled once a finger has moved 10 points from where
// it went down): every event of a touch carries where it started and where it was at the
// previous event, in window points, and the raw location in window pixels.
TEST_F(TouchOnScreen, AMovingTouchKeepsWhereItStartedAndWhereItWasLast) {
    // Placed at minus half its size from the screen's origin, the pad covers the window, so the
    // whole drag takes place on it.
    auto pad = Pad::make(&log, "pad", {576, 1024});
    pad->setPosition(-288, -512);
    screen->addChild(pad);
    // Holds copies, so each entry keeps the values the touch had at that event.
    std::vector<Touch> seen;
    // Replaces the logging callbacks for moves and the end. The original onBegan stays and claims
    // the touch, without which neither of these would be called.
    pad->listener->onMoved = [&](const Touch& t) { seen.push_back(t); };
    pad->listener->onEnded = [&](const Touch& t) { seen.push_back(t); };
    // In points these are (100, 150), (100, 156) and (115, 170).
    const Vec2 start{200, 300}, middle{200, 312}, last{230, 340};  // pixels
    director().touchBegan(3, start);
    director().touchMoved(3, middle);
    director().touchMoved(3, last);
    director().touchEnded(3, last);
    ASSERT_EQ(seen.size(), 3u);
    const Vec2 startPoints = director().pixelsToPoints(start);
    // The finger lifts where it last moved, so in the third entry location and previous location
    // agree and the delta is zero. The first two deltas are (0, 6) and (15, 14).
    struct Expect {
        Vec2 location, previous;
    } expected[] = {
        {director().pixelsToPoints(middle), startPoints},
        {director().pixelsToPoints(last), director().pixelsToPoints(middle)},
        {director().pixelsToPoints(last), director().pixelsToPoints(last)},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].id, 3);
        // The start stays the same through all three events, while the previous location moves
        // along with the finger.
        EXPECT_EQ(seen[i].getStartLocation(), startPoints);
        EXPECT_EQ(seen[i].getLocation(), expected[i].location);
        EXPECT_EQ(seen[i].getPreviousLocation(), expected[i].previous);
        EXPECT_EQ(seen[i].getDelta(), expected[i].location - expected[i].previous);
    }
    EXPECT_EQ(seen[1].getLocationInPixels(), last);
    EXPECT_EQ(startPoints, Vec2(100, 150)) << "half the pixels on this window";
}

TEST_F(TouchOnScreen, TopmostDrawnIsAskedFirstAndSwallowingStopsTheTouch) {
    auto below = Pad::make(&log, "below", {576, 1024});
    below->setPosition(-288, -512);
    auto above = Pad::make(&log, "above", {576, 1024});
    above->setPosition(-288, -512);
    // Added in the reverse of their z order, so the result cannot come from the order of arrival.
    screen->addChild(above, 5);
    screen->addChild(below, 1);
    auto popup = Pad::make(&log, "popup", {576, 1024}, /*swallow=*/false);
    // The popup hangs from the scene and misses the screen's scale, so it brings the same 0.625
    // factors itself.
    popup->setScale(360.0f / 576, 640.0f / 1024);
    scene->addChild(popup, 127);  // a root-scene popup over the screen

    tapAt(screen, {0, 0});
    // Two listeners claim the touch, and the end reaches them in the order they claimed it. The
    // lower pad is never asked, because the one above it swallows.
    EXPECT_EQ(log, (std::vector<std::string>{"popup.began", "above.began", "popup.ended", "above.ended"}))
        << "the popup does not swallow; the screen's top pad does";

    log.clear();
    // Changed on a listener already registered, so the flag must be read when a touch arrives and
    // not when the listener is added.
    above->listener->swallow = false;
    tapAt(screen, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"popup.began", "above.began", "below.began", "popup.ended", "above.ended",
                                             "below.ended"}));

    log.clear();
    above->setLocalZOrder(0);  // now drawn under `below`
    tapAt(screen, {0, 0});
    // The lower pad is now drawn on top and swallows, so the other one hears nothing although it
    // lies under the finger.
    EXPECT_EQ(log, (std::vector<std::string>{"popup.began", "below.began", "popup.ended", "below.ended"}));
}

TEST_F(TouchOnScreen, ListenerRemovingANodeBelowItWhileATouchBeginsIsSafe) {
    auto below = Pad::make(&log, "below", {576, 1024});
    below->setPosition(-288, -512);
    screen->addChild(below, 0);
    // Does not swallow, so the dispatcher would go on to the pad below, which is the node about to
    // disappear.
    auto opener = Pad::make(&log, "opener", {576, 1024}, /*swallow=*/false);
    opener->setPosition(-288, -512);
    screen->addChild(opener, 1);
    WeakRef<Node> weakBelow(below.get());
    // Leaves the screen as the owner, so the removal in the callback destroys the node while the
    // touch is still being handed out.
    below = nullptr;
    opener->listener->onBegan = [&](const Touch&) {
        log.push_back("opener.began");
        if (Node* b = weakBelow.get()) b->removeFromParent(true);  // the screen changes
        // Claims the touch, which is why the end event still reaches the opener after the tree has
        // changed.
        return true;
    };
    tapAt(screen, {0, 0});
    EXPECT_FALSE(weakBelow.alive());
    EXPECT_EQ(log, (std::vector<std::string>{"opener.began", "opener.ended"}));
}

TEST_F(TouchOnScreen, TouchDisabledLayerSilencesItsWholeSubtree) {
    auto popupLayer = Layer::create();
    screen->addChild(popupLayer);
    auto menu = Node::create();
    popupLayer->addChild(menu);
    auto item = Pad::make(&log, "item", {100, 100});
    menu->addChild(item);
    auto nested = Layer::create();
    popupLayer->addChild(nested);
    auto nestedItem = Pad::make(&log, "nested", {100, 100});
    // Puts this item at -150 to -50, clear of the other one at 0 to 100, so that a tap falls on
    // just one of them.
    nestedItem->setPosition(-150, -150);
    nested->addChild(nestedItem);
    nested->setTouchEnabled(true);  // its own switch is on, yet the owner's wins

    tapAt(item, {50, 50});
    tapAt(nestedItem, {50, 50});
    // Neither the popup layer nor the screen has had its touch switch set so far. For nodes below
    // it, an untouched switch is not the same as one turned off.
    EXPECT_EQ(log, (std::vector<std::string>{"item.began", "item.ended", "nested.began", "nested.ended"}))
        << "a new layer's subtree is live";

    log.clear();
    popupLayer->setTouchEnabled(false);
    tapAt(item, {50, 50});
    tapAt(nestedItem, {50, 50});
    EXPECT_TRUE(log.empty());

    // Every layer above a node has to allow touches, so one that is turned off blocks its subtree
    // whatever the layers further up say.
    screen->setTouchEnabled(true);  // an ancestor switched on does not reopen it
    tapAt(item, {50, 50});
    EXPECT_TRUE(log.empty());

    popupLayer->setTouchEnabled(true);
    tapAt(item, {50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"item.began", "item.ended"}));
}

TEST_F(TouchOnScreen, HiddenNodesTakeNoTouchesButKeepRunningTheirTimers) {
    auto holder = Node::create();
    screen->addChild(holder);
    auto item = Pad::make(&log, "item", {100, 100});
    holder->addChild(item);
    int ticks = 0;
    item->schedule(
        "tick", [&](float) { ++ticks; }, 0);
    // The item itself stays visible. Being under a hidden parent is enough to take it out of the
    // hit test, while its timer goes on.
    holder->setVisible(false);
    tapAt(item, {50, 50});
    EXPECT_TRUE(log.empty());
    frames(3);
    EXPECT_EQ(ticks, 3);
    holder->setVisible(true);
    tapAt(item, {50, 50});
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(TouchOnScreen, ClaimedTouchEndsAsCancelledWhenTheButtonIsDisabledOrHiddenUnderTheFinger) {
    auto item = Pad::make(&log, "item", {100, 100});
    screen->addChild(item);
    // Worked out once while the item is in the tree, and used again after it has been removed.
    const Vec2 at = director().pointsToPixels(item->convertToWorldSpace({50, 50}));

    director().touchBegan(0, at);
    director().touchMoved(0, at);
    // The touch is already claimed when the layer is turned off. The pad must hear of an ending,
    // or it would stay pressed, so it gets one cancel in place of the further move and the end.
    screen->setTouchEnabled(false);
    director().touchMoved(0, at);
    director().touchEnded(0, at);
    EXPECT_EQ(log, (std::vector<std::string>{"item.began", "item.moved", "item.cancelled"}));

    log.clear();
    screen->setTouchEnabled(true);
    director().touchBegan(0, at);
    // The removal comes between begin and end, so the dispatcher must drop its claim on the pad
    // and still count the touch as finished when the finger lifts.
    item->removeFromParent();
    director().touchEnded(0, at);
    EXPECT_EQ(log, (std::vector<std::string>{"item.began"})) << "a removed node hears nothing more";
    EXPECT_EQ(director().getInputDispatcher().activeTouches(), 0u);
}

TEST_F(TouchOnScreen, AllAtOnceLayerSeesTouchesThatWereNotSwallowed) {
    // Takes touches in groups and logs the size of the group. The log pointer has no default and
    // must be set before touches are enabled.
    struct Table : Layer {
        std::vector<std::string>* log;
        void onTouchesBegan(const std::vector<const Touch*>& t) override {
            log->push_back("table.began x" + std::to_string(t.size()));
        }
        void onTouchesEnded(const std::vector<const Touch*>&) override { log->push_back("table.ended"); }
    };
    auto table = makeRef<Table>();
    table->log = &log;
    table->setTouchMode(TouchListener::Mode::AllAtOnce);
    table->setTouchEnabled(true);
    screen->addChild(table, 0);
    auto button = Pad::make(&log, "button", {100, 100});
    screen->addChild(button, 1);

    // Lies outside the button, which covers 0 to 100 both ways. Nobody claims the touch above the
    // table, so it comes through as a group of one.
    tapAt(screen, {-200, -300});
    EXPECT_EQ(log, (std::vector<std::string>{"table.began x1", "table.ended"}));
    log.clear();
    tapAt(button, {50, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"button.began", "button.ended"})) << "the button swallows it";
}

TEST_F(TouchOnScreen, OneByOneLayerClaimsAndSwallows) {
    // Claims a touch wherever it lands, as it makes no hit test of its own.
    struct Catcher : Layer {
        int began = 0, ended = 0;
        bool onTouchBegan(const Touch&) override {
            ++began;
            return true;
        }
        void onTouchEnded(const Touch&) override { ++ended; }
    };
    auto under = Pad::make(&log, "under", {576, 1024});
    under->setPosition(-288, -512);
    screen->addChild(under, 0);
    auto catcher = makeRef<Catcher>();
    screen->addChild(catcher, 1);
    tapAt(screen, {0, 0});
    // The layer lies on top but is still off, so the tap passes it and the pad below logs its
    // begin and end.
    EXPECT_EQ(catcher->began, 0) << "own callbacks are off until enabled";
    EXPECT_EQ(log.size(), 2u);
    log.clear();
    // Swallowing is set before touches are enabled, and from then on the pad below stays silent.
    catcher->setSwallowsTouches(true);
    catcher->setTouchEnabled(true);
    EXPECT_TRUE(catcher->isTouchEnabled());
    tapAt(screen, {0, 0});
    EXPECT_EQ(catcher->began, 1);
    EXPECT_EQ(catcher->ended, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(TouchTest, BackKeyReachesEveryKeyboardEnabledLayerTopmostFirst) {
    struct Screen : Layer {
        std::vector<std::string>* log;
        std::string name;
        // Tests the key before logging, so an entry stands for a released Back key and nothing
        // else.
        void onKeyReleased(KeyCode key) override {
            if (key == KeyCode::Back) log->push_back(name);
        }
    };
    std::vector<std::string> log;
    auto lobby = makeRef<Screen>();
    lobby->log = &log;
    lobby->name = "lobby";
    auto popup = makeRef<Screen>();
    popup->log = &log;
    popup->name = "popup";
    scene->addChild(lobby, 0);
    scene->addChild(popup, 127);
    director().keyReleased(KeyCode::Back);
    EXPECT_TRUE(log.empty()) << "keyboard is off until enabled (the loading screen has none)";
    lobby->setKeyboardEnabled(true);
    popup->setKeyboardEnabled(true);
    popup->setVisible(false);  // visibility does not matter for keys
    director().keyReleased(KeyCode::Back);
    // A press adds no entry, because the layers override the release alone.
    director().keyPressed(KeyCode::Back);
    // The popup with z 127 hears the key first and does not use it up, so the lobby hears it as
    // well.
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "lobby"}));
    lobby->setKeyboardEnabled(false);
    director().keyReleased(KeyCode::Back);
    // Two entries from before and one from the popup. Switching the lobby off takes away its own
    // share and leaves the popup listening.
    EXPECT_EQ(log.size(), 3u);
}

}  // namespace
}  // namespace mp::test
