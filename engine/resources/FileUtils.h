#pragma once
// Finding and reading files: the asset search path and the writable folder.
//
// The search path starts with the folders of the MOONPINE_ASSETS environment variable
// (colon-separated), read at first use, then the build's generated assets and the source
// tree's assets. Folders added with addSearchPath() go at the end, or at the front.
// The three Nanum fonts fall back to the system's copies (Debian's fonts-nanum and
// fonts-nanum-extra) when no asset folder holds them.
//
// Thread-safe: the texture loader thread and sound preloading resolve names too.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace mp {

class FileUtils {
public:
    static FileUtils& instance();

    void addSearchPath(const std::string& dir, bool front = false);
    std::vector<std::string> searchPaths() const;
    // Replaces the whole list (tests put it back as they found it).
    void setSearchPaths(const std::vector<std::string>& dirs);

    // The folders of a colon-separated list such as MOONPINE_ASSETS, empty entries dropped.
    static std::vector<std::string> splitSearchPathList(const std::string& list);

    // "" when the file is in no search folder; an absolute path passes through when it exists.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // Whole-file reads: "" / empty when the file is absent or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // Where settings, secrets and downloads are kept; ends without a slash. Created on demand.
    // Starts as $MOONPINE_WRITABLE, else $XDG_DATA_HOME/moonpine, else ~/.local/share/moonpine.
    std::string writablePath() const;
    void setWritablePath(const std::string& dir);

private:
    FileUtils();
    void loadDefaults();

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace mp
