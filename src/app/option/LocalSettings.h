#pragma once
// The keys the client keeps in the phone's own key/value settings, and the remembered
// password, which never goes into that file: it lives only in the protected credential store
// (mp::SecureStore). Every write is flushed at once.
#include <string>

inline constexpr const char* SETTING_SAVE_EMAIL = "isSaveEmail";             // bool, default true
inline constexpr const char* SETTING_AUTO_LOGIN = "isAutoLogin";             // bool, see IsAutoLogin
inline constexpr const char* SETTING_EMAIL = "SaveEmail";                    // string ""
inline constexpr const char* SETTING_DOMAIN_NAME = "SaveDomainName";         // int 0
inline constexpr const char* SETTING_DOMAIN = "SaveDomain";                  // string ""
inline constexpr const char* SETTING_PASSWORD = "SavePassword";              // secure store only
inline constexpr const char* SETTING_UPDATE = "Update";                      // bool false
inline constexpr const char* SETTING_PUSH_ID = "GcmID";                      // string ""
inline constexpr const char* SETTING_PHONE_NUMBER = "PhoneNum";              // int 0
inline constexpr const char* SETTING_LOW_HIGH_PLAYED = "LowHighEverPlayed";  // bool false
// Per user (and date): printf patterns with the user id (and the "%Y%m%d" day), int 0.
inline constexpr const char* SETTING_ROULETTE_POINT = "%lld:RoulettePoint";
inline constexpr const char* SETTING_ROULETTE_GOT_TICKETS = "%lld:%s:RouletteGotTickets";
inline constexpr const char* SETTING_ROULETTE_TICKET = "%lld:RouletteTicket";

// Automatic log-in. The log-in popup reads it with the default true, the settings page with
// the default false.
bool IsAutoLogin(bool fallback);
void SetAutoLogin(bool on);

// The remembered password, "" when none. A password an older build left in the plain
// settings file is moved into the credential store (and out of the file) on first read.
std::string LoadSavedPassword();
// False (logged by the store) when it could not be kept.
bool StoreSavedPassword(const std::string& password);
// Forgets the remembered password, so the next log-in asks for it again.
void ForgetSavedPassword();
