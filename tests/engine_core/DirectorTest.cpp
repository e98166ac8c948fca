// The director: the order inside one frame step, the virtual clock, stopping and starting
// the animation, the application delegate, drawing through the installed renderer, and
// the real-time loop.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/render/Renderer.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using DirectorTest = EngineFixture;

// Checks the director by stepping the fixture's virtual clock and comparing what nodes, timers, a
// delegate or a renderer recorded. The real-time tests call run() instead and count loop
// iterations in the event pump, which also ends the loop. The director is a singleton that
// outlives each test body, so delegates and renderers living on a test's stack are taken out of it
// before they go out of scope.
TEST_F(DirectorTest, OneStepRunsUpdatesTimersActionsPostedFunctionsSceneUpdateThenDrawing) {
    std::vector<std::string> order;
    // A local struct can't use the enclosing function's variables, so the list is reached through
    // a pointer that must be set before the first step.
    struct Root : Scene {
        std::vector<std::string>* order;
        void update(float) override { order->push_back("scene update"); }
    };
    struct Probe : Node {
        std::vector<std::string>* order;
        void update(float) override { order->push_back("node update"); }
        void draw(Renderer&, const Transform&) override { order->push_back("draw"); }
    };
    auto root = makeRef<Root>();
    root->order = &order;
    root->scheduleUpdate();
    director().runWithScene(root);
    auto probe = makeRef<Probe>();
    probe->order = &order;
    root->addChild(probe);
    probe->scheduleUpdate();
    probe->schedule(
        "timer", [&](float) { order.push_back("timer"); }, 0);
    probe->runAction(CallFunc::create([&] { order.push_back("action"); }));
    // Posted from another thread, as the socket receive thread does.
    std::thread([&] { runOnMainThread([&] { order.push_back("posted"); }); }).join();

    // The posting thread has been joined, so its function is already queued when this step starts.
    director().step(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"node update", "timer", "action", "posted", "scene update", "draw"}));
    order.clear();
    // The action and the posted function were used up by the first step, while a timer with
    // interval 0 fires on every frame.
    director().step(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"node update", "timer", "scene update", "draw"}))
        << "the scene updates once per frame, not also through the scheduler";
}

TEST_F(DirectorTest, WindowSizeInPointsAndPixelsConvertsTouchesAndSizesTheScene) {
    EXPECT_EQ(director().getWinSize(), Director::kDesignSize) << "portrait design size by default";
    director().setWindowSize({540, 960}, {1080, 1920});
    EXPECT_EQ(director().getWinSize(), Size(540, 960));
    EXPECT_EQ(director().getWinSizeInPixels(), Size(1080, 1920));
    // The scene has been running since SetUp(), so a size change has to reach the current scene
    // and not just later ones.
    EXPECT_EQ(scene->getContentSize(), Size(540, 960));
    // The window has two pixels per point on both axes: 270 * 2 = 540 and 480 * 2 = 960.
    EXPECT_EQ(director().pointsToPixels({270, 480}), Vec2(540, 960));
    EXPECT_EQ(director().pixelsToPoints({1080, 0}), Vec2(540, 0));
}

TEST_F(DirectorTest, VirtualClockSumsTheStepsAndAdvanceStepsWholeFrames) {
    // 3 s at 60 frames a second is 180 steps; rounding in the summed step lengths must not add
    // another.
    director().advance(3.0);
    EXPECT_EQ(director().getFrameCount(), 180u);
    EXPECT_NEAR(director().getTotalTime(), 3.0, 1e-5);
    // The last step is cut to the time that is left, so the total grows by 0.5 and not by 0.6.
    director().advance(0.5, 0.2f);  // 0.2 + 0.2 + 0.1
    EXPECT_EQ(director().getFrameCount(), 183u);
    EXPECT_NEAR(director().getTotalTime(), 3.5, 1e-5);
}

TEST_F(DirectorTest, StoppedAnimationFreezesEverythingUntilStarted) {
    auto node = Node::create();
    scene->addChild(node);
    int ticks = 0;
    // Half a second passes before the stop and half after the restart, which together make up the
    // one interval that yields the single tick.
    node->schedule(
        "heart", [&](float) { ++ticks; }, 1.0f);
    // The speed is 50 points a second, hence 25 after the first half second and 50 after the
    // second.
    node->runAction(MoveBy::create(2.0, {100, 0}));
    director().advance(0.5);
    director().stopAnimation();
    EXPECT_FALSE(director().isAnimating());
    director().advance(60);  // the app sits in the background
    EXPECT_EQ(ticks, 0);
    EXPECT_NEAR(node->getPositionX(), 25, 1e-3);
    director().startAnimation();
    director().advance(0.5);
    EXPECT_EQ(ticks, 1) << "timers resume where they were";
    EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
}

