#pragma once
// A whole file read back, for checking what the code under test wrote.
#include <cstdint>
#include <string>
#include <vector>

namespace mp::test {

// Empty when the file is missing or unreadable.
std::vector<uint8_t> readFileBytes(const std::string& path);
std::string readFileText(const std::string& path);

}  // namespace mp::test
