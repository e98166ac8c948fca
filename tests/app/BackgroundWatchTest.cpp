// The background watch's grace times, on a clock the test controls: no test waits real
// seconds.
#include "app/BackgroundWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/GameMode.h"
#include "tests/app/RootSceneFixture.h"

namespace apptest {
namespace {

using std::chrono::milliseconds;

// One row of the grace time table. closedAtMs is compared only when closes is true, so the 0 in
// the other rows is a filler and no expected time.
struct WatchCase {
    const char* what;
    int reportedMode;
    long long returnsAfterMs;  // -1: the app never comes back
    bool closes;
    long long closedAtMs;
};

TEST(BackgroundWatchLoop, GraceTimesByReportedMode) {
    const WatchCase cases[] = {
        {"table, back after 24 s", GAME_MODE_TABLE, 24000, false, 0},
        {"table, back after 26 s", GAME_MODE_TABLE, 26000, true, 25000},
        {"table, back just before 25 s", GAME_MODE_TABLE, 24900, false, 0},
        {"table, never back", GAME_MODE_TABLE, -1, true, 25000},
        {"lobby, back after 26 s", GAME_MODE_LOBBY, 26000, false, 0},
        {"lobby, back after 179.9 s", GAME_MODE_LOBBY, 179900, false, 0},
        {"lobby, back after 181 s", GAME_MODE_LOBBY, 181000, true, 180000},
    };
    for (const auto& c : cases) {
        // Time for one case: it moves only when the watch calls the sleep callback, so a 180 s
        // wait takes no real time and each case starts again at 0.
        long long now = 0, closedAt = -1;
        int closes = 0;
        const bool closed = RunBackgroundWatch(
            c.reportedMode, [&] { return c.returnsAfterMs >= 0 && now >= c.returnsAfterMs; },
            [&](milliseconds d) {
                // The close times hold to the millisecond because of this fixed step: 250 sleeps
                // of 100 ms make 25000, 1800 make 180000.
                EXPECT_EQ(d, milliseconds(100)) << c.what;
                now += d.count();
            },
            [&] {
                ++closes;
                closedAt = now;
            });
        EXPECT_EQ(closed, c.closes) << c.what;
        EXPECT_EQ(closes, c.closes ? 1 : 0) << c.what;
        if (c.closes) {
            EXPECT_EQ(closedAt, c.closedAtMs) << c.what;
        } else {
            // The return is noticed only between sleeps, so the watch may overrun by one step:
            // back at 24900, it must have ended by 25000.
            EXPECT_LE(now, c.returnsAfterMs + 100) << c.what << ": the watch ends within one step";
        }
    }
}

// A watch clock that runs free until a given virtual time, then holds until released.
class HeldClock {
public:
    explicit HeldClock(long long holdAtMs) : holdAt_(holdAtMs) {}
    // Runs on the watch's side while the test waits in waitHeld(). Sleeps return at once until the
    // total reaches the hold time.
    void sleep(milliseconds d) {
        std::unique_lock<std::mutex> lock(m_);
        now_ += d.count();
        // The match is exact, so the hold time must be a sum of whole sleeps: with 100 ms steps
        // 24000 is hit on the 240th, while 24050 would be stepped over and never hold.
        if (now_ == holdAt_) {
            held_ = true;
            cv_.notify_all();
            // Waiting gives up the mutex, which lets the test call now() and release() while the
            // watch is held.
            cv_.wait(lock, [&] { return released_; });
        }
    }
    // The limit is 5 real seconds, so a watch that never gets to the hold fails the test instead
    // of hanging it. held_ stays set, so a hold reached before this call counts too.
    bool waitHeld() {
        std::unique_lock<std::mutex> lock(m_);
        return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return held_; });
    }
    // released_ is never reset: a release before the hold lets the clock run through it, and a
    // second release, as in TearDown, changes nothing.
    void release() {
        std::lock_guard<std::mutex> lock(m_);
        released_ = true;
        cv_.notify_all();
    }
    long long now() {
        std::lock_guard<std::mutex> lock(m_);
        return now_;
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    long long now_ = 0, holdAt_;
    bool held_ = false, released_ = false;
};

class BackgroundTest : public RootSceneTest {
protected:
    // The order matters. A failed ASSERT can leave a watch held, so it is released first; then the
    // watches must end before the sleep function is taken away and the base fixture is torn down.
    void TearDown() override {
        if (heldClock) heldClock->release();
        EXPECT_TRUE(WaitUntil([] { return RunningBackgroundWatches() == 0; }));
        SetBackgroundWatchSleep(nullptr);
        RootSceneTest::TearDown();
    }
    // Call before EnterBackground and with no watch running: the installed sleep function keeps a
    // plain pointer to the clock, which the fixture owns and a second call would destroy.
    HeldClock& useClock(long long holdAtMs) {
        heldClock = std::make_unique<HeldClock>(holdAtMs);
        HeldClock* held = heldClock.get();
        SetBackgroundWatchSleep([held](milliseconds d) { held->sleep(d); });
        return *held;
    }
    std::unique_ptr<HeldClock> heldClock;
};

TEST_F(BackgroundTest, TableBackAfter24SecondsKeepsTheConnection) {
    RecordingScreen* table = showScreen(GAME_MODE_TABLE, GAME_MODE_TABLE, "table");
    HeldClock& clock = useClock(24000);
    // Drops what showing the screen logged, so that the final comparison sees only the pause and
    // the resume.
    log.clear();
    g_MainScene.EnterBackground();
    EXPECT_FALSE(g_bAppActive);
    ASSERT_TRUE(clock.waitHeld());

    // The return comes before the release. The other way round, the watch could run the last
    // second to 25 s in no real time and close. The clock still at 24000 shows that it slept no
    // further.
    g_MainScene.EnterForeground();
    clock.release();
    ASSERT_TRUE(WaitUntil([] { return RunningBackgroundWatches() == 0; }));
    EXPECT_EQ(clock.now(), 24000);
    EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CONNECTED);
    step(2);
    EXPECT_EQ(table->disconnects, 0);
    EXPECT_EQ(log, (EventLog{"table:Pause", "table:Resume"}));
}

