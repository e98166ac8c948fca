#pragma once
// The background watch: when the app goes to the background in the lobby or at a table, a
// detached thread closes the game connection after a grace time unless the app came back
// first (the servers would otherwise keep a seat for a player who is gone).
#include <chrono>
#include <functional>

// Grace time for the mode the current screen reports: 180 s in the lobby (3), 25 s otherwise.
std::chrono::milliseconds BackgroundGraceTime(int reportedMode);

// How the watch passes time; the real one sleeps, tests pass virtual time.
using WatchSleep = std::function<void(std::chrono::milliseconds)>;

// The watch loop, on the calling thread: sleeps in steps of 100 ms, counting 100 ms per step,
// and returns false as soon as `appActive` answers true. When the grace time of
// `reportedMode` has passed it logs "Moonpine : Disconnect", calls `closeConnection` and
// returns true.
bool RunBackgroundWatch(int reportedMode, const std::function<bool()>& appActive, const WatchSleep& sleep,
                        const std::function<void()>& closeConnection);

// Starts the watch for the game connection as a detached thread, reading g_bAppActive and
// closing g_GameServerSocket.
void StartBackgroundWatch(int reportedMode);

// Watch threads started and not yet ended.
int RunningBackgroundWatches();

// Replaces the sleep of the watch threads started from now on (an empty function restores the
// real sleep). Returns the previous one. For tests that must not wait real seconds.
WatchSleep SetBackgroundWatchSleep(WatchSleep sleep);
