// The account store, the heart clock and the text conversion, without sockets; and that no
// password reaches the database file.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "net/MessageCatalogue.h"
#include "server/AccountStore.h"
#include "server/HeartClock.h"
#include "server/KoreanText.h"
#include "server/PasswordHash.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using devserver::AddAccountResult;

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Adding an account hashes its password, and no server runs in these tests to set the
        // hashing up. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(devserver::InitPasswordHashing());
        std::string error;
        ASSERT_TRUE(store.open(folder.file("accounts.db"), error)) << error;
    }
    // Declared before the store: members are destroyed in reverse order, so the store is gone
    // before the folder that holds its file.
    TempDir folder;
    devserver::AccountStore store;
};

TEST_F(StoreTest, NewAccountsAreCheckedBeforeTheyAreStored) {
    // The last three cases collide with this account's e-mail, nickname and phone number.
    ASSERT_EQ(store.addAccount({"first@moonpine.local", "pw-1", "첫째", 1011112222}), AddAccountResult::Added);
    struct Case {
        const char* what;
        // E-mail, password, nickname and phone, where 0 means no phone. The 64-byte e-mail is 54
        // letters plus the 10 bytes of "@moon.test"; with 53 letters it has 63 bytes and is
        // accepted below.
        devserver::NewAccount account;
        AddAccountResult result;
    } cases[] = {
        {"no at sign", {"first.moonpine.local", "pw", "a1", 0}, AddAccountResult::BadEmail},
        {"two at signs", {"a@b@c", "pw", "a2", 0}, AddAccountResult::BadEmail},
        {"nothing before @", {"@moonpine.local", "pw", "a3", 0}, AddAccountResult::BadEmail},
        {"space", {"a b@moonpine.local", "pw", "a4", 0}, AddAccountResult::BadEmail},
        {"64 bytes", {std::string(54, 'x') + "@moon.test", "pw", "a5", 0}, AddAccountResult::BadEmail},
        {"empty password", {"b@moonpine.local", "", "a6", 0}, AddAccountResult::BadPassword},
        {"32-byte password", {"b@moonpine.local", std::string(32, 'p'), "a7", 0}, AddAccountResult::BadPassword},
        {"empty nickname", {"b@moonpine.local", "pw", "", 0}, AddAccountResult::BadNickname},
        {"not UTF-8", {"b@moonpine.local", "pw", "\xC3\x28", 0}, AddAccountResult::BadNickname},
        {"no EUC-KR form", {"b@moonpine.local", "pw", "😀", 0}, AddAccountResult::BadNickname},
        {"control character", {"b@moonpine.local", "pw", "a\nb", 0}, AddAccountResult::BadNickname},
        {"32 bytes", {"b@moonpine.local", "pw", std::string(32, 'n'), 0}, AddAccountResult::BadNickname},
        {"e-mail taken in other case", {"FIRST@moonpine.local", "pw", "a8", 0}, AddAccountResult::EmailTaken},
        {"nickname taken", {"c@moonpine.local", "pw", "첫째", 0}, AddAccountResult::NicknameTaken},
        {"phone taken", {"d@moonpine.local", "pw", "a9", 1011112222}, AddAccountResult::PhoneTaken},
    };
    for (const Case& c : cases) EXPECT_EQ(store.addAccount(c.account), c.result) << c.what;
    // Only the account added first: none of the fifteen refused ones was stored.
    EXPECT_EQ(store.accountCount(), 1);
    // The longest of each that fits is taken: five Hangul syllables count 10, the client's limit.
    EXPECT_EQ(store.addAccount({std::string(53, 'x') + "@moon.test", std::string(31, 'p'), "다섯글자임", 0}),
              AddAccountResult::Added);
    // The client's rules hold here too: six syllables, eleven letters, a domain without "." and a
    // password with Hangul are refused.
    EXPECT_EQ(store.addAccount({"c@moonpine.local", "pw", "여섯글자이름", 0}), AddAccountResult::BadNickname);
    // A Hangul syllable counts 2 and a Latin letter 1 towards the limit of 10, so the six
    // syllables above count 12 and these eleven letters 11.
    EXPECT_EQ(store.addAccount({"c@moonpine.local", "pw", "elevenchars", 0}), AddAccountResult::BadNickname);
    EXPECT_EQ(store.addAccount({"c@moonpine", "pw", "c", 0}), AddAccountResult::BadEmail);
    EXPECT_EQ(store.addAccount({"c@moonpine.local", "암호pw", "c", 0}), AddAccountResult::BadPassword);
}

