// The phone book as the shell reports it: mobile numbers only, the invitation month from the
// settings, names cut on whole characters, sorted by name, and never written to the log.
#include <gtest/gtest.h>

#include <string>

#include "app/shell/Contact.h"
#include "engine/storage/Settings.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/harness/common/TempDir.h"

namespace {

// The contact list is static and outlives a test, so it is emptied both before and after each one.
// The settings are reopened on a file in the test's own temporary folder, so the stored invitation
// months are only those the test wrote.
class ContactListTest : public ::testing::Test {
protected:
    void SetUp() override {
        CContact::m_vecContact.clear();
        mp::Settings::instance().reopen(folder.file("settings.dat"));
    }
    void TearDown() override { CContact::m_vecContact.clear(); }

    mp::test::TempDir folder;
};

TEST_F(ContactListTest, OnlyMobileNumbersAreKeptAndMarkedByTheStoredMonth) {
    // The phone number is the settings key and the month of the last invitation is its value.
    // AddContact gets 7 as the current month, so a stored 7 marks the contact as invited, while 6
    // or no entry does not.
    mp::Settings::instance().setInt("01011112222", 7);
    mp::Settings::instance().setInt("01033334444", 6);
    const struct {
        const char* number;
        bool kept;
        bool invited;
    } cases[] = {
        {"01011112222", true, true},   // invited this month (7)
        {"01033334444", true, false},  // invited last month
        {"01055556666", true, false},  // never invited
        {"0212345678", false, false},  // a land line
        {"+821012345678", false, false}, {"01", false, false}, {"", false, false},
    };
    for (const auto& c : cases) {
        const size_t before = CContact::m_vecContact.size();
        EXPECT_EQ(CContact::AddContact(c.number, "이름", 7), c.kept) << c.number;
        // Must stop the test on failure, because back() below would otherwise look at an earlier
        // contact or at an empty list.
        ASSERT_EQ(CContact::m_vecContact.size(), before + (c.kept ? 1 : 0));
        if (c.kept) {
            EXPECT_STREQ(CContact::m_vecContact.back().m_szPhone, c.number);
            EXPECT_EQ(CContact::m_vecContact.back().m_bInvitedThisMonth, c.invited) << c.number;
        }
    }
}

// A name of up to 31 bytes is stored whole. A longer one is cut to at most 30 bytes, and further
// back if a character would be split: two letters and nine Hangul of three bytes make 29.
TEST_F(ContactListTest, NamesAndNumbersAreCutToTheirFields) {
    const std::string forty(40, 'n');
    const std::string hangul31 = "가나다라마바사아자차" + std::string(1, 'x');  // 31 bytes
    const std::string hangul33 = "가나다라마바사아자차카";                      // 33 bytes
    const struct {
        std::string name;
        std::string stored;
    } cases[] = {
        {forty, std::string(30, 'n')},
        {std::string(31, 'm'), std::string(31, 'm')},  // fits with its zero: kept whole
        {hangul31, hangul31},
        {hangul33, "가나다라마바사아자차"},         // 30 bytes, ten whole characters
        {"xx" + hangul33, "xx가나다라마바사아자"},  // 29: the tenth character would end at 32
    };
    for (const auto& c : cases) {
        // The number has 18 digits, of which the first 15 are kept.
        ASSERT_TRUE(CContact::AddContact("010123456789012345", c.name, 1));
        EXPECT_EQ(std::string(CContact::m_vecContact.back().m_szName), c.stored) << c.name.size() << " bytes";
        EXPECT_STREQ(CContact::m_vecContact.back().m_szPhone, "010123456789012") << "15 characters";
    }
}

// The expected order follows the bytes of the names: the Latin letter, then the two Hangul
// syllables. Contacts 1 and 3 share a name and must stay in the order they were added.
TEST_F(ContactListTest, CompleteSortsByNameStablyAndASecondReadingAppends) {
    mp::test::LogCapture log;
    CContact::AddContact("01000000001", "나", 1);
    CContact::AddContact("01000000002", "가", 1);
    CContact::AddContact("01000000003", "나", 1);
    CContact::AddContact("01000000004", "Z", 1);
    CContact::CompleteContacts();
    std::vector<std::string> order;
    for (const CContact& c : CContact::m_vecContact) order.push_back(c.m_szPhone);
    EXPECT_EQ(order, (std::vector<std::string>{"01000000004", "01000000002", "01000000001", "01000000003"}));

    // Added after the first sort. It must land behind contact 2, which has the same name and was
    // there earlier.
    CContact::AddContact("01000000005", "가", 1);
    CContact::CompleteContacts();
    ASSERT_EQ(CContact::m_vecContact.size(), 5u);
    EXPECT_STREQ(CContact::m_vecContact[1].m_szPhone, "01000000002");
    EXPECT_STREQ(CContact::m_vecContact[2].m_szPhone, "01000000005") << "equal names keep their order";

    // The count is of the whole list, not of the one contact added since the last reading.
    EXPECT_TRUE(log.contains("phone book read: 5 mobile numbers"));
    for (const std::string& line : log.lines()) {
        // This prefix is common to all five numbers, so one search covers them.
        EXPECT_EQ(line.find("0100000000"), std::string::npos) << line;
        EXPECT_EQ(line.find("나"), std::string::npos) << line;
    }
}

}  // namespace
