// Resolution of plays and the end-of-play decision of the single-mode engine.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "rules/Scoring.h"

namespace {

using Cards = std::vector<CardId>;

// A bonus card played from the hand steals one pi and draws a single card. The drawn 49 is a bonus
// card itself, yet it causes no second steal or draw.
TEST(EnginePlay, BonusCardFromTheHandDrawsStealsOneAndDecidesNothing) {
    EngineFixture f;
    f.hand(0, {48, 2});
    f.deck({49, 30});
    f.pile(1, {22, 23});
    // A pile that would already win: the score check must not run for this play.
    f.pile(0, {0, 8, 28, 1, 5, 9, 13, 17});
    const auto& r = f.play(0, 48);
    EXPECT_EQ(r.playState, _ePlayStateBonus);
    EXPECT_EQ(flipped(r), Cards({49}));  // the drawn card, a bonus card too
    EXPECT_EQ(taken(r), Cards());
    EXPECT_EQ(stolen(r), Cards({22}));
    EXPECT_EQ(f.s.m_vDeck.size(), 1u);
}

// One row of the table below. The card lists are compared element by element, so they fix the
// order of the cards as well.
struct PlayCase {
    const char* what;
    std::vector<std::vector<CardId>> field;
    Cards deck;
    CardId played;
    int32_t state;
    Cards flips, taken, stolen;
    int bbuck;
};

// Ids run four to a month, so 4 to 7 match each other, as do 28 to 31; 48, 49 and 50 are bonus
// cards. In the row with two bonus flips, 48 and 49 steal 22 and 23, flipping goes on to 30, and 4
// still takes 5.
TEST(EnginePlay, ResolvesThePlayedAndTheFlippedCard) {
    const PlayCase cases[] = {
        {"played card takes its partner, flip stays", {{5}, {40}}, {30}, 4, 1, {30}, {4, 5}, {}, 0},
        {"two bonus flips before the regular card",
         {{5}, {40}},
         {48, 49, 30},
         4,
         1,
         {48, 49, 30},
         {48, 49, 4, 5},
         {22, 23},
         0},
        {"ppuk after a flipped bonus: nothing taken, its steal stays",
         {{5}, {40}},
         {50, 6},
         4,
         1,
         {50, 6},
         {},
         {22},
         1},
        {"ttadak", {{4, 5}, {40}}, {7}, 6, 1, {7}, {6, 7, 4, 5}, {22}, 0},
        {"eating a ppuk", {{4, 5, 6}, {40}}, {30}, 7, 1, {30}, {7, 4, 5, 6}, {22}, 0},
        {"eating a ppuk with a bonus card on it", {{4, 5, 6, 49}, {40}}, {30}, 7, 1, {30}, {7, 4, 5, 6, 49}, {22}, 0},
        {"jjok", {{40}}, {5}, 4, 1, {5}, {4, 5}, {22}, 0},
        {"flip takes its partner", {{31}, {40}}, {30}, 4, 1, {30}, {30, 31}, {}, 0},
        {"flip eats a ppuk", {{28, 29, 31}, {40}}, {30}, 4, 1, {30}, {30, 28, 29, 31}, {22}, 0},
        {"nothing matches", {{40}}, {30}, 4, 1, {30}, {}, {}, 0},
        {"sweep: the last field cards are taken", {{5}, {31}}, {30}, 4, 1, {30}, {4, 5, 30, 31}, {22}, 0},
        {"empty field, jjok clears it: jjok and sweep", {}, {5}, 4, 1, {5}, {4, 5}, {22, 23}, 0},
        {"empty field, cards left on it: no sweep", {}, {30}, 4, 1, {30}, {}, {}, 0},
        {"dummy card only flips", {{31}, {40}}, {30}, DUMMY_CARD, 1, {30}, {30, 31}, {}, 0},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        // Where a play takes everything else, as in the jjok and ttadak rows, the unmatched 40
        // keeps the field from emptying. Without it the play would also be a sweep and steal one
        // more pi.
        f.field(c.field);
        f.deck(c.deck);
        // 41 stays in the hand, so no row is a last-card play and end-of-hand results cannot
        // interfere.
        f.hand(0, {c.played, 41});
        f.pile(1, {22, 23, 26});
        const auto& r = f.play(0, c.played);
        EXPECT_EQ(r.playState, c.state) << c.what;
        EXPECT_EQ(flipped(r), c.flips) << c.what;
        EXPECT_EQ(taken(r), c.taken) << c.what;
        EXPECT_EQ(stolen(r), c.stolen) << c.what;
        EXPECT_EQ(f.s.m_nBbuckCount[0], c.bbuck) << c.what;
        // Even in the ttadak row, where the played 6 meets both 4 and 5, nothing is asked: the
        // flipped 7 completes the month and all four are taken.
        EXPECT_EQ(r.handChoice[0], CARD_NONE) << c.what;
    }
}

// 4 lands on 5 and the flipped 6 is of the same month, so this is a ppuk and takes nothing. It is
// the third one counted, and its state must not be replaced by a score win.
TEST(EnginePlay, ThirdPpukWinsAndKeepsItsState) {
    EngineFixture f;
    f.field({{5}, {40}});
    f.deck({6});
    f.hand(0, {4, 41});
    f.s.m_nBbuckCount[0] = 2;
    f.pile(0, {0, 8, 28, 1, 5, 9, 13, 17});  // seven points: a win would be announced otherwise
    const auto& r = f.play(0, 4);
    EXPECT_EQ(r.playState, _ePlayStateWinThreeBBuck);
    EXPECT_EQ(f.s.m_nBbuckCount[0], 3);
    EXPECT_EQ(taken(r), Cards());
}

struct StealCase {
    const char* what;
    Cards victimPi;
    int stealCount;  // 1: a bonus card from the hand; 2: two bonus flips
    Cards stolen;
};

// Steals are owed in units, not cards. A single is taken before a double wherever it lies in the
// row; with doubles only, one of them pays, so {41, 47} loses just 41 whether one or two are owed.
// With {22, 41} and two owed, 22 goes and the double stays.
TEST(EnginePlay, StealTakesPiByUnit) {
    const StealCase cases[] = {
        {"one against doubles only takes a double", {41, 47}, 1, {41}},
        {"one against the three-pi card only takes it", {48}, 1, {48}},
        {"one skips a double before a single", {41, 22}, 1, {22}},
        {"two against single and double takes only the single", {22, 41}, 2, {22}},
        {"two against two singles", {22, 23, 41}, 2, {22, 23}},
        {"two against doubles only", {41, 47}, 2, {41}},
        {"nothing to take", {}, 1, {}},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        for (CardId card : c.victimPi) f.s.pilesOf(1).appendToRow(ROW_PI, card);
        if (c.stealCount == 1) {
            f.hand(0, {49, 2});
            f.deck({30});
            f.play(0, 49);
        } else {
            // Neither 4 nor 30 matches 40, so nothing is captured or swept, and the only steals
            // are those of the flipped 48 and 50.
            f.field({{40}});
            f.hand(0, {4, 2});
            f.deck({48, 50, 30});
            f.play(0, 4);
        }
        EXPECT_EQ(stolen(f.sink.plays.back()), c.stolen) << c.what;
    }
}

// A played card that finds two of its month leaves a choice. Seat 0 gets the pair in handChoice,
// with the partner left out of the taken cards until the completion; seat 1 takes the first of the
// pair at once.
TEST(EnginePlay, SameMonthChoiceIsAskedOfTheLocalPlayerOnly) {
    {
        EngineFixture f;
        f.field({{4, 5}, {40}});
        f.deck({30});
        f.hand(0, {6, 2});
        const auto& r = f.play(0, 6);
        EXPECT_EQ(r.playState, _ePlayStateSelectCard);
        EXPECT_EQ(listOf(r.handChoice, 2), Cards({4, 5}));
        EXPECT_EQ(taken(r), Cards({6}));
    }
    {
        EngineFixture f;
        f.field({{4, 5}, {40}});
        f.deck({30});
        f.hand(1, {6, 2});
        const auto& r = f.play(1, 6);
        EXPECT_EQ(r.playState, _ePlayStateNormal);
        EXPECT_EQ(taken(r), Cards({4, 6}));  // the first field card, then the played one
    }
    {
        // The flip's pair takes the hand pair's place when the played card asked nothing,
        // and the second pair's place when it did.
        EngineFixture f;
        f.field({{20, 21}, {40}});
        f.deck({22});
        f.hand(0, {4, 2});
        const auto& r = f.play(0, 4);
        EXPECT_EQ(listOf(r.handChoice, 2), Cards({20, 21}));
        EXPECT_EQ(r.flipChoice[0], CARD_NONE);
    }
    {
        EngineFixture f;
        f.field({{4, 5}, {20, 21}});
        f.deck({22});
        f.hand(0, {6, 2});
        const auto& r = f.play(0, 6);
        EXPECT_EQ(listOf(r.handChoice, 2), Cards({4, 5}));
        EXPECT_EQ(listOf(r.flipChoice, 2), Cards({20, 21}));
        EXPECT_EQ(taken(r), Cards({6, 22}));
    }
}

// Takes a choice through both halves. The first record stops at the question; the completion
// repeats 31, adds the pick and only then decides the end. With 28 the pile reaches 4 + 3 = 7 and
// wins; 30 adds no light, so play goes on.
TEST(EnginePlay, TheChoiceCompletionCountsTheChosenCardForTheEnd) {
    struct {
        CardId pick;
        int32_t state;
    } cases[] = {{28, _ePlayStateWin}, {30, _ePlayStateNormal}};
    for (const auto& c : cases) {
        EngineFixture f;
        f.field({{28, 30}, {40}});
        f.deck({10});
        f.hand(0, {31, 2});
        f.pile(0, {0, 8, 1, 5, 9, 13, 17});  // 4 points; the August light makes three lights and 7
        const auto& first = f.play(0, 31);
        ASSERT_EQ(first.playState, _ePlayStateSelectCard);
        f.s.m_nMyHandCard[0] = CARD_NONE;  // the table played the card out before the choice
        f.engine.completeSameCardChoice(c.pick, CARD_NONE);
        ASSERT_EQ(f.sink.completions.size(), 1u);
        const auto& done = f.sink.completions.back();
        EXPECT_EQ(done.playState, c.state) << c.pick;
        EXPECT_EQ(taken(done), Cards({31, c.pick}));
        EXPECT_EQ(done.handChoice[0], CARD_NONE);
        EXPECT_EQ(stolen(done), Cards());
    }
}

// A bomb plays several cards of one month together and takes the rest of that month from the
// field. It earns one stolen pi by itself, and the hand cards come first in the taken list.
TEST(EnginePlay, BombsTakeTheWholeMonth) {
    {
        EngineFixture f;
        f.field({{4}, {40}});
        f.deck({30});
        f.hand(0, {5, 6, 7, 2});
        f.pile(1, {22});
        const auto& r = f.play(0, 5, 6, 7);
        EXPECT_EQ(r.playState, _ePlayStateNormal);
        EXPECT_EQ(taken(r), Cards({5, 6, 7, 4}));
        EXPECT_EQ(stolen(r), Cards({22}));
    }
    {
        // Two cards of a month against the other two on the field: resolved as a bomb of two.
        EngineFixture f;
        f.field({{4, 5}, {31}});
        f.deck({30});
        f.hand(0, {6, 7, 2});
        f.pile(1, {22, 23, 26});
        // Two cards facing the other two of their month leave nothing to choose, so no question is
        // asked although the field holds a pair.
        const auto& r = f.play(0, 6, 7);
        EXPECT_EQ(r.playState, _ePlayStateNormal);
        EXPECT_EQ(taken(r), Cards({6, 7, 4, 5, 30, 31}));
        EXPECT_EQ(stolen(r), Cards({22, 23}));  // one for the bomb, one for the sweep
    }
}

// lastScore is the total a new score has to exceed to win again. localLeads decides who is the
// second player, whose last card can end the game undecided.
struct EndCase {
    const char* what;
    bool localLeads;
    int handAfter;  // cards left in the local hand after this play
    int lastScore;
    int32_t state;
};

// Each row takes 29 with 28 while the flipped 10 stays, so the total is 7 throughout and only the
// circumstances differ. A win on the last card becomes a win-end. Without a win, the last card
// gives a nagari only for the second player, because after the first player's the other turn is
// still to come.
TEST(EngineEnd, WinWinEndNagariAndTheLastScore) {
    // The play takes 28: three lights and 4 more points make 7.
    const EndCase cases[] = {
        {"seven points above the last score", true, 3, 0, _ePlayStateWin},
        {"seven points, not above the last score", true, 3, 7, _ePlayStateNormal},
        {"seven points on the last card", true, 0, 0, _ePlayStateWinEnd},
        {"second player's last card with seven", false, 0, 0, _ePlayStateWinEnd},
        {"second player's last card without a win", false, 0, 7, _ePlayStateNagari},
        {"first player's last card without a win", true, 0, 7, _ePlayStateNormal},
        {"second player with cards left", false, 2, 7, _ePlayStateNormal},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        f.s.m_nFirstUserId = c.localLeads ? kLocalId : COMPUTER_USER_ID;
        f.field({{29}, {40}});
        f.deck({10});
        f.pile(0, {0, 8, 1, 5, 9, 13, 17});
        f.hand(0, {28});
        // Slot 0 holds the 28 about to be played, so the cards that remain start at slot 1.
        for (int i = 0; i < c.handAfter; ++i) f.s.m_nMyHandCard[1 + i] = 2 + i;
        f.s.m_nLastScore[0] = c.lastScore;
        EXPECT_EQ(f.play(0, 28).playState, c.state) << c.what;
    }
}

TEST(EngineEnd, ComputerHandIsEmptyWhenItsLastSlotWasPlayed) {
    EngineFixture f;
    f.s.m_nFirstUserId = kLocalId;
    f.field({{40}});
    f.deck({10});
    f.hand(1, {4});
    EXPECT_EQ(f.play(1, 4).playState, _ePlayStateNagari);
}

// Three lights and the ribbons 1, 5 and 9 give 3 + 3 = 6 points, with 32 as the September animal.
// Neither play captures anything, so the pile still qualifies the second time and the m_bNineAsked
// flag has to hold the question back.
TEST(EngineEnd, DoublePiQuestionIsAskedOncePerGame) {
    EngineFixture f;
    f.field({{40}, {44}});
    f.deck({10, 30});
    f.hand(0, {4, 12, 2});
    f.pile(0, {0, 8, 28, 32, 1, 5, 9});  // six points with the September animal among the animals
    EXPECT_EQ(f.play(0, 4).playState, _ePlayStateSelectNine);
    EXPECT_TRUE(f.s.m_bNineAsked);
    EXPECT_EQ(f.play(0, 12).playState, _ePlayStateNormal);
}

// The flag belongs to the game and not to a seat, so asking the local player uses up the question
// for the computer too.
TEST(EngineEnd, OnceOneSideWasAskedTheOtherIsNot) {
    EngineFixture f;
    f.field({{40}, {44}});
    f.deck({10, 30});
    f.hand(0, {4, 2});
    f.hand(1, {12, 3});
    f.pile(0, {0, 8, 28, 32, 1, 5, 9});
    EXPECT_EQ(f.play(0, 4).playState, _ePlayStateSelectNine);
    // Later in the same game the computer's pile holds the September animal with six
    // points (the cards moved sides, as stolen pi and captures do).
    f.s.m_nYourBadakCard = f.s.m_nMyBadakCard;
    f.s.m_nMyBadakCard.clear();
    EXPECT_EQ(f.play(1, 12).playState, _ePlayStateNormal);
}

// Taking 28 raises the pile from 4 to 7 points, enough for a win, but while 32 can still be moved
// the question comes first.
TEST(EngineEnd, DoublePiQuestionReplacesTheWin) {
    EngineFixture f;
    f.field({{29}, {40}});
    f.deck({10});
    f.hand(0, {28, 2});
    f.pile(0, {0, 8, 1, 5, 9, 13, 17, 32});
    EXPECT_EQ(f.play(0, 28).playState, _ePlayStateSelectNine);
}

// Two lights and one animal score nothing, so holding 32 is not enough. The flag stays false,
// which leaves the question open for a later play.
TEST(EngineEnd, NotAskedBelowFivePoints) {
    EngineFixture f;
    f.field({{40}});
    f.deck({10});
    f.hand(0, {4, 2});
    f.pile(0, {32, 0, 8});
    EXPECT_EQ(f.play(0, 4).playState, _ePlayStateNormal);
    EXPECT_FALSE(f.s.m_bNineAsked);
}

struct NineCase {
    const char* what;
    int32_t answer;
    bool localLeads;
    bool handEmpty;
    int lastScore;
    int32_t state;
};

// The pile has three lights, three ribbons and eight pi. Moving 32 makes 8 + 2 = 10 pi and a total
// of 7, which must still exceed lastScore; keeping it leaves 6 and no win. Hand and seat then
// decide the end as they do after a play.
TEST(EngineAnswers, DoublePiAnswerRecountsThePile) {
    // Six points with the September animal among the animals; moved it adds two pi: 10 pi = 1 more.
    const NineCase cases[] = {
        {"move, above the last score", 1, true, false, 0, _ePlayStateWin},
        {"keep", 2, true, false, 0, _ePlayStateNormal},
        {"move, not above the last score", 1, true, false, 7, _ePlayStateNormal},
        {"move on the last card", 1, true, true, 0, _ePlayStateWinEnd},
        {"keep on the first player's last card", 2, true, true, 0, _ePlayStateNormal},
        {"keep on the second player's last card: the game is over", 2, false, true, 0, _ePlayStateNagari},
        {"move on the second player's last card", 1, false, true, 0, _ePlayStateWinEnd},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        f.s.m_nFirstUserId = c.localLeads ? kLocalId : COMPUTER_USER_ID;
        f.pile(0, {0, 8, 28, 1, 5, 9, 32, 2, 3, 6, 7, 10, 11, 14, 15});
        ASSERT_EQ(SingleModeScoreCalc(f.s.m_nMyBadakCard), 6);
        f.hand(0, {});
        if (!c.handEmpty) f.s.m_nMyHandCard[0] = 20;
        f.s.m_nLastScore[0] = c.lastScore;
        f.engine.requestNineChoice(c.answer);
        ASSERT_EQ(f.sink.nines.size(), 1u);
        const auto& r = f.sink.nines.back();
        // The unary plus makes a copy. The record is packed, and EXPECT_EQ would otherwise bind a
        // reference to a field that may be misaligned.
        EXPECT_EQ(+r.userId, kLocalId);
        EXPECT_EQ(r.choice, c.answer == 1 ? 1 : 2) << c.what;
        EXPECT_EQ(r.playState, c.state) << c.what;
        EXPECT_EQ(r.score, 0);
        EXPECT_EQ(f.s.m_nMyBadakCard.rows[ROW_ANIMAL][0], 32) << "the engine only answers; the table moves the card";
    }
}

// Both answers start from the same state. The go record counts the go being called, 1 + 1 = 2, but
// the request does not store it, so the stop that follows still reports one go.
TEST(EngineAnswers, GoStopRecordCarriesScoreAndMultiplier) {
    EngineFixture f;
    f.pile(0, {0, 8, 28, 1, 5, 9, 13, 17});  // 3 + 1 + 3 = 7
    f.pile(1, {2});                          // no light: light-bak
    f.s.m_nGoCount[0] = 1;
    f.engine.requestGoStopChoice(1);
    f.engine.requestGoStopChoice(2);
    ASSERT_EQ(f.sink.goStops.size(), 2u);
    EXPECT_EQ(f.sink.goStops[0].choice, _ePlayStateGo);
    EXPECT_EQ(f.sink.goStops[0].goCount, 2);
    const auto& stop = f.sink.goStops[1];
    EXPECT_EQ(+stop.userId, kLocalId);
    EXPECT_EQ(stop.choice, _ePlayStateStop);
    EXPECT_EQ(stop.goCount, 1);
    EXPECT_EQ(stop.score, 8);       // seven card points and one go
    EXPECT_EQ(stop.multiplier, 2);  // light-bak
}

// All steps share one fixture, so the sink's lists grow along the way and the sizes and indexes
// checked depend on this order.
TEST(EngineAnswers, PresidentShakeAndWinEnd) {
    EngineFixture f;
    f.hand(0, {20, 2, 21, 3, 22, 23, 0, 1});
    f.engine.requestPresidentChoice(2);
    f.engine.requestPresidentChoice(1);
    ASSERT_EQ(f.sink.presidents.size(), 2u);
    // Answer and kind are numbered differently: answer 2 is recorded as kind 1, answer 1 as kind
    // 13.
    EXPECT_EQ(f.sink.presidents[0].kind, 1);
    EXPECT_EQ(f.sink.presidents[0].month, 5);  // June reaches four before January
    EXPECT_EQ(f.sink.presidents[1].kind, 13);

    const int32_t shown[3] = {20, 21, 22};
    f.field({{40}});
    f.deck({30});
    f.engine.requestShakeChoice(true, shown, 21);
    ASSERT_EQ(f.sink.shakes.size(), 1u);
    EXPECT_EQ(+f.sink.shakes[0].userId, kLocalId);
    EXPECT_EQ(f.sink.shakes[0].cards[2], 22);
    EXPECT_TRUE(f.sink.plays.empty());  // the card is played after the shake animation
    f.engine.requestShakeChoice(false, shown, 21);
    ASSERT_EQ(f.sink.plays.size(), 1u);
    EXPECT_EQ(f.sink.plays[0].playedCards[0], 21);
    EXPECT_EQ(f.sink.plays[0].playedCards[1], CARD_NONE);

    f.engine.localWinEnd();
    ASSERT_EQ(f.sink.goStops.size(), 1u);
    EXPECT_EQ(f.sink.goStops[0].choice, _ePlayStateStop);
    f.engine.presidentWin(COMPUTER_USER_ID);
    EXPECT_EQ(+f.sink.goStops[1].userId, COMPUTER_USER_ID);
    EXPECT_EQ(f.sink.goStops[1].presidentMark, 7);
}

}  // namespace
