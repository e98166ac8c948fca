#pragma once
// Texts are stored in UTF-8; the records that carry Korean text to the client use EUC-KR,
// converted with iconv's CP949 (a superset of EUC-KR, as the client's bridge uses).
#include <cstddef>
#include <optional>
#include <string>

namespace devserver {

// nullopt when `utf8` is not valid UTF-8 or holds a character CP949 lacks.
std::optional<std::string> Utf8ToEucKr(const std::string& utf8);
// nullopt when `euckr` is not valid CP949.
std::optional<std::string> EucKrToUtf8(const std::string& euckr);

// Copies `text` into a fixed field of `fieldSize` bytes, zero-filled, always leaving room for
// the terminating zero. A text too long for the field is cut before the first byte of a
// character that does not fit whole (EUC-KR characters are one byte below 0x80, else two).
void CopyEucKrField(const std::string& euckr, char* field, size_t fieldSize);

}  // namespace devserver
