// Screenshots written as PNG files: what was drawn reads back pixel for pixel (translucent
// pixels keep their straight alpha), and a file that cannot be written is refused with its path.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "PngPicture.h"
#include "engine/sdl/OffscreenCanvas.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {
namespace {

// Every pixel different: the x and y in red and green, a pattern in blue and alpha.
void paintPattern(SDL_Surface* surface) {
    for (int y = 0; y < surface->h; ++y) {
        auto* row = static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch;
        for (int x = 0; x < surface->w; ++x) {
            uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
            p[0] = static_cast<uint8_t>(x * 9);
            p[1] = static_cast<uint8_t>(y * 11);
            p[2] = static_cast<uint8_t>((x * 7 + y * 5) & 0xFF);
            p[3] = static_cast<uint8_t>(x < surface->w / 2 ? 255 : 40 + y * 3);
        }
    }
}

TEST(SavePng, WrittenPictureReadsBackPixelForPixel) {
    std::string error;
    auto canvas = mp::OffscreenCanvas::create(21, 13, &error);
    ASSERT_TRUE(canvas) << error;
    paintPattern(canvas->surface());

    const mp::test::TempDir folder;
    const std::string path = folder.file("picture.png");
    ASSERT_EQ(mp::savePng(canvas->surface(), path), "");

    PngPicture picture;
    ASSERT_TRUE(readPng(path, &picture, &error)) << error;
    ASSERT_EQ(picture.width, 21);
    ASSERT_EQ(picture.height, 13);
    for (int y = 0; y < 13; ++y) {
        for (int x = 0; x < 21; ++x) {
            const mp::Color4B want = canvas->pixel(x, y), got = picture.at(x, y);
            ASSERT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
                << "pixel " << x << "," << y;
        }
    }
}

TEST(SavePng, UnwritablePathOrNoPictureIsRefusedWithItsReason) {
    std::string error;
    auto canvas = mp::OffscreenCanvas::create(4, 4, &error);
    ASSERT_TRUE(canvas) << error;
    const mp::test::TempDir folder;
    const std::string path = folder.file("no such folder/picture.png");
    const std::string reason = mp::savePng(canvas->surface(), path);
    EXPECT_NE(reason.find(path), std::string::npos) << reason;
    EXPECT_EQ(mp::savePng(nullptr, path), "no picture to write");
}

}  // namespace
}  // namespace desktoptest
