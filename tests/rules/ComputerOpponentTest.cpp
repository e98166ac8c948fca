// The computer's decisions: card choice in slot order, shake, bomb, two-card bomb,
// stop, double pi and president.
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "rules/Scoring.h"

namespace {

using Cards = std::vector<CardId>;

TEST(Computer, PlaysTheFirstFilledSlot) {
    EngineFixture f;
    f.field({{40}});
    f.deck({30});
    // Empties the hand first, so the two direct writes below can leave slot 1 free between the
    // February cards.
    f.hand(1, {});
    f.s.m_nYourHandCard[0] = 5;
    f.s.m_nYourHandCard[2] = 6;
    f.engine.SingleModeAISelectCard();
    ASSERT_EQ(f.sink.plays.size(), 1u);
    // The unary plus yields a plain copy of the id, so the macro does not bind a reference to the
    // record's own field.
    EXPECT_EQ(+f.sink.plays[0].userId, COMPUTER_USER_ID);
    EXPECT_EQ(listOf(f.sink.plays[0].playedCards, 3), Cards({5}));
    EXPECT_EQ(f.s.m_nYourHandCard[0], CARD_NONE);
    EXPECT_EQ(f.s.m_nYourHandCard[2], 6);  // one field card short of a bomb of two: stays
}

TEST(Computer, ShakesThreeOfAMonthTheFieldDoesNotShow) {
    EngineFixture f;
    f.field({{40}});
    f.deck({30});
    // April's three cards are spread around card 2, so finding them takes a search of the whole
    // hand and not of neighbouring slots.
    f.hand(1, {12, 2, 13, 14});
    f.engine.SingleModeAISelectCard();
    EXPECT_TRUE(f.sink.plays.empty());  // shown first; played after the animation
    EXPECT_TRUE(f.s.m_bShakeAniPending);
    EXPECT_EQ(f.s.m_nShakeUserId, COMPUTER_USER_ID);
    EXPECT_EQ(listOf(f.s.m_nShakeCards, 3), Cards({12, 13, 14}));
    EXPECT_EQ(f.s.m_nShakePlayCard, 12);
    EXPECT_EQ(f.s.m_nShakeCount[1], 1);
    // The card to be played has left its slot already, while 13 stays in the hand: a shake shows
    // three cards but plays one.
    EXPECT_EQ(f.s.m_nYourHandCard[0], CARD_NONE);
    EXPECT_EQ(f.s.m_nYourHandCard[2], 13);
    // After the animation the table plays the held card alone.
    const int32_t held[3] = {f.s.m_nShakePlayCard, CARD_NONE, CARD_NONE};
    // The held card goes directly to SingleModePlayGame. Another SingleModeAISelectCard call would
    // choose again from the first filled slot, now card 2.
    f.engine.SingleModePlayGame(COMPUTER_USER_ID, held);
    ASSERT_EQ(f.sink.plays.size(), 1u);
    EXPECT_EQ(listOf(f.sink.plays[0].playedCards, 3), Cards({12}));
}

TEST(Computer, BombsWhenTheMonthIsOnTheFieldAndPlaysItsDummiesLater) {
    EngineFixture f;
    f.field({{15}, {40}});
    // Card 30 is flipped on the bomb and matches neither April nor 40, so the captured list holds
    // just the four April cards.
    f.deck({30, 10, 11});
    f.hand(1, {12, 13, 2, 14, 3});
    f.engine.SingleModeAISelectCard();
    ASSERT_EQ(f.sink.plays.size(), 1u);
    EXPECT_EQ(listOf(f.sink.plays[0].playedCards, 3), Cards({12, 13, 14}));
    EXPECT_EQ(taken(f.sink.plays[0]), Cards({12, 13, 14, 15}));
    EXPECT_EQ(f.s.m_nYourHandCard[0], CARD_NONE);
    // A bomb spends three cards in one turn, so the two extra ones leave dummies in their own
    // slots. The slot of the leading card stays empty.
    EXPECT_EQ(f.s.m_nYourHandCard[1], DUMMY_CARD);
    EXPECT_EQ(f.s.m_nYourHandCard[3], DUMMY_CARD);
    // Slot order: the dummy in slot 1 comes before card 2 in slot 2.
    f.engine.SingleModeAISelectCard();
    EXPECT_EQ(f.sink.plays[1].playedCards[0], DUMMY_CARD);
    EXPECT_EQ(f.s.m_nYourHandCard[1], CARD_NONE);
    EXPECT_EQ(f.s.m_nYourHandCard[3], DUMMY_CARD);
}

TEST(Computer, TwoOfAMonthAgainstTheOtherTwoIsPlayedAsABombOfTwo) {
    EngineFixture f;
    f.field({{14, 15}, {40}});
    f.deck({30});
    f.hand(1, {12, 2, 13});
    f.engine.SingleModeAISelectCard();
    ASSERT_EQ(f.sink.plays.size(), 1u);
    EXPECT_EQ(listOf(f.sink.plays[0].playedCards, 3), Cards({12, 13}));
    EXPECT_EQ(taken(f.sink.plays[0]), Cards({12, 13, 14, 15}));
    // Two cards were spent in one turn, so one dummy makes up for the extra one.
    EXPECT_EQ(f.s.m_nYourHandCard[2], DUMMY_CARD);
}

// The counterpart of the bomb of two: with 15 not on the field, hand and field hold three of
// April, and 13 stays for a later turn.
TEST(Computer, TwoOfAMonthAgainstOneFieldCardIsPlayedAlone) {
    EngineFixture f;
    f.field({{14}, {40}});
    f.deck({30});
    f.hand(1, {12, 2, 13});
    f.engine.SingleModeAISelectCard();
    EXPECT_EQ(listOf(f.sink.plays[0].playedCards, 3), Cards({12}));
    EXPECT_EQ(f.s.m_nYourHandCard[2], 13);
}

TEST(Computer, AlwaysStopsWithItsGoCount) {
    EngineFixture f;
    f.s.m_nGoCount[1] = 2;
    // Three lights give 3, the three red ribbons 3 and five ribbons 1, which makes 7. The two goes
    // add 2, hence the score of 9 below.
    f.pile(1, {0, 8, 28, 1, 5, 9, 13, 17});
    f.engine.computerGoStop();
    // The stop after the last card goes out in the same kind of record as the stop during play, so
    // both land in goStops.
    f.engine.computerWinEnd();
    ASSERT_EQ(f.sink.goStops.size(), 2u);
    for (const auto& r : f.sink.goStops) {
        EXPECT_EQ(+r.userId, COMPUTER_USER_ID);
        EXPECT_EQ(r.choice, _ePlayStateStop);
        EXPECT_EQ(r.goCount, 2);
        EXPECT_EQ(r.score, 9);
    }
}

TEST(Computer, ReachingSevenAboveItsLastScoreAsksItsStop) {
    EngineFixture f;
    f.field({{29}, {40}});
    f.deck({10});
    // Worth 4 so far, from the ribbons. Taking 28 completes three lights for 3 more and reaches
    // exactly seven.
    f.pile(1, {0, 8, 1, 5, 9, 13, 17});
    // Card 2 stays behind so that this is not the last card, which would lead to the win-end
    // state.
    f.hand(1, {28, 2});
    f.engine.SingleModeAISelectCard();
    EXPECT_EQ(f.sink.plays[0].playState, _ePlayStateWin);
}

// One choice about the September animal: lastScore and handEmpty decide which play state the
// points after the move lead to.
struct NineCase {
    const char* what;
    std::vector<CardId> pile;
    int lastScore;
    bool handEmpty;
    int32_t state;
};

TEST(Computer, AlwaysMovesTheSeptemberAnimal) {
    // Three lights and three red ribbons make 6. The eight plain pi rise to 10 with the animal's
    // two, which earns the seventh point.
    const Cards six = {0, 8, 28, 1, 5, 9, 32, 2, 3, 6, 7, 10, 11, 14, 15};   // 6, 7 once moved
    // With the rain light 44 the three lights give 2 instead of 3, so the move ends at 6, one
    // short of a win.
    const Cards five = {0, 8, 44, 1, 5, 9, 32, 2, 3, 6, 7, 10, 11, 14, 15};  // 5, 6 once moved
    const NineCase cases[] = {
        {"six points become seven", six, 0, false, _ePlayStateWin},
        {"seven, not above the last score", six, 7, false, _ePlayStateNormal},
        {"five points become six", five, 0, false, _ePlayStateNormal},
        {"seven on its last card, whatever the last score", six, 7, true, _ePlayStateWinEnd},
        {"six on its last card as the second player", five, 0, true, _ePlayStateNagari},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        f.pile(1, c.pile);
        f.s.m_nLastScore[1] = c.lastScore;
        f.hand(1, {});
        // A card in slot 4 alone must count as a hand that is not empty, so looking at slot 0
        // would not do.
        if (!c.handEmpty) f.s.m_nYourHandCard[4] = 20;
        f.engine.computerNineChoice();
        ASSERT_EQ(f.sink.nines.size(), 1u);
        EXPECT_EQ(+f.sink.nines[0].userId, COMPUTER_USER_ID);
        EXPECT_EQ(f.sink.nines[0].choice, 1) << c.what;
        // The fixture makes the local seat the leader, so the computer's last card ends the game
        // and six points leave it without a winner.
        EXPECT_EQ(f.sink.nines[0].playState, c.state) << c.what;
    }
}

TEST(Computer, PlaysOnWithFourOfAMonth) {
    EngineFixture f;
    // December and June alternate, so December's fourth card sits in slot 6 and June's in slot 7.
    // A search by month number would report June, 5, instead.
    f.hand(1, {44, 20, 45, 21, 46, 22, 47, 23, 2, 3});
    f.engine.computerPresident();
    ASSERT_EQ(f.sink.presidents.size(), 1u);
    EXPECT_EQ(f.sink.presidents[0].kind, 1);
    EXPECT_EQ(+f.sink.presidents[0].userId, COMPUTER_USER_ID);
    EXPECT_EQ(f.sink.presidents[0].month, 11);  // December reaches four first (slot 6)
}

}  // namespace
