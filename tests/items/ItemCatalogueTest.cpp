// The badge catalogues and the texts the item screens show for them.
#include "items/ItemCatalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "items/ItemText.h"

namespace {

// Checks the badge lookup and the text functions directly, without a screen, fixture or server.
// The first test walks both badge tables and looks each id up again; the other two run tables of
// inputs and expected strings. Several expectations rest on the catalogue's contents and order, so
// editing a badge entry can require a change here.
TEST(ItemCatalogueTest, ABadgeIsLookedUpInTheCommonCatalogueFirstThenThePremiumOne) {
    std::set<int32_t> ids;
    for (const stBadgeData& badge : g_tCommonBadgeData) ids.insert(badge.m_nBadgeID);
    for (const stBadgeData& badge : g_tPremiumBadgeData) ids.insert(badge.m_nBadgeID);
    // The set drops repeated ids, so its size reaches the sum of both counts only if no id occurs
    // twice, within one table or across the two.
    EXPECT_EQ(ids.size(), size_t(PREMIUM_BADGE_COUNT + COMMON_BADGE_COUNT)) << "an id in both catalogues";
    for (int32_t id : ids) {
        const stBadgeData* badge = FindBadgeData(id);
        ASSERT_NE(badge, nullptr) << id;
        EXPECT_EQ(badge->m_nBadgeID, id);
        EXPECT_EQ(IsPremiumBadge(id), id < 7100) << id;
    }
    EXPECT_EQ(FindBadgeData(0), nullptr);
    EXPECT_EQ(FindBadgeData(7013), nullptr);
    // 7100 is the border itself: premium ids lie below it and common ids above, and no badge uses
    // it.
    EXPECT_EQ(FindBadgeData(7100), nullptr);
    EXPECT_STREQ(FindBadgeData(7008)->m_szName, "시바스 30년산");
    EXPECT_EQ(FindBadgeData(7101)->m_nPrice, 10000);
    EXPECT_EQ(FindBadgeData(7101)->m_nUseMinutes, 150);
    // Shop order is the catalogue's: the gold presents first.
    EXPECT_EQ(g_tPremiumBadgeData[0].m_nBadgeID, 7009);
    EXPECT_EQ(g_tPremiumBadgeData[PREMIUM_BADGE_COUNT - 1].m_nBadgeID, 7008);
}

TEST(ItemCatalogueTest, PriceTextsFollowTheUnitsOfTheirShop) {
    const struct {
        int32_t price;
        bool premium;
        const char* text;
    } cases[] = {
        {10000, false, "1억"}, {15000, false, "1억5000만"}, {5000, false, "5000만"}, {50, false, "50만"},
        {20000, false, "2억"}, {10001, false, "1억1만"},    {110, true, "110"},      {4, true, "4"},
    };
    // Money prices count in units of 10,000 (만), and 10000 units make one 억: 15000 gives 1억 and a
    // rest of 5000만. A zero part is left out, as in 2억 or 50만. Premium prices are shown as the
    // bare number.
    for (const auto& c : cases) {
        stBadgeData badge{};
        badge.m_nPrice = c.price;
        EXPECT_EQ(items::PriceText(badge, c.premium), c.text) << c.price << (c.premium ? " gold" : " money");
    }
}

TEST(ItemCatalogueTest, TimeTextsForUseTimesRemainingTimesAndDays) {
    const struct {
        int32_t minutes;
        const char* useTime;
        const char* remaining;
    } cases[] = {
        {0, "", "00:00"},
        {10, "사용시간:10분", "00:10"},
        {59, "사용시간:59분", "00:59"},
        {60, "사용시간:1시간", "01:00"},
        {105, "사용시간:1시간 45분", "01:45"},
        {150, "사용시간:2시간 30분", "02:30"},
        {-5, "", "00:00"},
    };
    // Use time leaves out a zero part (60 gives only the hour) and is empty for zero or less.
    // Remaining time is always HH:MM, with negative minutes shown as 00:00.
    for (const auto& c : cases) {
        EXPECT_EQ(items::UseTimeText(c.minutes), c.useTime) << c.minutes;
        EXPECT_EQ(items::RemainTimeText(c.minutes), c.remaining) << c.minutes;
    }
    EXPECT_EQ(items::DaysLeftText(0), "");
    EXPECT_EQ(items::DaysLeftText(7), "남은시간:7일");
    EXPECT_EQ(items::ExtraLineText(7007), "(시간당 최대 5천만냥까지 획득가능)");
    EXPECT_EQ(items::ExtraLineText(7001), "");
    _tagGiftInfo gift{};
    const int32_t date[5] = {2026, 12, 4, 9, 5};
    std::copy(date, date + 5, gift.m_nDate);
    EXPECT_EQ(items::GiftDateText(gift), "2026.12.04 09:05");
    EXPECT_EQ(items::MoneyText(50000), "5만 0000냥");
    // Above one 억 the last four digits are cut, not rounded: 6789 disappears. Below it they are
    // kept, as the 0000 above shows.
    EXPECT_EQ(items::MoneyText(123456789), "1억 2345만냥");
}

}  // namespace
