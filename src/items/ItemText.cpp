/*
 * Turns the plain numbers of badges, presents and money into the Korean texts on screen, with no
 * state kept between calls; an empty string means there is nothing to show.
 */
#include "items/ItemText.h"

#include <algorithm>
#include <cstdio>

#include "app/MoneyUtil.h"
#include "engine/base/StringFormat.h"

namespace items {

// The common price counts in 만, and 10 000 of those make one 억: 25000 gives "2억5000만", while 20000
// leaves no remainder and gives "2억".
std::string PriceText(const stBadgeData& badge, bool premium) {
    const int32_t price = badge.m_nPrice;
    if (premium) return mp::formatText("%d", price);
    if (price < 10000) return mp::formatText("%d만", price);
    if (price % 10000 != 0) return mp::formatText("%d억%d만", price / 10000, price % 10000);
    return mp::formatText("%d억", price / 10000);
}

std::string ExtraLineText(int32_t badgeId) {
    switch (badgeId) {
        case 7002: return "(시간당 최대 3억냥까지 획득가능)";
        case 7003: return "(시간당 최대 2억냥까지 획득가능)";
        case 7006: return "(시간당 최대 1억냥까지 획득가능)";
        case 7007: return "(시간당 최대 5천만냥까지 획득가능)";
        default: return "";
    }
}

// Whole hours drop the minutes: 45 reads "45분", 120 reads "2시간" and 90 reads "1시간 30분".
std::string UseTimeText(int32_t minutes) {
    if (minutes <= 0) return "";
    if (minutes <= 59) return mp::formatText("사용시간:%d분", minutes);
    if (minutes % 60 == 0) return mp::formatText("사용시간:%d시간", minutes / 60);
    return mp::formatText("사용시간:%d시간 %d분", minutes / 60, minutes % 60);
}

// Two digits are a minimum width and hours don't roll over into days: 125 gives "02:05", 6000
// gives "100:00".
std::string RemainTimeText(int32_t minutes) {
    const int32_t t = std::max(0, minutes);
    return mp::formatText("%02d:%02d", t / 60, t % 60);
}

std::string DaysLeftText(int32_t days) { return days == 0 ? "" : mp::formatText("남은시간:%d일", days); }

std::string GiftDateText(const _tagGiftInfo& gift) {
    return mp::formatText("%04d.%02d.%02d %02d:%02d", gift.m_nDate[0], gift.m_nDate[1], gift.m_nDate[2],
                          gift.m_nDate[3], gift.m_nDate[4]);
}

std::string MoneyText(long long money) {
    char digits[32];
    // A long long needs at most 20 characters and the terminator, so 32 bytes hold it.
    std::snprintf(digits, sizeof digits, "%lld", money);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, 2);
    return std::string(text) + "냥";
}

}  // namespace items
