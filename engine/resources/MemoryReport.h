#pragma once
// What the process holds, for the memory benchmark and the desktop program's `memory` script
// command: resident and peak resident memory (Linux /proc; 0 elsewhere) and what the texture
// cache keeps.
#include <cstddef>
#include <string>

namespace mp {

struct MemorySample {
    size_t rssKb = 0;   // resident now
    size_t peakKb = 0;  // the highest resident since the start or the last resetPeakMemory()
    size_t textures = 0;
    size_t textureKb = 0;  // the pixels the cache's textures keep in process memory
};

MemorySample sampleMemory();
// Starts a new peak from what is resident now (Linux 4.0 and later); false where it cannot.
bool resetPeakMemory();
// "memory screen=NAME rss_kb=N peak_kb=N textures=N texture_kb=N"
std::string memoryLine(const std::string& screen, const MemorySample& sample);

}  // namespace mp
