#pragma once
// The platform bridge of the phone: every operation is a static method of the Java shell,
// called through JNI with the shell's classes, names and signatures. The exit question has no
// Java method (the shell shows it by itself and reports through the message-box entry points).
#include "app/PlatformBridge.h"

class CJniBridge : public CPlatformBridge {
public:
    void init() override;
    void registerGSM() override;
    void analyticsInit() override;
    std::optional<int> getStore() override;
    std::optional<std::string> getAppVersion() override;
    std::optional<std::string> getPhoneNum() override;
    std::optional<std::string> getModel() override;
    std::optional<std::string> getGDMID() override;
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
};
