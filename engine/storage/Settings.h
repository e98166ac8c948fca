#pragma once
// The phone-local key/value settings: bools, ints and strings under free-form keys (a phone
// number may be a key). Changes are kept in memory until flush(), which rewrites the one
// settings file atomically; callers flush after every change.
//
// A corrupt file is logged, moved aside as "<file>.corrupt" (never overwritten by the next
// flush) and the settings start empty. Safe to use from any thread.
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace mp {

class Settings {
public:
    // The application's settings: "settings.dat" in FileUtils' writable path, read at first use.
    static Settings& instance();

    // Reads `filePath` now (a missing file means no settings yet).
    explicit Settings(std::string filePath);
    ~Settings();  // flushes what is left unflushed
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // The stored value, or `fallback` when the key is absent or holds another type.
    bool getBool(const std::string& key, bool fallback = false) const;
    int getInt(const std::string& key, int fallback = 0) const;
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    bool has(const std::string& key) const;

    void setBool(const std::string& key, bool value);
    void setInt(const std::string& key, int value);
    void setString(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    // Writes the file when something changed. False (with a log line) when it could not be
    // written; the values stay in memory and the next flush tries again.
    bool flush();

    const std::string& filePath() const { return path_; }
    // Flushes, then switches to another file and reads it (tests give each case a fresh
    // folder; a profile switch would do the same).
    void reopen(const std::string& filePath);

    enum class Type : char { Bool = 'b', Int = 'i', String = 's' };
    struct Value {
        Type type;
        std::string text;  // "1"/"0", decimal, or the string itself
    };

    // The file's text form and its reader (exposed for tests of damaged files).
    static std::string serialize(const std::map<std::string, Value>& values);
    static std::optional<std::map<std::string, Value>> parse(const std::string& text);

private:
    void load();
    void put(const std::string& key, Type type, std::string text);
    const Value* find(const std::string& key, Type type) const;

    std::string path_;
    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
};

}  // namespace mp