TEST_F(BackgroundTest, TableBackAfter26SecondsFindsTheConnectionClosed) {
    RecordingScreen* table = showScreen(GAME_MODE_TABLE, GAME_MODE_TABLE, "table");
    HeldClock& clock = useClock(26000);
    // Set up before the app leaves: this clock does not stop before 25 s, so the close can come at
    // any moment after EnterBackground.
    game.expectClientClose();
    g_MainScene.EnterBackground();
    // The watch gives up at 25 s: it never reaches the hold at 26 s.
    ASSERT_TRUE(WaitUntil([] { return RunningBackgroundWatches() == 0; }));
    EXPECT_EQ(clock.now(), 25000);
    EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CLOSED);
    ASSERT_TRUE(game.waitFor());

    g_MainScene.EnterForeground();
    step();
    EXPECT_EQ(table->disconnects, 1) << "the table's disconnect handling runs in the first frame back";
}

TEST_F(BackgroundTest, LobbyWaitsThreeMinutes) {
    showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    HeldClock& clock = useClock(179900);
    g_MainScene.EnterBackground();
    ASSERT_TRUE(clock.waitHeld());
    EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CONNECTED) << "still open at 179.9 s";
    // Expected only from here on, after the check that the connection is still open; one more step
    // takes the clock from 179900 to 180000.
    game.expectClientClose();
    clock.release();  // the app stays away
    ASSERT_TRUE(WaitUntil([] { return RunningBackgroundWatches() == 0; }));
    EXPECT_EQ(clock.now(), 180000);
    EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CLOSED);
    ASSERT_TRUE(game.waitFor());
    g_MainScene.EnterForeground();
}

TEST_F(BackgroundTest, NoWatchOnTheLogInScreenOrWhenSleepingThrough) {
    const struct {
        const char* what;
        ENUM_CLIENT_GAME_MODE mode;
        int reported;
        bool sleepThrough;
    } cases[] = {
        {"log-in screen", GAME_MODE_LOGIN, 0, false},
        {"loading screen", GAME_MODE_LOADING_QUICK_JOIN, 8, false},
        {"table opening another app", GAME_MODE_TABLE, GAME_MODE_TABLE, true},
    };
    // Any watch that started would close the connection at once on this clock.
    SetBackgroundWatchSleep([](milliseconds) {});
    for (const auto& c : cases) {
        showScreen(c.mode, c.reported, c.what);
        g_bSleepThrough = c.sleepThrough;
        g_MainScene.EnterBackground();
        // A watch that had already finished would pass this count, but its close would show in the
        // socket state below.
        EXPECT_EQ(RunningBackgroundWatches(), 0) << c.what;
        g_MainScene.EnterForeground();
        EXPECT_FALSE(g_bSleepThrough) << c.what << ": cleared on the return";
        EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CONNECTED) << c.what;
    }
}

// The first watch is held at 10 s while the app returns and leaves again, so on release it finds
// the app inactive, just as if it had never been back. If it went by that alone, it would count on
// to 25 s and close.
TEST_F(BackgroundTest, AnEarlierWatchDoesNotCloseAfterALaterBackgroundEntry) {
    showScreen(GAME_MODE_TABLE, GAME_MODE_TABLE, "table");
    HeldClock& clock = useClock(10000);
    g_MainScene.EnterBackground();
    ASSERT_TRUE(clock.waitHeld());
    // Back, and away again before the first watch looked: the first watch must not count
    // the first absence into the second.
    g_MainScene.EnterForeground();
    // A second watch would run out its own grace time on the released clock and close the
    // connection, which would hide what the first one did.
    g_bSleepThrough = true;  // the second absence starts no watch of its own here
    g_MainScene.EnterBackground();
    clock.release();
    ASSERT_TRUE(WaitUntil([] { return RunningBackgroundWatches() == 0; }));
    EXPECT_EQ(g_GameServerSocket.GetState(), CClientSocket::STATE_CONNECTED);
    g_MainScene.EnterForeground();
}

}  // namespace
}  // namespace apptest
