/*
 * Exercises the Settings file from both sides: values written, flushed and read back by a new
 * object, and files damaged or composed by hand. The file is text with a header line, one line per
 * value and a closing line holding the count and a CRC-32, and a fault in any of these makes the
 * whole file invalid. Saves go through a temp file beside the real one, so several tests plant
 * something at that path to imitate a crash or block a write. Opening, flushing and reopening are
 * checked for what they leave on disk as well as for what they return.
 */
#include "engine/storage/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <filesystem>

#include "Fixtures.h"
#include "engine/storage/AtomicFile.h"

namespace mp {
namespace {

namespace fs = std::filesystem;

// Gives each test its own folder. The two helpers are a pair: one writes a known set of values in
// a run of its own, the other checks that set in whatever Settings object the test has opened.
class SettingsTest : public ::testing::Test {
protected:
    std::string path() const { return dir.file("settings.dat"); }

    // The values the log-in popup keeps, written and flushed by one run of the program.
    void writeLoginValues() {
        Settings settings(path());
        settings.setBool("isAutoLogin", true);
        settings.setBool("isSaveEmail", false);
        settings.setString("SaveEmail", "player one");
        settings.setInt("SaveDomainName", 3);
        settings.setString("SaveDomain", "example.kr");
        settings.setInt("01012345678", 12);
        ASSERT_TRUE(settings.flush());
    }

    // The boolean defaults are the opposite of the stored values, so an absent key fails the check
    // instead of passing by luck.
    void expectLoginValues(const Settings& settings) {
        EXPECT_TRUE(settings.getBool("isAutoLogin", false));
        EXPECT_FALSE(settings.getBool("isSaveEmail", true));
        EXPECT_EQ(settings.getString("SaveEmail"), "player one");
        EXPECT_EQ(settings.getInt("SaveDomainName"), 3);
        EXPECT_EQ(settings.getString("SaveDomain"), "example.kr");
        EXPECT_EQ(settings.getInt("01012345678"), 12);
    }

    test::TempDir dir;
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
    writeLoginValues();
    Settings again(path());
    expectLoginValues(again);
    EXPECT_TRUE(again.has("SaveDomain"));

