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
    // What of rssKb the GPU driver holds (its libraries' pages and the textures handed to it);
    // 0 when nothing was measured (headless). A software driver (Mesa's llvmpipe under Xvfb)
    // keeps all of it in process memory, where a phone's GPU keeps it out of the app's.
    size_t driverKb = 0;
};

MemorySample sampleMemory();
// The resident pages of the GL driver's libraries (Mesa, LLVM, the GL dispatch), from
// /proc/self/smaps; 0 where there is none or it cannot be read.
size_t driverLibraryKb();
// Starts a new peak from what is resident now (Linux 4.0 and later); false where it cannot.
bool resetPeakMemory();
// "memory screen=NAME rss_kb=N peak_kb=N textures=N texture_kb=N", followed by
// " driver_kb=N own_kb=N" (own: rss less the driver's part) when driverKb was measured.
std::string memoryLine(const std::string& screen, const MemorySample& sample);

}  // namespace mp
