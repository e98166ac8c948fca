#include "app/option/LocalSettings.h"

#include "engine/base/Log.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"

bool IsAutoLogin(bool fallback) { return mp::Settings::instance().getBool(SETTING_AUTO_LOGIN, fallback); }

void SetAutoLogin(bool on) {
    mp::Settings& settings = mp::Settings::instance();
    settings.setBool(SETTING_AUTO_LOGIN, on);
    settings.flush();
}

std::string LoadSavedPassword() {
    mp::Settings& settings = mp::Settings::instance();
    if (settings.has(SETTING_PASSWORD)) {
        // Only ever moved out: a clear-text copy must not stay next to the other settings.
        std::string legacy = settings.getString(SETTING_PASSWORD);
        if (!legacy.empty() && !mp::SecureStore::instance().get(SETTING_PASSWORD) && !StoreSavedPassword(legacy)) {
            // The store cannot take it now: keep the old copy where it is (deleting it would lose
            // the player's password) and try again at the next read.
            mp::log("settings: the remembered password could not be moved into the credential store");
            return legacy;
        }
        settings.remove(SETTING_PASSWORD);
        settings.flush();
        mp::log("settings: the remembered password moved into the credential store");
    }
    return mp::SecureStore::instance().get(SETTING_PASSWORD).value_or("");
}

bool StoreSavedPassword(const std::string& password) {
    return mp::SecureStore::instance().set(SETTING_PASSWORD, password);
}

void ForgetSavedPassword() { mp::SecureStore::instance().remove(SETTING_PASSWORD); }
