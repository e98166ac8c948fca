/*
 * Converts between UTF-8 bytes and code points, one sequence at a time; neither function keeps
 * state or reports an error.
 */
#include "Utf8.h"

namespace assetgen {

std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes, -1 if it cannot start a
        // sequence. The mask keeps its payload: C3 A9 has extra 1, C3 & 1F = 3, then (3 << 6) | 29
        // = E9 (hex).
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        char32_t cp = extra <= 0 ? c : c & (0x3F >> extra);
        const size_t tail = extra > 0 ? static_cast<size_t>(extra) : 0;
        bool ok = extra >= 0 && i + tail < s.size();
        for (size_t k = 1; ok && k <= tail; ++k) {
            unsigned char next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!ok) {
            // Skips only one byte, so the bytes after it are decoded afresh: E2 41 gives U+FFFD
            // and then 'A'.
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += tail + 1;
    }
    return out;
}

std::string encodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace assetgen
