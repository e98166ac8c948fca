// The computer opponents: what they see, how the engine asks them, each decision
// kind answered by each level, the strong opponent's budget and determinism.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "EngineFixture.h"
#include "RulesTestSupport.h"
#include "rules/HeadlessTable.h"
#include "rules/OpponentGreedy.h"
#include "rules/OpponentMoves.h"
#include "rules/OpponentStrong.h"

namespace {

using Cards = std::vector<CardId>;

// A mid-game table seen from the computer's seat: its hand, five field months, a
// card in each pile; the local hand and the deck hold the hidden cards.
void layMidGame(EngineFixture& f, const Cards& localHand, const Cards& deck) {
    f.field({{0}, {9}, {17}, {25, 26}, {40}});
    f.hand(1, {1, 10, 18, 27, 33, 44, 2});
    f.hand(0, localHand);
    f.deck(deck);
    f.pile(0, {11});
    f.pile(1, {3});
    f.s.m_nTurnUserId = COMPUTER_USER_ID;
}

TEST(OpponentView, HidesTheOtherHandAndTheDeckButKeepsTheirSizes) {
    EngineFixture f;
    layMidGame(f, {4, 5, 12, 20, 28, 36, 45}, {6, 7, 8, 13, 14, 15, 16, 19, 21, 22});
    f.s.m_nMyHandCard[7] = DUMMY_CARD;
    const GameCardState view = visibleTo(f.s, 1);
    EXPECT_EQ(listOf(view.m_nYourHandCard, kHandSize), Cards({1, 10, 18, 27, 33, 44, 2}));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(view.m_nMyHandCard[i], FACE_DOWN_CARD);
    EXPECT_EQ(view.m_nMyHandCard[7], DUMMY_CARD);  // shown by the bomb that left it
    EXPECT_EQ(view.m_nMyHandCard[8], CARD_NONE);
    ASSERT_EQ(view.m_vDeck.size(), 10u);
    for (CardId card : view.m_vDeck) EXPECT_EQ(card, FACE_DOWN_CARD);
    EXPECT_EQ(view.m_nBadakCard[3][1], 26);
}

// The strong opponent's card cannot depend on the hidden cards: the same visible
// table with the other hand and the deck dealt three ways gives one choice.
TEST(OpponentVisibleInformation, HiddenCardsDoNotChangeTheStrongChoice) {
    const Cards hidden = {4, 5, 12, 20, 28, 36, 45, 6, 7, 8, 13, 14, 15, 16, 19, 21, 22};
    const Cards orders[3][2] = {
        {{4, 5, 12, 20, 28, 36, 45}, {6, 7, 8, 13, 14, 15, 16, 19, 21, 22}},
        {{6, 7, 8, 13, 14, 15, 16}, {4, 5, 12, 20, 28, 36, 45, 19, 21, 22}},
        {{45, 22, 21, 19, 8, 5, 4}, {36, 28, 20, 16, 15, 14, 13, 12, 7, 6}},
    };
    std::vector<Cards> played;
    for (const auto& order : orders) {
        EngineFixture f;
        layMidGame(f, order[0], order[1]);
        CStrongOpponent strong(cappedSearch(9, 30));
        f.engine.setComputerOpponent(&strong);
        f.engine.SingleModeAISelectCard();
        ASSERT_EQ(f.sink.plays.size(), 1u);
        played.push_back(listOf(f.sink.plays[0].playedCards, 3));
        EXPECT_EQ(strong.lastIterations(), 30);
    }
    EXPECT_EQ(played[0], played[1]);
    EXPECT_EQ(played[0], played[2]);
}

// Every sample keeps what the seat sees and places exactly the cards it has not seen.
TEST(OpponentVisibleInformation, SamplesPlaceOnlyUnseenCards) {
    EngineFixture f;
    layMidGame(f, {4, 5, 12, 20, 28, 36, 45}, {6, 7, 8, 13, 14, 15, 16, 19, 21, 22});
    CStrongOpponent strong(cappedSearch(3, 1));
    const GameCardState view = visibleTo(f.s, 1);
    for (int round = 0; round < 20; ++round) {
        const GameCardState world = strong.sampleWorld(view, 1);
        EXPECT_EQ(listOf(world.m_nYourHandCard, kHandSize), Cards({1, 10, 18, 27, 33, 44, 2}));
        EXPECT_EQ(world.handCardCount(0), 7);
        EXPECT_EQ(world.m_vDeck.size(), 10u);
        bool used[kDeckCardCount] = {};
        auto place = [&](CardId card) {
            ASSERT_TRUE(card >= 0 && card < kDeckCardCount) << card;
            EXPECT_FALSE(used[card]) << "card " << card << " placed twice";
            used[card] = true;
        };
        for (int i = 0; i < 7; ++i) place(world.m_nMyHandCard[i]);
        for (CardId card : world.m_vDeck) place(card);
        for (CardId seen : {1, 10, 18, 27, 33, 44, 2, 0, 9, 17, 25, 26, 40, 11, 3}) EXPECT_FALSE(used[seen]) << seen;
    }
}

// An opponent that records what it was asked and answers as told.
struct ScriptedOpponent : IOpponent {
    CardId card = CARD_NONE;
    bool answer = false;
    int pick = 1;
    std::vector<std::string> asked;
    std::vector<GameCardState> views;
    OpponentLevel level() const override { return OpponentLevel::Slot; }
    void note(const char* what, const GameCardState& view, int seat) {
        asked.push_back(std::string(what) + "@" + std::to_string(seat));
        views.push_back(view);
    }
    CardId chooseCard(const GameCardState& v, int seat) override {
        note("card", v, seat);
        return card;
    }
    bool shake(const GameCardState& v, int seat, const int32_t (&)[3]) override {
        note("shake", v, seat);
        return answer;
    }
    bool bomb(const GameCardState& v, int seat, const int32_t (&)[3]) override {
        note("bomb", v, seat);
        return answer;
    }
    bool playOnWithPresident(const GameCardState& v, int seat) override {
        note("president", v, seat);
        return answer;
    }
    bool moveSeptemberAnimal(const GameCardState& v, int seat) override {
        note("nine", v, seat);
        return answer;
    }
    bool go(const GameCardState& v, int seat) override {
        note("go", v, seat);
        return answer;
    }
    int sameCardPick(const GameCardState& v, int seat, const int32_t (&)[2]) override {
        note("pair", v, seat);
        return pick;
    }
};

void expectHidden(const GameCardState& view) {
    for (CardId card : view.m_nMyHandCard) EXPECT_TRUE(card == CARD_NONE || card == FACE_DOWN_CARD) << card;
    for (CardId card : view.m_vDeck) EXPECT_EQ(card, FACE_DOWN_CARD);
}

TEST(OpponentEngineRouting, EveryComputerDecisionIsAskedOfItsOpponentWithTheSeatsView) {
    EngineFixture f;
    ScriptedOpponent scripted;
    f.engine.setComputerOpponent(&scripted);

    // A declined bomb plays the chosen card alone, not the first slot's.
    f.field({{15}, {40}});
    f.deck({30, 10, 11});
    f.hand(0, {20, 21});
    f.hand(1, {2, 12, 13, 14});
    scripted.card = 13;
    f.engine.SingleModeAISelectCard();
    ASSERT_EQ(f.sink.plays.size(), 1u);
    EXPECT_EQ(listOf(f.sink.plays[0].playedCards, 3), Cards({13}));
    EXPECT_EQ(f.s.m_nYourHandCard[1], 12);
    EXPECT_EQ(f.s.m_nYourHandCard[2], CARD_NONE);
    EXPECT_EQ(f.s.m_nYourHandCard[3], 14);

    // A declined shake: played at once, nothing shown.
    EngineFixture g;
    g.engine.setComputerOpponent(&scripted);
    g.field({{40}});
    g.deck({30});
    g.hand(1, {12, 13, 14});
    scripted.card = 14;
    g.engine.SingleModeAISelectCard();
    EXPECT_FALSE(g.s.m_bShakeAniPending);
    EXPECT_EQ(g.s.m_nShakeCount[1], 0);
    ASSERT_EQ(g.sink.plays.size(), 1u);
    EXPECT_EQ(listOf(g.sink.plays[0].playedCards, 3), Cards({14}));

    // Go, keep the September animal, take the president win.
    scripted.answer = true;
    f.engine.computerGoStop();
    ASSERT_EQ(f.sink.goStops.size(), 1u);
    EXPECT_EQ(f.sink.goStops[0].choice, _ePlayStateGo);
    scripted.answer = false;
    f.pile(1, {32});
    f.engine.computerNineChoice();
    ASSERT_EQ(f.sink.nines.size(), 1u);
    EXPECT_EQ(f.sink.nines[0].choice, 2);
    f.engine.computerPresident();
    ASSERT_EQ(f.sink.presidents.size(), 1u);
    EXPECT_EQ(f.sink.presidents[0].kind, 13);

    // The same-card choice: the second field card, without a question.
    EngineFixture h;
    h.engine.setComputerOpponent(&scripted);
    h.field({{2, 0}, {40}});
    h.deck({30});
    h.hand(1, {1});
    scripted.card = 1;
    h.engine.SingleModeAISelectCard();
    ASSERT_EQ(h.sink.plays.size(), 1u);
    EXPECT_EQ(taken(h.sink.plays[0]), Cards({0, 1}));

    EXPECT_EQ(scripted.asked, (std::vector<std::string>{"card@1", "bomb@1", "card@1", "shake@1", "go@1", "nine@1",
                                                        "president@1", "card@1", "pair@1"}));
    for (const GameCardState& view : scripted.views) expectHidden(view);
}

// One position per decision kind, and what each level answers there (-1: any legal answer).
struct DecisionCase {
    const char* name;
    std::function<void(EngineFixture&)> lay;
    std::function<int(IOpponent&, const GameCardState&)> ask;
    int slot, greedy, strong;
};

std::vector<DecisionCase> decisionCases() {
    const int32_t april[3] = {12, 13, 14};
    return {
        // Field January light and August animal; two lights and four ribbons held:
        // card 1 takes the third light and completes the red ribbons, seven points.
        {"card",
         [](EngineFixture& f) {
             f.field({{0}, {29}, {40}});
             f.hand(1, {21, 30, 1});
             f.pile(1, {8, 28, 5, 9, 13, 17});
             f.hand(0, {4, 6, 7});
             f.deck({10, 11, 15, 16, 18, 19});
         },
         [](IOpponent& o, const GameCardState& v) { return o.chooseCard(v, 1); }, 21, 1, 1},
        {"shake",
         [](EngineFixture& f) {
             f.field({{40}});
             f.hand(1, {12, 13, 14, 2});
             f.hand(0, {4, 5, 6, 7});
             f.deck({10, 11, 18, 19, 22, 23});
         },
         [april](IOpponent& o, const GameCardState& v) { return o.shake(v, 1, april) ? 1 : 0; }, 1, 1, -1},
        {"bomb",
         [](EngineFixture& f) {
             f.field({{15}, {40}});
             f.hand(1, {12, 13, 14, 2});
             f.hand(0, {4, 5, 6, 7});
             f.deck({10, 11, 18, 19, 22, 23});
         },
         [april](IOpponent& o, const GameCardState& v) { return o.bomb(v, 1, april) ? 1 : 0; }, 1, 1, -1},
        {"president",
         [](EngineFixture& f) {
             f.field({{40}, {41}, {1}});
             f.hand(1, {12, 13, 14, 15, 2, 3, 6, 7, 9, 10});
             f.hand(0, {4, 5, 8, 11, 16, 17, 18, 19, 20, 21});
             f.deck({22, 23, 24, 25, 26, 27, 28, 29, 30, 31});
         },
         [](IOpponent& o, const GameCardState& v) { return o.playOnWithPresident(v, 1) ? 1 : 0; }, 1, 0, -1},
        // Moving the September animal gives ten pi and, with three lights and seven
        // ribbons, eight points: the win at once.
        {"nine",
         [](EngineFixture& f) {
             f.pile(1, {0, 8, 28, 32, 1, 5, 13, 17, 21, 25, 33, 2, 3, 6, 7, 10, 11, 14, 15, 18});
             f.field({{40}});
             f.hand(1, {19, 22});
             f.hand(0, {23, 26, 27});
             f.deck({30, 31, 34, 35});
         },
         [](IOpponent& o, const GameCardState& v) { return o.moveSeptemberAnimal(v, 1) ? 1 : 0; }, 1, 1, 1},
        // Seven points with the last card played: a go cannot gain anything more.
        {"go",
         [](EngineFixture& f) {
             f.pile(1, {0, 8, 28, 1, 5, 9, 13, 17});
             f.pile(0, {44, 40, 4, 12, 2, 3});
             f.field({{30}});
             f.hand(1, {});
             f.hand(0, {6, 29});
             f.deck({7, 10});
         },
         [](IOpponent& o, const GameCardState& v) { return o.go(v, 1) ? 1 : 0; }, 0, 0, 0},
        // January's light or its pi, with two lights held.
        {"pair",
         [](EngineFixture& f) {
             f.pile(1, {8, 28});
             f.field({{3, 0}});
             f.hand(1, {2});
         },
         [](IOpponent& o, const GameCardState& v) {
             const int32_t pair[2] = {3, 0};
             return o.sameCardPick(v, 1, pair);
         },
         0, 1, 1},
    };
}

TEST(OpponentDecisions, EachKindIsAnsweredByEachLevel) {
    for (const DecisionCase& c : decisionCases()) {
        for (OpponentLevel level : {OpponentLevel::Slot, OpponentLevel::Greedy, OpponentLevel::Strong}) {
            SCOPED_TRACE(std::string(c.name) + " " + opponentLevelName(level));
            EngineFixture f;
            c.lay(f);
            f.s.m_nTurnUserId = COMPUTER_USER_ID;
            f.s.m_nFirstUserId = COMPUTER_USER_ID;
            const std::unique_ptr<IOpponent> opponent = makeOpponent(level, cappedSearch(5, 40));
            const int answer = c.ask(*opponent, visibleTo(f.s, 1));
            const int expected = level == OpponentLevel::Slot     ? c.slot
                                 : level == OpponentLevel::Greedy ? c.greedy
                                                                  : c.strong;
            if (expected >= 0) {
                EXPECT_EQ(answer, expected);
            } else if (std::string(c.name) == "card") {
                EXPECT_GE(handSlotOf(f.s, 1, answer), 0);
            }
        }
    }
}

TEST(OpponentGreedy, BreaksTiesByCaptureWorthThenSlotOrder) {
    EngineFixture f;
    // No card gains points: 16 takes a ribbon with an animal (worth 6), 5 a pi pair (2).
    f.field({{6}, {17}});
    f.hand(1, {30, 5, 16});
    CGreedyOpponent greedy;
    EXPECT_EQ(greedy.chooseCard(visibleTo(f.s, 1), 1), 16);
    // Nothing captures: the first slot.
    EngineFixture g;
    g.field({{40}});
    g.hand(1, {30, 5, 16});
    EXPECT_EQ(greedy.chooseCard(visibleTo(g.s, 1), 1), 30);
}

// The budget ends the sampling: with a clock that moves 10 ms per reading only a few
// samples fit in 50 ms, far below the cap, and none starts that would pass it.
TEST(OpponentBudget, TheSearchStopsBeforeItsBudgetIsSpent) {
    EngineFixture f;
    layMidGame(f, {4, 5, 12, 20, 28, 36, 45}, {6, 7, 8, 13, 14, 15, 16, 19, 21, 22});
    StrongOpponentSettings settings = cappedSearch(1, 1000);
    settings.budgetMs = 50;
    CStrongOpponent strong(settings);
    double now = 0;
    strong.setClock([&now] { return now += 10; });
    const GameCardState view = visibleTo(f.s, 1);
    const CardId card = strong.chooseCard(view, 1);
    EXPECT_GE(handSlotOf(f.s, 1, card), 0);
    EXPECT_GE(strong.lastIterations(), 1);
    EXPECT_LE(strong.lastIterations(), 5);
    EXPECT_LE(now - 10, 60.0);  // from the first reading to the last: the budget and one reading
    // Without a budget the cap alone ends it.
    CStrongOpponent uncapped(cappedSearch(1, 25));
    uncapped.setClock([&now] { return now += 10; });
    uncapped.chooseCard(view, 1);
    EXPECT_EQ(uncapped.lastIterations(), 25);
}

// A card that wins at once (the capture of two pi takes its fifteen pi to seven
// points) against five that capture nothing: the search takes it, and drops the
// other cards long before the cap instead of sampling every one to the end.
TEST(OpponentSearch, TakesTheWinningCaptureAndDropsTheCardsThatTrail) {
    EngineFixture f;
    f.field({{34}, {31}, {43}});
    f.hand(1, {0, 12, 20, 35, 9, 24});
    f.hand(0, {1, 4, 5, 8, 13, 16});
    f.deck({17, 21, 25, 28, 29, 32, 33, 36, 37, 38, 39, 40, 41, 42, 44, 45, 46, 47, 48, 49, 50});
    f.pile(1, {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27, 30});
    f.s.m_nTurnUserId = COMPUTER_USER_ID;
    const int cap = 2000;
    CStrongOpponent strong(cappedSearch(5, cap));
    EXPECT_EQ(strong.chooseCard(visibleTo(f.s, 1), 1), 35);
    EXPECT_GE(strong.lastIterations(), 1);
    EXPECT_LT(strong.lastIterations(), cap);
}

// The same-card pick is searched: of February's animal and red ribbon, the animal
// completes the computer's godori (five points, the greedy pick), but the card left is
// the local seat's to take (with the February pi in its hand or flipped after its
// last card), and the ribbon gives it five ribbons with the red ones: seven points.
// Taking the ribbon leaves it three.
TEST(OpponentSearch, TheSameCardPickKeepsTheOtherSeatFromItsWinningCard) {
    EngineFixture f;
    f.field({{4, 5},
             {2, 3},
             {10, 11},
             {14, 15},
             {16, 18, 19},
             {20, 21, 22, 23},
             {24, 25, 26, 27},
             {30, 31},
             {32, 33, 34, 35},
             {36, 37, 38, 39},
             {40, 41, 42, 43}});
    f.pile(0, {0, 8, 28, 1, 9, 13, 17});
    f.pile(1, {12, 29, 44, 45, 46, 7, 48, 49, 50});
    f.hand(1, {});
    f.hand(0, {6});
    f.deck({47});
    f.s.m_nTurnUserId = COMPUTER_USER_ID;
    const int32_t pair[2] = {4, 5};
    const GameCardState view = visibleTo(f.s, 1);
    EXPECT_EQ(CGreedyOpponent().sameCardPick(view, 1, pair), 0);
    for (const Cards& hiddenOrder : {Cards{6, 47}, Cards{47, 6}}) {
        f.hand(0, {hiddenOrder[0]});
        f.deck({hiddenOrder[1]});
        CStrongOpponent strong(cappedSearch(4, 40));
        EXPECT_EQ(strong.sameCardPick(visibleTo(f.s, 1), 1, pair), 1);
        EXPECT_GE(strong.lastIterations(), 1);
    }
}

// Whole games with the strong opponent in both seats' hands: the same seed and cap
// give the same games; every game keeps the table's invariants.
std::vector<std::string> strongMatch(uint64_t seed) {
    CDrand48 random(77);
    int64_t deal = 0;
    CHeadlessTable table(
        random, [&] { return 500 + deal++; }, 1001, 1'000'000'000, 100);
    CStrongOpponent strong(cappedSearch(seed, 12));
    const std::unique_ptr<IOpponent> greedy = makeOpponent(OpponentLevel::Greedy);
    COpponentPolicy local(*greedy);
    table.setLocalPolicy(&local);
    table.engine().setComputerOpponent(&strong);
    std::vector<std::string> games;
    for (int g = 0; g < 4; ++g) {
        const GameOutcome outcome = table.playGame();
        EXPECT_TRUE(outcome.problems.empty()) << outcome.problems.front();
        EXPECT_NE(outcome.end, GameEnd::Running);
        games.push_back(std::to_string(outcome.winner) + "/" + std::to_string(outcome.points) + "/" +
                        std::to_string(outcome.moneyChange[1]) + "/" + std::to_string(outcome.plays));
    }
    return games;
}

TEST(OpponentDeterminism, TheStrongOpponentRepeatsItsGamesForASeedAndACap) {
    EXPECT_EQ(strongMatch(21), strongMatch(21));
}

}  // namespace
