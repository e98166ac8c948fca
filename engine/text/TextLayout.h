#pragma once
// Lines and sizes of a text in a font, from real glyph metrics: TrueType fonts through
// SDL2_ttf, bitmap fonts from BMFont text files (.fnt).
//
// Main thread only: open fonts are cached by file and size without a lock.
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace mp {

enum class TextHAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

// file: "fonts/NanumGothic.ttf" and the like, or a ".fnt" bitmap font (drawn at the size its
// sheet was made for: size applies to TrueType fonts only). A missing font logs one line and
// falls back to NanumGothic.
struct FontSpec {
    std::string file;
    float size = 20;
};

struct TextLine {
    std::string text;
    float width = 0;
};

// size: the label's content size (widest line x lines * lineHeight).
struct TextLayout {
    std::vector<TextLine> lines;
    float lineHeight = 0;
    Size size;
};

// Breaks at '\n', and wraps at wrapWidth when it is > 0: Korean may break between any two
// syllables, Latin text at spaces (a word wider than the line is split by characters).
TextLayout layoutText(const FontSpec& font, const std::string& utf8, float wrapWidth);
float measureTextWidth(const FontSpec& font, const std::string& utf8);

}  // namespace mp
