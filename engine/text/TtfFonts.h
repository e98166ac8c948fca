#pragma once
// Open TrueType fonts, cached by file and size. Main thread only.
#include <string>

struct _TTF_Font;

namespace mp {

// The face used when a font file is missing.
inline constexpr const char* kDefaultFontFile = "fonts/NanumGothic.ttf";

// The open font for a spec, or nullptr when neither it nor the NanumGothic fallback opens
// (one log line per missing file).
_TTF_Font* openTtfFont(const std::string& file, int pointSize);
// Closes every cached font (tests; shutdown).
void closeTtfFonts();

}  // namespace mp