TEST_F(StoreTest, NewAccountHasTheStartingValues) {
    int64_t id = 0;
    ASSERT_EQ(store.addAccount({"first@moonpine.local", "pw-1", "첫째", 0}, &id), AddAccountResult::Added);
    std::optional<devserver::Account> account = store.findById(id);
    ASSERT_TRUE(account);
    EXPECT_GE(account->userId, 1);
    EXPECT_EQ(account->email, "first@moonpine.local");
    EXPECT_EQ(account->nickname, "첫째");
    EXPECT_EQ(account->money, 1000000);
    EXPECT_EQ(account->gold, 10);
    EXPECT_EQ(account->hearts, 30);
    EXPECT_EQ(account->exp, 0);
    EXPECT_EQ(account->allowInvite, 1);
    EXPECT_EQ(account->nickChangeAvailable, 1);
    EXPECT_EQ(account->phone, 0);
    // 0 means no number. If it matched, a lookup by 0 would find any account that has none.
    EXPECT_FALSE(store.findByPhone(0));
    // No options were saved for this account, so the store supplies the default record.
    EXPECT_EQ(store.loadOptions(id), devserver::DefaultOptionsRecord());
}

TEST_F(StoreTest, LookupsTakeTextAsDataNeverAsStatement) {
    ASSERT_EQ(store.addAccount({"first@moonpine.local", "pw-1", "첫째", 0}), AddAccountResult::Added);
    // If the text were pasted into the statement, the first probe could match every row, and the
    // second would end the string and comment out the rest. "%" would match anything in a LIKE
    // comparison.
    for (const char* probe :
         {"' OR '1'='1", "first@moonpine.local' --", "%", "first@moonpine.local\"; DROP TABLE account; --"})
        EXPECT_FALSE(store.findByEmail(probe)) << probe;
    // The account is still found and counted, so no probe changed the table.
    EXPECT_TRUE(store.findByEmail("first@moonpine.local"));
    EXPECT_EQ(store.accountCount(), 1);
}

TEST_F(StoreTest, PasswordsAreStoredAsSaltedHashes) {
    int64_t a = 0, b = 0;
    // Both accounts get the same password on purpose: a difference between the two hashes can then
    // only come from the salt.
    ASSERT_EQ(store.addAccount({"a@moonpine.local", "same-password", "에이", 0}, &a), AddAccountResult::Added);
    ASSERT_EQ(store.addAccount({"b@moonpine.local", "same-password", "비이", 0}, &b), AddAccountResult::Added);
    const std::string hashA = store.passwordHash(a);
    const std::string hashB = store.passwordHash(b);
    // rfind with position 0 can match only at the start, so this checks the prefix. The prefix
    // names the algorithm in the encoded hash.
    EXPECT_EQ(hashA.rfind("$argon2id$", 0), 0u) << hashA;
    EXPECT_NE(hashA, hashB);  // a salt of its own each
    EXPECT_TRUE(devserver::VerifyPassword(hashA, "same-password"));
    EXPECT_FALSE(devserver::VerifyPassword(hashA, "same-passwor"));
    EXPECT_FALSE(devserver::VerifyPassword("", "same-password"));
    // The right prefix followed by text that is no hash counts as a wrong password, not as an
    // error.
    EXPECT_FALSE(devserver::VerifyPassword("$argon2id$garbage", "same-password"));
    EXPECT_EQ(store.passwordHash(9999), "");
}

TEST_F(StoreTest, TemporaryPasswordsAreFreshAndReadable) {
    // Leaves out l, o, I, O, 0 and 1, which are easily confused when a password is read and typed
    // by hand.
    const std::string alphabet = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string password = devserver::GenerateTemporaryPassword();
        EXPECT_EQ(password.size(), 10u);
        EXPECT_EQ(password.find_first_not_of(alphabet), std::string::npos) << password;
        seen.insert(password);
    }
    // A set keeps equal strings once, so 50 entries mean that no password was repeated. With 56
    // characters in 10 places a chance repeat is negligible.
    EXPECT_EQ(seen.size(), 50u);
}

TEST(HeartClockTest, CatchUpGrantsTheHeartsThatCameDue) {
    // The time is passed in as a fixed number, so the results do not depend on the clock.
    constexpr int64_t now = 1'000'000;
    struct Case {
        const char* what;
        // Count, then the time the next heart is due, with 0 for none. Hearts come every 900 s up
        // to a cap of 30; a count above the cap is kept, but its due time is cleared.
        devserver::HeartState before;
        // With 10 hearts due since now - 1350, grants fall at -1350 and -450, leaving 12 and the
        // next at +450. A count of -3 is taken as 0, gains the heart due at -10 and waits for
        // +890.
        devserver::HeartState after;
        int32_t secondsLeft;
    } cases[] = {
        {"full stays full", {30, 0}, {30, 0}, 0},
        {"above the cap is kept", {35, now - 5000}, {35, 0}, 0},
        {"not due yet", {10, now + 100}, {10, now + 100}, 100},
        {"due right now", {10, now}, {11, now + 900}, 900},
        {"one and a half periods", {10, now - 1350}, {12, now + 450}, 450},
        {"more due than missing", {28, now - 90000}, {30, 0}, 0},
        {"below the cap without a due time starts now", {5, 0}, {5, now + 900}, 900},
        {"negative count", {-3, now - 10}, {1, now + 890}, 890},
    };
    for (const Case& c : cases) {
        const devserver::HeartState after = devserver::CatchUpHearts(c.before, now);
        EXPECT_EQ(after.hearts, c.after.hearts) << c.what;
        EXPECT_EQ(after.nextAt, c.after.nextAt) << c.what;
        // Asked of the state after catching up, since only there is the due time in the future or
        // 0.
        EXPECT_EQ(devserver::SecondsToNextHeart(after, now), c.secondsLeft) << c.what;
    }
}

