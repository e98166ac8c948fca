/*
 * Runs decodeImage over image bytes built in memory and checks either the pixels that come back or
 * the reason for refusal. Good files come from encodePng, the PVR and CCZ fixture builders, or a
 * small libjpeg encoder here, and their size and RGBA bytes are compared with what went in. Bad
 * files are the same good ones cut short or patched at a known header offset, so that one fault at
 * a time reaches the decoder. The tests share no state and can run in any order.
 */
#include "engine/resources/Image.h"

#include <gtest/gtest.h>
#include <jpeglib.h>

#include <cstdio>

#include "Fixtures.h"

namespace mp {
namespace {

using test::makeCcz;
using test::makePvr2;
using test::makePvr3;
using test::patternPixels;
using test::PvrPixels;

// Expected result of decoding RGBA4444: the high nibble is repeated in both halves of the byte.
// 200 is 0xC8, so 12 * 17 = 204 (0xCC), and 15 * 17 = 255 keeps full white and full alpha exact.
std::vector<uint8_t> widen4444(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> out;
    for (uint8_t c : rgba) out.push_back(uint8_t((c >> 4) * 17));
    return out;
}

// `pixels` holds 3 bytes a pixel (RGB) or 1 (grey).
std::vector<uint8_t> encodeJpeg(int width, int height, const std::vector<uint8_t>& pixels, int components = 3) {
    // The error manager has to be in place before jpeg_create_compress, which already reports
    // through it. The standard one ends the process on a fatal error, so callers must pass enough
    // pixels and a component count of 1 or 3.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // A null buffer with size 0 makes jpeg_mem_dest allocate the output itself and grow it as
    // needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults are derived from in_color_space, so that must be set first. Quality comes
    // after, because the defaults would overwrite its tables.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop. For a 16-pixel RGB image,
    // row 2 starts at byte 2 * 16 * 3 = 96.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row =
            const_cast<JSAMPROW>(pixels.data() + size_t(info.next_scanline) * size_t(width) * size_t(components));
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last bytes and stores the final buffer address and size, so neither
    // may be read earlier.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // Destroying the compressor leaves the output buffer to the caller, so it is copied and then
    // released with free, matching libjpeg's malloc.
    std::vector<uint8_t> out(buffer, buffer + size);
    free(buffer);
    return out;
}

TEST(ImageTest, PngRoundTripKeepsPixels) {
    Image image;
    image.width = 3;
    image.height = 2;
    image.rgba = patternPixels(3, 2);
    std::vector<uint8_t> png = encodePng(image);
    ASSERT_FALSE(png.empty());
    EXPECT_EQ(detectImageFormat(png.data(), png.size()), ImageFormat::Png);
    std::string error;
    auto decoded = decodeImage(png, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

TEST(ImageTest, PvrTexturesOfBothVersionsAndFormatsDecode) {
    // Odd and unequal sides, so that swapped dimensions or an assumed power of two would show. The
    // pixel data is 5 * 3 * 4 = 60 bytes in RGBA8888 and 30 in RGBA4444.
    const int w = 5, h = 3;
    std::vector<uint8_t> rgba = patternPixels(w, h);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"v3 RGBA8888", makePvr3(w, h, PvrPixels::Rgba8888, rgba), rgba},
        {"v3 RGBA8888 with metadata", makePvr3(w, h, PvrPixels::Rgba8888, rgba, 15), rgba},
        {"v3 RGBA4444", makePvr3(w, h, PvrPixels::Rgba4444, test::toRgba4444(rgba)), widen4444(rgba)},
        {"v2 RGBA8888", makePvr2(w, h, PvrPixels::Rgba8888, rgba), rgba},
        {"v2 RGBA4444", makePvr2(w, h, PvrPixels::Rgba4444, test::toRgba4444(rgba)), widen4444(rgba)},
        {"v3 RGBA8888 in CCZ", makeCcz(makePvr3(w, h, PvrPixels::Rgba8888, rgba)), rgba},
        {"v2 RGBA4444 in CCZ", makeCcz(makePvr2(w, h, PvrPixels::Rgba4444, test::toRgba4444(rgba))), widen4444(rgba)},
    };
    for (const Case& c : cases) {
        std::string error;
        auto image = decodeImage(c.file, &error);
        // Stops at the first failing case, because the checks below dereference the image.
        ASSERT_TRUE(image) << c.name << ": " << error;
        EXPECT_EQ(image->width, w) << c.name;
        EXPECT_EQ(image->height, h) << c.name;
        EXPECT_EQ(image->rgba, c.expected) << c.name;
    }
}

TEST(ImageTest, PremultipliedPvrComesBackToStraightAlpha) {
    // Two pixels: half-transparent red stored premultiplied, and fully clear.
    std::vector<uint8_t> premultiplied = {100, 0, 50, 128, 0, 0, 0, 0};
    std::vector<uint8_t> file = makePvr3(2, 1, PvrPixels::Rgba8888, premultiplied);
    // Offset 4 of a v3 header is the flags word, and 0x02 marks the colours as premultiplied by
    // alpha.
    test::putU32LE(file, 4, 0x02);
    auto image = decodeImage(file);
    ASSERT_TRUE(image);
    // Each colour is divided by alpha and rounded: 100 * 255 / 128 = 199.2 gives 199, and 50 * 255
    // / 128 = 99.6 gives 100. Alpha itself stays 128, and the clear pixel must come through
    // without a division by zero.
    EXPECT_EQ(image->rgba, (std::vector<uint8_t>{199, 0, 100, 128, 0, 0, 0, 0}));
    // Without the flag the bytes are taken as they are.
    EXPECT_EQ(decodeImage(makePvr3(2, 1, PvrPixels::Rgba8888, premultiplied))->rgba, premultiplied);
}

TEST(ImageTest, JpegPhotosDecodeToTheirSizeAndColours) {
    const int w = 16, h = 8;
    std::vector<uint8_t> rgb;
    for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {200, 40, 90});
    std::vector<uint8_t> jpeg = encodeJpeg(w, h, rgb);
    std::string error;
    auto image = decodeImage(jpeg, &error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, w);
    EXPECT_EQ(image->height, h);
    // Must hold before the channels are indexed below.
    ASSERT_EQ(image->rgba.size(), size_t(w * h * 4));
    // Lossy, but a flat colour at quality 100 comes back within a step or two.
    EXPECT_NEAR(image->rgba[0], 200, 3);
    EXPECT_NEAR(image->rgba[1], 40, 3);
    EXPECT_NEAR(image->rgba[2], 90, 3);
    // JPEG carries no alpha, so the decoder has to fill in opaque.
    EXPECT_EQ(image->rgba[3], 255);

