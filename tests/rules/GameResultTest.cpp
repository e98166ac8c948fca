/*
 * Checks the arithmetic that follows a finished game: score, breakdown line, money moved, buttons
 * offered and roulette tickets earned. Point items and multipliers sit in a ResultData, which
 * resultScore turns into a StopScore; that score goes into a ResultInput with the stake and both
 * players' money, and resultFigures works out the amounts. The button and ticket tests stand apart
 * and pass plain values to their own functions. Each test builds its own input, so they can run in
 * any order.
 */
#include "rules/GameResult.h"

#include <gtest/gtest.h>

#include "RulesTestSupport.h"

namespace {

// Go and pi-bak multiply to 2 x 2 = 4; the fields left at their defaults add no points and no
// further factor.
ResultData threePointsTimesFour() {
    ResultData d;
    d.lightPoints = 3;
    d.goMulti = 2;
    d.piBak = 2;
    return d;
}

TEST(GameResult, ASpecialWinCountsSevenTimesOneWithItsSingleItem) {
    ResultData d = threePointsTimesFour();
    // Lifts the plain sum to 3 + 4 = 7, the same points a special win gives. The multiplier then
    // tells the two ways of counting apart: 1 for the special wins, 4 for a stop.
    d.piPoints = 4;
    EXPECT_EQ(resultScore(d, RESULT_TYPE_PRESIDENT).points, 7);
    EXPECT_EQ(resultScore(d, RESULT_TYPE_PRESIDENT).multiplier, 1u);
    EXPECT_EQ(resultScore(d, RESULT_TYPE_THREE_PPUK).points, 7);
    EXPECT_EQ(resultScore(d, RESULT_TYPE_THREE_PPUK).multiplier, 1u);
    EXPECT_EQ(resultBreakdownLine(d, RESULT_TYPE_PRESIDENT), "대통령 7점");
    EXPECT_EQ(resultBreakdownLine(d, RESULT_TYPE_THREE_PPUK), "삼뻑 7점");
    EXPECT_EQ(resultScore(d, RESULT_TYPE_STOP).points, 7);
    EXPECT_EQ(resultScore(d, RESULT_TYPE_STOP).multiplier, 4u);
}

TEST(GameResult, TheBreakdownLineListsPointsThenMultipliersThenThePush) {
    ResultData d;
    d.goPoints = 3;
    d.piPoints = 2;
    d.godoriPoints = 5;
    d.goMulti = 2;
    d.shakeMulti = 4;
    d.mission = 3;
    d.pushMulti = 2;
    EXPECT_EQ(resultBreakdownLine(d, RESULT_TYPE_STOP),
              "고 3점 / 피 2점 / 고도리 5점 / 고(2배) / 흔들(4배) / 미션(3배) / 밀기(2배)");
    // Items at their defaults print nothing, and no separator is left behind.
    EXPECT_EQ(resultBreakdownLine(ResultData{}, RESULT_TYPE_STOP), "");
}

TEST(GameResult, TenGosKeepTheirMultiplierInsteadOfWrappingToZero) {
    // Three lights give the winner 3 points of its own. The context keeps pointers to both piles,
    // so they must outlive the resultData call.
    const CapturedPiles winner = pilesOf({0, 8, 28});
    const CapturedPiles loser = pilesOf({40});
    ScoreContext ctx;
    ctx.piles[0] = &winner;
    ctx.piles[1] = &loser;
    ctx.goCount[0] = 10;
    const ResultData d = resultData(ctx, 0, 1);
    // The multiplier doubles from the third go on: 10 gos give 2^8 = 256, the first value that no
    // longer fits in eight bits.
    EXPECT_EQ(d.goMulti, 256u);
    EXPECT_EQ(d.goPoints, 10u);
    const StopScore score = resultScore(d, RESULT_TYPE_STOP);
    EXPECT_EQ(score.points, 13);  // 3 lights + 10 gos
    // The bak factors are read back from d, so this line pins the go part without fixing what the
    // loser's single card does to them.
    EXPECT_EQ(score.multiplier, 256u * d.lightBak * d.piBak);
    ResultInput in;
    in.win = true;
    in.score = score;
    in.stake = 100;
    // Both hold far more than 13 x 256 x 100 = 332,800 before the bak factors, so money does not
    // limit the amount; a multiplier wrapped to zero would make it 0.
    in.myMoney = in.otherMoney = 1'000'000'000;
    EXPECT_GT(resultFigures(in).amount, 0);
    EXPECT_EQ(goMultiplier32(2), 1u);
    EXPECT_EQ(goMultiplier32(3), 2u);
    // Doubling for 40 gos would need 2^38; the result is held at the highest bit of 32 instead.
    EXPECT_EQ(goMultiplier32(40), 1u << 31);
}

struct AmountCase {
    const char* what;
    bool win;
    int64_t myMoney, otherMoney;
    // Signed from the local player's side: negative when the game is lost.
    int64_t amount;
    bool allIn;
};

// The amount moved is the smallest of the full amount and the two holdings. All-in is set when the
// loser cannot cover the full amount, not when the winner's own money is the limit: a winner with
// 7000 gets 7000 and the flag stays false.
TEST(GameResult, AmountsAreLimitedByBothPlayersMoneyAndShowAllIn) {
    // 3 points x 4 at a stake of 1000: 12000.
    const AmountCase cases[] = {
        {"win, both rich", true, 1'000'000, 1'000'000, 12000, false},
        {"win, the loser holds less", true, 1'000'000, 5000, 5000, true},
        {"win, the winner holds less", true, 7000, 1'000'000, 7000, false},
        {"loss, both rich", false, 1'000'000, 1'000'000, -12000, false},
        {"loss, the local player holds less", false, 4000, 1'000'000, -4000, true},
        {"loss, the winner holds less", false, 1'000'000, 3000, -3000, false},
        {"loss with no money", false, 0, 1'000'000, 0, true},
    };
    for (const auto& c : cases) {
        ResultInput in;
        in.win = c.win;
        in.score = resultScore(threePointsTimesFour(), RESULT_TYPE_STOP);
        in.stake = 1000;
        in.myMoney = c.myMoney;
        in.otherMoney = c.otherMoney;
        const ResultFigures f = resultFigures(in);
        // The full amount ignores both holdings and stays positive in a loss too.
        EXPECT_EQ(f.full, 12000) << c.what;
        EXPECT_EQ(f.amount, c.amount) << c.what;
        EXPECT_EQ(f.allIn, c.allIn) << c.what;
        EXPECT_EQ(f.newMoney, c.myMoney + c.amount) << c.what;  // no fee, no bonus
    }
}

TEST(GameResult, FeeAndBonusesMoveTheCountedAmount) {
    ResultInput in;
    in.win = true;
    in.score = StopScore{10, 1};
    in.stake = 1'000'000;  // 10 000 000
    in.myMoney = in.otherMoney = 100'000'000;
    in.feePercent = 5;
    in.bonusSwitch[1] = 1;  // 30 %
    in.bonusSwitch[4] = 1;  // 5 %
    in.bonusLimit = 1'000'000;
    ResultFigures f = resultFigures(in);
    EXPECT_EQ(f.amount, 10'000'000);
    EXPECT_EQ(f.fee, 500'000);
    // The limit applies to each part, not to the sum: 30 % of 10,000,000 is 3,000,000 and is cut
    // to 1,000,000, while the 5 % part, 500,000, passes whole. Together they may exceed the limit.
    EXPECT_EQ(f.bonus, 1'000'000 + 500'000);  // the 30 % part held at the limit
    EXPECT_EQ(f.newMoney, 100'000'000 + 10'000'000 - 500'000 + 1'500'000);
    EXPECT_EQ(f.countedAmount(0.0f), 10'000'000);
    // The argument is the progress of the count from 0 to 1. Fee and bonus net +1,000,000, so
    // halfway adds 500,000; progress past 1 stays at the end value.
    EXPECT_EQ(f.countedAmount(0.5f), 10'000'000 + 500'000);
    EXPECT_EQ(f.countedAmount(1.0f), 10'000'000 - 500'000 + 1'500'000);
    EXPECT_EQ(f.countedAmount(3.0f), f.countedAmount(1.0f));

    // No limit received: every bonus part is 0.
    in.bonusLimit = 0;
    EXPECT_EQ(resultFigures(in).bonus, 0);
    // A loss pays no fee and earns no bonus.
    in.bonusLimit = 1'000'000;
    // Fee percent, switches and limit are all set here, so the zeros below come from the loss
    // alone.
    in.win = false;
    f = resultFigures(in);
    EXPECT_EQ(f.amount, -10'000'000);
    EXPECT_EQ(f.fee, 0);
    EXPECT_EQ(f.bonus, 0);
    EXPECT_EQ(f.newMoney, 90'000'000);
}

struct ButtonCase {
    const char* what;
    // Filled by position in the table: win, all-in, push multiplier, whether the push was the
    // local player's, take-over game, and having to leave.
    ResultButtonInput in;
    ResultButtons shown;
};

// A push is offered after a win only if the other side is not all in, the game is no take-over,
// any earlier push was the local player's own, and the multiplier is below 16. Having to leave
// overrides everything, even a take-over game, which otherwise keeps the continue button after an
// all-in loss.
TEST(GameResult, TheButtonSetFollowsTheWinThePushAndTheWayOut) {
    using B = ResultButtons;
    const ButtonCase cases[] = {
        {"win, no push", {true, false, 1, false, false, false}, B::PushContinueOut},
        {"win after my push x8", {true, false, 8, true, false, false}, B::PushContinueOut},
        {"win after my push x16", {true, false, 16, true, false, false}, B::ContinueOut},
        {"win after the other's push x2", {true, false, 2, false, false, false}, B::ContinueOut},
        {"win, the other is all in", {true, true, 1, false, false, false}, B::ContinueOut},
        {"loss", {false, false, 1, false, false, false}, B::ContinueOut},
        {"loss, all in", {false, true, 1, false, false, false}, B::Out},
        {"win in a take-over game", {true, false, 1, false, true, false}, B::ContinueOut},
        {"loss all in, take-over game", {false, true, 1, false, true, false}, B::ContinueOut},
        {"win without a heart", {true, false, 1, false, false, true}, B::Out},
        {"take-over game, exit due", {true, false, 1, false, true, true}, B::Out},
    };
    for (const auto& c : cases) EXPECT_EQ(resultButtons(c.in), c.shown) << c.what;
    EXPECT_EQ(pushButtonMultiplier(1), 2u);
    EXPECT_EQ(pushButtonMultiplier(8), 16u);
    // Zero means no further push, in line with the x16 row above, which has no push button.
    EXPECT_EQ(pushButtonMultiplier(16), 0u);
}

TEST(GameResult, TicketsNeedMoreGamesTheMoreWereEarnedToday) {
    // The need rises by five after every second ticket and stops at 20 from the sixth on; a
    // negative count is treated as none earned.
    const int32_t expected[] = {5, 5, 10, 10, 15, 15, 20, 20, 20};
    for (int32_t g = 0; g < 9; ++g) EXPECT_EQ(gamesPerRouletteTicket(g), expected[g]) << g;
    EXPECT_EQ(gamesPerRouletteTicket(-3), 5);

    // The fifth game in a row earns the first ticket; the next needs five more.
    RouletteStep s = advanceRouletteGauge(RouletteGauge{4, 0, 2});
    // The gauge holds points, tickets today and tickets owned. 4 + 1 reaches the 5 needed, so the
    // points restart at 0 and both ticket counts go up by one.
    EXPECT_TRUE(s.earned);
    EXPECT_EQ(s.needed, 5);
    EXPECT_EQ(s.after.points, 0);
    EXPECT_EQ(s.after.ticketsToday, 1);
    EXPECT_EQ(s.after.tickets, 3);
    EXPECT_EQ(s.gamesLeft, 5);
    // The second ticket of the day: the next needs ten.
    s = advanceRouletteGauge(RouletteGauge{4, 1, 3});
    EXPECT_TRUE(s.earned);
    // The games left are worked out from the new count: this ticket took 5 games, but with two
    // earned today the next takes 10.
    EXPECT_EQ(s.gamesLeft, 10);
    // Short of a ticket: one more game counted.
    s = advanceRouletteGauge(RouletteGauge{2, 2, 0});
    EXPECT_FALSE(s.earned);
    EXPECT_EQ(s.needed, 10);
    EXPECT_EQ(s.after.points, 3);
    // Two tickets today ask for 10 games, and 3 are now counted: 10 - 3 = 7.
    EXPECT_EQ(s.gamesLeft, 7);
}

}  // namespace
