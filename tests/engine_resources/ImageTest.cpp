#include <gtest/gtest.h>

#include "engine/resources/Image.h"

namespace mp {
namespace {

TEST(ImageTest, PngRoundTripKeepsPixels) {
    Image image;
    image.width = 3;
    image.height = 2;
    for (int i = 0; i < 6; ++i) {
        image.rgba.insert(image.rgba.end(), {uint8_t(i * 40), uint8_t(255 - i), uint8_t(i), uint8_t(128 + i)});
    }
    std::vector<uint8_t> png = encodePng(image);
    ASSERT_FALSE(png.empty());
    std::string error;
    auto decoded = decodeImage(png, &error);
    ASSERT_TRUE(decoded) << error;
    EXPECT_EQ(decoded->width, 3);
    EXPECT_EQ(decoded->height, 2);
    EXPECT_EQ(decoded->rgba, image.rgba);
}

}  // namespace
}  // namespace mp
