/*
 * Decodes a PNG into rows of RGBA bytes and judges from a coarse grid of its pixels whether
 * anything was drawn.
 */
#include "PngPicture.h"

#include <png.h>

#include <cstring>
#include <set>

namespace desktoptest {

mp::Color4B PngPicture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return mp::Color4B{0, 0, 0, 0};
    // Rows follow each other without padding, 4 bytes a pixel: in a picture 576 wide, (2, 1)
    // starts at byte (576 + 2) * 4 = 2312.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return mp::Color4B{p[0], p[1], p[2], p[3]};
}

bool readPng(const std::string& path, PngPicture* picture, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        return false;
    }
    // Set before the size is taken, since PNG_IMAGE_SIZE and the final read both go by this
    // format.
    image.format = PNG_FORMAT_RGBA;
    picture->width = static_cast<int>(image.width);
    picture->height = static_cast<int>(image.height);
    picture->rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture->rgba.data(), 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Looks at every 7th pixel each way and stops at the 17th distinct colour; alpha is not counted.
bool NotBlank(const PngPicture& picture) {
    std::set<uint32_t> colours;
    for (int y = 0; y < picture.height; y += 7) {
        for (int x = 0; x < picture.width; x += 7) {
            const mp::Color4B c = picture.at(x, y);
            colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
            if (colours.size() > 16) return true;
        }
    }
    return false;
}

}  // namespace desktoptest