// In the background nothing is delivered: an answer posted to the main thread (an HTTP
// callback, a bridge call) waits for the first frame after the animation starts again.
TEST_F(DirectorTest, StoppedAnimationHoldsPostedFunctionsUntilStarted) {
    director().stopAnimation();
    int delivered = 0;
    std::thread poster([&] { runOnMainThread([&] { ++delivered; }); });
    poster.join();
    director().advance(5);
    EXPECT_EQ(delivered, 0);
    // Still pending after the stopped advance, so the function was held back and not dropped.
    EXPECT_EQ(MainThreadQueue::instance().pending(), 1u);
    director().startAnimation();
    frames(1);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(MainThreadQueue::instance().pending(), 0u);
}

TEST_F(DirectorTest, DelegateHearsLaunchBackgroundAndForeground) {
    struct App : AppDelegate {
        std::vector<std::string> calls;
        bool applicationDidFinishLaunching() override {
            calls.push_back("launched");
            Director::instance().setAnimationInterval(1.0 / 60);
            return true;
        }
        void applicationDidEnterBackground() override {
            calls.push_back("background");
            // The delegate stops the animation itself, and the isAnimating() checks below see the
            // effect of these calls.
            Director::instance().stopAnimation();
        }
        void applicationWillEnterForeground() override {
            calls.push_back("foreground");
            Director::instance().startAnimation();
        }
    } app;
    director().setAppDelegate(&app);
    EXPECT_TRUE(director().launch());
    director().enterBackground();
    EXPECT_FALSE(director().isAnimating());
    director().enterForeground();
    EXPECT_TRUE(director().isAnimating());
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launched", "background", "foreground"}));
    // Clears the pointer while app still exists; the fixture's reset comes only after this local
    // is gone.
    director().setAppDelegate(nullptr);
}

// Keeps rectangles in world coordinates, so a test can compare final positions without repeating
// the transform arithmetic. The alpha is overwritten by each rectangle, so it tells only about the
// last one drawn.
struct CountingRenderer : Renderer {
    int frames = 0, rects = 0, depth = 0;
    std::vector<Rect> worldRects;
    void beginFrame(Size, Size) override { ++frames; }
    void endFrame() override {}
    void drawQuad(const TextureQuad&, const Transform&) override {}
    void drawRect(const Rect& r, Color4B color, const Transform& world) override {
        ++rects;
        worldRects.push_back(world.applyToRect(r));
        lastAlpha = color.a;
    }
    void drawText(const TextRun&, const Transform&) override {}
    void pushClip(const Rect&, const Transform&) override { ++depth; }
    void popClip() override { --depth; }
    uint8_t lastAlpha = 0;
};

// Draws at its own origin in local coordinates, which leaves position and scale entirely to the
// world transform it is handed.
struct Box : Node {
    void draw(Renderer& r, const Transform& world) override {
        r.drawRect({0, 0, getContentSize().width, getContentSize().height}, {0, 0, 0, drawOpacity()}, world);
    }
};

TEST_F(DirectorTest, DrawsVisibleNodesThroughTheInstalledRendererWithWorldTransforms) {
    CountingRenderer renderer;
    director().setRenderer(&renderer);
    auto parent = makeRef<Box>();
    parent->setContentSize({10, 10});
    parent->setPosition(100, 100);
    parent->setScale(2);
    auto child = makeRef<Box>();
    child->setContentSize({5, 5});
    child->setPosition(10, 0);
    child->setOpacity(96);
    parent->addChild(child);
    auto hidden = makeRef<Box>();
    hidden->setVisible(false);
    // This child is visible in its own right, so it stays undrawn only if the walk stops at its
    // hidden parent.
    hidden->addChild(makeRef<Box>());
    scene->addChild(parent);
    scene->addChild(hidden);

    frames(1);
    EXPECT_EQ(renderer.frames, 1);
    ASSERT_EQ(renderer.rects, 2) << "hidden subtrees are not drawn";
    EXPECT_EQ(renderer.worldRects[0], Rect(100, 100, 20, 20));
    // The parent's scale applies to the child's offset and size: x = 100 + 2 * 10 = 120, width = 2
    // * 5 = 10.
    EXPECT_EQ(renderer.worldRects[1], Rect(120, 100, 10, 10));
    // The child is drawn after its parent, so the last alpha is the child's.
    EXPECT_EQ(renderer.lastAlpha, 96);

    // With no renderer installed, drawing goes to the built-in headless one, which counts the same
    // two rectangles in the next frame.
    director().setRenderer(nullptr);
    frames(1);
    EXPECT_EQ(renderer.frames, 1);
    EXPECT_EQ(director().getHeadlessRenderer().lastFrame().rects, 2);
}

