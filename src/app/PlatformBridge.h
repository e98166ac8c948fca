#pragma once
// What the phone's Java shell provides to the client, as one interface. The phone build
// implements it over JNI (shell/jni), the desktop program in shell/desktop/bridge.
//
// Every operation may be missing on a platform: a query then answers std::nullopt (or false)
// and the caller keeps its default (no version text, phone number 0, no conversion, store 0);
// an action is skipped. No error is shown for a missing operation.
//
// All operations are called on the main thread, except the sound preload's, which runs on
// its own thread.
#include <optional>
#include <string>
#include <string_view>

class CPlatformBridge {
public:
    virtual ~CPlatformBridge() = default;

    // Start-up services: the shell's own ("init"), push registration ("registerGSM"),
    // analytics ("Init" of the analytics class).
    virtual void init() = 0;
    virtual void registerGSM() = 0;
    virtual void analyticsInit() = 0;
    // Which app store the build came from ("getStore"), as the shell numbers it.
    virtual std::optional<int> getStore() = 0;

    // Device facts.
    virtual std::optional<std::string> getAppVersion() = 0;
    // The phone's own number; may begin with "+" and a country code.
    virtual std::optional<std::string> getPhoneNum() = 0;
    virtual std::optional<std::string> getModel() = 0;
    // The push registration id ("getGDMID").
    virtual std::optional<std::string> getGDMID() = 0;

    // Text conversion between the servers' EUC-KR and UTF-8. False when the platform cannot
    // convert; `out` is then left as it was.
    virtual bool EUCKRToUTF8(std::string_view euckr, std::string& out) = 0;
    virtual bool UTF8ToEUCKR(std::string_view utf8, std::string& out) = 0;

    // Links and other apps.
    virtual void appUpdate() = 0;                      // the app's store page
    virtual void openURL(const std::string& url) = 0;  // a web page outside the app
    virtual void sendEMail() = 0;                      // mail app addressed to customer service
    virtual void openTNK() = 0;                        // the advertising offer wall

    // Pictures: take or pick a photo; the answer arrives through the picture entry point with
    // the same completion handle.
    virtual void getPicture(int tool, bool kind, int completionHandle) = 0;
    // Phone book: entries and the end arrive through the two phone-book entry points.
    virtual void getContacts() = 0;

    // Invitations: a pending push invitation is delivered through the invitation entry point.
    virtual void recvInviteGame() = 0;
    virtual void sendSMS(const std::string& number, std::string_view euckrText) = 0;
    virtual void kakaolink(std::string_view euckrText) = 0;

    virtual void Vibrate(int milliseconds) = 0;

    // Analytics.
    virtual void setUserID(long long userId) = 0;
    virtual void logEvent(const char* category, const char* action, const char* label) = 0;

    // The platform's exit question; the answer comes back through CMainScene::QuitMessageBox
    // (question shown) and CMainScene::QuitResult (button pressed).
    virtual void showExitQuestion() = 0;
};

// A platform that provides nothing: every query answers "missing", every action is skipped.
// The bridge in use until the program installs its own (tests, tools, servers).
class CNoPlatformBridge : public CPlatformBridge {
public:
    void init() override {}
    void registerGSM() override {}
    void analyticsInit() override {}
    std::optional<int> getStore() override { return std::nullopt; }
    std::optional<std::string> getAppVersion() override { return std::nullopt; }
    std::optional<std::string> getPhoneNum() override { return std::nullopt; }
    std::optional<std::string> getModel() override { return std::nullopt; }
    std::optional<std::string> getGDMID() override { return std::nullopt; }
    bool EUCKRToUTF8(std::string_view, std::string&) override { return false; }
    bool UTF8ToEUCKR(std::string_view, std::string&) override { return false; }
    void appUpdate() override {}
    void openURL(const std::string&) override {}
    void sendEMail() override {}
    void openTNK() override {}
    void getPicture(int, bool, int) override {}
    void getContacts() override {}
    void recvInviteGame() override {}
    void sendSMS(const std::string&, std::string_view) override {}
    void kakaolink(std::string_view) override {}
    void Vibrate(int) override {}
    void setUserID(long long) override {}
    void logEvent(const char*, const char*, const char*) override {}
    void showExitQuestion() override {}
};

// The bridge in use; never null.
CPlatformBridge& GetPlatformBridge();
// Installs `bridge` (not owned; it must outlive its use). Null goes back to CNoPlatformBridge.
// Returns the bridge that was installed before, or null when none was (CNoPlatformBridge).
CPlatformBridge* SetPlatformBridge(CPlatformBridge* bridge);

// One analytics event: category, action, label.
void LogEvent(const char* category, const char* action, const char* label);

// Converts the zero-terminated EUC-KR text `src` (as the servers send nicknames and other
// texts) into UTF-8 in `dst` of `size` bytes, always zero-terminated; a text that does not fit
// is cut before the first character that does not fit whole. `src` and `dst` may be the same
// field (in-place conversion of a received record); the source is then read no further than
// `size` bytes. Without a converter the bytes are copied as they are.
void EUCKRtoUTF8(char* src, char* dst, int size);
// The reverse, for texts the client sends (nicknames in invitations, SMS texts).
void UTF8toEUCKR(const char* src, char* dst, int size);
