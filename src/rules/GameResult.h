#pragma once
// The figures of a game's result as the result popup shows them: the winner's point items
// and multipliers (32 bits each, so that ten gos do not wrap to 0), P and M, the amount and
// its limits, the fee, the win bonuses, all-in, the button set, the breakdown line, and the
// roulette gauge's games per ticket. Pure functions of plain values.
#include <cstdint>
#include <string>

#include "rules/Scoring.h"
#include "rules/Settlement.h"

// The win types of the result: an ordinary stop, a president win, a three-ppuk win.
constexpr int RESULT_TYPE_STOP = 0;
constexpr int RESULT_TYPE_PRESIDENT = 1;
constexpr int RESULT_TYPE_THREE_PPUK = 2;
constexpr int kResultBonusSwitches = 5;  // double experience, 30 %, 20 %, 10 %, 5 %

// The record handed to the result popup, in the popup's field order.
struct ResultData {
    uint32_t goMulti = 1, shakeMulti = 1, pushMulti = 1, goBak = 1, lightBak = 1, animalBak = 1, piBak = 1,
             animalDouble = 1, mission = 1;
    uint32_t goPoints = 0, lightPoints = 0, animalPoints = 0, ribbonPoints = 0, piPoints = 0, godoriPoints = 0,
             bluePoints = 0, redPoints = 0, grassPoints = 0;
    int64_t pushUserId = 0;
    int32_t experience = 0;
    int32_t bonusSwitch[kResultBonusSwitches] = {0, 0, 0, 0, 0};
    int64_t bonusLimit = 0;
};

// 2^(count - 2) from three gos on, in 32 bits (held at 2^31).
uint32_t goMultiplier32(int32_t goCount);
// The winner w's items against the loser l.
ResultData resultData(const ScoreContext& ctx, int w, int l);

// P and M: 7 x 1 for a president or three-ppuk win, else the sum of the nine point items
// and the product of the nine multipliers (held at the 32-bit maximum).
StopScore resultScore(const ResultData& data, int type);

// "고 3점 / 광 3점 / 고(2배)": the items that count, points first, then multipliers above 1,
// then the push from x2; a president or three-ppuk win has its single item.
std::string resultBreakdownLine(const ResultData& data, int type);

struct ResultInput {
    bool win = false;
    StopScore score;
    int64_t stake = 0;
    int64_t myMoney = 0;     // the local player's money before the settlement
    int64_t otherMoney = 0;  // the other player's
    int32_t feePercent = 0;  // the dealer's rate; 0 when unknown
    int32_t bonusSwitch[kResultBonusSwitches] = {0, 0, 0, 0, 0};
    int64_t bonusLimit = 0;
};

struct ResultFigures {
    int64_t full = 0;      // P x M x stake, no limits
    bool allIn = false;    // the loser cannot pay the full amount (the other on a win, the local player on a loss)
    int64_t amount = 0;    // signed, limited by both players' money: what the result number shows first
    int64_t fee = 0;       // the dealer's share of a won amount
    int64_t bonus = 0;     // the win bonuses (0 on a loss)
    int64_t newMoney = 0;  // the local player's money afterwards, never below 0
    // The number the count-up shows at t (0..1): from amount to amount - fee + bonus.
    int64_t countedAmount(float t) const;
};
// The amounts are the ones the server settles (settleGame), so that the popup's figures
// and the money that moves agree.
ResultFigures resultFigures(const ResultInput& input);

enum class ResultButtons { PushContinueOut, ContinueOut, Out };
struct ResultButtonInput {
    bool win = false;
    bool allIn = false;
    uint32_t pushMulti = 1;   // the push in force for the game just played
    bool pushIsMine = false;  // the push in force is the local player's
    bool takeOver = false;    // the computer took the other seat during the game
    bool mustLeave = false;   // no heart left, or the exit after the result is due
};
// Push only for a winner whose opponent can pay, while the push is at most x15 (so four
// pushes in a row at most) and is none or the winner's own.
ResultButtons resultButtons(const ResultButtonInput& input);
// The push button's multiplier (twice the current one), or 0 when it is not offered.
uint32_t pushButtonMultiplier(uint32_t pushMulti);

// Games one roulette ticket needs after `ticketsToday` tickets earned on that date:
// 5 for 0 or 1, 10 for 2 or 3, 15 for 4 or 5, 20 from 6 on.
int32_t gamesPerRouletteTicket(int32_t ticketsToday);

struct RouletteGauge {
    int32_t points = 0;        // games counted toward the next ticket
    int32_t ticketsToday = 0;  // tickets the gauge earned today
    int32_t tickets = 0;       // tickets held
};
struct RouletteStep {
    RouletteGauge after;
    int32_t needed = 5;     // games per ticket when the popup opened
    bool earned = false;    // this game earned a ticket
    int32_t gamesLeft = 0;  // shown as "%d판": games still needed for the next ticket
};
// One game counted by the gauge.
RouletteStep advanceRouletteGauge(const RouletteGauge& before);
