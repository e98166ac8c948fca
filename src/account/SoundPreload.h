#pragma once
// The logo screen's sound preload: every table and lobby effect, every high-low effect and
// every announcement is loaded into the audio layer's cache once per run, off the main thread,
// so that no sound stalls a frame the first time it plays.
#include <functional>
#include <string>
#include <vector>

// The 87 files in preload order: 43 effects, 9 high-low effects, 35 announcements of set 1.
const std::vector<std::string>& SoundPreloadList();

using SoundPreloader = std::function<void(const std::string& file)>;

// The preload itself, run on the calling thread: shows the busy indicator, preloads each file
// of the list with `preload`, hides the busy indicator. The indicator belongs to the main
// thread, so both changes are handed to it (they take effect when the main thread drains its
// queue).
void RunSoundPreload(const SoundPreloader& preload);

// Starts RunSoundPreload over the audio layer (mp::Audio::preloadEffect) on a detached thread
// named "effectload"; nobody waits for it.
void StartSoundPreloadThread();
