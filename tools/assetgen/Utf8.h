#pragma once
// UTF-8 to code points and back, for font character lists.
#include <string>

namespace assetgen {

// Malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& s);
std::string encodeUtf8(char32_t c);

}  // namespace assetgen
