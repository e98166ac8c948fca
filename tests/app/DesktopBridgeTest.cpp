// The desktop bridge: device values from the configuration file, iconv with CP949.
#include "shell/desktop/bridge/DesktopBridge.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/Contact.h"
#include "engine/base/MainThreadQueue.h"
#include "net/http/BuildConfig.h"
#include "tests/harness/common/LogCapture.h"

namespace {

TEST(DesktopBridge, ConvertsCp949BeyondEucKr) {
    CDesktopBridge bridge;
    std::string out;
    // "똠" (0x8C 0x63) exists only in CP949's extension of EUC-KR.
    ASSERT_TRUE(bridge.EUCKRToUTF8("\x8c\x63", out));
    EXPECT_EQ(out, "똠");
    ASSERT_TRUE(bridge.UTF8ToEUCKR("똠", out));
    EXPECT_EQ(out, "\x8c\x63");
}

TEST(DesktopBridge, InvalidBytesBecomeQuestionMarks) {
    CDesktopBridge bridge;
    std::string out;
    // 0xFF is no lead byte; a lead byte at the very end has no second byte.
    ASSERT_TRUE(
        bridge.EUCKRToUTF8("a\xff"
                           "b\xb0",
                           out));
    EXPECT_EQ(out, "a?b?");
    ASSERT_TRUE(bridge.EUCKRToUTF8("", out));
    EXPECT_EQ(out, "");
}

TEST(DesktopBridge, LongTextsConvertWhole) {
    CDesktopBridge bridge;
    std::string euckr;
    for (int i = 0; i < 500; ++i) euckr += "\xc8\xab";  // "홍" 500 times: beyond one iconv buffer
    std::string out;
    ASSERT_TRUE(bridge.EUCKRToUTF8(euckr, out));
    ASSERT_EQ(out.size(), 1500u);
    EXPECT_EQ(out.substr(1497), "홍");
}

TEST(DesktopBridge, DeviceValuesComeFromTheConfiguration) {
    CBuildConfig config;
    config.loadText(
        "# desktop values\n"
        "device.phone = +821012345678\n"
        "device.app_version=1.0.33\n"
        "device.store = 2\n"
        "server.host = 127.0.0.1\n");
    CDesktopBridge bridge(DesktopBridgeSettings::fromConfig(config));
    EXPECT_EQ(bridge.getPhoneNum(), std::optional<std::string>("+821012345678"));
    EXPECT_EQ(bridge.getAppVersion(), std::optional<std::string>("1.0.33"));
    EXPECT_EQ(bridge.getStore(), std::optional<int>(2));
    // Values the file does not set are missing, as on a phone whose shell lacks them.
    EXPECT_EQ(bridge.getModel(), std::nullopt);
    EXPECT_EQ(bridge.getGDMID(), std::nullopt);
}

TEST(DesktopBridge, ThePhoneBookComesFromTheConfigurationAndBadEntriesAreSkipped) {
    mp::test::LogCapture log;
    CBuildConfig config;
    config.loadText("device.contacts = 민수=01011112222;broken;=0109;지영=01033334444\n");
    CDesktopBridge bridge(DesktopBridgeSettings::fromConfig(config));
    EXPECT_EQ(log.linesStartingWith("configuration:").size(), 2u);
    CContact::m_vecContact.clear();
    bridge.getContacts();
    mp::MainThreadQueue::instance().drain();
    ASSERT_EQ(CContact::m_vecContact.size(), 2u);
    EXPECT_STREQ(CContact::m_vecContact[0].m_szName, "민수");
    EXPECT_STREQ(CContact::m_vecContact[0].m_szPhone, "01011112222");
    EXPECT_STREQ(CContact::m_vecContact[1].m_szName, "지영");
    CContact::m_vecContact.clear();
}

TEST(DesktopBridge, StoreThatIsNotANumberIsLeftUnset) {
    mp::test::LogCapture log;
    CBuildConfig config;
    config.loadText("device.store = two\n");
    const auto settings = DesktopBridgeSettings::fromConfig(config);
    // The heartbeat's thread may write its own line meanwhile.
    const std::vector<std::string> lines = log.linesStartingWith("configuration:");
    EXPECT_EQ(settings.store, std::nullopt);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("device.store"), std::string::npos);
}

TEST(DesktopBridge, LinksAreLogged) {
    mp::test::LogCapture log;
    // Without a display the link is only logged (a display would start the desktop's opener).
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string savedDisplay = display ? display : "", savedWayland = wayland ? wayland : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    CDesktopBridge bridge;
    bridge.openURL("http://127.0.0.1:8080/notice");
    if (display) setenv("DISPLAY", savedDisplay.c_str(), 1);
    if (wayland) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    // The heartbeat's thread may write its own line meanwhile.
    const std::vector<std::string> lines = log.linesStartingWith("desktop:");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("http://127.0.0.1:8080/notice"), std::string::npos);
}

}  // namespace
