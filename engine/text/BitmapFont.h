#pragma once
// Bitmap fonts in the text BMFont format (.fnt): lines of "tag key=value ..." for info,
// common, page, chars, char and kerning. The renderer draws each glyph's rectangle of the
// page image; layout uses xadvance, kerning and lineHeight.
//
// The parser rejects garbage (unknown or malformed lines, numbers out of range, glyphs
// outside the page list) with a reason instead of guessing.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace mp {

struct BitmapGlyph {
    char32_t id = 0;
    Rect rect;  // in the page image, pixels from the top-left
    float xOffset = 0;
    float yOffset = 0;  // from the top of the line down to the glyph's top
    float xAdvance = 0;
    int page = 0;
};

struct BitmapFont {
    std::string face;
    float size = 0;  // the size the sheet was drawn at ("info size")
    float lineHeight = 0;
    float base = 0;
    int scaleW = 0, scaleH = 0;
    std::vector<std::string> pages;  // page image files, relative to the .fnt's folder as written
    std::map<char32_t, BitmapGlyph> glyphs;
    std::map<std::pair<char32_t, char32_t>, float> kerning;

    const BitmapGlyph* glyph(char32_t id) const;
    float kerningBetween(char32_t first, char32_t second) const;
    // Width of one line of text: advances plus kerning. Characters the font lacks take no room.
    float measure(std::string_view utf8) const;
};

std::optional<BitmapFont> parseBitmapFont(std::string_view text, std::string* error = nullptr);

// The font for a file name, read through FileUtils and cached (main thread only). nullptr,
// with one log line per file, when it is missing or does not parse. Page paths in the
// result are full asset names (the .fnt's folder prepended).
const BitmapFont* loadBitmapFont(const std::string& file);
void clearBitmapFonts();

}  // namespace mp
