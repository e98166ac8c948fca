/*
 * Counts the points in a side's captured rows and combines them with the multipliers of winner and
 * loser into a score and an amount of money. The lower functions read one CapturedPiles; the check
 * functions take a side's piles from a ScoreContext and give byte items, which scorePoints and
 * scoreBreakdown gather. Neither context nor piles are changed, so the calls need no order, but
 * both pile pointers must be set beforehand because they are dereferenced untested.
 */
#include "rules/Scoring.h"

#include <limits>
#include <string>

#include "rules/GameResult.h"
#include "rules/RulesLog.h"

namespace {

// Gives 0 to 3, one for each card of the group whose bit is set in the row's mask. Callers that
// compare with 3 need hasCardBit to add exactly 1 for a card.
int groupCount(const CapturedPiles& piles, int row, const int32_t (&group)[3]) {
    const uint64_t bits = piles.rowBits(row);
    return hasCardBit(bits, group[0]) + hasCardBit(bits, group[1]) + hasCardBit(bits, group[2]);
}

bool rainAmongLights(const CapturedPiles& piles) {
    const int n = piles.depth(ROW_LIGHT);
    // Three places are enough, because both callers ask only when the row holds exactly three
    // lights.
    for (int i = 0; i < n && i < 3; ++i) {
        if (piles.rows[ROW_LIGHT][i] == CARD_RAIN_LIGHT) return true;
    }
    return false;
}

// Exponents 0 to 7 give 1 to 128, a negative one gives 1, and from 8 on the low byte of the power
// is 0. The range test comes first because shifting by a negative or too large count is undefined.
uint8_t pow2(int32_t exponent) {
    if (exponent < 0 || exponent >= 8) return exponent >= 8 ? 0 : 1;  // truncated to 8 bits
    return static_cast<uint8_t>(1u << exponent);
}

const CapturedPiles& pilesOf(const ScoreContext& ctx, int side) { return *ctx.piles[side]; }

}  // namespace

uint8_t lightPoints(const CapturedPiles& piles) {
    switch (piles.depth(ROW_LIGHT)) {
        // The rain light lowers only a set of three, from 3 to 2; with four or five lights it
        // makes no difference.
        case 3: return rainAmongLights(piles) ? 2 : 3;
        case 4: return 4;
        case 5: return 15;
        default: return 0;
    }
}

uint8_t animalPoints(const CapturedPiles& piles) {
    const int n = piles.depth(ROW_ANIMAL);
    return static_cast<uint8_t>(n > 4 ? n - 4 : 0);
}

uint8_t ribbonPoints(const CapturedPiles& piles) {
    const int n = piles.depth(ROW_RIBBON);
    return static_cast<uint8_t>(n > 4 ? n - 4 : 0);
}

uint8_t piPoints(const CapturedPiles& piles) {
    const int p = piles.piCount();
    // The tenth pi brings the first point: 9 give 0 and 12 give 3.
    return static_cast<uint8_t>(p > 9 ? p - 9 : 0);
}

bool hasGodori(const CapturedPiles& piles) { return groupCount(piles, ROW_ANIMAL, g_nGodori) == 3; }
bool hasBlueRibbons(const CapturedPiles& piles) { return groupCount(piles, ROW_RIBBON, g_nCheongDan) == 3; }
bool hasRedRibbons(const CapturedPiles& piles) { return groupCount(piles, ROW_RIBBON, g_nHongDan) == 3; }
bool hasGrassRibbons(const CapturedPiles& piles) { return groupCount(piles, ROW_RIBBON, g_nChoDan) == 3; }

int cardPoints(const CapturedPiles& piles) {
    // The group tests are bools used as 0 or 1. Five animals including the godori cards, with
    // three lights without rain, give 1 + 5 + 3 = 9.
    return lightPoints(piles) + animalPoints(piles) + ribbonPoints(piles) + piPoints(piles) + 5 * hasGodori(piles) +
           3 * hasBlueRibbons(piles) + 3 * hasRedRibbons(piles) + 3 * hasGrassRibbons(piles);
}

int SingleModeScoreCalc(const CapturedPiles& piles) {
    const int total = cardPoints(piles);
    if (rulesLogEnabled()) rulesLog(std::to_string(total));
    return total;
}

