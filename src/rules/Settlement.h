#pragma once
// The money of a game's result: points and multiplier of the stop, the stake, the
// amount limited by both players' money, the dealer's fee and the win bonuses. The
// development server moves exactly these amounts and the result popup shows them.
#include <cstdint>

#include "rules/GameReferee.h"
#include "rules/Scoring.h"

// P and M of a won game: 7 × 1 for a president or three-ppuk win, else the winner's
// nine point items and nine multipliers (the push multiplier in force included).
struct StopScore {
    int32_t points = 0;
    uint32_t multiplier = 1;
};
StopScore stopScore(const ScoreContext& ctx, int winner, WinKind kind);

// The win bonus switches of a game (30 %, 20 %, 10 %, 5 %), from resultExtra[1..4].
constexpr int kWinBonusKinds = 4;
constexpr float kWinBonusRates[kWinBonusKinds] = {0.30f, 0.20f, 0.10f, 0.05f};

struct SettlementInput {
    StopScore score;
    int64_t stake = 0;        // the channel's stake in 냥
    int64_t winnerMoney = 0;  // before the settlement
    int64_t loserMoney = 0;
    int32_t feePercent = 0;  // the dealer's rate of the channel
    bool bonusOn[kWinBonusKinds] = {false, false, false, false};
    int64_t bonusLimit = 0;  // each bonus part at most this (0: no bonus)
};

struct SettlementAmounts {
    int64_t full = 0;    // P × M × stake, saturated at the int64 range
    int64_t amount = 0;  // what the loser pays: full, limited to both players' money
    int64_t fee = 0;     // the dealer's share of the amount, taken from the winner's gain
    int64_t bonusParts[kWinBonusKinds] = {0, 0, 0, 0};
    int64_t bonus = 0;
    int64_t winnerGain() const { return amount - fee + bonus; }
};

SettlementAmounts settleGame(const SettlementInput& input);