    // A grey photo comes out as RGBA too.
    auto grey = decodeImage(encodeJpeg(4, 4, std::vector<uint8_t>(16, 77), 1), &error);
    ASSERT_TRUE(grey) << error;
    ASSERT_EQ(grey->rgba.size(), 64u);
    EXPECT_NEAR(grey->rgba[0], 77, 2);
    // One grey sample is spread over the colour channels, so they match exactly even though the
    // value itself is lossy.
    EXPECT_EQ(grey->rgba[0], grey->rgba[1]);
    EXPECT_EQ(grey->rgba[3], 255);

    // libjpeg treats missing data as a warning and fills in the rest of the picture, so the
    // decoder must turn that warning into a failure itself.
    std::vector<uint8_t> cut(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2));
    EXPECT_FALSE(decodeImage(cut, &error)) << "a half-downloaded photo must not pass as whole";
    EXPECT_FALSE(error.empty());
    // Garbage after the start marker goes through libjpeg's error exit and comes back cleanly.
    std::vector<uint8_t> garbage = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02, 0x13, 0x37, 0x00, 0x00};
    // Cleared so that the text found below comes from this decode and not from the cut photo
    // above.
    error.clear();
    EXPECT_FALSE(decodeImage(garbage, &error));
    EXPECT_NE(error.find("JPEG"), std::string::npos) << error;
}

// Every prefix of a valid file is a truncated file: each must fail with a reason, and
// never read past what it was given (AddressSanitizer builds check that part).
TEST(ImageTest, EveryTruncationOfEachFormatFailsCleanly) {
    const int w = 4, h = 4;
    std::vector<uint8_t> rgba = patternPixels(w, h);
    Image png{w, h, rgba};
    // The v3 file carries 8 bytes of metadata, so some of the cuts fall inside the metadata block
    // as well as in the header and the pixels.
    std::vector<std::pair<const char*, std::vector<uint8_t>>> files = {
        {"png", encodePng(png)},
        {"pvr3", makePvr3(w, h, PvrPixels::Rgba8888, rgba, 8)},
        {"pvr2", makePvr2(w, h, PvrPixels::Rgba4444, test::toRgba4444(rgba))},
        {"ccz", makeCcz(makePvr3(w, h, PvrPixels::Rgba8888, rgba))},
    };
    for (const auto& [name, file] : files) {
        // The whole file must decode first, or the failures of its prefixes would prove nothing.
        ASSERT_TRUE(decodeImage(file)) << name;
        for (size_t n = 0; n < file.size(); ++n) {
            // Exact-size heap copies so that a read past the end is a real overflow.
            std::unique_ptr<uint8_t[]> copy(new uint8_t[n ? n : 1]);
            std::copy(file.begin(), file.begin() + std::ptrdiff_t(n), copy.get());
            std::string error;
            EXPECT_FALSE(decodeImage(copy.get(), n, &error)) << name << " cut to " << n << " bytes";
            EXPECT_FALSE(error.empty()) << name << " cut to " << n << " bytes";
        }
    }
}

