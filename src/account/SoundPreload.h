#pragma once
// The logo screen's sound preload: every table and lobby effect, every high-low effect and
// every announcement is loaded into the audio layer's cache once per run, off the main thread,
// so that no sound stalls a frame the first time it plays.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

// The 87 files in preload order: 43 effects, 9 high-low effects, 35 announcements of set 1.
const std::vector<std::string>& SoundPreloadList();

using SoundPreloader = std::function<void(const std::string& file)>;

// The preload itself, run on the calling thread: shows the busy indicator, preloads each file
// of the list with `preload`, hides the busy indicator. The indicator belongs to the main
// thread, so both changes are handed to it (they take effect when the main thread drains its
// queue). With `stop` given, the run ends before the next file once it is set.
void RunSoundPreload(const SoundPreloader& preload, const std::atomic<bool>* stop = nullptr);

// Starts RunSoundPreload over the audio layer (mp::Audio::preloadEffect) on a thread named
// "effectload", unless one is running already. The thread is owned, not detached: it is
// stopped and joined by StopSoundPreload, and at the latest when the program exits, before
// the audio layer, the file utilities and the main-thread queue it uses are destroyed.
void StartSoundPreloadThread();
// Stops a running preload after the file it is on and waits for its thread. Call it before
// taking the audio layer down (the desktop program does when it closes).
void StopSoundPreload();
bool IsSoundPreloadRunning();
