// Timers: once after a delay, repeating intervals with the elapsed time they receive,
// unscheduling (also from inside a callback), replacing a key, pausing.
#include <algorithm>
#include <numeric>
#include <vector>

#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using SchedulerTest = EngineFixture;

TEST_F(SchedulerTest, OnceFiresExactlyOnceWhenItsDelayHasPassed) {
    struct Case {
        float delay;
        // Delay times 60, with a minimum of one frame: 0.2 s gives 12 and 3 s gives 180, while 0
        // and 0.001 both wait for the first step.
        int expectFrame;  // at 1/60 s per frame
    };
    const Case cases[] = {{0.0f, 1}, {0.2f, 12}, {1.0f, 60}, {3.0f, 180}, {0.001f, 1}};
    for (const Case& c : cases) {
        SetUp();
        auto node = Node::create();
        scene->addChild(node);
        std::vector<int> firedAt;
        std::vector<float> dts;
        // Shared by reference with the callback and used as the loop counter below, so the
        // callback can note the frame in which it ran.
        int frame = 0;
        node->scheduleOnce(
            "once",
            [&](float dt) {
                firedAt.push_back(frame);
                dts.push_back(dt);
            },
            c.delay);
        EXPECT_TRUE(node->isScheduled("once"));
        EXPECT_TRUE(firedAt.empty()) << "never inside the caller";
        // 200 frames go past the longest delay of 180, which leaves room for a wrong second firing
        // to show.
        for (frame = 1; frame <= 200; ++frame) director().step(kFrame);
        ASSERT_EQ(firedAt.size(), 1u) << "delay " << c.delay;
        EXPECT_EQ(firedAt[0], c.expectFrame) << "delay " << c.delay;
        // The callback gets the time that really passed, not the delay asked for: a delay of 0.001
        // hands over a full 1/60.
        EXPECT_NEAR(dts[0], static_cast<float>(c.expectFrame) * kFrame, 1e-4);
        EXPECT_FALSE(node->isScheduled("once"));
    }
}

TEST_F(SchedulerTest, IntervalFiresOnItsPeriodAndHandsOverTheRealElapsedTime) {
    struct Case {
        float interval;
        float dt;
        int steps;
        int expectFirings;
    };
    const Case cases[] = {
        {1.0f, kFrame, 300, 5},  // the heart timer: every second
        {0.1f, kFrame, 60, 10},  // the invite count-down
        {0.25f, 0.1f, 20, 8},    // frames that do not divide the period: 2 s / 0.25
        {1.0f, 2.5f, 4, 4},      // frames longer than the period fire once each
        {0.0f, kFrame, 30, 30},  // interval 0: every frame
    };
    for (const Case& c : cases) {
        // Starts each case afresh. The check against the total time below needs a clock that
        // begins with the case, or earlier cases would count as lost time.
        SetUp();
        auto node = Node::create();
        scene->addChild(node);
        std::vector<float> dts;
        node->schedule(
            "tick", [&](float dt) { dts.push_back(dt); }, c.interval);
        for (int i = 0; i < c.steps; ++i) director().step(c.dt);
        // In the case of 0.25 against 0.1, firings come at 0.3, 0.5, 0.8 and 1.0 s, so the
        // overshoot is carried into the next period. Starting from zero after each firing would
        // space them 0.3 apart and give 6 instead of 8.
        EXPECT_EQ(static_cast<int>(dts.size()), c.expectFirings) << "interval " << c.interval << " dt " << c.dt;
        // Callers that subtract dt (the heart timer) must lose no time.
        const double handed = std::accumulate(dts.begin(), dts.end(), 0.0);
        // Time not handed over yet can only be what has passed since the last firing, so it must
        // be less than one period or one frame, whichever is longer.
        const double sinceLastFiring = director().getTotalTime() - handed;
        EXPECT_GE(sinceLastFiring, -1e-4);
        EXPECT_LT(sinceLastFiring, std::max(c.interval, c.dt) + 1e-4);
        if (c.interval > 0 && c.dt <= c.interval) {
            EXPECT_NEAR(handed, static_cast<float>(c.expectFirings) * c.interval, c.dt + 1e-4);
        }
        // A frame longer than the period is handed over whole in a single call, 2.5 s in one piece
        // instead of several calls of 1 s.
        if (c.dt > c.interval) {
            for (float dt : dts) EXPECT_NEAR(dt, c.dt, 1e-5);
        }
    }
}

