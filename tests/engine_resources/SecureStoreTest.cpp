/*
 * Checks that FileSecureStore keeps secrets across restarts without leaving them readable on disk,
 * and how it recovers when its files are damaged. A restart is played by closing one store and
 * opening another on the same temp folder, so the second one has only the key file and the secrets
 * file to go by. Several tests change those files between the two stores. The last test swaps the
 * application-wide SecureStore for one held in memory and must put it back, since that instance is
 * shared by the process.
 */
#include "engine/storage/SecureStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "Fixtures.h"
#include "engine/storage/Settings.h"

namespace mp {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "Tr0ub4dor&3-moonpine";

// Searches raw bytes, so zero bytes in a binary file do not end the search. The needle should be
// plain ASCII: char may be signed, and then a byte above 0x7F would not compare equal to the
// unsigned file byte.
bool fileContains(const std::string& path, const std::string& needle) {
    std::vector<uint8_t> bytes = test::readFileBytes(path);
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
}

// Only the permission bits, without the file type. A missing file gives 0, which cannot pass for
// 0600.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

TEST(SecureStoreTest, APasswordReadsBackAfterARestartAndIsNowhereInTheClear) {
    test::TempDir dir;
    {
        // The settings live in the same folder, as in the program.
        Settings settings(dir.file("settings.dat"));
        settings.setBool("isAutoLogin", true);
        settings.setString("SaveEmail", "player");
        // Flushed so that the settings file is on disk and is searched along with the store's
        // files.
        ASSERT_TRUE(settings.flush());
        FileSecureStore store(dir.path());
        ASSERT_TRUE(store.set("SavePassword", kPassword));
        EXPECT_EQ(store.get("SavePassword"), kPassword);
    }
    std::vector<std::string> files = dir.files();
    ASSERT_GE(files.size(), 3u) << "settings, key and secrets files";
    for (const std::string& file : files) {
        EXPECT_FALSE(fileContains(file, kPassword)) << file;
        // A leak of just the beginning counts too, for instance a first block left unencrypted.
        EXPECT_FALSE(fileContains(file, kPassword.substr(0, 8))) << file << " holds part of it";
    }
    // Has nothing in memory from the first store, so the password can only come from the files.
    FileSecureStore again(dir.path());
    EXPECT_EQ(again.get("SavePassword"), kPassword);
    EXPECT_EQ(again.get("other"), std::nullopt);
    EXPECT_EQ(modeOf(again.keyPath()), 0600u);
    EXPECT_EQ(modeOf(again.secretsPath()), 0600u);
}

TEST(SecureStoreTest, RemovedSecretsAreGoneAfterARestart) {
    test::TempDir dir;
    {
        FileSecureStore store(dir.path());
        ASSERT_TRUE(store.set("SavePassword", kPassword));
        ASSERT_TRUE(store.set("Other", "second"));
        ASSERT_TRUE(store.remove("SavePassword"));
        EXPECT_EQ(store.get("SavePassword"), std::nullopt);
        // Removing a name that was never stored counts as success.
        EXPECT_TRUE(store.remove("never set"));
    }
    FileSecureStore again(dir.path());
    EXPECT_EQ(again.get("SavePassword"), std::nullopt);
    // Removing one secret must carry the others over to the rewritten file.
    EXPECT_EQ(again.get("Other"), "second");
}

TEST(SecureStoreTest, EveryWriteUsesAFreshNonce) {
    test::TempDir dir;
    FileSecureStore store(dir.path());
    ASSERT_TRUE(store.set("SavePassword", kPassword));
    std::vector<uint8_t> first = test::readFileBytes(store.secretsPath());
    ASSERT_TRUE(store.set("SavePassword", kPassword));
    std::vector<uint8_t> second = test::readFileBytes(store.secretsPath());
    // Equal sizes show that the difference below lies in the sealed bytes and not in a changed
    // length.
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second) << "the same secret sealed twice must not look the same";
}

