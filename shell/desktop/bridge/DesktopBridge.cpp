/*
 * Stands in for the phone's services on a desktop. Many calls only write a log line, while links,
 * pictures and contacts do real work with values from the configuration. fromConfig() reads those
 * values once, and the bridge keeps them for its lifetime. Links go to an external opener program,
 * a picture is read from a configured file and handed over on the main thread, and contacts are
 * posted one by one. Korean text passes through ConvertText() in either direction.
 */
#include "shell/desktop/bridge/DesktopBridge.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "app/shell/PictureRequest.h"
#include "app/shell/ShellEntries.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "net/CodePage.h"
#include "net/http/BuildConfig.h"

namespace {

// Keeps a missing key apart from one that is present but empty, which callers treat differently.
std::optional<std::string> lookup(const CBuildConfig& config, const char* key) {
    if (!config.has(key)) return std::nullopt;
    return config.get(key);
}

}  // namespace

DesktopBridgeSettings DesktopBridgeSettings::fromConfig(const CBuildConfig& config) {
    DesktopBridgeSettings s;
    s.appVersion = lookup(config, "device.app_version");
    s.phoneNum = lookup(config, "device.phone");
    s.model = lookup(config, "device.model");
    s.pushId = lookup(config, "device.push_id");
    // A missing or empty entry leaves the opener the settings start with.
    if (const auto opener = lookup(config, "desktop.opener"); opener && !opener->empty()) s.opener = *opener;
    if (const auto contacts = lookup(config, "device.contacts")) {
        size_t start = 0;
        while (start <= contacts->size()) {
            // The min() turns "no further semicolon" into the end of the text. For "A=1;;B=2" the
            // entries are "A=1", an empty one that is skipped silently, and "B=2"; start then
            // becomes 9, past the size of 8, and the loop ends.
            const size_t end = std::min(contacts->find(';', start), contacts->size());
            const std::string entry = contacts->substr(start, end - start);
            const size_t equals = entry.find('=');
            // The split is at the first equals sign, and both sides must hold something: "=5" and
            // "A=" are logged and skipped.
            if (equals != std::string::npos && equals > 0 && equals + 1 < entry.size())
                s.contacts.emplace_back(entry.substr(0, equals), entry.substr(equals + 1));
            else if (!entry.empty())
                mp::log("configuration: a device.contacts entry is not name=number; skipped");
            start = end + 1;
        }
    }
    s.picture = lookup(config, "device.picture");
    if (const auto store = lookup(config, "device.store")) {
        char* end = nullptr;
        const long n = std::strtol(store->c_str(), &end, 10);
        // The end check refuses text such as "12x", and the test for empty is needed because
        // strtol reads an empty text as 0 without complaint. The range is checked before the cast
        // because a long can be wider than an int.
        if (!store->empty() && end && *end == '\0' && n >= -2147483647L && n <= 2147483647L)
            s.store = static_cast<int>(n);
        else
            mp::log("configuration: device.store \"%s\" is not a number", store->c_str());
    }
    return s;
}

bool ConvertText(const char* from, const char* to, std::string_view in, std::string& out) {
    std::optional<std::string> converted = ConvertCodePage(from, to, in, InvalidBytes::Replace);
    // On failure `out` is left untouched, so callers can put their own fallback there.
    if (!converted) {
        mp::log("iconv: no conversion from %s to %s", from, to);
        return false;
    }
    out = std::move(*converted);
    return true;
}

CDesktopBridge::CDesktopBridge(DesktopBridgeSettings settings) : settings_(std::move(settings)) {}

void CDesktopBridge::init() { mp::log("desktop: shell services started"); }
void CDesktopBridge::registerGSM() { mp::log("desktop: no push messages on the desktop"); }
void CDesktopBridge::analyticsInit() { mp::log("desktop: analytics events go to the log"); }

bool CDesktopBridge::EUCKRToUTF8(std::string_view euckr, std::string& out) {
    // CP949 extends EUC-KR, so plain EUC-KR text converts as well as the additional Hangul
    // syllables.
    return ConvertText("CP949", "UTF-8", euckr, out);
}

bool CDesktopBridge::UTF8ToEUCKR(std::string_view utf8, std::string& out) {
    return ConvertText("UTF-8", "CP949", utf8, out);
}

void CDesktopBridge::appUpdate() { mp::log("desktop: open the store page"); }
void CDesktopBridge::openURL(const std::string& url) {
    if (!openWithDesktop(url)) mp::log("desktop: open link %s", url.c_str());
}

