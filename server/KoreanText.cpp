/*
 * Converts text between UTF-8 and CP949, refusing invalid input, and fits converted text into the
 * fixed fields of client records.
 */
#include "server/KoreanText.h"

#include <cstring>

#include "net/CodePage.h"

namespace devserver {

std::optional<std::string> Utf8ToEucKr(const std::string& utf8) {
    return ConvertCodePage("UTF-8", "CP949", utf8, InvalidBytes::Refuse);
}

std::optional<std::string> EucKrToUtf8(const std::string& euckr) {
    return ConvertCodePage("CP949", "UTF-8", euckr, InvalidBytes::Refuse);
}

void CopyEucKrField(const std::string& euckr, char* field, size_t fieldSize) {
    std::memset(field, 0, fieldSize);
    if (fieldSize == 0) return;
    size_t used = 0;
    while (used < euckr.size()) {
        const size_t width = static_cast<unsigned char>(euckr[used]) < 0x80 ? 1 : 2;
        // The first test keeps the last byte zero: a 4-byte field holds one two-byte character,
        // not two. The second stops at a lead byte whose partner is missing.
        if (used + width > fieldSize - 1 || used + width > euckr.size()) break;
        used += width;
    }
    std::memcpy(field, euckr.data(), used);
}

}  // namespace devserver
