/*
 * Computes the bank's deposit limit, room and fee, and holds the prize and decoy tables. The bank
 * sums run in 128-bit integers and are clamped when narrowed, so large amounts neither wrap nor
 * lose a unit.
 */
#include "rules/Economy.h"

#include <algorithm>
#include <limits>

const RoulettePrize g_tRoulettePrizes[2 * kRouletteSectors] = {
    // The normal wheel.
    {kPrizeDelivered, 1},
    {kPrizeMoney, 10000000},
    {kPrizeGold, 20},
    {kPrizeMoney, 100000000},
    {kPrizeHearts, 10},
    {kPrizeMoney, 1000000},
    {kPrizeHeartRefill, 1},
    {kPrizeHearts, 3},
    // The gold wheel.
    {kPrizeDelivered, 10},
    {kPrizeMoney, 5000000},
    {kPrizeMoney, 5000000000},
    {kPrizeEmoticon, 1},
    {kPrizeMoney, 100000000},
    {kPrizeGold, 50},
    {kPrizeMoney, 500000000},
    {kPrizeMoney, 20000000},
};

const int32_t g_nLuckyDipDecoys[3][kLuckyDipValues] = {
    {5, 10, 20, 30, 50},
    {1, 3, 5, 10, 30},
    {100, 500, 1000, 5000, 10000},
};

int64_t BankDepositLimit(int64_t money, int64_t balance, bool premium) {
    // Negative money or balance counts as 0.
    const __int128 total = static_cast<__int128>(std::max<int64_t>(money, 0)) + std::max<int64_t>(balance, 0);
    const __int128 limit = total * (premium ? 5 : 3) / 10;
    return static_cast<int64_t>(std::min<__int128>(limit, std::numeric_limits<int64_t>::max()));
}

int64_t BankDepositRoom(int64_t money, int64_t balance, bool premium) {
    // The limit can lie below the balance: 1000000 in hand and 500000 banked give a limit of
    // 450000, hence room 0 and not -50000.
    return std::max<int64_t>(0, BankDepositLimit(money, balance, premium) - std::max<int64_t>(balance, 0));
}

int32_t BankDepositFee(int64_t amount, int64_t money) {
    // Also keeps the division below from dividing by zero. With 1000000 in hand, 100000 costs 1
    // gold and 100010 costs 2.
    if (money <= 0 || amount <= 0) return 0;
    // (amount / money + 0.09999) x 10 = (100000 amount + 9999 money) / (10000 money).
    const __int128 fee = (static_cast<__int128>(amount) * 100000 + static_cast<__int128>(money) * 9999) /
                         (static_cast<__int128>(money) * 10000);
    return static_cast<int32_t>(std::min<__int128>(fee, std::numeric_limits<int32_t>::max()));
}

int RouletteSectorOf(int kind, int32_t prizeKind, int64_t amount) {
    // The kind picks the block of eight rows (gold sector 2 is row 10), so another value would
    // index outside the table.
    if (kind != kRouletteNormal && kind != kRouletteGold) return -1;
    for (int sector = 0; sector < kRouletteSectors; ++sector) {
        const RoulettePrize& row = g_tRoulettePrizes[kind * kRouletteSectors + sector];
        if (row.kind == prizeKind && row.amount == amount) return sector;
    }
    return -1;
}