    struct stat st {};
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    // Only the owner may read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "settings are private to the user";
}

TEST_F(SettingsTest, ReadsFallBackToTheDefaultWhenAbsentOrOfAnotherType) {
    Settings settings(path());
    EXPECT_TRUE(settings.getBool("isSaveEmail", true));
    EXPECT_FALSE(settings.getBool("Update"));
    EXPECT_EQ(settings.getInt("PhoneNum"), 0);
    EXPECT_EQ(settings.getInt("PhoneNum", -1), -1);
    EXPECT_EQ(settings.getString("GcmID"), "");
    EXPECT_EQ(settings.getString("GcmID", "none"), "none");

    // One key is given two types in turn. A read of the wrong type returns the caller's default
    // and does not convert, so the text "7" does not become the number 7.
    settings.setString("42:RoulettePoint", "7");
    EXPECT_EQ(settings.getInt("42:RoulettePoint", 5), 5) << "a string is not an int";
    // Setting a value replaces the old type too, so from here on the key is an int and string
    // reads fall back.
    settings.setInt("42:RoulettePoint", 7);
    EXPECT_EQ(settings.getInt("42:RoulettePoint", 5), 7);
    EXPECT_FALSE(settings.getBool("42:RoulettePoint", false));
    EXPECT_EQ(settings.getString("42:RoulettePoint", "x"), "x");
}

TEST_F(SettingsTest, AwkwardKeysAndValuesRoundTrip) {
    struct Case {
        std::string key;
        std::string value;
    } cases[] = {
        {"plain", "value"},
        {"with space", "two words"},
        {"line\nbreak", "first\nsecond\r\n"},
        {"tab\tkey", "\t"},
        {"percent%41", "100%"},
        {"%", "%"},
        {"empty value", ""},
        {"", "empty key"},
        {"한글 키", "저장된 이메일"},
        {"end 0 00000000", "looks like the closing line"},
        {"nul", std::string("a\0b", 3)},
    };
    {
        Settings settings(path());
        // Fields in the file are split by spaces and lines by newlines, with % starting an escape,
        // so these keys and values would break the format if written raw. A space, for example,
        // has to be stored as %20.
        for (const Case& c : cases) settings.setString(c.key, c.value);
        settings.setInt("min", INT32_MIN);
        settings.setInt("max", INT32_MAX);
        ASSERT_TRUE(settings.flush());
    }
    Settings again(path());
    // The odd default keeps a stored empty string apart from a key that was lost.
    for (const Case& c : cases) EXPECT_EQ(again.getString(c.key, "<absent>"), c.value) << c.key;
    EXPECT_EQ(again.getInt("min"), INT32_MIN);
    EXPECT_EQ(again.getInt("max"), INT32_MAX);
}

TEST_F(SettingsTest, DeletedKeysStayDeletedAndUnflushedChangesAreNotLost) {
    writeLoginValues();
    {
        Settings settings(path());
        settings.setString("SavePassword", "left by an old version");
        ASSERT_TRUE(settings.flush());
        settings.remove("SavePassword");
        // Removing an absent key must be harmless.
        settings.remove("never there");
        ASSERT_TRUE(settings.flush());
    }
    {
        Settings settings(path());
        // Deleted in the run before and flushed, so the key must be gone from the file and not
        // only from memory.
        EXPECT_FALSE(settings.has("SavePassword"));
        EXPECT_EQ(settings.getString("SavePassword", "<absent>"), "<absent>");
        expectLoginValues(settings);
        // Not flushed by the caller: the destructor writes it.
        settings.setBool("LowHighEverPlayed", true);
    }
    Settings last(path());
    EXPECT_TRUE(last.getBool("LowHighEverPlayed"));
}

TEST_F(SettingsTest, AnInterruptedWriteLeavesThePreviousValues) {
    writeLoginValues();
    // A valid file that says the opposite of the stored isAutoLogin. If opening ever took its
    // values from the temp file, expectLoginValues would notice.
    std::string complete = Settings::serialize({{"isAutoLogin", {Settings::Type::Bool, "0"}}});
    // A crash before the rename leaves "settings.dat.tmp" beside the real file, whole,
    // cut short, or empty; the real file is what counts.
    const std::string leftovers[] = {complete, complete.substr(0, complete.size() / 2), ""};
    for (const std::string& temp : leftovers) {
        // Planted again for each leftover, since opening the settings removes it.
        dir.write("settings.dat.tmp", temp);
        Settings settings(path());
        expectLoginValues(settings);
        EXPECT_FALSE(fs::exists(tempPathFor(path()))) << "the leftover is cleared";
        // And the next write goes through as usual.
        settings.setInt("PhoneNum", 1);
        ASSERT_TRUE(settings.flush());
        // A separate object reads from disk, so this proves the save and not just the value in
        // memory.
        EXPECT_EQ(Settings(path()).getInt("PhoneNum"), 1);
    }
}

TEST_F(SettingsTest, DamagedFilesStartEmptyAndAreKeptAside) {
    writeLoginValues();
    std::vector<uint8_t> bytes = test::readFileBytes(path());
    std::string good(bytes.begin(), bytes.end());
    ASSERT_FALSE(good.empty());
    // Changes one bit and leaves the length alone, so it is the CRC that has to notice if the line
    // still looks well formed.
    auto flipped = [&](size_t at) {
        std::string s = good;
        s[at] ^= 0x01;
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"closing line cut", good.substr(0, good.size() - 3)},
        {"one byte changed", flipped(good.size() / 3)},
        {"wrong header", "moonpine-settings 9\n" + good.substr(good.find('\n') + 1)},
        {"not ours", "<?xml version=\"1.0\"?><userDefaultRoot></userDefaultRoot>"},
        {"binary", std::string("\0\1\2\3", 4)},
    };
    for (const Case& c : cases) {
        // Starts each case in an empty folder. With the last case's .corrupt file still there,
        // this one would be kept under a numbered name and the checks below would look at the
        // wrong bytes.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        dir.write("settings.dat", c.text);
        test::LogCapture logs;
        Settings settings(path());
        // Nothing is salvaged from a damaged file, even if some of its lines are still good.
        EXPECT_FALSE(settings.has("isAutoLogin")) << c.name;
        EXPECT_EQ(logs.count(), 1u) << c.name;
        // The damaged bytes are kept, and a later save does not touch them.
        ASSERT_TRUE(fs::exists(path() + ".corrupt")) << c.name;
        settings.setBool("isAutoLogin", false);
        ASSERT_TRUE(settings.flush());
        std::vector<uint8_t> kept = test::readFileBytes(path() + ".corrupt");
        // Compared after the flush, so both the setting aside and the later save are shown to
        // leave the bytes alone.
        EXPECT_EQ(std::string(kept.begin(), kept.end()), c.text) << c.name;
    }
    // A second damaged file does not overwrite the first one kept.
    dir.write("settings.dat", std::string("damaged again"));
    { Settings settings(path()); }
    // The folder was not cleared after the last case, so .corrupt is taken and the next free name
    // is used.
    EXPECT_TRUE(fs::exists(path() + ".corrupt.1"));
}

TEST_F(SettingsTest, HandWrittenFilesAreCheckedLineByLine) {
    // A file with a correct closing line, so that only the body's own faults count.
    auto closed = [](const std::string& body, size_t count) {
        // The checksum covers the header and the body up to the closing line, so it is computed
        // before that line is added.
        std::string text = "moonpine-settings 1\n" + body;
        uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
        char closing[64];
        // The count is decimal and the CRC is eight hex digits padded with zeros. Even a 20-digit
        // count makes about 34 characters, so 64 are enough.
        std::snprintf(closing, sizeof closing, "end %zu %08x\n", count, crc);
        return text + closing;
    };
    // Shows that closed builds files the parser accepts. Without this, every refusal below could
    // come from a wrong checksum.
    EXPECT_TRUE(Settings::parse(closed("b a 1\ni b -5\ns c hello%20world\n", 3)));
    // All of these carry a correct CRC, so the refusal comes from the stated count or from a
    // line's own fields. 99999999999 is past the 32-bit limit of 2147483647, and G is not a hex
    // digit.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"count mismatch", closed("b a 1\n", 2)},
        {"unknown type", closed("x a 1\n", 1)},
        {"bool not 0/1", closed("b a yes\n", 1)},
        {"int not a number", closed("i a 12x\n", 1)},
        {"int too large", closed("i a 99999999999\n", 1)},
        {"bad escape", closed("s a %G1\n", 1)},
        {"cut escape", closed("s a %4\n", 1)},
        {"extra field", closed("s a b c\n", 1)},
        {"missing value", closed("s a\n", 1)},
    };
    for (const Case& c : cases) EXPECT_FALSE(Settings::parse(c.text)) << c.name;
}

