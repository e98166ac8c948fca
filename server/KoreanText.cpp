#include "server/KoreanText.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace devserver {

namespace {

// One conversion with its own iconv handle (handles are not shared between threads).
std::optional<std::string> Convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(in.size() * 2 + 4, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    bool ok = true;
    while (srcLeft > 0) {
        if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1)) continue;
        if (errno == E2BIG) {
            const size_t used = static_cast<size_t>(dst - out.data());
            out.resize(out.size() * 2);
            dst = out.data() + used;
            dstLeft = out.size() - used;
            continue;
        }
        ok = false;  // EILSEQ or EINVAL: not a text of the source code page
        break;
    }
    iconv_close(cd);
    if (!ok) return std::nullopt;
    out.resize(static_cast<size_t>(dst - out.data()));
    return out;
}

}  // namespace

std::optional<std::string> Utf8ToEucKr(const std::string& utf8) {
    return Convert("CP949", "UTF-8", utf8);
}

std::optional<std::string> EucKrToUtf8(const std::string& euckr) {
    return Convert("UTF-8", "CP949", euckr);
}

void CopyEucKrField(const std::string& euckr, char* field, size_t fieldSize) {
    std::memset(field, 0, fieldSize);
    if (fieldSize == 0) return;
    size_t used = 0;
    while (used < euckr.size()) {
        const size_t width = static_cast<unsigned char>(euckr[used]) < 0x80 ? 1 : 2;
        if (used + width > fieldSize - 1 || used + width > euckr.size()) break;
        used += width;
    }
    std::memcpy(field, euckr.data(), used);
}

}  // namespace devserver
