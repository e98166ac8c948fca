// The remembered password lives only in the credential store, never in the settings file.
#include <fstream>
#include <iterator>

#include "tests/popup/OptionFixture.h"

namespace popuptest {
namespace {

// Every file of the folder that holds the password's bytes anywhere.
std::vector<std::string> FilesHolding(const std::filesystem::path& folder, const std::string& secret) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps the bytes exactly as they are on disk.
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (bytes.find(secret) != std::string::npos) out.push_back(entry.path().filename().string());
    }
    return out;
}

TEST_F(OptionTest, ThePasswordsBytesAppearInNoFileOfTheSettingsFolder) {
    const std::string password = "Zq7-secret-pw";
    mp::Settings& settings = mp::Settings::instance();
    settings.setString(SETTING_EMAIL, "hong");
    settings.setString(SETTING_DOMAIN, "moon.kr");
    SetAutoLogin(true);
    ASSERT_TRUE(StoreSavedPassword(password));
    // Flushing first puts the settings on disk, so the scan below sees what would really be left
    // there.
    ASSERT_TRUE(settings.flush());
    EXPECT_EQ(LoadSavedPassword(), password);

    size_t files = 0;
    // Adds 1 for a regular file and 0 for anything else. The count matters because a scan of an
    // empty folder would find no password either.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
    EXPECT_GE(files, 2u) << "the settings file and the sealed store were written";
    EXPECT_TRUE(FilesHolding(folder, password).empty());
    EXPECT_FALSE(settings.has(SETTING_PASSWORD));

    // A second store object over the same folder has to get the password from the files, as a new
    // process would.
    mp::FileSecureStore reopened(folder.string());
    EXPECT_EQ(reopened.get(SETTING_PASSWORD).value_or(""), password) << "kept across a restart";
}

TEST_F(OptionTest, APasswordAnOlderBuildLeftInTheSettingsFileIsMovedIntoTheStore) {
    const std::string password = "legacy-pw-77";
    mp::Settings& settings = mp::Settings::instance();
    settings.setString(SETTING_PASSWORD, password);
    ASSERT_TRUE(settings.flush());
    ASSERT_FALSE(FilesHolding(folder, password).empty()) << "the fixture really wrote it in the clear";

    // Loading is not a pure read: it also moves the password. The test does not flush again before
    // the next scan, so the load itself must bring the file up to date.
    EXPECT_EQ(LoadSavedPassword(), password);
    EXPECT_TRUE(FilesHolding(folder, password).empty());
    EXPECT_EQ(LoadSavedPassword(), password) << "still remembered, now from the store";
    // Forgetting must reach the store as well, after which loading gives an empty string.
    ForgetSavedPassword();
    EXPECT_EQ(LoadSavedPassword(), "");
}

// A credential store that cannot write (a full disk, a key file it may not read).
class RefusingStore : public mp::SecureStore {
public:
    // Reports the password as absent, which leaves the settings file as the one place to load it
    // from.
    std::optional<std::string> get(const std::string&) override { return std::nullopt; }
    bool set(const std::string&, const std::string&) override { return false; }
    bool remove(const std::string&) override { return false; }
};

TEST_F(OptionTest, AnOldPasswordStaysWhereItIsWhileTheStoreCannotTakeIt) {
    const std::string password = "legacy-pw-78";
    mp::Settings& settings = mp::Settings::instance();
    settings.setString(SETTING_PASSWORD, password);
    ASSERT_TRUE(settings.flush());

    // Replaces the store for the whole process, so LoadSavedPassword meets the refusal without
    // being told.
    mp::SecureStore::setInstance(std::make_unique<RefusingStore>());
    EXPECT_EQ(LoadSavedPassword(), password) << "the log-in still has it";
    // This fixes the order of the move: store first, delete only after set has succeeded. The
    // other way round, a refused write would lose the password.
    EXPECT_EQ(settings.getString(SETTING_PASSWORD), password) << "not deleted before it is stored elsewhere";

    // The same folder with a store that can write: the next load retries the move without any
    // other call.
    mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(folder.string()));
    EXPECT_EQ(LoadSavedPassword(), password) << "moved at the next read";
    EXPECT_FALSE(settings.has(SETTING_PASSWORD));
    EXPECT_TRUE(FilesHolding(folder, password).empty());
}

}  // namespace
}  // namespace popuptest
