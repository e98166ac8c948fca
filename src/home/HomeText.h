#pragma once
// The texts of the home page that follow a rule: ages of guestbook messages, the like
// countdown, location names, and EUC-KR fields read into UTF-8.
#include <cstddef>
#include <string>

namespace home {

// "방금 전" under one hour (and for a negative age a broken server may send), "%d시간 전"
// under a day, "%d일 %d시간 전" from 24 hours on.
std::string AgeText(int hours);
// The time left until a like is allowed again: "%02d:%02d" (hours, minutes) of 180 - minutes.
std::string LikeWaitText(int minutesSinceLike);
// The location 1..11, "미등록" for anything else.
std::string LocationName(int location);
// The UTF-8 form of an EUC-KR field of `size` bytes read up to its zero (or its end), into a
// text of its own: the UTF-8 form may be longer than the field.
std::string EucKrFieldToUtf8(const char* field, size_t size);
// The nickname's length by the account rule: 2 for a character whose UTF-8 lead byte is 0xE3
// or above, 1 for every other byte.
int NicknameLength(const std::string& utf8);

}  // namespace home
