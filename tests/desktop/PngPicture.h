#pragma once
// A PNG file read back with libpng as 8-bit RGBA, for checking screenshots.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace desktoptest {

struct PngPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    // (0, 0, 0, 0) outside the picture.
    mp::Color4B at(int x, int y) const;
};

// False with the reason when the file is missing or not a PNG.
bool readPng(const std::string& path, PngPicture* picture, std::string* error);

// More than a handful of colours: something was drawn.
bool NotBlank(const PngPicture& picture);

}  // namespace desktoptest
