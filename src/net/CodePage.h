#pragma once
// Text between code pages, through iconv. The servers' Korean texts are EUC-KR, converted as
// CP949 (its superset, which also has the characters EUC-KR lacks). Each call opens its own
// iconv handle, so any thread may convert.
#include <optional>
#include <string>
#include <string_view>

// What a conversion does with a byte sequence the source code page does not have, or a
// character the target code page lacks.
enum class InvalidBytes {
    Refuse,   // the whole conversion fails
    Replace,  // each such byte becomes '?' and the conversion goes on
};

// nullopt when iconv does not know the code pages, or (Refuse) when `in` is not a text it
// can convert whole.
std::optional<std::string> ConvertCodePage(const char* from, const char* to, std::string_view in, InvalidBytes invalid);
