// Whole games on the headless table: invariants, determinism, and the local
// player's decisions taking effect.
#include "rules/HeadlessTable.h"

#include <gtest/gtest.h>

#include <functional>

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

// Plays as the computer does, but the first time it is asked for a card it makes one
// faulty move on the table's cards.
class CFaultyMovePolicy : public CComputerStylePolicy {
public:
    CFaultyMovePolicy(std::function<void(GameCardState&)> fault) : m_fault(std::move(fault)) {}
    CardId chooseCard(const GameCardState& state) override {
        if (m_fault) {
            m_fault(table->state());
            m_fault = nullptr;
        }
        return CComputerStylePolicy::chooseCard(state);
    }
    CHeadlessTable* table = nullptr;

private:
    std::function<void(GameCardState&)> m_fault;
};

CardId firstFieldCard(const GameCardState& s) {
    for (const auto& position : s.m_nBadakCard) {
        if (position[0] != CARD_NONE) return position[0];
    }
    return CARD_NONE;
}

TEST(HeadlessTable, ACardDroppedOrDoubledByAMoveIsFound) {
    struct Case {
        const char* name;
        std::function<void(GameCardState&)> fault;
        const char* problem;  // the first problem the game reports, up to the card
    };
    const Case cases[] = {
        // Moves the ledger sees are found at the next change of turn.
        {"a captured card left off the piles", [](GameCardState& s) { s.takeFromField(firstFieldCard(s)); },
         "cards not conserved at the change of turn: card "},
        {"a field card put in the piles as well", [](GameCardState& s) { s.putInPiles(0, firstFieldCard(s)); },
         "cards not conserved at the change of turn: card "},
        // A card written past the moves, where no later move touches it (lights are
        // never stolen), is found by the count of the cards themselves at the end.
        {"a deck card copied into the light row",
         [](GameCardState& s) { s.m_nMyBadakCard.appendToRow(ROW_LIGHT, s.m_vDeck.front()); },
         "cards not conserved at the end: card "},
    };
    for (const Case& c : cases) {
        CFaultyMovePolicy policy(c.fault);
        CDrand48 random(3);
        int64_t deal = 0;
        CHeadlessTable table(
            random, [&] { return 700 + deal++; }, kLocal, 1'000'000, 10, &policy);
        policy.table = &table;
        const GameOutcome o = table.playGame();
        ASSERT_FALSE(o.problems.empty()) << c.name;
        EXPECT_EQ(o.problems[0].rfind(c.problem, 0), 0u) << c.name << ": " << problemsOf(o);
    }
    // The same games without the fault are sound.
    CDrand48 random(3);
    int64_t deal = 0;
    CHeadlessTable table(
        random, [&] { return 700 + deal++; }, kLocal, 1'000'000, 10);
    EXPECT_TRUE(table.playGame().problems.empty());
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
