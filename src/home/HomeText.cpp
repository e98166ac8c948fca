/*
 * Turns the home page's numbers and received text fields into strings for display, with no state
 * shared between the functions.
 */
#include "home/HomeText.h"

#include <cstring>
#include <vector>

#include "account/RegistrationRecords.h"
#include "app/PlatformBridge.h"
#include "app/Regions.h"
#include "engine/base/StringFormat.h"

namespace home {

std::string AgeText(int hours) {
    if (hours <= 0) return "방금 전";
    // 50 hours give 2 days and 2 hours; exactly 24 give 1 day and 0 hours.
    if (hours >= 24) return mp::formatText("%d일 %d시간 전", hours / 24, hours % 24);
    return mp::formatText("%d시간 전", hours);
}

std::string LikeWaitText(int minutesSinceLike) {
    // 65 minutes leave 115, shown as 01:55; from 180 on it stays at 00:00.
    int left = 180 - minutesSinceLike;
    if (left < 0) left = 0;
    return mp::formatText("%02d:%02d", left / 60, left % 60);
}

std::string LocationName(int location) {
    if (location >= 1 && location <= LOCATION_COUNT) return g_strLocation[location - 1];
    return "미등록";
}

std::string EucKrFieldToUtf8(const char* field, size_t size) {
    std::vector<char> source(size + 1, '\0');
    // A full field has no zero: strnlen stops at `size`, and the extra byte of `source` ends the
    // copy.
    std::memcpy(source.data(), field, strnlen(field, size));
    // An EUC-KR character of two bytes is three in UTF-8.
    std::vector<char> utf8(size * 3 / 2 + 4, '\0');
    EUCKRtoUTF8(source.data(), utf8.data(), static_cast<int>(utf8.size()));
    return std::string(utf8.data());
}

int NicknameLength(const std::string& utf8) { return NicknameCount(utf8.data(), static_cast<int>(utf8.size())); }

}  // namespace home