TEST(SecureStoreTest, WithoutTheRightKeySecretsReadAsAbsent) {
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the table needs nothing
        // heavier. Each one gets the open store only to ask for its paths.
        void (*damage)(const FileSecureStore&);
    } cases[] = {
        {"key file deleted", [](const FileSecureStore& s) { fs::remove(s.keyPath()); }},
        {"key file replaced by another key",
         [](const FileSecureStore& s) {
             // copy_file throws when the target exists, so the old key has to go first.
             fs::remove(s.keyPath());
             test::TempDir other;
             FileSecureStore fresh(other.path());
             // After a write the other store is sure to have a key file to copy. It is a
             // well-formed key, just not the one that sealed these secrets.
             fresh.set("x", "y");
             fs::copy_file(fresh.keyPath(), s.keyPath());
         }},
        {"key file cut short", [](const FileSecureStore& s) { fs::resize_file(s.keyPath(), 16); }},
        {"key file is a folder",
         [](const FileSecureStore& s) {
             fs::remove(s.keyPath());
             fs::create_directory(s.keyPath());
         }},
        {"secrets cut short", [](const FileSecureStore& s) { fs::resize_file(s.secretsPath(), 20); }},
        {"secrets tampered",
         [](const FileSecureStore& s) {
             std::vector<uint8_t> bytes = test::readFileBytes(s.secretsPath());
             // Flips a single bit and keeps the length, so only a check of the content's integrity
             // can notice it.
             bytes.back() ^= 0x01;
             test::TempDir scratch;
             // The changed bytes go to a scratch file first and are then copied over the original,
             // which needs the overwrite option.
             fs::copy_file(scratch.write("x", bytes), s.secretsPath(), fs::copy_options::overwrite_existing);
         }},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        {
            FileSecureStore store(dir.path());
            ASSERT_TRUE(store.set("SavePassword", kPassword)) << c.name;
            c.damage(store);
        }
        // Set up before the store is opened, so that a message from opening counts as well as one
        // from reading. Exactly one is expected for each kind of damage.
        test::LogCapture logs;
        FileSecureStore store(dir.path());
        EXPECT_EQ(store.get("SavePassword"), std::nullopt) << c.name;
        EXPECT_EQ(logs.count(), 1u) << c.name;
        // A new password can still be remembered, and the unreadable file is kept, not destroyed.
        if (fs::is_directory(store.keyPath())) continue;
        EXPECT_TRUE(store.set("SavePassword", "new one")) << c.name;
        // Read through yet another store, which shows that the new password reached the disk along
        // with a key that fits it.
        EXPECT_EQ(FileSecureStore(dir.path()).get("SavePassword"), "new one") << c.name;
        EXPECT_TRUE(fs::exists(store.secretsPath() + ".unreadable")) << c.name;
    }
}

TEST(SecureStoreTest, ALooseKeyFileIsMadePrivateAgain) {
    test::TempDir dir;
    {
        FileSecureStore store(dir.path());
        ASSERT_TRUE(store.set("SavePassword", kPassword));
        // Replaces the whole mode with 0444, so the owner loses write access too. The next store
        // must still read the key and set it back to 0600.
        fs::permissions(store.keyPath(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    test::LogCapture logs;
    FileSecureStore store(dir.path());
    EXPECT_EQ(store.get("SavePassword"), kPassword);
    EXPECT_EQ(modeOf(store.keyPath()), 0600u);
    EXPECT_EQ(logs.count(), 1u);
}

TEST(SecureStoreTest, TheApplicationStoreCanBeReplaced) {
    // Smallest store that meets the interface: values stay in a map and no call fails, including
    // removal of an absent name.
    class MemoryStore : public SecureStore {
    public:
        std::optional<std::string> get(const std::string& key) override {
            auto it = values.find(key);
            return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
        }
        bool set(const std::string& key, const std::string& secret) override {
            values[key] = secret;
            return true;
        }
        bool remove(const std::string& key) override {
            values.erase(key);
            return true;
        }
        std::map<std::string, std::string> values;
    };
    auto memory = std::make_unique<MemoryStore>();
    // Kept for looking inside after ownership moves to SecureStore. It is valid only until the
    // instance is replaced again.
    MemoryStore* raw = memory.get();
    SecureStore::setInstance(std::move(memory));
    EXPECT_TRUE(SecureStore::instance().set("SavePassword", kPassword));
    EXPECT_EQ(raw->values["SavePassword"], kPassword);
    SecureStore::setInstance(nullptr);
}

}  // namespace
}  // namespace mp
