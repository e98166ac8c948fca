/*
 * Turns asset names into paths on disk, reads whole files and keeps the writable folder. Reads go
 * through fullPathForFilename(), which tries the search folders in list order and then the system
 * fonts. The folder list and the writable path share one mutex, and lookups copy what they need
 * under it so that disk access happens outside the lock.
 */
#include "engine/resources/FileUtils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace mp {
namespace fs = std::filesystem;

namespace {

// The fonts the art pack names, and where Debian installs them.
struct SystemFont {
    const char* assetName;
    const char* systemPath;
};
constexpr SystemFont kSystemFonts[] = {
    {"fonts/NanumGothic.ttf", "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"},
    {"fonts/NanumGothicBold.ttf", "/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf"},
    {"fonts/NanumGothicExtraBold.ttf", "/usr/share/fonts/truetype/nanum/NanumGothicExtraBold.ttf"},
};

bool isRegularFile(const std::string& path) {
    // The error_code overload makes a missing or inaccessible path plain false instead of an
    // exception. Directories give false too.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// A lone "/" is kept so that the root stays usable; "assets//" becomes "assets".
std::string trimTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

std::string defaultWritablePath() {
    // A variable that is set but empty counts as unset. With none of the three usable, the
    // system's temporary folder is taken.
    if (const char* dir = std::getenv("MOONPINE_WRITABLE"); dir && *dir) return trimTrailingSlashes(dir);
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/moonpine";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/moonpine";
    return (fs::temp_directory_path() / "moonpine").string();
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils utils;
    return utils;
}

FileUtils::FileUtils() { loadDefaults(); }

void FileUtils::loadDefaults() {
    // No lock is taken: this runs from the constructor, inside the one-time initialisation of
    // instance().
    if (const char* env = std::getenv("MOONPINE_ASSETS")) searchPaths_ = splitSearchPathList(env);
#ifdef MOONPINE_BUILD_ASSETS
    searchPaths_.push_back(MOONPINE_BUILD_ASSETS);
#endif
#ifdef MOONPINE_SOURCE_ASSETS
    searchPaths_.push_back(MOONPINE_SOURCE_ASSETS);
#endif
    writablePath_ = defaultWritablePath();
}

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    if (dir.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::string clean = trimTrailingSlashes(dir);
    if (front) {
        searchPaths_.insert(searchPaths_.begin(), clean);
    } else {
        searchPaths_.push_back(clean);
    }
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& dirs) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    for (const std::string& dir : dirs) {
        if (!dir.empty()) searchPaths_.push_back(trimTrailingSlashes(dir));
    }
}

std::vector<std::string> FileUtils::splitSearchPathList(const std::string& list) {
    std::vector<std::string> dirs;
    size_t start = 0;
    // "a::b/" gives "a", then an empty entry that is dropped, then "b"; start ends at 6, past the
    // size of 5, and the loop stops.
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        std::string dir = list.substr(start, end - start);
        if (!dir.empty()) dirs.push_back(trimTrailingSlashes(dir));
        start = end + 1;
    }
    return dirs;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name.front() == '/') return isRegularFile(name) ? name : "";
    // Works on a copy of the list, so other threads can change the folders while the disk is
    // probed.
    std::vector<std::string> dirs = searchPaths();
    for (const std::string& dir : dirs) {
        std::string path = dir + "/" + name;
        // The first match wins, which is why a folder added at the front overrides the same name
        // further back.
        if (isRegularFile(path)) return path;
    }
    for (const SystemFont& font : kSystemFonts) {
        if (name == font.assetName && isRegularFile(font.systemPath)) return font.systemPath;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::vector<uint8_t> data = getDataFromFile(name);
    return std::string(data.begin(), data.end());
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    // An absent, an unreadable and an empty file all look the same to the caller.
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileUtils::writablePath() const {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dir = writablePath_;
    }
    std::error_code ec;
    // Runs on each call, so a folder deleted meanwhile is made again. A failure is not reported
    // here: the path is returned regardless.
    fs::create_directories(dir, ec);
    return dir;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = trimTrailingSlashes(dir);
}

}  // namespace mp
