#pragma once
// Money texts in Korean units and the rank table; the level table is the rules' own
// (rules/LevelTable.h, shared with the server), included here for the screens. Money is a
// signed 64-bit count of the currency "냥"; Korean groups it by 10 000: 만 (10^4), 억 (10^8),
// 조 (10^12), 경 (10^16).
#include <cstddef>
#include <cstdint>
#include <string>

#include "rules/LevelTable.h"

// Entry R (1..13) is the money at which rank R + 1 begins; entry 0 is 0.
extern const int64_t g_llRankTable[14];

// Longest text MoneyFormat writes, zero included: the digits are read up to
// MONEY_FORMAT_MAX_DIGITS characters, so a destination of MONEY_FORMAT_MAX bytes always fits.
constexpr size_t MONEY_FORMAT_MAX_DIGITS = 40;
constexpr size_t MONEY_FORMAT_MAX = 96;

// Writes the decimal string `digits` (an optional leading sign, then digits) into `dst` in
// groups of four from the right, each followed by its unit and separated by one space, showing
// at most `maxGroups` groups from the left (the others are dropped, not rounded):
// "123456789", 2 -> "1억 2345만". `dst` must hold MONEY_FORMAT_MAX bytes. Callers add "냥".
void MoneyFormat(char* dst, const char* digits, int maxGroups);

// Short money text ending in "냥": 12345 -> "1만2345냥", 123456789 -> "1억2345만냥".
std::string GetMoneyString(long long money);

// Rank 1..14 for a money count; negative money is rank 1.
int calcRank(long long money);
