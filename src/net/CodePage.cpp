#include "net/CodePage.h"

#include <iconv.h>

#include <cerrno>

std::optional<std::string> ConvertCodePage(const char* from, const char* to, std::string_view in,
                                           InvalidBytes invalid) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string result;
    char buffer[256];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    bool refused = false;
    while (true) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        // A null source flushes the converter's shift state at the end.
        const size_t rc =
            srcLeft > 0 ? iconv(cd, &src, &srcLeft, &dst, &dstLeft) : iconv(cd, nullptr, nullptr, &dst, &dstLeft);
        result.append(buffer, sizeof buffer - dstLeft);
        if (rc != static_cast<size_t>(-1)) {
            if (srcLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) continue;
        // EILSEQ (a byte the code page does not have) or EINVAL (a character cut at the end).
        if (invalid == InvalidBytes::Refuse) {
            refused = true;
            break;
        }
        result += '?';
        ++src;
        --srcLeft;
        if (srcLeft == 0) {
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            break;
        }
    }
    iconv_close(cd);
    if (refused) return std::nullopt;
    return result;
}
