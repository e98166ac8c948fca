/*
 * Builds image data in memory for the resource and node tests: a pixel pattern, its 16-bit form,
 * PVR files with either header version, and a CCZ container around them. The pieces chain
 * together: pixels go into a PVR builder and its bytes into makeCcz. The builders do not compare
 * the pixel bytes with the stated size and format, so the caller must keep them matched.
 */
#include "Fixtures.h"

#include <zlib.h>

#include "engine/resources/FileUtils.h"

namespace mp::test {

// Colours depend on the position, so a shifted or swapped image shows up: pixel (2, 1) is 33, 18,
// 27, 252. Values wrap at 256, so red repeats every 16 columns and green every 16 rows.
std::vector<uint8_t> patternPixels(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            rgba.push_back(uint8_t(x * 16 + 1));
            rgba.push_back(uint8_t(y * 16 + 2));
            rgba.push_back(uint8_t((x + y) * 8 + 3));
            rgba.push_back(uint8_t(255 - x - y));
        }
    }
    return rgba;
}

// Keeps the top four bits of each channel, red highest, and stores the low byte first: 33, 18, 27,
// 252 becomes 0x211F, written as 1F 21. An incomplete last pixel is dropped.
std::vector<uint8_t> toRgba4444(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        uint16_t v =
            uint16_t((rgba[i] >> 4) << 12 | (rgba[i + 1] >> 4) << 8 | (rgba[i + 2] >> 4) << 4 | (rgba[i + 3] >> 4));
        out.push_back(uint8_t(v & 0xFF));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

// Overwrites four bytes in place; out must already reach at + 4.
void putU32LE(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> makePvr3(int width, int height, PvrPixels format, const std::vector<uint8_t>& pixelBytes,
                              uint32_t metadataSize) {
    std::vector<uint8_t> out(52, 0);
    putU32LE(out, 0, 0x03525650);
    uint8_t bits = format == PvrPixels::Rgba8888 ? 8 : 4;
    const uint8_t pixelFormat[8] = {'r', 'g', 'b', 'a', bits, bits, bits, bits};
    for (size_t i = 0; i < 8; ++i) out[8 + i] = pixelFormat[i];
    // Height comes before width in both header versions.
    putU32LE(out, 24, uint32_t(height));
    putU32LE(out, 28, uint32_t(width));
    putU32LE(out, 32, 1);
    putU32LE(out, 36, 1);
    putU32LE(out, 40, 1);
    putU32LE(out, 44, 1);
    putU32LE(out, 48, metadataSize);
    // The filler is not zero, so a reader that fails to skip the metadata gets visibly wrong
    // pixels.
    out.insert(out.end(), metadataSize, 0xAB);
    out.insert(out.end(), pixelBytes.begin(), pixelBytes.end());
    return out;
}

std::vector<uint8_t> makePvr2(int width, int height, PvrPixels format, const std::vector<uint8_t>& pixelBytes) {
    std::vector<uint8_t> out(52, 0);
    putU32LE(out, 0, 52);
    putU32LE(out, 4, uint32_t(height));
    putU32LE(out, 8, uint32_t(width));
    putU32LE(out, 16, format == PvrPixels::Rgba8888 ? 0x12 : 0x10);
    putU32LE(out, 20, uint32_t(pixelBytes.size()));
    putU32LE(out, 24, format == PvrPixels::Rgba8888 ? 32 : 16);
    // In this version the tag sits near the end of the header, not at its start.
    out[44] = 'P';
    out[45] = 'V';
    out[46] = 'R';
    out[47] = '!';
    putU32LE(out, 48, 1);
    out.insert(out.end(), pixelBytes.begin(), pixelBytes.end());
    return out;
}

// A negative statedLength writes the true size; any other value goes into the header as given, so
// a test can make it disagree with the data.
std::vector<uint8_t> makeCcz(const std::vector<uint8_t>& inner, int64_t statedLength) {
    // compress needs room for the worst case and then sets packedSize to the bytes used, hence the
    // resize after it.
    uLongf packedSize = compressBound(uLong(inner.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, inner.data(), uLong(inner.size()));
    packed.resize(packedSize);
    uint32_t length = statedLength >= 0 ? uint32_t(statedLength) : uint32_t(inner.size());
    // The length is stored high byte first, unlike the PVR fields. A 64 x 32 RGBA image with its
    // 52-byte header is 8244 bytes, stored as 00 00 20 34.
    std::vector<uint8_t> out = {'C',
                                'C',
                                'Z',
                                '!',
                                0,
                                0,
                                0,
                                2,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(length >> 24),
                                uint8_t(length >> 16),
                                uint8_t(length >> 8),
                                uint8_t(length)};
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

std::vector<uint8_t> makePvrCcz(int width, int height, const std::vector<uint8_t>& rgba) {
    return makeCcz(makePvr3(width, height, PvrPixels::Rgba8888, rgba));
}

}  // namespace mp::test
