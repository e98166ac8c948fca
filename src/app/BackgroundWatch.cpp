#include "app/BackgroundWatch.h"

#include <atomic>
#include <mutex>
#include <thread>

#include "app/AppState.h"
#include "app/GameMode.h"
#include "engine/base/Log.h"
#include "net/NetGlobals.h"

namespace {

constexpr std::chrono::milliseconds kStep{100};

std::atomic<int> g_runningWatches{0};
std::mutex g_sleepMutex;
WatchSleep g_watchSleep;

WatchSleep currentSleep() {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    if (g_watchSleep) return g_watchSleep;
    return [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

}  // namespace

std::chrono::milliseconds BackgroundGraceTime(int reportedMode) {
    return reportedMode == GAME_MODE_LOBBY ? std::chrono::milliseconds(180000) : std::chrono::milliseconds(25000);
}

bool RunBackgroundWatch(int reportedMode, const std::function<bool()>& appActive, const WatchSleep& sleep,
                        const std::function<void()>& closeConnection) {
    const auto grace = BackgroundGraceTime(reportedMode);
    std::chrono::milliseconds waited{0};
    while (waited < grace) {
        sleep(kStep);
        waited += kStep;
        if (appActive()) return false;
    }
    mp::log("Moonpine : Disconnect");
    closeConnection();
    return true;
}

void StartBackgroundWatch(int reportedMode) {
    WatchSleep sleep = currentSleep();
    // A watch ends as soon as the app is active again, or once the app has come back since
    // the watch started (it may be in the background again by then: that is a new watch's
    // business, and this one must not close the connection early).
    const unsigned start = g_nForegroundEntries.load();
    ++g_runningWatches;
    std::thread([reportedMode, sleep, start] {
        RunBackgroundWatch(
            reportedMode, [start] { return g_bAppActive.load() || g_nForegroundEntries.load() != start; }, sleep,
            [] { g_GameServerSocket.Close(); });
        --g_runningWatches;
    }).detach();
}

int RunningBackgroundWatches() { return g_runningWatches.load(); }

WatchSleep SetBackgroundWatchSleep(WatchSleep sleep) {
    std::lock_guard<std::mutex> lock(g_sleepMutex);
    WatchSleep previous = std::move(g_watchSleep);
    g_watchSleep = std::move(sleep);
    return previous;
}
