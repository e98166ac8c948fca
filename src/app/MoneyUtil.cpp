#include "app/MoneyUtil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

const int32_t g_nLevelTable[150] = {
    0,       30,      140,     360,     713,     1220,    1898,    2761,    3826,    5105,    6611,    8357,    10353,
    12611,   15141,   17954,   21059,   24465,   28182,   32220,   36585,   41288,   46335,   51736,   57498,   63628,
    70135,   77026,   84308,   91988,   100073,  108570,  117485,  126827,  136600,  146812,  157468,  168576,  180141,
    192169,  204667,  217640,  231095,  245036,  259471,  274404,  289841,  305787,  322249,  339232,  356740,  374780,
    393356,  412474,  432139,  452356,  473130,  494466,  516370,  538845,  561898,  585532,  609753,  634565,  659973,
    685983,  712597,  739822,  767662,  796121,  825203,  854914,  885258,  916239,  947862,  980130,  1013049, 1046622,
    1080855, 1115750, 1151313, 1187547, 1224457, 1262047, 1300321, 1339283, 1378938, 1419288, 1460339, 1502094, 1544558,
    1587733, 1631625, 1676237, 1721573, 1767636, 1814432, 1861963, 1910233, 1959246, 2009007, 2059518, 2110783, 2162807,
    2215592, 2269143, 2323463, 2378556, 2434425, 2491075, 2548508, 2606728, 2665739, 2725545, 2786148, 2847553, 2909763,
    2972781, 3036611, 3101256, 3166720, 3233006, 3300118, 3368059, 3436833, 3506442, 3576890, 3648181, 3720317, 3793303,
    3867141, 3941834, 4017387, 4093802, 4171083, 4249232, 4328253, 4408150, 4488925, 4570582, 4653123, 4736552, 4820873,
    4906088, 4992200, 5079213, 5167129, 5255953, 5345686, 5436332,
};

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

int calcLevel(int exp) {
    for (int level = 1; level < 150; ++level)
        if (exp < g_nLevelTable[level]) return level;
    return 150;
}

float calcExpPer(int level, int exp) {
    if (level >= 150) return 1.0f;
    if (level < 1) return 0.0f;
    const float low = static_cast<float>(g_nLevelTable[level - 1]);
    const float high = static_cast<float>(g_nLevelTable[level]);
    const float per = (static_cast<float>(exp) - low) / (high - low);
    // An experience outside the level's range (a stale level) still draws a bar within 0..1.
    return per < 0.0f ? 0.0f : (per > 1.0f ? 1.0f : per);
}

float calcExpPer(int exp) { return calcExpPer(calcLevel(exp), exp); }

int calcRank(long long money) {
    for (int rank = 1; rank < 14; ++rank)
        if (money < g_llRankTable[rank]) return rank;
    return 14;
}