uint8_t checkLightScore(const ScoreContext& ctx, int side) { return lightPoints(pilesOf(ctx, side)); }
uint8_t checkAnimalScore(const ScoreContext& ctx, int side) { return animalPoints(pilesOf(ctx, side)); }
uint8_t checkBandScore(const ScoreContext& ctx, int side) { return ribbonPoints(pilesOf(ctx, side)); }
uint8_t checkSkinScore(const ScoreContext& ctx, int side) { return piPoints(pilesOf(ctx, side)); }
// From here to checkGrass the result is 0 or 1, not points; scorePoints and scoreBreakdown apply
// the weights 5 and 3.
uint8_t checkKotori(const ScoreContext& ctx, int side) { return hasGodori(pilesOf(ctx, side)); }
uint8_t checkBlue(const ScoreContext& ctx, int side) { return hasBlueRibbons(pilesOf(ctx, side)); }
uint8_t checkRed(const ScoreContext& ctx, int side) { return hasRedRibbons(pilesOf(ctx, side)); }
uint8_t checkGrass(const ScoreContext& ctx, int side) { return hasGrassRibbons(pilesOf(ctx, side)); }
uint8_t checkGoScore(const ScoreContext& ctx, int side) { return static_cast<uint8_t>(ctx.goCount[side]); }

uint8_t checkGoMulti(const ScoreContext& ctx, int w) {
    const int32_t g = ctx.goCount[w];
    // The first two gos do not multiply; 3 gos give 2, 4 give 4 and 5 give 8.
    return g < 3 ? 1 : pow2(g - 2);
}

uint8_t checkShake(const ScoreContext& ctx, int w) { return pow2(ctx.shakeCount[w]); }

uint8_t checkPush(const ScoreContext& ctx) { return ctx.pushMultiplier; }

uint8_t checkCounter(const ScoreContext& ctx, int l) { return ctx.goCount[l] != 0 ? 2 : 1; }

uint8_t checkLackLight(const ScoreContext& ctx, int l) {
    const int w = 1 - l;
    // Both halves are needed: the loser holds no light and the winner has scored with lights, so a
    // winner with two lights gets no doubling.
    return pilesOf(ctx, l).depth(ROW_LIGHT) == 0 && checkLightScore(ctx, w) != 0 ? 2 : 1;
}

uint8_t checkLackAnimal(const ScoreContext&, int) { return 1; }

uint8_t checkLackSkin(const ScoreContext& ctx, int l) {
    const CapturedPiles& loser = pilesOf(ctx, l);
    const int n = loser.depth(ROW_PI);
    if (n == 0) return 1;
    int total = 0;
    for (int i = 0; i < n; ++i) {
        total += piWorth(loser.rows[ROW_PI][i]);
        // The September animal still among the animals counts as a double pi while the
        // double-pi question is open, when its place is within the pi row's length.
        if (!ctx.nineAnswered && loser.rows[ROW_ANIMAL][i] == CARD_SEPTEMBER_ANIMAL) total += 2;
    }
    if (total > 6) return 1;
    // The loser has at least one pi card here and a total of 6 or less; the doubling also needs a
    // winner with pi points, that is ten pi or more.
    return checkSkinScore(ctx, 1 - l) != 0 ? 2 : 1;
}

uint8_t checkAnimalDouble(const ScoreContext& ctx, int w) { return pilesOf(ctx, w).depth(ROW_ANIMAL) >= 7 ? 2 : 1; }

uint8_t checkMission(const ScoreContext& ctx, int w) {
    const int32_t own = w == 0 ? MISSION_ACHIEVED_BY_SIDE0 : MISSION_ACHIEVED_BY_SIDE1;
    const uint32_t m = ctx.missionMultiplier;
    // A slot counts only when this side achieved it; an open or failed slot, or one the other side
    // achieved, gives 1. With a multiplier of 3, one slot gives 3 and both give 9.
    const uint32_t first = ctx.missionState[0] == own ? m : 1;
    const uint32_t second = ctx.missionState[1] == own ? m : 1;
    return static_cast<uint8_t>(first * second);
}

int32_t ScoreBreakdown::totalPoints() const {
    return goPoints + lightPoints + animalPoints + ribbonPoints + piPoints + godoriPoints + bluePoints + redPoints +
           grassPoints;
}

