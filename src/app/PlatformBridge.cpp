#include "app/PlatformBridge.h"

#include <algorithm>
#include <cstring>

namespace {

CNoPlatformBridge g_noBridge;
CPlatformBridge* g_pBridge = &g_noBridge;

// Length of the longest prefix of `text` (at most `limit` bytes) that ends on a whole UTF-8
// character.
size_t utf8PrefixLength(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    size_t n = limit;
    // Step back over continuation bytes to the start of the character that was cut.
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
}

// Zero-terminated copy of `text` into `dst` of `size` bytes; `wholeUtf8` keeps characters whole.
void copyOut(std::string_view text, char* dst, int size, bool wholeUtf8) {
    if (size <= 0) return;
    const size_t limit = static_cast<size_t>(size) - 1;
    const size_t n = wholeUtf8 ? utf8PrefixLength(text, limit) : std::min(text.size(), limit);
    std::memmove(dst, text.data(), n);
    dst[n] = '\0';
}

// The source text: up to its zero, and within `size` bytes when it is also the destination.
std::string_view sourceText(const char* src, const char* dst, int size) {
    if (src == dst) return std::string_view(src, size > 0 ? strnlen(src, static_cast<size_t>(size)) : 0);
    return std::string_view(src);
}

}  // namespace

CPlatformBridge& GetPlatformBridge() { return *g_pBridge; }

CPlatformBridge* SetPlatformBridge(CPlatformBridge* bridge) {
    CPlatformBridge* previous = g_pBridge;
    g_pBridge = bridge ? bridge : &g_noBridge;
    return previous == &g_noBridge ? nullptr : previous;
}

void LogEvent(const char* category, const char* action, const char* label) {
    GetPlatformBridge().logEvent(category, action, label);
}

void EUCKRtoUTF8(char* src, char* dst, int size) {
    if (!src || !dst || size <= 0) return;
    const std::string_view euckr = sourceText(src, dst, size);
    std::string utf8;
    if (GetPlatformBridge().EUCKRToUTF8(euckr, utf8))
        copyOut(utf8, dst, size, true);
    else
        copyOut(std::string(euckr), dst, size, false);
}

void UTF8toEUCKR(const char* src, char* dst, int size) {
    if (!src || !dst || size <= 0) return;
    const std::string_view utf8 = sourceText(src, dst, size);
    std::string euckr;
    if (!GetPlatformBridge().UTF8ToEUCKR(utf8, euckr)) euckr.assign(utf8);
    // EUC-KR characters are two bytes with the high bit set: a cut must not split one.
    size_t limit = static_cast<size_t>(size) - 1, n = 0;
    while (n < euckr.size()) {
        const size_t step = (static_cast<unsigned char>(euckr[n]) & 0x80) ? 2 : 1;
        if (n + step > limit) break;
        n += step;
    }
    std::memmove(dst, euckr.data(), std::min(n, euckr.size()));
    dst[std::min(n, euckr.size())] = '\0';
}
