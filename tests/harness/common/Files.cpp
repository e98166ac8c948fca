/*
 * Reads whole files in binary mode, as bytes or as text, so that line endings and zero bytes come
 * back exactly as they were stored.
 */
#include "tests/harness/common/Files.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace mp::test {

std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace mp::test
