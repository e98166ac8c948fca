// Image answers of the web services (notice images, profile photos) as a broken or hostile
// server could send them: sound PNG, JPEG, PVR and CCZ images with random bytes changed,
// header words set to extremes, cut, or grown. Each is decoded through the texture cache as a
// downloaded image is; it is either refused or gives an image whose pixels fill its sides.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/resources/Image.h"
#include "engine/resources/TextureCache.h"
#include "tests/robustness/HostileBodies.h"

namespace robustnesstest {
namespace {

mp::Image Pattern(int width, int height) {
    mp::Image image;
    image.width = width;
    image.height = height;
    for (int i = 0; i < width * height; ++i)
        image.rgba.insert(image.rgba.end(), {uint8_t(i * 7), uint8_t(i * 13), uint8_t(255 - i), uint8_t(128 + i)});
    return image;
}

Bytes Jpeg(int width, int height) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3, 90);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

void PutLE(Bytes& bytes, size_t at, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// PVR v3, RGBA8888, no metadata.
Bytes Pvr3(const mp::Image& image) {
    Bytes bytes(52, 0);
    PutLE(bytes, 0, 0x03525650);
    bytes[8] = 'r', bytes[9] = 'g', bytes[10] = 'b', bytes[11] = 'a';
    bytes[12] = bytes[13] = bytes[14] = bytes[15] = 8;
    PutLE(bytes, 24, static_cast<uint32_t>(image.height));
    PutLE(bytes, 28, static_cast<uint32_t>(image.width));
    PutLE(bytes, 32, 1);
    PutLE(bytes, 36, 1);
    PutLE(bytes, 40, 1);
    PutLE(bytes, 44, 1);
    bytes.insert(bytes.end(), image.rgba.begin(), image.rgba.end());
    return bytes;
}

// The texture wrapped in a CCZ container (zlib).
Bytes Ccz(const Bytes& inner) {
    uLongf packedSize = compressBound(static_cast<uLong>(inner.size()));
    Bytes packed(packedSize);
    compress(packed.data(), &packedSize, inner.data(), static_cast<uLong>(inner.size()));
    packed.resize(packedSize);
    Bytes bytes = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(inner.size() >> shift));
    bytes.insert(bytes.end(), packed.begin(), packed.end());
    return bytes;
}

Bytes Mutate(Bytes bytes, CDrand48& random) {
    const auto at = [&] { return bytes.empty() ? size_t{0} : static_cast<size_t>(random.lrand48()) % bytes.size(); };
    switch (random.lrand48() % 5) {
        case 0:
            for (int n = 1 + random.lrand48() % 8; n > 0 && !bytes.empty(); --n)
                bytes[at()] = static_cast<uint8_t>(random.lrand48());
            break;
        case 1:
            // A header word (sizes, lengths, offsets) at an extreme.
            if (bytes.size() >= 64) {
                const uint32_t words[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 8193, 65535};
                const size_t word = static_cast<size_t>(random.lrand48() % 16) * 4;
                const uint32_t value = words[random.lrand48() % 7];
                PutLE(bytes, word, value);
            }
            break;
        case 2: bytes.resize(at()); break;
        case 3: {
            const Bytes noise = RandomBytes(random, static_cast<size_t>(random.lrand48() % 64));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at()), noise.begin(), noise.end());
            break;
        }
        default:
            // The image's own bytes after a header copied over its start.
            if (bytes.size() > 32) std::memcpy(bytes.data() + 16, bytes.data(), 16);
    }
    return bytes;
}

TEST(WebImages, HostileImageAnswersAreRefusedOrDecodeWhole) {
    const mp::Image pattern = Pattern(12, 9);
    const std::vector<std::pair<const char*, Bytes>> sound = {
        {"PNG", mp::encodePng(pattern)},
        {"JPEG", Jpeg(16, 8)},
        {"PVR", Pvr3(pattern)},
        {"CCZ", Ccz(Pvr3(pattern))},
    };
    for (const auto& [name, bytes] : sound) ASSERT_TRUE(mp::decodeImage(bytes)) << name << " fixture must decode";

    mp::TextureCache& cache = mp::TextureCache::instance();
    CDrand48 random(5150);
    int decoded = 0, refused = 0;
    for (int round = 0; round < 1600; ++round) {
        const auto& [name, original] = sound[static_cast<size_t>(round) % sound.size()];
        Bytes bytes = original;
        for (int changes = 1 + random.lrand48() % 3; changes > 0; --changes) bytes = Mutate(bytes, random);
        SCOPED_TRACE(std::string(name) + " round " + std::to_string(round));

        std::string why;
        if (const auto image = mp::decodeImage(bytes, &why)) {
            ++decoded;
            EXPECT_GT(image->width, 0);
            EXPECT_LE(image->width, mp::kMaxImageSide);
            EXPECT_GT(image->height, 0);
            EXPECT_LE(image->height, mp::kMaxImageSide);
            EXPECT_EQ(image->rgba.size(), static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4);
        } else {
            ++refused;
            EXPECT_FALSE(why.empty()) << "a refused image says why";
        }
        // The path of a downloaded image: the cache keeps it under its address, or nothing.
        const std::string key = "http://images/hostile" + std::to_string(round % 8);
        cache.removeTextureForKey(key);
        mp::Texture* texture = cache.addImage(bytes, key);
        EXPECT_EQ(texture != nullptr, cache.getTextureForKey(key) != nullptr);
        cache.removeTextureForKey(key);
    }
    EXPECT_GT(decoded, 50);
    EXPECT_GT(refused, 500);
}

}  // namespace
}  // namespace robustnesstest
