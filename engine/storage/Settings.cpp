/*
 * Keeps typed settings in a map in memory and mirrors them to one text file. Construction and
 * reopen() fill the map through load() and parse(), and the setters go through put(), which only
 * marks the map dirty. flush() turns the map into text with serialize() and clears the mark once
 * the write has succeeded. One non-recursive mutex guards the map, the path and the mark, so a
 * method that calls flush() must not be holding it.
 */
#include "engine/storage/Settings.h"

#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/AtomicFile.h"

namespace mp {

// File format, one entry a line:
//   moonpine-settings 1
//   <type> <key> <value>        type b, i or s; key and value percent-escaped
//   end <entry count> <crc32 of every byte before this line, 8 hex digits>
// The closing line tells a complete file from a truncated or damaged one.
namespace {

constexpr const char* kHeader = "moonpine-settings 1\n";

// Bytes from 0x80 up pass through, so UTF-8 text stays readable in the file. A space becomes "%20"
// and a percent sign "%25", which leaves a lone "%" free to stand for the empty text.
std::string escape(const std::string& raw) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (char ch : raw) {
        // Where char is signed, a byte of 0x80 or more would be negative, pass the <= 0x20 test
        // and index kHex out of range.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == '%' || c == 0x7F) {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(char(c));
        }
    }
    // An empty text still needs a token on the line.
    return out.empty() ? "%" : out;
}

std::optional<std::string> unescape(const std::string& text) {
    if (text == "%") return std::string();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must be present: "%4" has size 2, so 0 + 2 >= 2 rejects it, while "%41"
        // passes and gives "A".
        if (i + 2 >= text.size()) return std::nullopt;
        // Takes uppercase digits only, the form escape() writes.
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(char(hi * 16 + lo));
        i += 2;
    }
    return out;
}

uint32_t checksum(const std::string& bytes, size_t length) {
    return uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(length)));
}

// Decides whether unescaped text can be stored under its type, so the getters need no checks of
// their own. Integers are read as long long because 3000000000 fits there and can then be compared
// with INT_MAX and refused.
bool validValue(Settings::Type type, const std::string& text) {
    if (type == Settings::Type::Bool) return text == "0" || text == "1";
    if (type == Settings::Type::Int) {
        if (text.empty()) return false;
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(text.c_str(), &end, 10);
        return *end == '\0' && errno != ERANGE && v >= INT_MIN && v <= INT_MAX;
    }
    return true;
}

}  // namespace

// The map iterates in key order, so equal settings give identical bytes. The checksum covers the
// header and the entries, and is taken before the closing line is appended.
std::string Settings::serialize(const std::map<std::string, Value>& values) {
    std::string out = kHeader;
    for (const auto& [key, value] : values) {
        out.push_back(char(value.type));
        out += ' ' + escape(key) + ' ' + escape(value.text) + '\n';
    }
    char closing[64];
    std::snprintf(closing, sizeof closing, "end %zu %08x\n", values.size(), checksum(out, out.size()));
    return out + closing;
}

// Accepts the whole text or nothing. The closing line is located and verified first, so entries
// are read only from a body whose checksum matches.
std::optional<std::map<std::string, Settings::Value>> Settings::parse(const std::string& text) {
    const std::string header = kHeader;
    if (text.compare(0, header.size(), header) != 0) return std::nullopt;
    if (text.empty() || text.back() != '\n') return std::nullopt;
    // Starts before the final newline to find the one that ends the previous line. The header
    // check guarantees more than two characters, so the subtraction cannot wrap. A text with just
    // the header has no earlier newline and is rejected.
    size_t lastLine = text.rfind('\n', text.size() - 2);
    if (lastLine == std::string::npos) return std::nullopt;
    size_t bodyEnd = lastLine + 1;
    size_t count = 0;
    unsigned int crc = 0;
    char extra = 0;
    std::string closing = text.substr(bodyEnd);
    // The third conversion must be the newline itself, so extra text after the checksum fails.
    if (std::sscanf(closing.c_str(), "end %zu %8x%c", &count, &crc, &extra) != 3 || extra != '\n') return std::nullopt;
    if (crc != checksum(text, bodyEnd)) return std::nullopt;

    std::map<std::string, Value> values;
    std::istringstream lines(text.substr(header.size(), bodyEnd - header.size()));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string type, key, value, rest;
        // Splitting on blanks works because escape() leaves none inside a token. A fourth token or
        // an empty line rejects the file.
        if (!(fields >> type >> key >> value) || (fields >> rest) || type.size() != 1) return std::nullopt;
        Type t = Type(type[0]);
        if (t != Type::Bool && t != Type::Int && t != Type::String) return std::nullopt;
        std::optional<std::string> k = unescape(key), v = unescape(value);
        if (!k || !v || !validValue(t, *v)) return std::nullopt;
        values[*k] = Value{t, *v};
    }
    // Repeated keys collapse in the map: two lines for one key under a count of 2 leave one entry
    // and fail here.
    if (values.size() != count) return std::nullopt;
    return values;
}

