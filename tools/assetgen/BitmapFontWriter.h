#pragma once
// Bitmap fonts in the text BMFont format with one PNG page beside the .fnt file.
#include <string>

#include "Manifest.h"
#include "Text.h"

namespace assetgen {

struct BitmapFontFiles {
    std::string fnt;            // the .fnt text
    std::string pageFileName;   // relative to the .fnt's folder, e.g. "ResultNumber.png"
    std::vector<uint8_t> page;  // PNG bytes
};

BitmapFontFiles makeBitmapFont(const FontSpec& spec, TextRenderer& text);
// The page's file name: the .fnt's stem with ".png" ("ResultNumber.png").
std::string pageFileName(const FontSpec& spec);

}  // namespace assetgen
