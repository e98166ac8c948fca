#pragma once
// A fresh folder under the system's temporary folder for one test, removed with everything
// in it when the test ends.
#include <cstdint>
#include <string>
#include <vector>

namespace mp::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes (creating sub-folders) and returns the full path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string write(const std::string& name, const std::string& text) const;
    // Names of the regular files under the folder, recursively.
    std::vector<std::string> files() const;

private:
    std::string path_;
};

}  // namespace mp::test