TEST_F(SchedulerTest, UnscheduleStopsATimerAlsoFromInsideItsOwnCallback) {
    auto node = Node::create();
    scene->addChild(node);
    int retries = 0, other = 0;
    node->schedule(
        "retry",
        [&](float) {
            // The third call comes at 1.5 s and removes the timer that is being run, which must
            // neither upset the pass nor let it fire again.
            if (++retries == 3) node->unschedule("retry");  // the answer arrived
        },
        0.5f);
    node->schedule(
        "other", [&](float) { ++other; }, 0.5f);
    frames(600);
    EXPECT_EQ(retries, 3);
    EXPECT_FALSE(node->isScheduled("retry"));
    // 600 frames are 10 s, or 20 periods of 0.5 s. Stopping one key leaves the node's other timer
    // on its rhythm.
    EXPECT_EQ(other, 20);
    node->unschedule("other");
    frames(60);
    EXPECT_EQ(other, 20);
}

TEST_F(SchedulerTest, SchedulingAKeyAgainReplacesItAndRestartsItsDelay) {
    auto node = Node::create();
    scene->addChild(node);
    int closes = 0;
    // The same key is used on both calls, so the second must replace the waiting timer and not add
    // one beside it.
    auto arm = [&] {
        node->scheduleOnce(
            "CloseSocialSocket", [&](float) { ++closes; }, 15.0f);
    };
    arm();
    frames(600);  // 10 s
    arm();        // a social message re-arms it
    frames(600);  // 20 s: the first one would have fired at 15 s
    EXPECT_EQ(closes, 0);
    frames(300);  // 25 s: 15 s after the re-arm
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(director().getScheduler().timerCount(), 0u);
}

// In frame 1 the callback arms two timers, and neither may run in that pass, even with delay 0.
// Both fire in frame 2 in the order they were armed, which gives 2 and then -2.
TEST_F(SchedulerTest, TimerScheduledFromACallbackStartsCountingNextFrame) {
    auto node = Node::create();
    scene->addChild(node);
    std::vector<int> at;
    int frame = 0;
    node->scheduleOnce(
        "first",
        [&](float) {
            at.push_back(frame);
            node->scheduleOnce(
                "again", [&](float) { at.push_back(frame); }, 0);
            // Reuses the key of the timer now running. Dropping the finished one-shot after its
            // callback must not take this new entry along. The minus sign tells its firing apart
            // from the other.
            node->scheduleOnce(
                "first", [&](float) { at.push_back(-frame); }, 1.0f / 60);  // itself, re-armed
        },
        0);
    for (frame = 1; frame <= 5; ++frame) director().step(kFrame);
    EXPECT_EQ(at, (std::vector<int>{1, 2, -2}));
}

TEST_F(SchedulerTest, UnscheduleAllAndPauseResume) {
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto counter = makeRef<Counter>();
    scene->addChild(counter);
    counter->scheduleUpdate();
    int a = 0, b = 0;
    counter->schedule(
        "a", [&](float) { ++a; }, 0);
    counter->scheduleOnce(
        "b", [&](float) { ++b; }, 0.5f);
    frames(10);
    EXPECT_EQ(counter->updates, 10);
    // Stops the per-frame update and both timers together, and keeps the time each has already
    // counted.
    counter->pause();
    frames(60);
    EXPECT_EQ(counter->updates, 10);
    EXPECT_EQ(a, 10);
    EXPECT_EQ(b, 0) << "paused time does not count toward the delay";
    counter->resume();
    frames(20);
    EXPECT_EQ(counter->updates, 30);
    EXPECT_EQ(b, 1) << "10 + 20 frames = 0.5 s of unpaused time";
    // Covers the per-frame update as well as the keyed timers, so the counts stay at 30.
    counter->unscheduleAllCallbacks();
    frames(5);
    EXPECT_EQ(counter->updates, 30);
    EXPECT_EQ(a, 30);
    EXPECT_FALSE(counter->isUpdateScheduled());
}

}  // namespace
}  // namespace mp::test
