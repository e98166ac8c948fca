#include "app/PlatformBridge.h"

#include <algorithm>
#include <cstring>

#include "app/shell/Utf16Text.h"

namespace {

CNoPlatformBridge g_noBridge;
CPlatformBridge* g_pBridge = &g_noBridge;

// Zero-terminated copy of `text` into `dst` of `size` bytes; `wholeUtf8` keeps characters whole.
void copyOut(std::string_view text, char* dst, int size, bool wholeUtf8) {
    if (size <= 0) return;
    const size_t limit = static_cast<size_t>(size) - 1;
    const size_t n = wholeUtf8 ? Utf8WholePrefix(text, limit) : std::min(text.size(), limit);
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
    const size_t n = EucKrWholePrefix(euckr, static_cast<size_t>(size) - 1);
    std::memmove(dst, euckr.data(), n);
    dst[n] = '\0';
}
