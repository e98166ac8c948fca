/*
 * Holds key = value settings read from text, with built-in defaults behind them. Loading only adds
 * or overwrites entries, so several texts can be layered until reset() clears them. get() looks at
 * the loaded values first and then at the defaults, some of which are built from other settings,
 * and getInt() parses what get() returns.
 */
#include "net/http/BuildConfig.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace {

std::string trim(const std::string& s) {
    // The carriage return is trimmed too, because loadFile reads in binary mode and getline leaves
    // it at the end of a CRLF line.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The mail domains of the log-in popup: "mail.domain.N" and "mail.label.N".
struct MailDomainDefault {
    const char* domain;
    const char* label;
};
constexpr MailDomainDefault kMailDomainDefaults[7] = {
    {"naver.com", "네이버(naver.com)"},   {"hanmail.net", "한메일(hanmail.net)"},
    {"daum.net", "다음(daum.net)"},       {"nate.com", "네이트(nate.com)"},
    {"gmail.com", "지메일(gmail.com)"},   {"hotmail.com", "핫메일(hotmail.com)"},
    {"yahoo.co.kr", "야후(yahoo.co.kr)"},
};

// The default of "mail.domain.N" / "mail.label.N", or null for any other key.
const char* mailDomainDefault(const std::string& key) {
    // N runs from 0 to 6 and must match exactly: "mail.label.06" finds nothing.
    for (int i = 0; i < 7; ++i) {
        const std::string n = std::to_string(i);
        if (key == "mail.domain." + n) return kMailDomainDefaults[i].domain;
        if (key == "mail.label." + n) return kMailDomainDefaults[i].label;
    }
    return nullptr;
}

// The key needs something before ".url". "web.terms_url" ends in "_url", so it doesn't count as an
// address key.
bool isAddressKey(const std::string& key) { return key.size() > 4 && key.compare(key.size() - 4, 4, ".url") == 0; }

}  // namespace

CBuildConfig& CBuildConfig::instance() {
    static CBuildConfig config;
    return config;
}

bool CBuildConfig::load() {
    // A file named by the environment is the only one tried: if it can't be read, moonpine.conf is
    // not used instead. A missing moonpine.conf returns false without a log line.
    if (const char* named = std::getenv("MOONPINE_CONFIG"); named && *named) return loadFile(named);
    std::ifstream probe("moonpine.conf");
    if (!probe) return false;
    return loadFile("moonpine.conf");
}

bool CBuildConfig::loadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        mp::log("settings file %s cannot be read; using the defaults", path.c_str());
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    loadText(text.str());
    // Set only after a successful read, so a failed load leaves both the values and the source as
    // they were.
    source_ = path;
    return true;
}

void CBuildConfig::loadText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        // The first '=' splits the line, so a value may contain more of them. A '#' after the
        // start of a line belongs to the value.
        size_t eq = content.find('=');
        std::string key = eq == std::string::npos ? "" : trim(content.substr(0, eq));
        if (key.empty()) {
            mp::log("settings line %d skipped: not key = value", number);
            continue;
        }
        std::string value = trim(content.substr(eq + 1));
        if (isAddressKey(key) && !value.empty() && value.back() == '/') value.pop_back();
        values_[key] = value;
    }
}

void CBuildConfig::reset() {
    values_.clear();
    source_.clear();
}

std::string CBuildConfig::get(const std::string& key) const {
    // A key loaded with an empty value counts as set: get() returns the empty text, not the
    // default.
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (key == "server.host") return "127.0.0.1";
    if (key == "web.url" || key == "cms.url") return "http://127.0.0.1:8088";
    // Goes through get(), so changing server.host also moves this address unless image.url is set
    // itself. The web.url default doesn't follow server.host.
    if (key == "image.url") return "http://" + get("server.host") + ":8088";
    if (key == "web.terms_url") return get("web.url") + "/clause.asp";
    if (key == "cs.email") return "help@moonpine.local";
    if (key == "cs.phone") return "000-0000-0000";
    if (const char* mail = mailDomainDefault(key)) return mail;
    return "";
}

int CBuildConfig::getInt(const std::string& key, int fallback) const {
    std::string text = get(key);
    if (text.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number that fits in 32 bits: "80" gives 80, while "80x" stops at
    // the x and gives the fallback. errno is cleared beforehand because strtol sets it on overflow
    // but doesn't reset it.
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX) return fallback;
    return static_cast<int>(value);
}
