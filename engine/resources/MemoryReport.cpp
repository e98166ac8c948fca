/*
 * Measures the process's memory through Linux's /proc files and formats it as one log line.
 * sampleMemory() takes resident and peak size plus the texture cache's figures, while
 * driverLibraryKb() separately adds up the GL driver's pages. memoryLine() prints the driver part
 * when a sample carries it.
 */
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
    // strtoull skips the padding and stops at the unit: "VmRSS:   5120 kB" gives 5120.
    return static_cast<size_t>(std::strtoull(status.c_str() + at + std::strlen(name), nullptr, 10));
}

// Libraries of the GL driver stack whose pages count as the driver's.
bool isDriverLibrary(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (const char* prefix :
         {"libLLVM", "libGLX_mesa", "libglapi", "libGLdispatch", "libGL.so", "libEGL", "libgallium", "libdrm", "libz3"})
        if (name.rfind(prefix, 0) == 0) return true;
    return name.find("_dri.so") != std::string::npos;
}

}  // namespace

size_t driverLibraryKb() {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool driverMapping = false;
    size_t kb = 0;
    while (std::getline(in, line)) {
        if (line.rfind("Rss:", 0) == 0) {
            // An Rss line belongs to the mapping whose header came last.
            if (driverMapping) kb += static_cast<size_t>(std::strtoull(line.c_str() + 4, nullptr, 10));
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode [path]"; field lines start
        // with a capitalised name and a colon.
        const size_t dash = line.find('-');
        if (dash == std::string::npos || dash == 0 || line.find(':') < dash) continue;
        const size_t path = line.find('/');
        // Set anew at each header: a mapping without a path, such as the heap, must not be charged
        // to the library before it.
        driverMapping = path != std::string::npos && isDriverLibrary(line.substr(path));
    }
    return kb;
}

MemorySample sampleMemory() {
    MemorySample sample;
    std::ifstream in("/proc/self/status");
    const std::string status((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    sample.rssKb = statusKb(status, "VmRSS:");
    sample.peakKb = statusKb(status, "VmHWM:");
    const TextureCache& cache = TextureCache::instance();
    sample.textures = cache.count();
    // Rounds up, so 1025 bytes count as 2 kB.
    sample.textureKb = (cache.memoryBytes() + 1023) / 1024;
    return sample;
}

bool resetPeakMemory() {
    std::FILE* file = std::fopen("/proc/self/clear_refs", "w");
    if (!file) return false;
    // Writing 5 to clear_refs makes the kernel lower the peak to the current resident size.
    const bool written = std::fputs("5", file) >= 0;
    // The text is buffered and may reach the kernel only on closing, so fclose() comes first and
    // its result counts.
    return std::fclose(file) == 0 && written;
}

std::string memoryLine(const std::string& screen, const MemorySample& sample) {
    char line[320];
    int length = std::snprintf(line, sizeof line, "memory screen=%s rss_kb=%zu peak_kb=%zu textures=%zu texture_kb=%zu",
                               screen.c_str(), sample.rssKb, sample.peakKb, sample.textures, sample.textureKb);
    // snprintf returns the length it wanted, which can exceed the buffer for a long screen name;
    // the driver part is then left out.
    if (sample.driverKb > 0 && length > 0 && static_cast<size_t>(length) < sizeof line) {
        // Sizes are unsigned, so a driver figure above the resident size gives 0 instead of
        // wrapping.
        const size_t own = sample.rssKb > sample.driverKb ? sample.rssKb - sample.driverKb : 0;
        std::snprintf(line + length, sizeof line - static_cast<size_t>(length), " driver_kb=%zu own_kb=%zu",
                      sample.driverKb, own);
    }
    return line;
}

}  // namespace mp
