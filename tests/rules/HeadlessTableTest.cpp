// Whole games on the headless table: invariants, determinism, and the local
// player's decisions taking effect.
#include "rules/HeadlessTable.h"

#include <gtest/gtest.h>

#include "RulesTestSupport.h"

namespace {

constexpr int64_t kLocal = 1001;

std::string problemsOf(const GameOutcome& o) {
    std::string text;
    for (const auto& p : o.problems) text += p + "; ";
    return text;
}

TEST(HeadlessTable, GamesEndSoundlyAndMoneyMovesBetweenTheSeats) {
    CDrand48 random(11);
    int64_t deal = 0;
    CHeadlessTable table(
        random, [&] { return 5000 + deal++; }, kLocal, 1'000'000, 10);
    int stops = 0;
    int wins[2] = {0, 0};
    for (int g = 0; g < 300; ++g) {
        const int64_t before = table.state().seatMoney[0];
        const GameOutcome o = table.playGame();
        ASSERT_TRUE(o.problems.empty()) << "game " << g << ": " << problemsOf(o);
        ASSERT_NE(o.end, GameEnd::Running);
        EXPECT_EQ(o.moneyChange[0] + o.moneyChange[1], 0);
        EXPECT_EQ(table.state().seatMoney[0], before + o.moneyChange[0]);
        if (o.end == GameEnd::Stop) {
            ++stops;
            ++wins[o.winner];
            EXPECT_GE(o.points, 7);
            EXPECT_GE(o.multiplier, 1u);
            EXPECT_EQ(o.moneyChange[o.winner], int64_t{o.points} * o.multiplier * 10);
            EXPECT_EQ(table.state().m_nFirstUserId, table.state().seatUserId[o.winner]);  // the winner leads next
        }
    }
    EXPECT_GT(stops, 250);
    EXPECT_GT(wins[0], 0);
    EXPECT_GT(wins[1], 0);  // the computer's stop ends the game with it as the winner
}

TEST(HeadlessTable, SameSeedSameGames) {
    auto run = [](int64_t seed) {
        CDrand48 random(seed);
        int64_t deal = 0;
        CHeadlessTable table(
            random, [&] { return seed * 1000 + deal++; }, kLocal, 1'000'000, 10);
        std::vector<std::tuple<int, int, int32_t, uint32_t, int>> outcomes;
        for (int g = 0; g < 50; ++g) {
            const GameOutcome o = table.playGame();
            outcomes.emplace_back(static_cast<int>(o.end), o.winner, o.points, o.multiplier, o.plays);
        }
        return outcomes;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

// A local player who calls go whenever asked, keeps the September animal, never
// shakes and takes the second of two same-month field cards.
class CBoldPolicy : public CComputerStylePolicy {
public:
    bool shake(const GameCardState&, const int32_t (&)[3]) override {
        ++shakesRefused;
        return false;
    }
    int sameCardPick(const GameCardState&, const int32_t (&)[2]) override {
        ++picks;
        return 1;
    }
    bool go(const GameCardState&) override {
        ++gos;
        return true;
    }
    bool moveSeptemberAnimal(const GameCardState&) override {
        ++nines;
        return false;
    }
    int gos = 0;
    int nines = 0;
    int shakesRefused = 0;
    int picks = 0;
};

TEST(HeadlessTable, OtherLocalDecisionsPlayOutSoundly) {
    CBoldPolicy policy;
    CDrand48 random(21);
    int64_t deal = 0;
    CHeadlessTable table(
        random, [&] { return 9000 + deal++; }, kLocal, 1'000'000, 10, &policy);
    int localGoWins = 0;
    for (int g = 0; g < 300; ++g) {
        const GameOutcome o = table.playGame();
        ASSERT_TRUE(o.problems.empty()) << "game " << g << ": " << problemsOf(o);
        if (o.end == GameEnd::Stop && o.winner == 0 && table.state().m_nGoCount[0] > 0) {
            ++localGoWins;
            EXPECT_GE(o.points, 7 + table.state().m_nGoCount[0]);
        }
        EXPECT_EQ(o.moneyChange[0] + o.moneyChange[1], 0);
    }
    EXPECT_GT(policy.gos, 0);
    EXPECT_GT(policy.nines, 0);
    EXPECT_GT(policy.shakesRefused, 0);
    EXPECT_GT(policy.picks, 0);
    EXPECT_GT(localGoWins, 0);
}

class CTakeThePresidentWin : public CComputerStylePolicy {
public:
    bool playOnWithPresident(const GameCardState&) override { return false; }
};

TEST(HeadlessTable, PresidentWinCountsSevenPointsOnce) {
    // The identity shuffle deals the local player 20..29: four of June.
    std::vector<int32_t> values = {0};
    for (int i = 1; i <= 50; ++i) values.push_back(i);
    values.insert(values.end(), {0, 0, 1});  // first-turn picks: local January, computer February
    CScriptedRandom random(values);
    CTakeThePresidentWin policy;
    CHeadlessTable table(
        random, [] { return int64_t{0}; }, kLocal, 1'000'000, 10, &policy);
    const GameOutcome o = table.playGame();
    ASSERT_TRUE(o.problems.empty()) << problemsOf(o);
    EXPECT_EQ(o.end, GameEnd::Stop);
    EXPECT_TRUE(o.presidentWin);
    EXPECT_EQ(o.winner, 0);
    EXPECT_EQ(o.points, 7);
    EXPECT_EQ(o.multiplier, 1u);
    EXPECT_EQ(o.moneyChange[0], 70);
    EXPECT_EQ(o.plays, 0);
}

TEST(HeadlessTable, MoneyIsLimitedByWhatTheSeatsHold) {
    CDrand48 random(5);
    int64_t deal = 0;
    CHeadlessTable table(
        random, [&] { return deal++; }, kLocal, 50, 1000);
    const GameOutcome o = table.playGame();
    ASSERT_TRUE(o.problems.empty()) << problemsOf(o);
    if (o.end == GameEnd::Stop) {
        EXPECT_LE(o.moneyChange[o.winner], 50);
        EXPECT_EQ(o.moneyChange[0] + o.moneyChange[1], 0);
    }
}

}  // namespace
