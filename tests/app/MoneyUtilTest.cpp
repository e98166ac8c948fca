// Money texts and ranks as the screens show them (levels: tests/rules/LevelTableTest.cpp).
#include "app/MoneyUtil.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

struct FormatCase {
    const char* digits;
    int maxGroups;
    const char* expected;
};

std::string format(const char* digits, int maxGroups) {
    char out[MONEY_FORMAT_MAX];
    std::memset(out, 'x', sizeof out);
    MoneyFormat(out, digits, maxGroups);
    return out;
}

TEST(MoneyFormat, GroupsDigitsByTenThousand) {
    const FormatCase cases[] = {
        {"123456789", 2, "1억 2345만"},
        {"123456789", 3, "1억 2345만 6789"},
        {"100000000", 2, "1억 0000만"},
        {"5000", 2, "5000"},
        {"-3000000", 2, "-300만 0000"},
        {"-3000000", 1, "-300만"},
        {"0", 2, "0"},
        {"1234", 1, "1234"},
        {"12345", 1, "1만"},  // the lower group is dropped, not rounded
        {"10000", 2, "1만 0000"},
        {"+12345", 2, "+1만 2345"},      // any leading non-digit is copied as a sign
        {"12345678", 5, "1234만 5678"},  // more groups allowed than there are
        {"9223372036854775807", 5, "922경 3372조 0368억 5477만 5807"},
        {"12345", 0, ""},
        {"", 2, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format(c.digits, c.maxGroups), c.expected) << c.digits << " / " << c.maxGroups;
}

TEST(MoneyFormat, OverlongDigitStringsStayWithinTheDocumentedSize) {
    const std::string digits(200, '9');
    const std::string out = format(digits.c_str(), 100);
    EXPECT_LT(out.size(), MONEY_FORMAT_MAX);
    // Only MONEY_FORMAT_MAX_DIGITS digits are read: ten groups of four.
    EXPECT_EQ(out.substr(0, 5), "9999 ");
}

TEST(GetMoneyString, ShortTextEndsInNyang) {
    const struct {
        long long money;
        const char* expected;
    } cases[] = {
        {0, "0냥"},
        {9999, "9999냥"},
        {10000, "1만냥"},
        {12345, "1만2345냥"},
        {5000000, "500만냥"},
        {100000000, "10000만냥"},  // divided only above 100 000 000
        {100000001, "1억냥"},
        {123456789, "1억2345만냥"},
        {1234567890123LL, "1조2345억냥"},
        {LLONG_MAX, "922경3372조냥"},
        // Negative amounts keep their higher groups (the remainder alone would read "-2345냥").
        {-1, "-1냥"},
        {-12345, "-1만2345냥"},
        {-3000000, "-300만냥"},
        {LLONG_MIN, "-922경3372조냥"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetMoneyString(c.money), c.expected) << c.money;
}

TEST(CalcRank, RankBeginsAtItsTableEntry) {
    const struct {
        long long money;
        int rank;
    } cases[] = {
        {LLONG_MIN, 1},
        {-1, 1},
        {0, 1},
        {299999, 1},
        {300000, 2},
        {999999, 3},
        {1000000, 4},
        {9999999999LL, 12},
        {10000000000LL, 13},
        {19999999999LL, 13},
        {20000000000LL, 14},
        {LLONG_MAX, 14},
    };
    for (const auto& c : cases) EXPECT_EQ(calcRank(c.money), c.rank) << c.money;
}

}  // namespace
