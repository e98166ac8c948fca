/*
 * Builds captured piles from card ids and compares the scoring functions with figures worked out
 * by hand. The plain point items need only a pile, while gos, shakes, missions, baks and money are
 * read from a context that points at two piles, side 0 as the winner and side 1 as the loser. The
 * later tests combine what the earlier ones check singly: points, then multipliers, then money as
 * their product with the stake, and last a breakdown that must agree with the composite functions.
 */
#include "rules/Scoring.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "RulesTestSupport.h"

namespace {

// Two piles and a context over them.
struct Game {
    // The context holds pointers into this array, so a Game has to stay where it was built: the
    // context of a copy would still point at the piles of the source.
    CapturedPiles side[2];
    ScoreContext ctx;
    Game(std::initializer_list<CardId> winner, std::initializer_list<CardId> loser) {
        side[0] = pilesOf(winner);
        side[1] = pilesOf(loser);
        ctx.piles[0] = &side[0];
        ctx.piles[1] = &side[1];
    }
};

// The last four numbers are flags, 1 when the set is complete, and the test weights them itself: 5
// for godori and 3 for each ribbon set.
struct PointCase {
    const char* what;
    std::vector<CardId> cards;
    int light, animal, ribbon, pi, godori, blue, red, grass;
};

TEST(Scoring, PointItemsOfAPile) {
    // Neighbouring rows sit on both sides of a threshold. Four animals give 0, five give 1 and
    // seven give 3; nine pi give 0 and ten give 1. The rain light, 44, lowers three lights from 3
    // to 2 but leaves four lights at 4.
    const PointCase cases[] = {
        {"three lights", {0, 8, 28}, 3, 0, 0, 0, 0, 0, 0, 0},
        {"three lights with the rain light", {0, 8, 44}, 2, 0, 0, 0, 0, 0, 0, 0},
        {"four lights, rain included", {0, 8, 44, 40}, 4, 0, 0, 0, 0, 0, 0, 0},
        {"five lights", {0, 8, 28, 40, 44}, 15, 0, 0, 0, 0, 0, 0, 0},
        {"two lights", {0, 44}, 0, 0, 0, 0, 0, 0, 0, 0},
        {"four animals", {16, 20, 24, 36}, 0, 0, 0, 0, 0, 0, 0, 0},
        {"five animals", {16, 20, 24, 36, 45}, 0, 1, 0, 0, 0, 0, 0, 0},
        {"seven animals with the birds", {4, 12, 29, 16, 20, 24, 36}, 0, 3, 0, 0, 1, 0, 0, 0},
        {"two birds", {4, 12}, 0, 0, 0, 0, 0, 0, 0, 0},
        {"red ribbons", {1, 5, 9}, 0, 0, 0, 0, 0, 0, 1, 0},
        {"blue ribbons and two more", {21, 33, 37, 1, 46}, 0, 0, 1, 0, 0, 1, 0, 0},
        {"grass ribbons", {13, 17, 25}, 0, 0, 0, 0, 0, 0, 0, 1},
        {"nine pi: seven single and a double", {2, 3, 6, 7, 10, 11, 14, 41}, 0, 0, 0, 0, 0, 0, 0, 0},
        {"ten pi", {2, 3, 6, 7, 10, 11, 14, 15, 18, 19}, 0, 0, 0, 1, 0, 0, 0, 0},
        {"three-pi bonus and seven single pi", {48, 2, 3, 6, 7, 10, 11, 14}, 0, 0, 0, 1, 0, 0, 0, 0},
        {"September animal among the animals is no pi", {32, 2, 3, 6, 7, 10, 11, 14, 15}, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    // Each pile goes through all the scorers, so a row also proves that its cards earn nothing
    // under the other headings.
    for (const auto& c : cases) {
        CapturedPiles piles;
        for (CardId card : c.cards) piles.add(card);
        EXPECT_EQ(lightPoints(piles), c.light) << c.what;
        EXPECT_EQ(animalPoints(piles), c.animal) << c.what;
        EXPECT_EQ(ribbonPoints(piles), c.ribbon) << c.what;
        EXPECT_EQ(piPoints(piles), c.pi) << c.what;
        EXPECT_EQ(hasGodori(piles), c.godori != 0) << c.what;
        EXPECT_EQ(hasBlueRibbons(piles), c.blue != 0) << c.what;
        EXPECT_EQ(hasRedRibbons(piles), c.red != 0) << c.what;
        EXPECT_EQ(hasGrassRibbons(piles), c.grass != 0) << c.what;
        // The seven animals with the birds come to 3 + 5 = 8, and the blue ribbons with two more
        // to 1 + 3 = 4.
        const int expected = c.light + c.animal + c.ribbon + c.pi + 5 * c.godori + 3 * (c.blue + c.red + c.grass);
        EXPECT_EQ(SingleModeScoreCalc(piles), expected) << c.what;
    }
}

TEST(Scoring, ThreePiBonusAloneCountsThreePi) {
    const CapturedPiles piles = pilesOf({48});
    EXPECT_EQ(piles.piCount(), 3);
    // The pi row reports pi value and not the number of cards, so this single card reads as three.
    EXPECT_EQ(pickCounts(piles).value[ROW_PI], 3);
}

TEST(Scoring, SeptemberAnimalInThePiRowCountsTwo) {
    CapturedPiles piles = pilesOf({32, 2, 3, 6, 7, 10, 11, 14, 15});
    EXPECT_EQ(piPoints(piles), 0);  // eight pi
    // The steps after this line mean something only if the card has moved, so a refusal ends the
    // test. The move takes the pile from eight pi to 8 + 2 = 10, which is where the first pi point
    // starts.
    ASSERT_TRUE(piles.moveSeptemberAnimalToPi());
    EXPECT_EQ(piPoints(piles), 1);  // ten pi
}

// The two lack figures are multipliers for the loser's side: 1 leaves the score alone and 2
// doubles it.
struct LackCase {
    const char* what;
    std::vector<CardId> winner, loser;
    bool nineAnswered;
    int lackLight, lackSkin;
};

TEST(Scoring, LightBakAndPiBak) {
    // Ten single pi are just enough for a pi point. The winner needs that point before pi-bak can
    // apply, as the row with only two pi shows. Against this pile a loser with one to six pi is
    // doubled, and one with none or with seven is not.
    const std::vector<CardId> tenPi = {2, 3, 6, 7, 10, 11, 14, 15, 18, 19};
    const LackCase cases[] = {
        {"three lights against none", {0, 8, 28}, {2}, false, 2, 1},
        {"two lights against none", {0, 8}, {2}, false, 1, 1},
        {"loser holds a light", {0, 8, 28}, {40}, false, 1, 1},
        {"loser without pi is no pi-bak", tenPi, {}, false, 1, 1},
        {"loser with one pi", tenPi, {22}, false, 1, 2},
        {"loser with six pi", tenPi, {22, 23, 26, 27, 30, 31}, false, 1, 2},
        {"loser with seven pi", tenPi, {22, 23, 26, 27, 30, 31, 34}, false, 1, 1},
        {"winner without pi points", {2, 3}, {22}, false, 1, 1},
        // The September animal first among the loser's animals adds two while the
        // question is open: five pi become seven.
        {"September animal first among animals", tenPi, {32, 22, 23, 26, 27, 30}, false, 1, 1},
        {"same after the question was answered", tenPi, {32, 22, 23, 26, 27, 30}, true, 1, 2},
        // At animal position 5 it adds nothing while the pi row holds three cards.
        {"September animal at position 5", tenPi, {4, 12, 16, 20, 24, 32, 41, 47, 42}, false, 1, 2},
        {"September animal at position 2 within a 3-card pi row", tenPi, {4, 12, 32, 41, 47, 42}, false, 1, 1},
    };
    for (const auto& c : cases) {
        Game game({}, {});
        // The cards are added after the context was set up. It sees them all the same, because it
        // points at these piles.
        for (CardId card : c.winner) game.side[0].add(card);
        for (CardId card : c.loser) game.side[1].add(card);
        game.ctx.nineAnswered = c.nineAnswered;
        EXPECT_EQ(checkLackLight(game.ctx, 1), c.lackLight) << c.what;
        EXPECT_EQ(checkLackSkin(game.ctx, 1), c.lackSkin) << c.what;
        // No row has a winner with animals, so this multiplier has to stay at 1 throughout.
        EXPECT_EQ(checkLackAnimal(game.ctx, 1), 1) << c.what;
    }
}

struct GoCase {
    int32_t goCount;
    int goScore, goMulti;
};

// Every go adds one point. The multiplier stays at 1 through two gos and then doubles with each
// further one, so four gos on three lights give 3 + 4 = 7 points at x4.
TEST(Scoring, GoCountsAddPointsAndFromThreeGosDouble) {
    const GoCase cases[] = {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 2}, {4, 4, 4}, {5, 5, 8}};
    for (const auto& c : cases) {
        // The loser's light rules out light-bak, and five pi earn the winner no pi point, so the
        // go multiplier is the whole multiplier.
        Game game({0, 8, 28, 2, 3, 6, 7, 10}, {40});  // three lights, no other points
        game.ctx.goCount[0] = c.goCount;
        EXPECT_EQ(checkGoScore(game.ctx, 0), c.goScore) << c.goCount;
        EXPECT_EQ(checkGoMulti(game.ctx, 0), c.goMulti) << c.goCount;
        EXPECT_EQ(scorePoints(game.ctx, 0), 3 + c.goScore) << c.goCount;
        EXPECT_EQ(scoreMultiplier(game.ctx, 0, 1), static_cast<uint32_t>(c.goMulti)) << c.goCount;
    }
}

// The seven animals already double the score, so the rows start from 2 and not from 1. Each shake
// doubles again. Gos by the loser double once however many there are: one shake and two loser gos
// give 2 * 2 * 2 = 8.
TEST(Scoring, ShakeGoBakAndAnimalDoubleMultiply) {
    Game game({4, 12, 29, 16, 20, 24, 36}, {40, 2});  // seven animals, loser holds a light and a pi
    EXPECT_EQ(checkAnimalDouble(game.ctx, 0), 2);
    EXPECT_EQ(scorePoints(game.ctx, 0), 3 + 5);
    const struct {
        uint8_t shakes;
        int32_t loserGo;
        uint32_t multiplier;
    } cases[] = {{0, 0, 2}, {1, 0, 4}, {2, 0, 8}, {0, 1, 4}, {1, 2, 8}};
    for (const auto& c : cases) {
        // Both fields are overwritten for every row, so one Game can serve them all without a
        // value left over from the row before.
        game.ctx.shakeCount[0] = c.shakes;
        game.ctx.goCount[1] = c.loserGo;
        // The cast makes the shake count print as a number, since a uint8_t would be streamed as a
        // character.
        EXPECT_EQ(scoreMultiplier(game.ctx, 0, 1), c.multiplier) << int(c.shakes) << " " << c.loserGo;
    }
}

TEST(Scoring, MissionMultiplierPerAchievedSlot) {
    const struct {
        const char* what;
        int32_t s1, s2;
        int side0, side1;
    } cases[] = {
        {"no mission achieved", MISSION_OPEN, MISSION_OPEN, 1, 1},
        {"both slots by side 0", MISSION_ACHIEVED_BY_SIDE0, MISSION_ACHIEVED_BY_SIDE0, 4, 1},
        {"forced kind: one slot each", MISSION_ACHIEVED_BY_SIDE0, MISSION_ACHIEVED_BY_SIDE1, 2, 2},
        {"one failed, one by side 1", MISSION_FAILED, MISSION_ACHIEVED_BY_SIDE1, 1, 2},
    };
    for (const auto& c : cases) {
        Game game({}, {});
        // The factor applies once per slot a side has achieved, so two slots give 2 * 2 = 4. Open
        // and failed slots, and those of the other side, count as 1.
        game.ctx.missionMultiplier = 2;
        game.ctx.missionState[0] = c.s1;
        game.ctx.missionState[1] = c.s2;
        EXPECT_EQ(checkMission(game.ctx, 0), c.side0) << c.what;
        EXPECT_EQ(checkMission(game.ctx, 1), c.side1) << c.what;
    }
}

TEST(Scoring, MoneyIsPointsTimesMultiplierTimesStake) {
    // Seven points at x1: five ribbons (1) with the red set (3), and three lights (3).
    Game game({1, 5, 9, 13, 17, 0, 8, 28}, {40, 2});
    // The money figures below rest on seven points at x1, so the test stops here if either
    // differs.
    ASSERT_EQ(scorePoints(game.ctx, 0), 1 + 3 + 3);
    ASSERT_EQ(scoreMultiplier(game.ctx, 0, 1), 1u);
    EXPECT_EQ(scoreMoney(game.ctx, 0, 1, 1000), 7000);
    // The push stays set for the rest of the test, so each later amount is 7 * 4 = 28 times the
    // stake.
    game.ctx.pushMultiplier = 4;
    EXPECT_EQ(checkPush(game.ctx), 4);
    EXPECT_EQ(scoreMoney(game.ctx, 0, 1, 1000), 28000);
    // Large stakes stay exact in 64 bits.
    EXPECT_EQ(scoreMoney(game.ctx, 0, 1, 10'000'000'000LL), 7 * 4 * 10'000'000'000LL);
    // Past 64 bits the figure stops at the end of the range, on the stake's side.
    EXPECT_EQ(scoreMoney(game.ctx, 0, 1, std::numeric_limits<int64_t>::max() / 8), std::numeric_limits<int64_t>::max());
    // An eighth of the range times 28 is 3.5 times the range, so both this product and the one
    // above must be cut off. A negative stake ends at the minimum.
    EXPECT_EQ(scoreMoney(game.ctx, 0, 1, std::numeric_limits<int64_t>::min() / 8), std::numeric_limits<int64_t>::min());
}

TEST(Scoring, BreakdownMatchesTheComposites) {
    // The piles bring many items together: three lights with the rain light, seven animals with
    // the birds, and more than ten pi, against a loser with one pi and no light. With three gos
    // and a shake, five doublings are in play at once.
    Game game({0, 8, 44, 4, 12, 29, 16, 20, 24, 36, 2, 3, 6, 7, 10, 11, 14, 15, 18, 41}, {3});
    game.ctx.goCount[0] = 3;
    game.ctx.shakeCount[0] = 1;
    const ScoreBreakdown b = scoreBreakdown(game.ctx, 0, 1);
    EXPECT_EQ(b.totalPoints(), scorePoints(game.ctx, 0));
    EXPECT_EQ(b.totalMultiplier(), scoreMultiplier(game.ctx, 0, 1));
    EXPECT_EQ(b.lightPoints, 2);
    EXPECT_EQ(b.godoriPoints, 5);
    EXPECT_EQ(b.lightBak, 2);
    EXPECT_EQ(b.piBak, 2);
}

TEST(Scoring, DisplayCountsForTheTableEffects) {
    // The sets are left incomplete on purpose: two birds, two blue, two red and one grass ribbon.
    // The display counts must report these parts although none of them scores yet, so the points
    // come from the lights and the five ribbons alone.
    const CapturedPiles piles = pilesOf({0, 44, 8, 4, 29, 21, 33, 13, 1, 5});
    const PointDisplayCounts c = pointDisplayCounts(piles);
    EXPECT_EQ(c.lightCount, 3);
    EXPECT_EQ(c.rainInThree, 1);
    EXPECT_EQ(c.birdCount, 2);
    EXPECT_EQ(c.blueCount, 2);
    EXPECT_EQ(c.grassCount, 1);
    EXPECT_EQ(c.redCount, 2);
    EXPECT_EQ(c.points, 2 + 1);  // three lights with the rain light, five ribbons
    const PickCounts counts = pickCounts(piles);
    EXPECT_EQ(counts.value[ROW_LIGHT], 3);
    EXPECT_EQ(counts.value[ROW_ANIMAL], 2);
    EXPECT_EQ(counts.value[ROW_RIBBON], 5);
    EXPECT_EQ(counts.value[ROW_PI], 0);
}

}  // namespace
