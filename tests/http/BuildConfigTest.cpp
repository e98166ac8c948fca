// The build settings file: defaults, the file format, where it is found.
#include "net/http/BuildConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "net/http/WebServices.h"
#include "tests/harness/common/TempDir.h"

namespace {

// The settings object is shared by the whole process, so each test starts from a reset one and
// puts it back afterwards. ApplyWebAddresses copies settings into the addresses that
// GetProfilePhotoURL builds on, so TearDown applies the defaults again once the settings are
// reset; in the other order a test's addresses would stay behind.
class BuildConfigTest : public ::testing::Test {
protected:
    void SetUp() override { CBuildConfig::instance().reset(); }
    void TearDown() override {
        unsetenv("MOONPINE_CONFIG");
        CBuildConfig::instance().reset();
        ApplyWebAddresses(CBuildConfig::instance());
    }
    std::string write(const std::string& name, const std::string& text) {
        auto path = dir / name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path) << text;
        return path.string();
    }
    CBuildConfig& config = CBuildConfig::instance();
    // Must stay above dir, which is initialised from it: members are built in the order they are
    // declared.
    const mp::test::TempDir folder;
    const std::filesystem::path dir = folder.path();
};

}  // namespace

TEST_F(BuildConfigTest, DefaultsPointAtTheLoopbackDevelopmentServer) {
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {{"server.host", "127.0.0.1"},
                 {"web.url", "http://127.0.0.1:8088"},
                 {"cms.url", "http://127.0.0.1:8088"},
                 {"image.url", "http://127.0.0.1:8088"},
                 {"cs.email", "help@moonpine.local"},
                 {"cs.phone", "000-0000-0000"},
                 {"no.such.key", ""}};
    for (const auto& c : cases) EXPECT_EQ(config.get(c.key), c.value) << c.key;
    ApplyWebAddresses(config);
    EXPECT_EQ(GetProfilePhotoURL(1, 1), "http://127.0.0.1:8088/upload/up/upload_profile/p_1_1.png");
}

TEST_F(BuildConfigTest, FileFormat) {
    config.loadText(
        "# deployment of the test lab\n"
        "\n"
        "  server.host =  10.0.0.5  \r\n"
        "web.url=http://web.lab/\n"
        "this line has no equals sign\n"
        "= no key\n"
        "desktop.phone = 01012345678\n"
        "cs.phone = 1588-1234\n"
        "cs.phone = 1588-9999\n"
        "empty =\n"
        "link.url = http://x/?a=b=c\n");
    EXPECT_EQ(config.get("server.host"), "10.0.0.5");
    EXPECT_EQ(config.get("web.url"), "http://web.lab");          // the trailing "/" is dropped
    // The text sets no image.url, so its default is built from the configured host and port 8088.
    EXPECT_EQ(config.get("image.url"), "http://10.0.0.5:8088");  // follows the server host
    EXPECT_EQ(config.get("cs.phone"), "1588-9999");              // the later line wins
    EXPECT_EQ(config.get("desktop.phone"), "01012345678");       // kept for its reader
    // A key with nothing after its equals sign still counts as present.
    EXPECT_TRUE(config.has("empty"));
    EXPECT_EQ(config.get("empty"), "");
    // Only the first equals sign splits the line; later ones belong to the value.
    EXPECT_EQ(config.get("link.url"), "http://x/?a=b=c");
    EXPECT_FALSE(config.has("this line has no equals sign"));
    // The default for cs.email is text, not a number, so the caller's fallback of 5 comes back.
    EXPECT_EQ(config.getInt("cs.email", 5), 5);
}

TEST_F(BuildConfigTest, IntegerValues) {
    config.loadText("a = 42\nb = -7\nc = 12x\nd = 99999999999\n");
    EXPECT_EQ(config.getInt("a", 0), 42);
    EXPECT_EQ(config.getInt("b", 0), -7);
    // Digits followed by another character are no number: "12x" gives the fallback 3, not 12.
    EXPECT_EQ(config.getInt("c", 3), 3);
    // 99999999999 is beyond the 32-bit limit of 2147483647, so the fallback is returned instead of
    // a wrapped value.
    EXPECT_EQ(config.getInt("d", 3), 3);
    EXPECT_EQ(config.getInt("missing", 8), 8);
}

TEST_F(BuildConfigTest, FoundThroughTheEnvironmentOrTheWorkingFolder) {
    std::string named = write("named.conf", "web.url = http://named\n");
    setenv("MOONPINE_CONFIG", named.c_str(), 1);
    EXPECT_TRUE(config.load());
    EXPECT_EQ(config.source(), named);
    EXPECT_EQ(config.get("web.url"), "http://named");

    // A named file that is missing keeps the defaults; the working folder is not tried then.
    config.reset();
    setenv("MOONPINE_CONFIG", (dir / "absent.conf").c_str(), 1);
    EXPECT_FALSE(config.load());
    EXPECT_EQ(config.get("web.url"), "http://127.0.0.1:8088");

    unsetenv("MOONPINE_CONFIG");
    write("moonpine.conf", "cms.url = http://here\n");
    auto previous = std::filesystem::current_path();
    // The working folder belongs to the whole process. The result of load is kept in a local so
    // that the folder can be put back before anything is checked.
    std::filesystem::current_path(dir);
    config.reset();
    bool loaded = config.load();
    std::filesystem::current_path(previous);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(config.get("cms.url"), "http://here");

    std::filesystem::remove(dir / "moonpine.conf");
    std::filesystem::current_path(dir);
    config.reset();
    loaded = config.load();
    std::filesystem::current_path(previous);
    EXPECT_FALSE(loaded);
    EXPECT_EQ(config.source(), "");
}

TEST_F(BuildConfigTest, ExampleFileNamesTheDefaults) {
    ASSERT_TRUE(config.loadFile(MOONPINE_CONF_EXAMPLE));
    for (const char* key : {"server.host", "web.url", "cms.url", "image.url", "cs.email", "cs.phone"}) {
        // get answers with a default for these keys too, so the comparison below could pass for a
        // key the file leaves out. That is why presence is asserted first.
        ASSERT_TRUE(config.has(key)) << key;
        std::string fromFile = config.get(key);
        // A separate object that has loaded nothing, because the shared one now holds the file's
        // values.
        CBuildConfig defaults;
        EXPECT_EQ(fromFile, defaults.get(key)) << key;
    }
}
