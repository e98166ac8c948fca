/*
 * Fills the two domain tables from the build settings and answers lookups by list index.
 * LoadLoginDomains has to run first: until then both tables hold empty strings, and a preset index
 * yields an empty domain.
 */
#include "account/LoginDomains.h"

#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/text/Utf8.h"
#include "net/http/BuildConfig.h"

char g_strDomain[DOMAIN_PRESET_COUNT][128] = {};
char g_strDomainName[DOMAIN_PRESET_COUNT][32] = {};

namespace {

// Copies `text` into `out` (size bytes, zero-terminated), cutting it before the first
// character that does not fit whole.
void copyWhole(const std::string& text, char* out, size_t size, const std::string& key) {
    size_t used = 0;
    while (used < text.size()) {
        char32_t codePoint = 0;
        const size_t length = mp::utf8::decode(text, used, &codePoint);
        // One byte stays free for the terminator. With size 32 and 30 bytes used, a three-byte
        // Korean character would bring the total to 33, over the limit of 31, so the text ends at
        // 30.
        if (used + length > size - 1) break;
        used += length;
    }
    if (used < text.size()) mp::log("setting %s is too long; cut to %zu bytes", key.c_str(), used);
    std::memcpy(out, text.data(), used);
    // Clearing the whole rest supplies the terminator and leaves nothing of a longer earlier
    // value.
    std::memset(out + used, 0, size - used);
}

}  // namespace

void LoadLoginDomains(const CBuildConfig& config) {
    for (int i = 0; i < DOMAIN_PRESET_COUNT; ++i) {
        const std::string domainKey = "mail.domain." + std::to_string(i);
        const std::string labelKey = "mail.label." + std::to_string(i);
        copyWhole(config.get(domainKey), g_strDomain[i], sizeof g_strDomain[i], domainKey);
        copyWhole(config.get(labelKey), g_strDomainName[i], sizeof g_strDomainName[i], labelKey);
    }
}

std::string DomainBoxText(int presetIndex) {
    if (presetIndex < 0 || presetIndex >= DOMAIN_PRESET_COUNT) return "";
    const std::string domain = g_strDomain[presetIndex];
    // Without a dot, find returns npos and substr keeps the whole domain.
    return domain.substr(0, domain.find('.'));
}

std::string ChosenDomain(int domainIndex, const std::string& typedDomain) {
    if (domainIndex >= 0 && domainIndex < DOMAIN_PRESET_COUNT) return g_strDomain[domainIndex];
    return typedDomain;
}
