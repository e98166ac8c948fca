/*
 * Turns the end of a game into what the result popup shows. A score context becomes the item
 * record in resultData, resultScore folds that record into points and a multiplier, and
 * resultBreakdownLine puts it into words. resultFigures takes such a score with both players'
 * money and leaves the amounts to settleGame. The button and roulette rules stand apart from that
 * path. Nothing here keeps state between calls.
 */
#include "rules/GameResult.h"

#include <algorithm>
#include <limits>

namespace {

// The exponent is held at 31 because shifting a 32-bit 1 by 32 or more places is undefined in C++.
uint32_t pow2Held(int32_t exponent) {
    if (exponent <= 0) return 1;
    return 1u << std::min(exponent, 31);
}

// Both operands fit 32 bits at each step, so the 64-bit product cannot wrap before the check; the
// first step past the 32-bit maximum returns that maximum.
uint32_t heldProduct(std::initializer_list<uint32_t> factors) {
    uint64_t product = 1;
    for (uint32_t f : factors) {
        product *= f;
        if (product > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    }
    return static_cast<uint32_t>(product);
}

}  // namespace

// Three gos give 2^1 = 2 and ten give 2^8 = 256.
uint32_t goMultiplier32(int32_t goCount) { return goCount < 3 ? 1 : pow2Held(goCount - 2); }

ResultData resultData(const ScoreContext& ctx, int w, int l) {
    ResultData d;
    d.goMulti = goMultiplier32(ctx.goCount[w]);
    d.shakeMulti = pow2Held(ctx.shakeCount[w]);
    d.pushMulti = checkPush(ctx);
    // The four bak checks are given the loser l; the go, shake, animal-double and point items are
    // counted for the winner w.
    d.goBak = checkCounter(ctx, l);
    d.lightBak = checkLackLight(ctx, l);
    d.animalBak = checkLackAnimal(ctx, l);
    d.piBak = checkLackSkin(ctx, l);
    d.animalDouble = checkAnimalDouble(ctx, w);
    const int32_t own = w == 0 ? MISSION_ACHIEVED_BY_SIDE0 : MISSION_ACHIEVED_BY_SIDE1;
    const uint32_t m = ctx.missionMultiplier;
    // The two missions count separately: with a multiplier of 3, one achieved by the winner gives
    // 3 and both give 3 x 3 = 9.
    d.mission = heldProduct({ctx.missionState[0] == own ? m : 1u, ctx.missionState[1] == own ? m : 1u});
    d.goPoints = static_cast<uint32_t>(std::max(0, ctx.goCount[w]));
    d.lightPoints = checkLightScore(ctx, w);
    d.animalPoints = checkAnimalScore(ctx, w);
    d.ribbonPoints = checkBandScore(ctx, w);
    d.piPoints = checkSkinScore(ctx, w);
    d.godoriPoints = 5u * checkKotori(ctx, w);
    d.bluePoints = 3u * checkBlue(ctx, w);
    d.redPoints = 3u * checkRed(ctx, w);
    d.grassPoints = 3u * checkGrass(ctx, w);
    return d;
}

StopScore resultScore(const ResultData& d, int type) {
    if (type == RESULT_TYPE_PRESIDENT || type == RESULT_TYPE_THREE_PPUK) return StopScore{7, 1};
    // The 32-bit items are added in 64 bits, so the sum is exact before it is held at the int32
    // maximum.
    const uint64_t points = uint64_t{d.goPoints} + d.lightPoints + d.animalPoints + d.ribbonPoints + d.piPoints +
                            d.godoriPoints + d.bluePoints + d.redPoints + d.grassPoints;
    StopScore score;
    score.points = static_cast<int32_t>(std::min<uint64_t>(points, std::numeric_limits<int32_t>::max()));
    score.multiplier = heldProduct(
        {d.goMulti, d.shakeMulti, d.pushMulti, d.goBak, d.lightBak, d.animalBak, d.piBak, d.animalDouble, d.mission});
    return score;
}

std::string resultBreakdownLine(const ResultData& d, int type) {
    if (type == RESULT_TYPE_PRESIDENT) return "대통령 7점";
    if (type == RESULT_TYPE_THREE_PPUK) return "삼뻑 7점";
    std::string line;
    const std::pair<const char*, uint32_t> points[] = {
        {"고", d.goPoints},     {"광", d.lightPoints}, {"멍", d.animalPoints},
        {"띠", d.ribbonPoints}, {"피", d.piPoints},    {"고도리", d.godoriPoints},
        {"청단", d.bluePoints}, {"홍단", d.redPoints}, {"초단", d.grassPoints},
    };
    for (const auto& [name, value] : points)
        if (value != 0) line += std::string(name) + " " + std::to_string(value) + "점 / ";
    const std::pair<const char*, uint32_t> multipliers[] = {
        {"고", d.goMulti},    {"흔들", d.shakeMulti}, {"멍따", d.animalDouble}, {"고박", d.goBak},
        {"광박", d.lightBak}, {"멍박", d.animalBak},  {"피박", d.piBak},        {"미션", d.mission},
    };
    for (const auto& [name, value] : multipliers)
        if (value > 1) line += std::string(name) + "(" + std::to_string(value) + "배) / ";
    if (d.pushMulti >= 2) line += "밀기(" + std::to_string(d.pushMulti) + "배) / ";
    // Each item ends in a three-byte separator, and the last one is cut off here. With no items
    // the line stays empty.
    if (line.size() >= 3) line.resize(line.size() - 3);
    return line;
}

ResultFigures resultFigures(const ResultInput& in) {
    SettlementInput s;
    s.score = in.score;
    s.stake = in.stake;
    s.winnerMoney = in.win ? in.myMoney : in.otherMoney;
    s.loserMoney = in.win ? in.otherMoney : in.myMoney;
    s.feePercent = in.win ? in.feePercent : 0;
    // Switch 0 is double experience, not a money bonus, so bonus i is read from switch i + 1. On a
    // loss all bonuses are off.
    for (int i = 0; i < kWinBonusKinds; ++i) s.bonusOn[i] = in.win && in.bonusSwitch[i + 1] != 0;
    s.bonusLimit = in.bonusLimit;
    const SettlementAmounts settled = settleGame(s);

    ResultFigures out;
    out.full = settled.full;
    // The loser is all in when the winner could pay the full amount and the loser cannot.
    out.allIn = settled.full <= s.winnerMoney && settled.full > s.loserMoney;
    if (in.win) {
        out.amount = settled.amount;
        out.fee = settled.fee;
        out.bonus = settled.bonus;
    } else {
        out.amount = -settled.amount;
    }
    const int64_t gain = in.win ? settled.winnerGain() : out.amount;
    const int64_t max = std::numeric_limits<int64_t>::max();
    // The headroom is tested before adding because signed overflow is undefined. A loss has a
    // negative gain and goes straight to the sum, which the next line keeps from falling below 0.
    const int64_t money = gain > 0 && in.myMoney > max - gain ? max : in.myMoney + gain;
    out.newMoney = std::max<int64_t>(0, money);
    return out;
}

int64_t ResultFigures::countedAmount(float t) const {
    const float clamped = std::clamp(t, 0.0f, 1.0f);
    // With amount 1000, fee 50 and bonus 200, t = 0.5 gives 1000 - (-75) = 1075 and t = 1 gives
    // 1150.
    return amount - static_cast<int64_t>(static_cast<float>(fee - bonus) * clamped);
}

ResultButtons resultButtons(const ResultButtonInput& in) {
    ResultButtons set;
    if (in.win) {
        const bool pushAllowed = in.pushMulti <= 15 && (in.pushMulti < 2 || in.pushIsMine);
        set = !in.allIn && pushAllowed ? ResultButtons::PushContinueOut : ResultButtons::ContinueOut;
    } else {
        set = in.allIn ? ResultButtons::Out : ResultButtons::ContinueOut;
    }
    // The order is the priority: a takeover replaces the choice made above, even the single exit
    // of an all-in loss, and mustLeave, tested last, overrides both.
    if (in.takeOver) set = ResultButtons::ContinueOut;
    if (in.mustLeave) set = ResultButtons::Out;
    return set;
}

// A push of 1 gives 2 and 8 gives 16; 16 is past the limit and gives 0. A push of 0 counts as 1.
uint32_t pushButtonMultiplier(uint32_t pushMulti) { return pushMulti <= 15 ? 2 * std::max(1u, pushMulti) : 0; }

int32_t gamesPerRouletteTicket(int32_t ticketsToday) {
    return std::clamp((std::max(0, ticketsToday) / 2) * 5 + 5, 5, 20);
}

RouletteStep advanceRouletteGauge(const RouletteGauge& before) {
    RouletteStep step;
    step.after = before;
    step.needed = gamesPerRouletteTicket(before.ticketsToday);
    step.after.points = std::max(0, before.points) + 1;
    if (step.after.points >= step.needed) {
        step.earned = true;
        step.after.ticketsToday = before.ticketsToday + 1;
        step.after.tickets = before.tickets + 1;
        step.after.points = 0;
    }
    // Computed from the new ticket count: with 1 ticket today and 4 points, this game earns the
    // second ticket, points return to 0 and 10 games are left, while needed still says 5.
    step.gamesLeft = gamesPerRouletteTicket(step.after.ticketsToday) - step.after.points;
    return step;
}
