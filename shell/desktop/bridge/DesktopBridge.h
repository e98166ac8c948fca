#pragma once
// The platform bridge of the desktop program. There is no phone around it: device values come
// from the configuration file, links and other apps are written to the log, and texts are
// converted with iconv (CP949, the superset of EUC-KR the servers' texts fit in).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/PlatformBridge.h"

class CBuildConfig;

// Device values of the desktop; a value that is not set is "missing" to the client.
struct DesktopBridgeSettings {
    std::optional<std::string> appVersion;  // "device.app_version"
    std::optional<std::string> phoneNum;    // "device.phone"
    std::optional<std::string> model;       // "device.model"
    std::optional<std::string> pushId;      // "device.push_id"
    std::optional<int> store;               // "device.store" (the shell's store number)
    std::string opener = "xdg-open";        // "desktop.opener": the program that opens a link
    // "device.contacts": the phone book the bridge serves, "name=number" entries separated by
    // ";" (for example "민수=01011112222;지영=01033334444"); none when not set.
    std::vector<std::pair<std::string, std::string>> contacts;
    // "device.picture": the picture file the camera and the album deliver; none when not set.
    std::optional<std::string> picture;

    // Reads the keys above from the build's settings (moonpine.conf). A "device.store" that
    // is not a number is left unset, with a log line.
    static DesktopBridgeSettings fromConfig(const CBuildConfig& config);
};

class CDesktopBridge : public CPlatformBridge {
public:
    explicit CDesktopBridge(DesktopBridgeSettings settings = {});

    void init() override;
    void registerGSM() override;
    void analyticsInit() override;
    std::optional<int> getStore() override { return settings_.store; }
    std::optional<std::string> getAppVersion() override { return settings_.appVersion; }
    std::optional<std::string> getPhoneNum() override { return settings_.phoneNum; }
    std::optional<std::string> getModel() override { return settings_.model; }
    std::optional<std::string> getGDMID() override { return settings_.pushId; }
    bool EUCKRToUTF8(std::string_view euckr, std::string& out) override;
    bool UTF8ToEUCKR(std::string_view utf8, std::string& out) override;
    void appUpdate() override;
    void openURL(const std::string& url) override;
    void sendEMail() override;
    void openTNK() override;
    void getPicture(int tool, bool kind, int completionHandle) override;
    void getContacts() override;
    void recvInviteGame() override;
    void sendSMS(const std::string& number, std::string_view euckrText) override;
    void kakaolink(std::string_view euckrText) override;
    void Vibrate(int milliseconds) override;
    void setUserID(long long userId) override;
    void logEvent(const char* category, const char* action, const char* label) override;
    void showExitQuestion() override;

    // Hands an http(s) link to the desktop's opener when there is a display (DISPLAY or
    // WAYLAND_DISPLAY). The link is one argument of the program, never read by a shell.
    // False (logged) when there is no display, the link is not http(s) or the opener could not
    // be started.
    bool openWithDesktop(const std::string& url);
    // Links the desktop hands on: http:// or https:// addresses without control characters.
    static bool IsOpenableLink(const std::string& url);

private:
    DesktopBridgeSettings settings_;
};

// Converts between code pages with iconv. A byte sequence the source code page does not have
// becomes '?' and the conversion goes on. False only when iconv does not know the code pages.
bool ConvertText(const char* from, const char* to, std::string_view in, std::string& out);