bool CDesktopBridge::IsOpenableLink(const std::string& url) {
    const bool web = url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
    if (!web) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

extern char** environ;

bool CDesktopBridge::openWithDesktop(const std::string& url) {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // With neither display variable set there is no desktop to show a browser on; an empty value
    // counts as unset. The caller then just logs the link.
    if (!(x11 && *x11) && !(wayland && *wayland)) return false;
    if (!IsOpenableLink(url)) {
        mp::log("desktop: not a web link, not opened: %s", url.c_str());
        return false;
    }
    // The link is passed as one argument with no shell in between, so characters such as & or ; in
    // it have no special meaning. The list must end with a null pointer.
    std::vector<char*> argv = {settings_.opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // The opener is searched for on the PATH and gets this process's environment, including the
    // display variables. The error code is the return value, not errno.
    const int error = posix_spawnp(&pid, settings_.opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        mp::log("desktop: cannot start %s: %s", settings_.opener.c_str(), std::strerror(error));
        return false;
    }
    // The opener is reaped when it ends, so no finished process is left behind.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    mp::log("desktop: opened link %s", url.c_str());
    // True says that the opener was started, not that it managed to show the page.
    return true;
}
void CDesktopBridge::sendEMail() { mp::log("desktop: write to customer service"); }
void CDesktopBridge::openTNK() { mp::log("desktop: no offer wall on the desktop"); }

void CDesktopBridge::getPicture(int tool, bool kind, int completionHandle) {
    if (!settings_.picture || settings_.picture->empty()) {
        mp::log("desktop: no camera or album (tool %d, kind %d, request %d)", tool, kind ? 1 : 0, completionHandle);
        return;
    }
    std::ifstream in(*settings_.picture, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) bytes.clear();
    // A file that cannot be opened yields no bytes, so it takes the same way out as an empty or
    // oversized one.
    if (bytes.empty() || PictureTooLarge(bytes.size())) {
        mp::log("desktop: the picture %s cannot be read or is over 8 MB", settings_.picture->c_str());
        const size_t size = bytes.size();
        // The refusal is queued for the main thread like a delivery, and carries the size that was
        // read, 0 for an unreadable file.
        mp::runOnMainThread([completionHandle, size] { RefusePicture(completionHandle, size); });
        return;
    }
    // Logged before the hand-over, since the bytes are moved into the queued call and their size
    // is gone afterwards.
    mp::log("desktop: picture %s (%zu bytes) for request %d", settings_.picture->c_str(), bytes.size(),
            completionHandle);
    // Delivered on the main thread, as the shell's native completion is.
    mp::runOnMainThread([completionHandle, bytes = std::move(bytes)] { DeliverPicture(completionHandle, bytes); });
}

void CDesktopBridge::getContacts() {
    // The phone book of the configuration file, delivered as the shell delivers a phone's.
    for (const auto& [name, number] : settings_.contacts) PostContact(number, name);
    // Posted after the last contact, and also when the phone book is empty, so the end of the list
    // is announced either way.
    PostContactsComplete();
    mp::log("desktop: phone book of %zu contacts from the configuration", settings_.contacts.size());
}
void CDesktopBridge::recvInviteGame() {}

void CDesktopBridge::sendSMS(const std::string& number, std::string_view euckrText) {
    // The number is one of the player's contacts: it is not written to the log.
    std::string text;
    // If the conversion fails, the original bytes go to the log instead of nothing.
    if (!EUCKRToUTF8(euckrText, text)) text.assign(euckrText);
    mp::log("desktop: SMS invitation to a %zu-digit number (not sent from a desktop): %s", number.size(), text.c_str());
}

void CDesktopBridge::kakaolink(std::string_view euckrText) {
    std::string text;
    if (!EUCKRToUTF8(euckrText, text)) text.assign(euckrText);
    mp::log("desktop: share invitation: %s", text.c_str());
}

void CDesktopBridge::Vibrate(int milliseconds) { mp::log("desktop: vibrate %d ms", milliseconds); }
void CDesktopBridge::setUserID(long long userId) { mp::log("analytics: user %lld", userId); }

void CDesktopBridge::logEvent(const char* category, const char* action, const char* label) {
    // A null pointer must not reach %s, so missing parts are logged as empty text.
    mp::log("analytics: %s / %s / %s", category ? category : "", action ? action : "", label ? label : "");
}

void CDesktopBridge::showExitQuestion() { mp::log("desktop: exit question"); }
