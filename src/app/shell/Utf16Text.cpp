/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, and finds where a byte-limited
 * text can be cut without splitting a character. Utf8ToUtf16 lets DecodeUtf8 advance its index and
 * writes one or two units per code point. Utf16ToUtf8 joins surrogate pairs itself and hands each
 * code point to AppendUtf8. The two prefix functions return a length and copy nothing.
 */
#include "app/shell/Utf16Text.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one character at `text[i]`, advancing `i` past what was read. A bad or cut
// sequence yields U+FFFD and consumes only the bytes that belonged to it.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    // The caller must pass i < text.size(), because the lead byte is read unchecked.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    size_t extra = 0;
    char32_t cp = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07u, minimum = 0x10000;
    } else {
        return kReplacement;  // a continuation byte without a lead, or 0xF8..0xFF
    }
    for (size_t k = 0; k < extra; ++k) {
        // A byte that does not continue the sequence is left unread and becomes the next lead: E2
        // 41 gives U+FFFD, then 'A'.
        if (i >= text.size() || !IsContinuation(static_cast<unsigned char>(text[i]))) return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3Fu);
    }
    // C1 81 decodes to 0x41, below the 0x80 a two-byte form must reach, so it is refused as
    // overlong.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // No input byte yields more than one unit (four bytes give two), so this covers the whole
    // result.
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = DecodeUtf8(utf8, i);
        if (cp < 0x10000) {
            out.push_back(static_cast<char16_t>(cp));
        } else {
            // U+1F600 leaves v = 0xF600, which splits into 0xD83D and 0xDE00.
            const char32_t v = cp - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        const char16_t unit = utf16[i];
        if (unit == 0) break;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            const char32_t cp = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
                                (static_cast<char32_t>(utf16[i + 1]) - 0xDC00);
            AppendUtf8(out, cp);
            // The low surrogate is used up; met again, it would count as a lone one and add a
            // U+FFFD.
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

size_t Utf8WholePrefix(std::string_view text, size_t limit) {
    // Past this test text[limit] exists, so the loop below may read it.
    if (text.size() <= limit) return text.size();
    size_t n = limit;
    // Step back over continuation bytes to the start of the character that was cut.
    while (n > 0 && IsContinuation(static_cast<unsigned char>(text[n]))) --n;
    return n;
}

size_t EucKrWholePrefix(std::string_view text, size_t limit) {
    size_t n = 0;
    while (n < text.size()) {
        // Walked from the start, since a high byte may be either half of a character. For B0 A1 B0
        // A1 and a limit of 3 the result is 2.
        const size_t step = (static_cast<unsigned char>(text[n]) & 0x80) ? 2 : 1;
        if (n + step > limit || n + step > text.size()) break;
        n += step;
    }
    return n;
}
