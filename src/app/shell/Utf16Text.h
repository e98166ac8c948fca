#pragma once
// UTF-8 <-> UTF-16 for texts that cross to and from the phone's Java shell. Java strings are
// UTF-16; the client's texts are UTF-8. The conversion is our own and total: nothing it is
// given can make it fail or read out of bounds.
//   to UTF-16: every invalid, overlong, surrogate-encoding or cut sequence becomes U+FFFD;
//   to UTF-8:  a surrogate pair becomes one four-byte character, a lone surrogate U+FFFD,
//              and U+0000 ends the text (the client keeps zero-terminated fields).
#include <cstddef>
#include <string>
#include <string_view>

std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// The longest prefix of `text` of at most `limit` bytes that ends on a whole UTF-8 character.
size_t Utf8WholePrefix(std::string_view text, size_t limit);
// The longest prefix of the EUC-KR `text` of at most `limit` bytes that does not split a
// two-byte character (a byte with the high bit set starts one).
size_t EucKrWholePrefix(std::string_view text, size_t limit);
