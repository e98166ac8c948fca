#pragma once
// Files the resource tests write for themselves: PVR textures in both header versions and
// CCZ containers. The private temp folder and the log lines come from the harness (TempDir,
// LogCapture).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/harness/common/Files.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/harness/common/SearchPathGuard.h"
#include "tests/harness/common/TempDir.h"

namespace mp::test {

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

}  // namespace mp::test
