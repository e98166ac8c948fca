#pragma once
// Walking UTF-8 text by code point. Malformed bytes are taken one at a time as U+FFFD so
// that text from outside never stops a layout.
#include <cstddef>
#include <string>
#include <string_view>

namespace mp::utf8 {

// Decodes the code point at text[pos] and returns the byte length it used (>= 1).
size_t decode(std::string_view text, size_t pos, char32_t* codePoint);

// Korean and other scripts written without spaces: a line may break before or after any of these.
bool breaksAnywhere(char32_t c);
bool isSpace(char32_t c);
// Punctuation that must not begin a line (".", ")", "。"...) or end one ("(", "「"...).
bool isClosingPunctuation(char32_t c);
bool isOpeningPunctuation(char32_t c);

}  // namespace mp::utf8
