#pragma once
// Files the resource tests write for themselves: a private temp folder, PVR textures in
// both header versions and CCZ containers. Log lines are read with the harness's LogCapture.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/common/LogCapture.h"

namespace mp::test {

// A fresh folder under the system temp dir, removed with everything in it at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes (creating sub-folders) and returns the full path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
    // Names of the regular files under the folder, recursively.
    std::vector<std::string> files() const;

private:
    std::string path_;
};

std::vector<uint8_t> readFile(const std::string& path);

// width * height RGBA8888 pixels whose channels depend on x, y (so a swap or shift shows).
std::vector<uint8_t> patternPixels(int width, int height);

// RGBA4444 words (little-endian) from RGBA8888 pixels, keeping the high nibbles.
std::vector<uint8_t> toRgba4444(const std::vector<uint8_t>& rgba);

enum class PvrPixels { Rgba8888, Rgba4444 };
std::vector<uint8_t> makePvr3(int width, int height, PvrPixels format, const std::vector<uint8_t>& pixelBytes,
                              uint32_t metadataSize = 0);
std::vector<uint8_t> makePvr2(int width, int height, PvrPixels format, const std::vector<uint8_t>& pixelBytes);
// "CCZ!" + zlib; `statedLength` overrides the uncompressed length in the header when >= 0.
std::vector<uint8_t> makeCcz(const std::vector<uint8_t>& inner, int64_t statedLength = -1);
// The asset generator's form: PVR v3 RGBA8888 in a CCZ.
std::vector<uint8_t> makePvrCcz(int width, int height, const std::vector<uint8_t>& rgba);

void putU32LE(std::vector<uint8_t>& out, size_t at, uint32_t v);

// Puts the asset search path back as it was.
class SearchPathGuard {
public:
    SearchPathGuard();
    ~SearchPathGuard();

private:
    std::vector<std::string> saved_;
};

}  // namespace mp::test
