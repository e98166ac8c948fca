#include "app/MoneyUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const int64_t g_llRankTable[14] = {
    0,        300000,    600000,    1000000,    2000000,    5000000,     10000000,
    50000000, 100000000, 300000000, 1000000000, 3000000000, 10000000000, 20000000000,
};

namespace {

const char* const kGroupUnits[] = {"", "만", "억", "조", "경"};
const char* const kShortUnits[] = {"", "만", "억", "조", "경", "해"};

const char* groupUnit(size_t index) {
    // Longer digit strings than an int64 has no unit beyond 경; such groups go without one.
    return index < sizeof(kGroupUnits) / sizeof(kGroupUnits[0]) ? kGroupUnits[index] : "";
}

}  // namespace

void MoneyFormat(char* dst, const char* digits, int maxGroups) {
    std::string out;
    const char* p = digits ? digits : "";
    if (*p != '\0' && (*p < '0' || *p > '9')) out += *p++;  // a sign is copied as it stands

    const size_t n = strnlen(p, MONEY_FORMAT_MAX_DIGITS);
    const size_t groupCount = (n + 3) / 4;
    const size_t shown = maxGroups <= 0 ? 0 : std::min(groupCount, static_cast<size_t>(maxGroups));

    size_t pos = 0;
    for (size_t g = 0; g < shown; ++g) {
        const size_t take = (g == 0 && n % 4 != 0) ? n % 4 : 4;
        out.append(p + pos, take);
        pos += take;
        out += groupUnit(groupCount - 1 - g);
        out += ' ';
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    std::memcpy(dst, out.c_str(), out.size() + 1);
}

std::string GetMoneyString(long long money) {
    // The text is built from the magnitude so that a negative amount reads "-1만2345냥"
    // (taking the remainder of the signed value would show -12345 as "-2345냥").
    const bool negative = money < 0;
    unsigned long long value =
        negative ? 0ULL - static_cast<unsigned long long>(money) : static_cast<unsigned long long>(money);
    size_t unit = 0;
    while (unit < 4 && value > 100000000ULL) {
        value /= 10000;
        ++unit;
    }
    char text[64];
    const char* sign = negative ? "-" : "";
    if (value <= 9999) {
        std::snprintf(text, sizeof text, "%s%llu%s냥", sign, value, kShortUnits[unit]);
    } else {
        const unsigned long long q = value / 10000, r = value % 10000;
        if (r != 0)
            std::snprintf(text, sizeof text, "%s%llu%s%llu%s냥", sign, q, kShortUnits[unit + 1], r, kShortUnits[unit]);
        else
            std::snprintf(text, sizeof text, "%s%llu%s냥", sign, q, kShortUnits[unit + 1]);
    }
    return text;
}

int calcRank(long long money) {
    for (int rank = 1; rank < 14; ++rank)
        if (money < g_llRankTable[rank]) return rank;
    return 14;
}