TEST_F(DirectorTest, RealTimeLoopStepsUntilEnd) {
    director().setAnimationInterval(0.001);
    int pumps = 0;
    // The pump runs before the step of its iteration, so ending in the fifth call leaves four
    // steps done.
    director().setEventPump([&] {
        if (++pumps == 5) director().end();
    });
    auto node = Node::create();
    scene->addChild(node);
    int updates = 0;
    node->schedule(
        "t",
        [&](float dt) {
            ++updates;
            // Steps follow the wall clock here, so only the sign of dt can be relied on, not its
            // length.
            EXPECT_GE(dt, 0.0f);
        },
        0);
    director().run();
    EXPECT_TRUE(director().isEnding());
    EXPECT_EQ(updates, 4) << "four full iterations, the fifth ended in its event pump";
    EXPECT_EQ(director().getRunningScene(), nullptr) << "the scene is taken down when the loop ends";
    // The local reference keeps the node alive after the scene is taken down, so it can still be
    // asked.
    EXPECT_FALSE(node->isRunning());
}

// The real-time loop in the background: the window's event pump hears "minimised", stops
// the animation, then waits for the window to come back (here 0.4 s) and starts it again.
// No frame may be handed the time away: the heart countdowns and one-shot timers wait out
// the time spent in the background. When the loop ends the delegate hears it while the
// scene is still up, so it can save.
TEST_F(DirectorTest, RealTimeLoopHandsNoFrameTheTimeAwayAndTellsTheDelegateItEnds) {
    struct App : AppDelegate {
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override { Director::instance().stopAnimation(); }
        void applicationWillEnterForeground() override { Director::instance().startAnimation(); }
        void applicationWillTerminate() override {
            // Has to be recorded inside the call, because the running scene is already null once
            // run() returns.
            sceneUpWhenTold = Director::instance().getRunningScene() != nullptr;
            ++terminations;
        }
        bool sceneUpWhenTold = false;
        int terminations = 0;
    } app;
    director().setAppDelegate(&app);
    director().setAnimationInterval(0.001);
    constexpr double kAway = 0.4;
    int pumps = 0;
    director().setEventPump([&] {
        ++pumps;
        if (pumps == 3) director().enterBackground();
        if (pumps == 4) {
            // Blocks the loop while the animation is stopped, so the gap lies between the steps of
            // iterations 2 and 4.
            std::this_thread::sleep_for(std::chrono::duration<double>(kAway));
            director().enterForeground();
        }
        if (pumps == 8) director().end();
    });
    auto node = Node::create();
    scene->addChild(node);
    std::vector<float> dts;
    node->schedule(
        "frame", [&](float dt) { dts.push_back(dt); }, 0);
    director().run();
    director().setAppDelegate(nullptr);

    // Iterations 1, 2, 4, 5, 6, 7 step; the third stopped in its pump, the eighth ended.
    ASSERT_EQ(dts.size(), 6u);
    // Index 2 is iteration 4, because the stopped third iteration recorded nothing.
    EXPECT_EQ(dts[2], 0.0f) << "the first frame after the restart starts the clock afresh";
    // The limit of 0.2 s leaves a slow machine ample room over the 1 ms interval, yet a frame
    // given the 0.4 s away would exceed it.
    for (size_t i = 0; i < dts.size(); ++i) EXPECT_LT(dts[i], kAway / 2) << "frame " << i;
    EXPECT_EQ(app.terminations, 1);
    EXPECT_TRUE(app.sceneUpWhenTold);
    EXPECT_EQ(director().getRunningScene(), nullptr);
}

TEST_F(DirectorTest, RunWithSceneExitsAndCleansUpThePreviousScene) {
    auto node = Node::create();
    scene->addChild(node);
    int ran = 0;
    // With interval 0 the timer would fire on the very next frame, so a count of zero shows it was
    // dropped in the switch.
    node->schedule(
        "t", [&](float) { ++ran; }, 0);
    auto next = Scene::create();
    director().runWithScene(next);
    // The fixture still holds the old scene, and the scene its node, so the silence comes from the
    // clean-up and not from their destruction.
    EXPECT_FALSE(scene->isRunning());
    EXPECT_TRUE(next->isRunning());
    frames(2);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(director().getRunningScene(), next.get());
}

TEST_F(DirectorTest, RootSceneWithItsOwnStorageDestroyedWhileRunningIsLetGo) {
    int ran = 0;
    WeakRef<Node> weakChild;
    {
        Scene root;  // like a root scene that is a global object rather than made by create()
        director().runWithScene(&root);
        // Declared after root and therefore released first, which leaves root as the child's owner
        // when root is destroyed.
        auto child = Node::create();
        root.addChild(child);
        child->schedule(
            "t", [&](float) { ++ran; }, 0);
        weakChild = WeakRef<Node>(child.get());
        frames(1);
    }
    EXPECT_EQ(director().getRunningScene(), nullptr);
    EXPECT_FALSE(weakChild.alive());
    frames(2);
    // The one run is the frame inside the block; the two frames after root is gone add none.
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace mp::test