TEST(ImageTest, HeadersThatLieAboutLengthsAreRefused) {
    const int w = 4, h = 4;
    std::vector<uint8_t> rgba = patternPixels(w, h);
    // Takes the file by value, so each patch lands on a copy and the base files stay valid for the
    // other cases. Calls can be nested to patch two fields.
    auto withU32 = [](std::vector<uint8_t> file, size_t at, uint32_t v) {
        test::putU32LE(file, at, v);
        return file;
    };
    std::vector<uint8_t> pvr3 = makePvr3(w, h, PvrPixels::Rgba8888, rgba);
    std::vector<uint8_t> pvr2 = makePvr2(w, h, PvrPixels::Rgba8888, rgba);
    std::vector<uint8_t> unsupported3 = pvr3;
    unsupported3[8] = 'b';  // "bgra"
    // The reason is a piece of the expected error, so a file refused for some other fault fails
    // the test. In v3, height is at 24, width at 28 and metadata size at 48; in v2, header size is
    // at 0, pixel type at 16 and data length at 20. The 4 x 4 picture holds 64 bytes: width 5
    // would need 80, and a stated length of 16 is too few. Some values aim at 32-bit wraparound:
    // 0x10000 * 0x10000 is 2^32, and 0xFFFFFFF0 plus the 52-byte header wraps to 36.
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    } cases[] = {
        {"v3 metadata past the end", withU32(pvr3, 48, 0xFFFFFFF0u), "metadata"},
        {"v3 wider than its data", withU32(pvr3, 28, w + 1), "truncated"},
        {"v3 zero width", withU32(pvr3, 28, 0), "size"},
        {"v3 huge sides", withU32(withU32(pvr3, 28, 0x10000), 24, 0x10000), "size"},
        {"v3 unknown pixel format", unsupported3, "format"},
        {"v2 data length past the end", withU32(pvr2, 20, 0xFFFFFFFFu), "length"},
        {"v2 header size past the end", withU32(pvr2, 0, 0x7FFFFFFF), "header size"},
        {"v2 header size too small", withU32(pvr2, 0, 8), "header size"},
        {"v2 data shorter than the pixels", withU32(pvr2, 20, 16), "truncated"},
        {"v2 compressed pixel type", withU32(pvr2, 16, 0x0C), "pixel type"},
        {"ccz length too short", makeCcz(pvr3, int64_t(pvr3.size()) - 1), "longer"},
        {"ccz length too long", makeCcz(pvr3, int64_t(pvr3.size()) + 1), "truncated"},
        {"ccz length zero", makeCcz(pvr3, 0), "length"},
        {"ccz length absurd", makeCcz(pvr3, 0xFFFFFFFFll), "length"},
        {"ccz claims more than deflate can give", makeCcz(pvr3, 100ll << 20), "length"},
        {"ccz of garbage", makeCcz({1, 2, 3, 4, 5, 6, 7, 8}), "PVR"},
        {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "unknown"},
        {"empty", {}, "empty"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeImage(c.file, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }

    std::vector<uint8_t> badCompression = makeCcz(pvr3);
    // Bytes 4 and 5 of a CCZ header hold the compression type, high byte first; 1 is not zlib's
    // number.
    badCompression[5] = 1;
    std::string error;
    EXPECT_FALSE(decodeImage(badCompression, &error));
    EXPECT_NE(error.find("compression"), std::string::npos) << error;

    std::vector<uint8_t> flipped = makeCcz(pvr3);
    // XOR with a non-zero value is sure to change the byte. Damage that still inflates is caught
    // by zlib's own checksum at the end of the stream.
    flipped[flipped.size() / 2] ^= 0x5A;
    EXPECT_FALSE(decodeImage(flipped, &error)) << "a damaged zlib stream must not decode";
}

}  // namespace
}  // namespace mp
