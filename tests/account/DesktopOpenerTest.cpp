// The desktop bridge hands links to the desktop's opener when there is a display: only web
// links, as one argument of the program (a shell never reads them), and only with a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "net/http/BuildConfig.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "tests/app/RootSceneFixture.h"

namespace {

// Sets or clears an environment variable for the test's lifetime.
class ScopedEnv {
public:
    // A null value clears the variable. The old value is copied into a string before the change,
    // because setenv and unsetenv may invalidate the pointer getenv returned. The name is kept as
    // a bare pointer, so it must outlive this object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Puts the earlier value back, or removes the variable when there was none, so an unset
    // variable does not come back as an empty one.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/moonpine-opener-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // An opener that writes what it was given, one argument per line.
        opener = folder + "/opener.sh";
        // The script writes to opened.tmp and renames it at the end, so a test that waits for
        // "opened" to exist cannot read a half-written list.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << folder
                              << "/opened.tmp\"\nmv \"" << folder << "/opened.tmp\" \"" << folder << "/opened\"\n";
        chmod(opener.c_str(), 0700);
        settings.opener = opener;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Gives an empty string when the opener has written nothing yet.
    std::string opened() const {
        std::ifstream in(folder + "/opened");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::string folder, opener;
    DesktopBridgeSettings settings;
};

TEST_F(DesktopOpenerTest, AWebLinkGoesToTheOpenerAsOneArgumentWhenThereIsADisplay) {
    ScopedEnv display("DISPLAY", ":99");
    CDesktopBridge bridge(settings);
    // Split at its spaces, this link would fill several lines of the file; read by a shell, its
    // $(touch x) would create a file named x in the working directory.
    const std::string link = "https://ad.example/go?a=1&b=$(touch x) ; rm -rf /";
    bridge.openURL(link);
    ASSERT_TRUE(apptest::WaitUntil([&] { return std::filesystem::exists(folder + "/opened"); }));
    EXPECT_EQ(opened(), link + "\n");
    EXPECT_FALSE(std::filesystem::exists("x")) << "nothing of the link was run";
}

TEST_F(DesktopOpenerTest, OtherLinksAndADesktopWithoutDisplayOpenNothing) {
    {
        // The display is set here, so each refusal below comes from the link itself.
        ScopedEnv display("DISPLAY", ":99");
        CDesktopBridge bridge(settings);
        for (const char* link : {"file:///etc/passwd", "-h", "javascript:alert(1)", "http://a/\nb", ""})
            EXPECT_FALSE(bridge.openWithDesktop(link)) << link;
    }
    // Both variables are cleared, as the machine running the test may have either one set.
    ScopedEnv noX11("DISPLAY", nullptr);
    ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
    CDesktopBridge bridge(settings);
    EXPECT_FALSE(bridge.openWithDesktop("https://ad.example/go")) << "no display: the link is only logged";
    EXPECT_FALSE(std::filesystem::exists(folder + "/opened"));
}

TEST_F(DesktopOpenerTest, TheOpenerIsASettingOfTheConfigurationFile) {
    CBuildConfig config;
    EXPECT_EQ(DesktopBridgeSettings::fromConfig(config).opener, "xdg-open");
    config.loadText("desktop.opener = /usr/local/bin/my-open\n");
    EXPECT_EQ(DesktopBridgeSettings::fromConfig(config).opener, "/usr/local/bin/my-open");
}

}  // namespace
