/*
 * Turns UTF-8 bytes into code points and sorts code points into the classes that line breaking
 * needs. A caller walks a text by adding decode's result to its position, then hands the code
 * point to the other functions, which keep no state.
 */
#include "engine/text/Utf8.h"

namespace mp::utf8 {

// Needs pos < text.size(), since the lead byte is read unchecked. The bytes EA B0 80 give 0x0A
// from the lead, then 0x2B0, then 0xAC00, and the result is 3.
size_t decode(std::string_view text, size_t pos, char32_t* codePoint) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    size_t length = 0;
    char32_t value = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        *codePoint = 0xFFFD;
        return 1;
    }
    // A sequence cut off by the end of the text costs one byte, not the rest, so whatever follows
    // the lead is still decoded by itself.
    if (pos + length > text.size()) {
        *codePoint = 0xFFFD;
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = byte(pos + i);
        if ((next & 0xC0) != 0x80) {
            *codePoint = 0xFFFD;
            return 1;
        }
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not text.
    static const char32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // kMinimum is indexed by length: C0 80 yields 0 with length 2, which is below 0x80 and so
    // refused.
    if (value < kMinimum[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        *codePoint = 0xFFFD;
        return 1;
    }
    *codePoint = value;
    return length;
}

// These ranges overlap the punctuation below: U+3002 and U+300C answer true here as well, so a
// line breaker must also ask those functions.
bool breaksAnywhere(char32_t c) {
    return (c >= 0xAC00 && c <= 0xD7A3)      // Hangul syllables
           || (c >= 0x1100 && c <= 0x11FF)   // Hangul jamo
           || (c >= 0x3130 && c <= 0x318F)   // Hangul compatibility jamo
           || (c >= 0x3001 && c <= 0x30FF)   // CJK punctuation, kana (U+3000 is a space)
           || (c >= 0x4E00 && c <= 0x9FFF)   // CJK ideographs
           || (c >= 0xFF00 && c <= 0xFFEF);  // full-width forms
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// The straight quotes count as closing only, though the same character also opens a quotation.
bool isClosingPunctuation(char32_t c) {
    switch (c) {
        case '.':
        case ',':
        case '!':
        case '?':
        case ':':
        case ';':
        case ')':
        case ']':
        case '}':
        case '%':
        case '\'':
        case '"':
        case '~':
        case 0x2019:
        case 0x201D:
        case 0x2026:  // ’ ” …
        case 0x3001:
        case 0x3002:
        case 0x3009:
        case 0x300B:
        case 0x300D:
        case 0x300F:
        case 0x3011:  // 、。〉》」』】
        case 0xFF01:
        case 0xFF09:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF1F:  // ！），．：；？
            return true;
        default: return false;
    }
}

bool isOpeningPunctuation(char32_t c) {
    switch (c) {
        case '(':
        case '[':
        case '{':
        case 0x2018:
        case 0x201C:  // ‘ “
        case 0x3008:
        case 0x300A:
        case 0x300C:
        case 0x300E:
        case 0x3010:
        case 0xFF08:  // 〈《「『【（
            return true;
        default: return false;
    }
}

}  // namespace mp::utf8