uint32_t ScoreBreakdown::totalMultiplier() const {
    return uint32_t{goMulti} * shakeMulti * pushMulti * goBak * lightBak * animalBak * piBak * animalDouble * mission;
}

ScoreBreakdown scoreBreakdown(const ScoreContext& ctx, int w, int l) {
    ScoreBreakdown b{};
    b.goMulti = checkGoMulti(ctx, w);
    b.shakeMulti = checkShake(ctx, w);
    b.pushMulti = checkPush(ctx);
    b.goBak = checkCounter(ctx, l);
    b.lightBak = checkLackLight(ctx, l);
    b.animalBak = checkLackAnimal(ctx, l);
    b.piBak = checkLackSkin(ctx, l);
    b.animalDouble = checkAnimalDouble(ctx, w);
    b.mission = checkMission(ctx, w);
    b.goPoints = checkGoScore(ctx, w);
    b.lightPoints = checkLightScore(ctx, w);
    b.animalPoints = checkAnimalScore(ctx, w);
    b.ribbonPoints = checkBandScore(ctx, w);
    b.piPoints = checkSkinScore(ctx, w);
    b.godoriPoints = static_cast<uint8_t>(5 * checkKotori(ctx, w));
    b.bluePoints = static_cast<uint8_t>(3 * checkBlue(ctx, w));
    b.redPoints = static_cast<uint8_t>(3 * checkRed(ctx, w));
    b.grassPoints = static_cast<uint8_t>(3 * checkGrass(ctx, w));
    return b;
}

int32_t scorePoints(const ScoreContext& ctx, int w) {
    // These are the nine items that scoreBreakdown stores, so a changed item or weight must be
    // changed there as well.
    return checkGoScore(ctx, w) + checkLightScore(ctx, w) + checkAnimalScore(ctx, w) + checkBandScore(ctx, w) +
           checkSkinScore(ctx, w) + 5 * checkKotori(ctx, w) + 3 * checkBlue(ctx, w) + 3 * checkRed(ctx, w) +
           3 * checkGrass(ctx, w);
}

uint32_t scoreMultiplier(const ScoreContext& ctx, int w, int l) {
    // The result's own product of 32-bit items: the byte items wrap (ten gos, 2^8, would
    // count 0), and the stop record, the settlement and the result popup must agree.
    return resultScore(resultData(ctx, w, l), RESULT_TYPE_STOP).multiplier;
}

int64_t scoreMoney(const ScoreContext& ctx, int w, int l, int64_t stake) {
    // Held at the ends of the range: a stake the server sends times the product of many gos can
    // pass 64 bits (the money that moves is capped by the settlement; this is what is shown).
    const int64_t points = scorePoints(ctx, w);
    const int64_t multiplier = scoreMultiplier(ctx, w, l);
    int64_t money = 0;
    // The stake is multiplied in only when the first product fits, because money holds the true
    // product only then.
    if (!__builtin_mul_overflow(points, multiplier, &money) && !__builtin_mul_overflow(money, stake, &money))
        return money;
    // The multiplier comes from an unsigned value, so the sign depends on points and stake alone.
    const bool negative = (points < 0) != (stake < 0);
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

PointDisplayCounts pointDisplayCounts(const CapturedPiles& piles) {
    PointDisplayCounts c;
    c.lightCount = static_cast<uint8_t>(piles.depth(ROW_LIGHT));
    c.rainInThree = c.lightCount == 3 && rainAmongLights(piles) ? 1 : 0;
    c.birdCount = static_cast<uint8_t>(groupCount(piles, ROW_ANIMAL, g_nGodori));
    c.blueCount = static_cast<uint8_t>(groupCount(piles, ROW_RIBBON, g_nCheongDan));
    c.grassCount = static_cast<uint8_t>(groupCount(piles, ROW_RIBBON, g_nChoDan));
    c.redCount = static_cast<uint8_t>(groupCount(piles, ROW_RIBBON, g_nHongDan));
    c.points = cardPoints(piles);
    return c;
}

PickCounts pickCounts(const CapturedPiles& piles) {
    PickCounts counts;
    // Rows before ROW_PI report their number of cards; the pi row reports piCount, the figure
    // piPoints also uses.
    for (int row = 0; row < ROW_PI; ++row) counts.value[row] = piles.depth(row);
    counts.value[ROW_PI] = piles.piCount();
    return counts;
}
