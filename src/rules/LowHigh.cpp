/*
 * Prices and checks the high-low game with pure functions that keep no state. The retry price is
 * read off the pot, so changing the doubling also shifts the price steps.
 */
#include "rules/LowHigh.h"

#include <array>

bool IsLowHighBet(int64_t bet) {
    for (int64_t b : kLowHighBets)
        if (bet == b) return true;
    return false;
}

int64_t LowHighPowerOfTwo(int t) {
    // 2^63 would overflow int64_t; the 0 returned here makes the pot 0 as well.
    if (t < 0 || t > 62) return 0;
    int64_t value = 1;
    for (int i = 0; i < t; ++i) value *= 2;
    return value;
}

int64_t LowHighPot(int64_t bet, int wins) { return bet * LowHighPowerOfTwo(wins); }

int32_t LowHighRetryGold(int64_t bet, int wins) {
    const int64_t pot = LowHighPot(bet, wins);
    switch (bet) {
        case 1000000: return pot > 7999999 ? 3 : 1;
        case 5000000: return pot > 39999999 ? 5 : 3;
        // Each limit is one below a reachable pot: three wins make 80000000, which passes 79999999
        // and costs 10.
        case 10000000:
            if (pot > 319999999) return 20;
            if (pot > 79999999) return 10;
            if (pot > 19999999) return 5;
            if (pot > 9999999) return 3;
            return 1;
        default: return 0;
    }
}

int64_t LowHighLargestBet(int64_t money) {
    // The bets ascend, so scanning from the top finds the largest first: 7000000 yields 5000000.
    for (int i = 2; i >= 0; --i)
        if (money >= kLowHighBets[i]) return kLowHighBets[i];
    return 0;
}

bool IsLowHighDeal(const int32_t* cards, size_t count) {
    if (cards == nullptr || count != kLowHighCardCount) return false;
    std::array<bool, kLowHighCardCount> seen{};
    for (size_t i = 0; i < count; ++i) {
        const int32_t card = cards[i];
        // The range test must come before the lookup in seen; with exactly 48 entries, no repeat
        // means no card is missing.
        if (card < 0 || card >= kLowHighCardCount || seen[static_cast<size_t>(card)]) return false;
        seen[static_cast<size_t>(card)] = true;
    }
    return true;
}