TEST(KoreanTextTest, NicknamesTravelAsEucKr) {
    // The expected bytes come from iconv, so a mistake in the server's own table or code cannot
    // hide by appearing on both sides.
    EXPECT_EQ(devserver::Utf8ToEucKr("맞고"), ToEucKrForTest("맞고"));
    EXPECT_EQ(devserver::Utf8ToEucKr("abc 12"), std::string("abc 12"));
    EXPECT_EQ(devserver::EucKrToUtf8(ToEucKrForTest("한글이름")), std::string("한글이름"));
    // 0xE1 opens a three-byte sequence, but only one more byte follows. The result is empty rather
    // than a partial text.
    EXPECT_FALSE(devserver::Utf8ToEucKr("\xE1\x80"));  // cut UTF-8
    EXPECT_FALSE(devserver::Utf8ToEucKr("😀"));
}

TEST(KoreanTextTest, FieldCopyCutsOnlyBetweenCharacters) {
    struct Case {
        std::string text;
        // Size of the whole field, including one byte for the closing zero. A Hangul syllable
        // takes 2 bytes: a field of 5 has room for 4, so "a" and one syllable (3 bytes) fit and a
        // second, which would need 5, is left out.
        size_t field;
        std::string kept;
    } cases[] = {
        {ToEucKrForTest("가나다"), 40, ToEucKrForTest("가나다")},
        {ToEucKrForTest("가나다"), 6, ToEucKrForTest("가나")},  // 5 usable bytes: the third would split
        {ToEucKrForTest("가나다"), 7, ToEucKrForTest("가나다")},
        {"a" + ToEucKrForTest("가나"), 5, "a" + ToEucKrForTest("가")},
        {std::string(50, 'x'), 40, std::string(39, 'x')},
        {"", 8, ""},
        {"\xB0", 8, ""},  // a lone lead byte is not copied half
    };
    for (const Case& c : cases) {
        // Larger than the largest field tested (40), so the byte just past each field still lies
        // inside the array and can be checked.
        char field[64];
        // Fills the array with a byte that is neither zero nor part of an expected text, so
        // untouched bytes can be told from written ones.
        std::memset(field, 'Z', sizeof field);
        devserver::CopyEucKrField(c.text, field, c.field);
        EXPECT_EQ(std::string(field), c.kept);
        // The whole rest of the field must be zero, not just the byte after the text: 4 bytes kept
        // in a field of 6 means bytes 4 and 5 are checked.
        for (size_t i = c.kept.size(); i < c.field; ++i) EXPECT_EQ(field[i], 0) << i;
        EXPECT_EQ(field[c.field], 'Z');  // nothing written past the field
    }
}

class DatabaseFileTest : public ServerTest {
    // The default demo password is a word of the demo e-mail address; this one is not.
    void adjust(devserver::ServerSettings& settings) override { settings.demoPassword = "Demo-Pass-913"; }
};

TEST_F(DatabaseFileTest, NoPasswordAppearsInTheDatabaseFile) {
    addAccount("mina@moonpine.local", "Mina-Secret-42", "미나", 1022223333);
    WireClient game(gamePort());
    ASSERT_EQ(login(game, "mina@moonpine.local", "Mina-Secret-42").result, 1);
    // 5 is the answer to a wrong password. The guess is sent so that it, too, passes through the
    // server and can be searched for below.
    ASSERT_EQ(login(game, kDemoEmail, "Wrong-Guess-77").result, 5);
    WireClient other(gamePort());
    ASSERT_EQ(login(other, kDemoEmail, "Demo-Pass-913").result, 1);
    // The lookup makes a temporary password for the account, which becomes the fourth secret to
    // search for.
    const HttpAnswer lookup = HttpGet(httpPort(), "/user/CheckPwd.asp?ph=01022223333");
    rapidjson::Document answer;
    answer.Parse(lookup.body.c_str());
    ASSERT_TRUE(answer.IsObject() && answer.HasMember("pwd"));
    const std::string temporary = answer["pwd"].GetString();
    ASSERT_EQ(login(game, "mina@moonpine.local", temporary).result, 1);
    // Stopped before the folder is read, so the search runs over what the server left behind and
    // not over files still being written.
    server().stop();

    std::string bytes;
    // Reads every regular file directly in the folder, so anything SQLite keeps beside the
    // database is searched as well.
    for (const auto& entry : std::filesystem::directory_iterator(folder().path()))
        if (entry.is_regular_file()) bytes += readFileText(entry.path().string());
    ASSERT_NE(bytes.find("mina@moonpine.local"), std::string::npos);  // the file was read
    for (const std::string& secret :
         {std::string("Mina-Secret-42"), std::string("Demo-Pass-913"), std::string("Wrong-Guess-77"), temporary})
        EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace servertest
