#pragma once
// The texts the item screens show for a catalogue record, a held badge and a present.
#include <cstdint>
#include <string>

#include "app/popup/BadgeData.h"
#include "items/ItemRecords.h"

namespace items {

// Premium: the gold as "%d". Common (units of 10 000 냥): "%d만" below 10 000, else "%d억" or
// "%d억%d만".
std::string PriceText(const stBadgeData& badge, bool premium);
// The premium shop's extra line: the hourly cap of a win-bonus badge, else empty.
std::string ExtraLineText(int32_t badgeId);
// "사용시간:%d분" / "사용시간:%d시간" / "사용시간:%d시간 %d분"; empty for 0 (no use time).
std::string UseTimeText(int32_t minutes);
// The badge page's timer: "%02d:%02d" of the remaining minutes (a negative time counts as 0).
std::string RemainTimeText(int32_t minutes);
// "남은시간:%d일"; empty for 0 (unlimited).
std::string DaysLeftText(int32_t days);
// "%04d.%02d.%02d %02d:%02d" of the date a present was sent.
std::string GiftDateText(const _tagGiftInfo& gift);

}  // namespace items

namespace items {
// Money as the shops show it: MoneyFormat with two groups, then "냥".
std::string MoneyText(long long money);
}  // namespace items
