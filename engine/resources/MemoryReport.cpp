#include "engine/resources/MemoryReport.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/resources/TextureCache.h"

namespace mp {

namespace {

// The value in kB of a "Name:   N kB" line of /proc/self/status, 0 when absent.
size_t statusKb(const std::string& status, const char* name) {
    const size_t at = status.find(name);
    if (at == std::string::npos) return 0;
    return static_cast<size_t>(std::strtoull(status.c_str() + at + std::strlen(name), nullptr, 10));
}

}  // namespace

MemorySample sampleMemory() {
    MemorySample sample;
    std::ifstream in("/proc/self/status");
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sample.rssKb = statusKb(status, "VmRSS:");
    sample.peakKb = statusKb(status, "VmHWM:");
    const TextureCache& cache = TextureCache::instance();
    sample.textures = cache.count();
    sample.textureKb = (cache.memoryBytes() + 1023) / 1024;
    return sample;
}

bool resetPeakMemory() {
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (!file) return false;
    const bool written = std::fputs("5", file) >= 0;
    return std::fclose(file) == 0 && written;
}

std::string memoryLine(const std::string& screen, const MemorySample& sample) {
    char line[256];
    std::snprintf(line, sizeof line, "memory screen=%s rss_kb=%zu peak_kb=%zu textures=%zu texture_kb=%zu",
                  screen.c_str(), sample.rssKb, sample.peakKb, sample.textures, sample.textureKb);
    return line;
}

}  // namespace mp