Settings& Settings::instance() {
    static Settings settings(FileUtils::instance().writablePath() + "/settings.dat");
    return settings;
}

// load() takes no lock; here no other thread can have the object yet.
Settings::Settings(std::string filePath) : path_(std::move(filePath)) { load(); }

// The mark is read in an inner scope so that the mutex is free again before flush() locks it.
Settings::~Settings() {
    bool dirty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dirty = dirty_;
    }
    if (dirty) flush();
}

void Settings::reopen(const std::string& filePath) {
    flush();
    std::lock_guard<std::mutex> lock(mutex_);
    path_ = filePath;
    // load() leaves the map untouched when the new file is missing or damaged, so without this the
    // old file's settings would carry over.
    values_.clear();
    dirty_ = false;
    load();
}

// Apart from construction, the caller must hold mutex_.
void Settings::load() {
    // A temp file left by a write that never reached its rename holds nothing we need.
    std::error_code ec;
    std::filesystem::remove(tempPathFor(path_), ec);
    std::optional<std::string> text = readWholeFile(path_);
    if (!text) return;
    std::optional<std::map<std::string, Value>> values = parse(*text);
    if (!values) {
        // The dirty mark stays false here, so no new file is written until a setting changes.
        std::string kept = keepAside(path_, "corrupt");
        log("Settings: \"%s\" is damaged; starting with no settings (the old file is kept as \"%s\")", path_.c_str(),
            kept.c_str());
        return;
    }
    values_ = std::move(*values);
}

// The pointer leads into values_, so it is good only while the caller holds mutex_. The getters
// copy the value out before their lock ends.
const Settings::Value* Settings::find(const std::string& key, Type type) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->second.type != type) return nullptr;
    return &it->second;
}

bool Settings::getBool(const std::string& key, bool fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key, Type::Bool);
    return v ? v->text == "1" : fallback;
}

int Settings::getInt(const std::string& key, int fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key, Type::Int);
    return v ? int(std::strtol(v->text.c_str(), nullptr, 10)) : fallback;
}

std::string Settings::getString(const std::string& key, const std::string& fallback) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Value* v = find(key, Type::String);
    return v ? v->text : fallback;
}

// Ignores the type: this can be true for a key whose getInt() still returns the fallback.
bool Settings::has(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_.count(key) != 0;
}

// Storing an identical value leaves the mark alone and so costs no file write. A change of type
// counts as a change even when the text is the same, as with true and the integer 1, both "1".
void Settings::put(const std::string& key, Type type, std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = values_.find(key);
    if (it != values_.end() && it->second.type == type && it->second.text == text) return;
    values_[key] = Value{type, std::move(text)};
    dirty_ = true;
}

void Settings::setBool(const std::string& key, bool value) { put(key, Type::Bool, value ? "1" : "0"); }
void Settings::setInt(const std::string& key, int value) { put(key, Type::Int, std::to_string(value)); }
void Settings::setString(const std::string& key, const std::string& value) { put(key, Type::String, value); }

void Settings::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (values_.erase(key)) dirty_ = true;
}

// The lock is held during the write, so a setter on another thread waits and its change cannot be
// lost when the mark is cleared.
bool Settings::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!dirty_) return true;
    std::string error;
    if (!writeFileAtomically(path_, serialize(values_), 0600, &error)) {
        log("Settings: cannot save: %s", error.c_str());
        return false;
    }
    dirty_ = false;
    return true;
}

}  // namespace mp
