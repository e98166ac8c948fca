#pragma once
// The mail domains the log-in popup offers: two parallel tables of seven entries, the domain
// that follows "@" and the label shown in the domain list (the provider's Korean name with the
// domain in parentheses). Entry 7 of the list is the player's own domain, typed into the box.
//
// The seven presets are settings of the build ("mail.domain.N" and "mail.label.N" for N 0..6,
// see net/http/BuildConfig.h); without them the public web-mail providers below are used.
#include <string>

class CBuildConfig;

inline constexpr int DOMAIN_PRESET_COUNT = 7;
// The list entry after the presets: the domain typed by the player.
inline constexpr int DOMAIN_TYPED_INDEX = 7;
inline constexpr const char* DOMAIN_TYPED_LABEL = "직접입력";

extern char g_strDomain[DOMAIN_PRESET_COUNT][128];
extern char g_strDomainName[DOMAIN_PRESET_COUNT][32];

// Fills both tables from the settings of the build. A value too long for its table entry is
// cut at a character boundary (logged). Called by the log-in popup before it builds its list.
void LoadLoginDomains(const CBuildConfig& config);

// The domain of a preset shown in the domain box: only the provider part, up to its first "."
// ("naver" for "naver.com"); "" for an index that is not a preset.
std::string DomainBoxText(int presetIndex);

// The domain that follows "@" for the list entry `domainIndex`: the preset's, or for the typed
// entry (or any other index) what the player typed.
std::string ChosenDomain(int domainIndex, const std::string& typedDomain);