TEST_F(SettingsTest, ReopeningSavesTheOldFileAndReadsTheNewOne) {
    writeLoginValues();
    test::TempDir other;
    Settings settings(other.file("settings.dat"));
    // Left unflushed on purpose: reopen has to save it to the old path before it loads the new
    // file.
    settings.setInt("PhoneNum", 5);
    settings.reopen(path());
    expectLoginValues(settings);
    // Values of the old file must not mix with those of the new one.
    EXPECT_FALSE(settings.has("PhoneNum"));
    EXPECT_EQ(settings.filePath(), path());
    EXPECT_EQ(Settings(other.file("settings.dat")).getInt("PhoneNum"), 5) << "the unflushed change was saved first";
}

TEST_F(SettingsTest, AFailedSaveKeepsValuesInMemoryAndTheOldFile) {
    writeLoginValues();
    // Opened before the temp path is blocked, because opening also clears leftovers from that
    // path.
    Settings settings(path());
    // The temp file's place is taken by a folder: the write cannot happen.
    fs::create_directories(tempPathFor(path()) + "/blocked");
    settings.setString("SaveEmail", "changed");
    test::LogCapture logs;
    EXPECT_FALSE(settings.flush());
    // Counted before another Settings object opens the same path below, so only the failed flush
    // is measured.
    EXPECT_EQ(logs.count(), 1u);
    EXPECT_EQ(settings.getString("SaveEmail"), "changed");
    // The real file is replaced only once the temp file is written, so the failed save leaves the
    // old values readable.
    expectLoginValues(Settings(path()));
    // Once the way is clear the next flush saves it.
    fs::remove_all(tempPathFor(path()));
    // A failed flush must keep the change marked as unsaved; otherwise this call would have
    // nothing to write and the file would stay old.
    EXPECT_TRUE(settings.flush());
    EXPECT_EQ(Settings(path()).getString("SaveEmail"), "changed");
}

}  // namespace
}  // namespace mp
