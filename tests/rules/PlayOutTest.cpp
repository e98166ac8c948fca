// Playing records out on the card state as the table does after its animations.
#include "rules/PlayOut.h"

#include <gtest/gtest.h>

#include <set>

#include "EngineFixture.h"

namespace {

using Cards = std::vector<CardId>;

// Builds a play record by hand, so a test can feed playOutPlay a record the engine never made.
// Unused places must hold CARD_NONE, because the zeros left by the initialiser would each name
// card 0, a real card. A list longer than its array is cut off at the array's size.
_tagRetPlayCard playRecord(int64_t userId, int32_t state, Cards played, Cards next, Cards takenCards,
                           Cards stolenPi = {}) {
    _tagRetPlayCard r{};
    r.userId = userId;
    r.playState = state;
    auto fill = [](int32_t* out, size_t size, const Cards& in) {
        for (size_t i = 0; i < size; ++i) out[i] = i < in.size() ? in[i] : CARD_NONE;
    };
    fill(r.playedCards, 3, played);
    fill(r.nextCards, 4, next);
    fill(r.takenCards, 10, takenCards);
    fill(r.stolenPi, 10, stolenPi);
    fill(r.handChoice, 2, {});
    fill(r.flipChoice, 2, {});
    return r;
}

Cards row(const GameCardState& s, int seat, int r) { return listOf(s.pilesOf(seat).rows[r], kCapturedRowSize); }

Cards position(const GameCardState& s, int p) { return listOf(s.m_nBadakCard[p], kFieldSlots); }

// Four cards make a month, so card / 4 gives it. A field card takes the position of its index in
// the deal unless its month already lies somewhere. Card 1 at index 2 therefore joins card 0 at
// position 0 and leaves position 2 empty, while card 12 at index 3 lies at position 3.
TEST(PlayOut, DealLaysTheFieldSortsTheHandAndGivesTheLeaderItsCards) {
    EngineFixture f;
    _tagShuffleCard d{};
    // Clears the two-dimensional field as one run of 72 cells. A cell left at zero would deal card
    // 0 again.
    std::fill(&d.field[0][0], &d.field[0][0] + 72, CARD_NONE);
    std::fill(std::begin(d.fieldPresident), std::end(d.fieldPresident), CARD_NONE);
    const CardId fieldCards[8] = {0, 20, 1, 12, 21, 3, 40, 33};
    for (int k = 0; k < 8; ++k) d.field[k][0] = fieldCards[k];
    const CardId hand[10] = {30, 2, 45, 6, 7, 10, 11, 14, 15, 18};
    std::copy(hand, hand + 10, d.hand);
    d.dealBonus[0] = 49;
    d.dealBonus[1] = 5;  // a regular card turned up in the deal is no bonus
    d.dealBonus[2] = CARD_NONE;
    std::string error;
    // Seat 1 is passed as the leader, so bonus card 49 must end in that seat's pi row and seat 0
    // gets nothing.
    ASSERT_TRUE(playOutDeal(f.s, d, 1, &error)) << error;
    EXPECT_EQ(position(f.s, 0), Cards({0, 1, 3}));
    EXPECT_EQ(position(f.s, 1), Cards({20, 21}));
    EXPECT_EQ(position(f.s, 2), Cards());
    EXPECT_EQ(position(f.s, 3), Cards({12}));
    EXPECT_EQ(listOf(f.s.m_nMyHandCard, 10), Cards({2, 6, 7, 10, 11, 14, 15, 18, 30, 45}));
    EXPECT_EQ(f.s.m_nYourHandCount, 10);
    EXPECT_EQ(row(f.s, 1, ROW_PI), Cards({49}));
    EXPECT_EQ(row(f.s, 0, ROW_PI), Cards());
}

// Cards 44 to 47, a whole month, lie on the dealt field. They go to the leader, seat 0, each into
// the row of its kind and with the three bonus cards among the pi. Four of the eight regular field
// cards remain.
TEST(PlayOut, FieldPresidentGoesToTheLeadersRows) {
    EngineFixture f;
    f.random = CScriptedRandom([] {
        std::vector<int32_t> v = {0};
        for (int i = 1; i <= 50; ++i) v.push_back(i);
        return v;
    }());
    f.engine.setSingleMode();
    std::string error;
    ASSERT_TRUE(playOutDeal(f.s, f.sink.deals[0], 0, &error)) << error;
    EXPECT_EQ(row(f.s, 0, ROW_LIGHT), Cards({44}));
    EXPECT_EQ(row(f.s, 0, ROW_ANIMAL), Cards({45}));
    EXPECT_EQ(row(f.s, 0, ROW_RIBBON), Cards({46}));
    EXPECT_EQ(row(f.s, 0, ROW_PI), Cards({50, 49, 48, 47}));
    EXPECT_EQ(f.s.fieldCardCount(), 4);
    EXPECT_EQ(checkCardConservation(f.s), "");
}

// The record alone says what is taken and stolen. The played card leaves an empty slot and the
// hand is not closed up. Pi rows keep the order of arrival, so the stolen 22 follows the captured
// 48.
TEST(PlayOut, CaptureAndStealMoveTheCards) {
    EngineFixture f;
    f.field({{5}, {40}});
    f.hand(0, {4, 2});
    f.pile(1, {22, 41});
    const auto r = playRecord(kLocalId, 1, {4}, {48, 30}, {48, 4, 5}, {22});
    std::string error;
    ASSERT_TRUE(playOutPlay(f.s, r, &error)) << error;
    EXPECT_EQ(f.s.m_nMyHandCard[0], CARD_NONE);
    EXPECT_EQ(f.s.m_nMyHandCard[1], 2);
    EXPECT_EQ(row(f.s, 0, ROW_ANIMAL), Cards({4}));
    EXPECT_EQ(row(f.s, 0, ROW_RIBBON), Cards({5}));
    EXPECT_EQ(row(f.s, 0, ROW_PI), Cards({48, 22}));
    EXPECT_EQ(row(f.s, 1, ROW_PI), Cards({41}));
    EXPECT_EQ(position(f.s, 0), Cards());
    EXPECT_EQ(position(f.s, 1), Cards({40}));
    // Position 0 ends empty, yet 30 is expected at position 2: 5 still lay at 0 when the flip was
    // put down, and captured cards are lifted afterwards.
    EXPECT_EQ(position(f.s, 2), Cards({30}));  // the flip found no partner
}

// The flips come from the front of the deck: 4 lands on 5, bonus 50 stays with them, and 6 makes
// the third card of the month, so nothing is captured.
TEST(PlayOut, PpukLeavesTheFlippedBonusOnTheStackUntilItIsEaten) {
    EngineFixture f;
    f.field({{5}, {40}});
    f.hand(0, {4, 2});
    f.hand(1, {7, 3});
    f.deck({50, 6, 30});
    const auto& ppuk = f.play(0, 4);
    ASSERT_TRUE(playOutPlay(f.s, ppuk));
    EXPECT_EQ(position(f.s, 0), Cards({5, 4, 50, 6}));
    // The engine works this play out from the state the first playout left. Without that step the
    // stack would not be there for 7 to eat.
    const auto& eat = f.play(1, 7);
    EXPECT_EQ(taken(eat), Cards({7, 5, 4, 50, 6}));
    std::string error;
    ASSERT_TRUE(playOutPlay(f.s, eat, &error)) << error;
    EXPECT_EQ(row(f.s, 1, ROW_PI), Cards({7, 50, 6}));
    EXPECT_EQ(position(f.s, 0), Cards());
}

// A bomb empties the slot of its first card and turns the slots of the others into dummy cards.
// Three cards leave two dummies and two cards leave one. Of those three, one is then played, which
// leaves two.
TEST(PlayOut, BombsLeaveDummyCardsAndADummyPlayLeavesTheHand) {
    EngineFixture f;
    f.field({{4}, {20, 21}});
    f.hand(0, {5, 2, 6, 7, 22, 23});
    std::string error;
    ASSERT_TRUE(playOutPlay(f.s, playRecord(kLocalId, 1, {5, 6, 7}, {30}, {5, 6, 7, 4}), &error)) << error;
    EXPECT_EQ(f.s.m_nMyHandCard[0], CARD_NONE);
    EXPECT_EQ(f.s.m_nMyHandCard[2], DUMMY_CARD);
    EXPECT_EQ(f.s.m_nMyHandCard[3], DUMMY_CARD);
    EXPECT_EQ(f.s.m_nShakeCount[0], 1);  // a bomb of three counts as a shake
    ASSERT_TRUE(playOutPlay(f.s, playRecord(kLocalId, 1, {22, 23}, {31}, {22, 23, 20, 21}), &error)) << error;
    EXPECT_EQ(f.s.m_nMyHandCard[4], CARD_NONE);
    EXPECT_EQ(f.s.m_nMyHandCard[5], DUMMY_CARD);
    EXPECT_EQ(f.s.m_nShakeCount[0], 1);  // a bomb of two does not
    ASSERT_TRUE(playOutPlay(f.s, playRecord(kLocalId, 1, {DUMMY_CARD}, {10}, {}), &error)) << error;
    int dummies = 0;
    for (CardId c : f.s.m_nMyHandCard) dummies += c == DUMMY_CARD;
    EXPECT_EQ(dummies, 2);
    EXPECT_EQ(f.s.findOnField(DUMMY_CARD), -1);  // a dummy card never lies on the field
}

// Months 0 to 10 all have a position, so only 46, of month 11, needs a new one. The twelve cards
// laid out plus 46 make the thirteen counted at the end.
TEST(PlayOut, BonusFlipsAfterADummyCardLeaveTheFreePositionToTheFlippedCard) {
    EngineFixture f;
    // Eleven positions in use: the bonus cards must not take the last free one.
    f.field({{0}, {4}, {8}, {12}, {16}, {20}, {24}, {28}, {32}, {36}, {40, 41}});
    f.hand(0, {DUMMY_CARD, 2});
    f.deck({49, 50, 46});
    const auto& r = f.play(0, DUMMY_CARD);
    EXPECT_EQ(taken(r), Cards({49, 50}));
    std::string error;
    ASSERT_TRUE(playOutPlay(f.s, r, &error)) << error;
    EXPECT_EQ(position(f.s, 11), Cards({46}));
    EXPECT_EQ(row(f.s, 0, ROW_PI), Cards({49, 50}));
    EXPECT_EQ(f.s.fieldCardCount(), 13);
}

// One layout in which the local seat plays card 4, with the events expected from it. The text in
// what goes into every failure message, since all cases share one test.
struct EventCase {
    const char* what;
    std::vector<std::vector<CardId>> field;
    Cards deck;
    int localCardsLeft;  // besides the played card
    bool jjok, ppuk, ttadak, sweep;
};

TEST(PlayOut, RecognisesJjokPpukTtadakAndSweep) {
    // Card 4 is of month 1, as are 5, 6 and 7. It makes a jjok when the flip is its only partner,
    // a ppuk when one partner lies on the field and the flip is a third, and a ttadak when two lie
    // there and the flip is the fourth. The fifth case repeats the fourth with a single deck card,
    // and the last repeats the ppuk with no hand card left.
    const EventCase cases[] = {
        {"jjok", {{40}}, {5, 10, 11}, 3, true, false, false, false},
        {"ppuk", {{5}, {40}}, {6, 10, 11}, 3, false, true, false, false},
        {"ttadak", {{5, 6}, {40}}, {7, 10, 11}, 3, false, false, true, false},
        {"jjok that clears the field", {}, {5, 10, 11}, 3, true, false, false, true},
        {"clearing the field on the last flips shows no sweep", {}, {5}, 3, true, false, false, false},
        {"no event on the last turn", {{5}, {40}}, {6, 10, 11}, 0, false, false, false, false},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        f.field(c.field);
        f.deck(c.deck);
        f.hand(0, {4});
        // The fillers 20 to 22 are of a month found neither on the field nor in the deck. They
        // only keep this play from being the seat's last.
        for (int i = 0; i < c.localCardsLeft; ++i) f.s.m_nMyHandCard[1 + i] = 20 + i;
        const auto r = f.play(0, 4);
        PlayEvents events;
        std::string error;
        ASSERT_TRUE(playOutPlay(f.s, r, &error, &events)) << c.what << ": " << error;
        EXPECT_EQ(events.jjok, c.jjok) << c.what;
        EXPECT_EQ(events.ppuk, c.ppuk) << c.what;
        EXPECT_EQ(events.ttadak, c.ttadak) << c.what;
        EXPECT_EQ(events.sweep, c.sweep) << c.what;
        // Each event is reported twice, in the events output and in the counters kept in the
        // state, and the two must agree.
        EXPECT_EQ(f.s.m_nMyJjokCount, c.jjok ? 1 : 0) << c.what;
        EXPECT_EQ(f.s.m_nMyBbuckCount, c.ppuk ? 1 : 0) << c.what;
        // The month index counts from zero: card 4 gives 4 / 4 = 1.
        EXPECT_EQ(f.s.m_nMyBbuckMonths[1], c.ppuk ? 1 : 0) << c.what;
        EXPECT_EQ(f.s.m_nMyTtadakCount, c.ttadak ? 1 : 0) << c.what;
        EXPECT_EQ(f.s.m_nMySweepCount, c.sweep ? 1 : 0) << c.what;
    }
}

// The cards would make a ppuk: 4 on 5, then a flipped 6. Because the local player led, the other
// seat plays last in each round, so with both hands then empty this is the game's last turn and no
// event may count.
TEST(PlayOut, TheOtherPlayersLastTurnShowsNoEventWhenTheLocalPlayerLedAndIsOut) {
    EngineFixture f;  // the local player leads
    f.field({{5}, {40}});
    f.deck({6, 10, 11});
    f.hand(0, {});
    f.hand(1, {4});
    PlayEvents events;
    ASSERT_TRUE(playOutPlay(f.s, f.play(1, 4), nullptr, &events));
    EXPECT_FALSE(events.ppuk);
    EXPECT_EQ(f.s.m_nMyBbuckCount, 0);
}

// In a play of state 3 the next card is the replacement drawn for the bonus card, not a flip onto
// the field. It goes into the slot that 48 left, and the stolen pi is added after the bonus card.
TEST(PlayOut, BonusCardFromTheHandIsReplacedByTheDrawnCard) {
    EngineFixture f;
    f.hand(0, {2, 48, 3});
    f.hand(1, {4, CARD_NONE, 49});
    f.s.m_nYourHandCount = 2;
    f.pile(0, {22});
    f.pile(1, {23});
    std::string error;
    ASSERT_TRUE(playOutPlay(f.s, playRecord(kLocalId, 3, {48}, {30}, {}, {23}), &error)) << error;
    EXPECT_EQ(f.s.m_nMyHandCard[1], 30);
    EXPECT_EQ(row(f.s, 0, ROW_PI), Cards({22, 48, 23}));
    // The computer's bonus card already left its slot; the draw takes the first free one.
    f.s.m_nYourHandCard[2] = CARD_NONE;
    ASSERT_TRUE(playOutPlay(f.s, playRecord(COMPUTER_USER_ID, 3, {49}, {31}, {}, {22}), &error)) << error;
    EXPECT_EQ(f.s.m_nYourHandCard[1], 31);
    // One card left the hand and one was drawn, so the count stays at two.
    EXPECT_EQ(f.s.m_nYourHandCount, 2);
    EXPECT_EQ(row(f.s, 1, ROW_PI), Cards({49, 22}));
}

// Card 6 could take 4 or 5, so the record only asks. The played card and the flipped bonus lie on
// the pair until the answer comes, and the steal of 22 waits as well.
TEST(PlayOut, CaptureWaitsForTheSameCardChoice) {
    EngineFixture f;
    f.field({{4, 5}, {40}});
    f.deck({48, 30});
    f.hand(0, {6, 2});
    f.pile(1, {22});
    const auto first = f.play(0, 6);
    ASSERT_EQ(first.playState, _ePlayStateSelectCard);
    std::string error;
    ASSERT_TRUE(playOutPlay(f.s, first, &error)) << error;
    EXPECT_EQ(position(f.s, 0), Cards({4, 5, 6, 48}));  // nothing captured yet
    EXPECT_EQ(row(f.s, 1, ROW_PI), Cards({22}));
    // Only the played card met a pair, so the second pick is CARD_NONE. The answer arrives as a
    // separate record with its own playout function. 4, the card not picked, stays on the field.
    f.engine.completeSameCardChoice(5, CARD_NONE);
    ASSERT_TRUE(playOutSameCardChoice(f.s, f.sink.completions.back(), &error)) << error;
    EXPECT_EQ(position(f.s, 0), Cards({4}));
    EXPECT_EQ(row(f.s, 0, ROW_ANIMAL), Cards());
    EXPECT_EQ(row(f.s, 0, ROW_RIBBON), Cards({5}));
    EXPECT_EQ(row(f.s, 0, ROW_PI), Cards({48, 6, 22}));
    EXPECT_EQ(row(f.s, 1, ROW_PI), Cards());
}

// Choice 1 moves the September animal, card 32, to the pi row. The animal row closes the gap, so
// 12 follows 4 directly.
TEST(PlayOut, NineChoiceMovesTheAnimalAndMarksTheQuestionAnswered) {
    EngineFixture f;
    f.pile(1, {4, 32, 12});
    _tagRetSelectNine r{};
    r.userId = COMPUTER_USER_ID;
    r.choice = 1;
    ASSERT_TRUE(playOutNineChoice(f.s, r));
    EXPECT_EQ(row(f.s, 1, ROW_ANIMAL), Cards({4, 12}));
    EXPECT_EQ(row(f.s, 1, ROW_PI), Cards({32}));
    EXPECT_TRUE(f.s.m_bNineAnswered);
}

// A false return does not mean the state is untouched: card 9 is nowhere on the field, yet 4 is
// still captured. An unknown user id is also refused, and the message names the card that could
// not be found.
TEST(PlayOut, RecordsThatDoNotFitAreReported) {
    EngineFixture f;
    f.field({{5}});
    f.hand(0, {4});
    std::string error;
    EXPECT_FALSE(playOutPlay(f.s, playRecord(kLocalId, 1, {4}, {30}, {4, 9}), &error));
    EXPECT_NE(error.find("9"), std::string::npos);
    EXPECT_EQ(row(f.s, 0, ROW_ANIMAL), Cards({4}));  // what fits is applied
    EXPECT_FALSE(playOutPlay(f.s, playRecord(777, 1, {4}, {}, {}), &error));
    EXPECT_FALSE(playOutPlay(f.s, playRecord(kLocalId, 1, {31}, {}, {}, {41}), &error));
    EXPECT_NE(error.find("41"), std::string::npos);
}

TEST(PlayOut, ACaptureLongerThanTheRecordLeavesTheRestOnTheField) {
    // A bomb after three bonus flips whose flip then eats a ppuk: eleven cards, the
    // record lists ten; the last stays on the field and nothing is lost.
    EngineFixture f;
    f.field({{4}, {28, 29, 30}});
    f.hand(0, {5, 6, 7, 2});
    f.deck({48, 49, 50, 31, 10});
    const std::set<CardId> inPlay = {4, 28, 29, 30, 5, 6, 7, 2, 48, 49, 50, 31, 10};
    // Gives the opponent the other 38 of the 51 cards, so that the conservation check can pass
    // before the play. A card missing from inPlay would exist twice.
    for (CardId c = 0; c < kDeckCardCount; ++c) {
        if (!inPlay.count(c)) f.s.pilesOf(1).add(c);  // every other card: the opponent's
    }
    ASSERT_EQ(checkCardConservation(f.s), "");
    const auto& r = f.play(0, 5, 6, 7);
    // Three bonus cards, the bomb's three, field card 4, then 31 with 28, 29 and 30 make eleven.
    // The record ends at ten, so 30 is the one left.
    EXPECT_EQ(taken(r), Cards({48, 49, 50, 5, 6, 7, 4, 31, 28, 29}));
    std::string error;
    ASSERT_TRUE(playOutPlay(f.s, r, &error)) << error;
    EXPECT_GE(f.s.findOnField(30), 0);
    EXPECT_EQ(checkCardConservation(f.s), "");
}

TEST(PlayOut, ArbitraryRecordsNeverWriteOutsideTheState) {
    // Whatever a server sends is played out without a crash: random bodies, with card
    // fields drawn from a range around the card numbers.
    CDrand48 random(99);
    // Gives -5 to 64, so values below the first card and beyond the last, 50, both occur.
    auto card = [&] { return static_cast<int32_t>(random.lrand48() % 70) - 5; };
    for (int round = 0; round < 300; ++round) {
        EngineFixture f;
        _tagShuffleCard deal{};
        int32_t* words = reinterpret_cast<int32_t*>(&deal);
        for (size_t i = 0; i < sizeof(deal) / 4; ++i) words[i] = card();
        // The leader runs through -1, 0 and 1, so one deal in three names no seat.
        playOutDeal(f.s, deal, round % 3 - 1);
        for (int play = 0; play < 30; ++play) {
            _tagRetPlayCard r{};
            int32_t* w = reinterpret_cast<int32_t*>(&r);
            for (size_t i = 0; i < sizeof(r) / 4; ++i) w[i] = card();
            // The random fill also overwrote the user id. Without a real id in most rounds,
            // records would be refused before their cards were looked at. The state carries over
            // from play to play, which lets rows and positions fill towards their limits.
            r.userId = play % 3 == 0 ? 5 : EngineFixture::idOf(play % 2);
            r.playState = random.lrand48() % 14;
            if (random.lrand48() % 2) {
                playOutPlay(f.s, r);
            } else {
                playOutSameCardChoice(f.s, r);
            }
            _tagRetSelectNine nine{};
            nine.userId = EngineFixture::idOf(play % 2);
            nine.choice = card();
            playOutNineChoice(f.s, nine);
        }
        for (int p = 0; p < kFieldPositions; ++p) EXPECT_LE(f.s.checkBadakDepth(p), kFieldSlots);
        for (int seat = 0; seat < 2; ++seat) {
            for (int row = 0; row < kCapturedRows; ++row) EXPECT_LE(f.s.pilesOf(seat).depth(row), kCapturedRowSize);
        }
    }
}

// Every deck card must be found exactly once across the state and the cards passed as held aside.
// Each step breaks this in one way and undoes it where the next needs a clean start.
TEST(PlayOut, ConservationFindsMissingAndDoubledCards) {
    GameCardState s;
    for (CardId c = 0; c < kDeckCardCount; ++c) s.m_vDeck.push_back(c);
    EXPECT_EQ(checkCardConservation(s), "");
    s.m_nMyHandCard[0] = 7;
    EXPECT_NE(checkCardConservation(s).find("7 twice"), std::string::npos);
    s.m_nMyHandCard[0] = DUMMY_CARD;  // dummy cards are not deck cards
    s.m_vDeck.pop_back();
    EXPECT_EQ(checkCardConservation(s), "card 50 missing");
    // Card 50 was taken off the deck and would be missing. Naming it as held aside, with a count
    // of one, balances the check again.
    const CardId aside[1] = {50};
    EXPECT_EQ(checkCardConservation(s, aside, 1), "");
    s.m_nYourHandCard[3] = 60;  // no such card
    EXPECT_EQ(checkCardConservation(s, aside, 1), "card 60 out of range in other hand");
    s.m_nYourHandCard[3] = CARD_NONE;
    s.m_nYourBadakCard.appendToRow(ROW_PI, 50);  // the card held aside is also captured
    EXPECT_NE(checkCardConservation(s, aside, 1).find("50 twice"), std::string::npos);
}

}  // namespace
