// What the strong opponent reads from the other seat's plays: the plays a table
// records, the cards a shake showed, and how the sampled other hand follows the
// evidence without ever depending on the hidden cards themselves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "EngineFixture.h"
#include "RulesTestSupport.h"
#include "rules/HeadlessTable.h"
#include "rules/OpponentStrong.h"
#include "rules/PlayOut.h"

namespace {

using Cards = std::vector<CardId>;

uint64_t bitsOf(const Cards& cards) {
    uint64_t bits = 0;
    for (CardId card : cards) bits |= cardBit(card);
    return bits;
}

TEST(OpponentPlayHistory, RecordsHandPlaysOnlyWhileAskedAndClearsWithTheGame) {
    EngineFixture f;
    f.field({{41}, {9}, {17}});
    f.pile(1, {3});
    f.hand(1, {40, 2});
    f.deck({30, 31});
    f.s.m_nTurnUserId = COMPUTER_USER_ID;

    ASSERT_TRUE(playOutPlay(f.s, f.play(1, 2)));  // not recording: nothing kept
    EXPECT_EQ(f.s.m_playHistory.count, 0);

    CStrongOpponent strong(cappedSearch(1, 2));
    f.engine.setComputerOpponent(&strong);  // an opponent that reads the plays turns recording on
    ASSERT_TRUE(f.s.m_playHistory.recording);
    const uint64_t fieldBefore = bitsOf({41, 9, 17, 2, 30});  // 30 was flipped by the first play
    ASSERT_TRUE(playOutPlay(f.s, f.play(1, 40)));
    ASSERT_EQ(f.s.m_playHistory.count, 1);
    const HandPlayMemory& memory = f.s.m_playHistory.plays[0];
    EXPECT_EQ(memory.seat, 1);
    EXPECT_EQ(memory.cards[0], 40);
    EXPECT_EQ(memory.cards[1], -1);
    EXPECT_EQ(memory.fieldBefore, fieldBefore);  // the field as it lay before the capture
    EXPECT_EQ(memory.pilesBefore, bitsOf({3}));
    EXPECT_NE(capturedBits(f.s, 1) & cardBit(41), 0u);  // the capture itself was played out

    // Many plays never write past the end; a new game forgets them and keeps recording.
    for (int i = 0; i < PlayHistory::kMaxPlays + 5; ++i) {
        const int32_t cards[3] = {DUMMY_CARD, CARD_NONE, CARD_NONE};
        rememberHandPlay(f.s, 0, cards);
    }
    EXPECT_EQ(f.s.m_playHistory.count, PlayHistory::kMaxPlays);
    const int32_t shown[3] = {12, 13, 14};
    rememberShown(f.s, 0, shown);
    f.s.resetForNewGame();
    EXPECT_EQ(f.s.m_playHistory.count, 0);
    EXPECT_EQ(f.s.m_playHistory.shown[0], 0u);
    EXPECT_TRUE(f.s.m_playHistory.recording);

    f.engine.setComputerOpponent(nullptr);  // back to the slot opponent: nothing is recorded
    EXPECT_FALSE(f.s.m_playHistory.recording);
}

// A whole game with the strong opponent seated: every play record the table handled
// is in the history, each with the field and piles of its time.
TEST(OpponentPlayHistory, AWholeGameKeepsEveryHandPlay) {
    CDrand48 random(5);
    int64_t deal = 0;
    CHeadlessTable table(
        random, [&] { return 900 + deal++; }, 1001, 1'000'000'000, 100);
    CStrongOpponent strong(cappedSearch(3, 4));
    table.engine().setComputerOpponent(&strong);
    const GameOutcome outcome = table.playGame();
    ASSERT_TRUE(outcome.problems.empty()) << outcome.problems.front();
    const PlayHistory& history = table.state().m_playHistory;
    EXPECT_EQ(history.count, std::min(outcome.plays, PlayHistory::kMaxPlays));
    int perSeat[2] = {0, 0};
    for (int t = 0; t < history.count; ++t) {
        const HandPlayMemory& memory = history.plays[t];
        ASSERT_TRUE(memory.seat == 0 || memory.seat == 1);
        ++perSeat[memory.seat];
        EXPECT_EQ(memory.fieldBefore & memory.pilesBefore, 0u) << t;
        EXPECT_EQ(memory.fieldBefore & cardBit(memory.cards[0]), 0u) << t;  // the played card came from a hand
    }
    EXPECT_GT(perSeat[0], 0);
    EXPECT_GT(perSeat[1], 0);
}

// After the computer's shake the two cards it still holds are seen by the table;
// the rest of its hand stays face down, and every sample keeps the shown cards there.
TEST(OpponentView, CardsShownByAShakeStayFaceUpInTheOtherHand) {
    struct ShakeOnce : IOpponent {
        OpponentLevel level() const override { return OpponentLevel::Slot; }
        CardId chooseCard(const GameCardState&, int) override { return 14; }
        bool shake(const GameCardState&, int, const int32_t (&)[3]) override { return true; }
        bool bomb(const GameCardState&, int, const int32_t (&)[3]) override { return true; }
        bool playOnWithPresident(const GameCardState&, int) override { return true; }
        bool moveSeptemberAnimal(const GameCardState&, int) override { return true; }
        bool go(const GameCardState&, int) override { return false; }
        int sameCardPick(const GameCardState&, int, const int32_t (&)[2]) override { return 0; }
    } shaker;
    EngineFixture f;
    f.field({{40}});
    f.deck({30, 31, 33, 34});
    f.hand(1, {12, 13, 14, 2, 5});
    f.hand(0, {20, 21, 22});
    f.engine.setComputerOpponent(&shaker);
    f.engine.SingleModeAISelectCard();
    ASSERT_TRUE(f.s.m_bShakeAniPending);

    const GameCardState view = visibleTo(f.s, 0);
    EXPECT_EQ(listOf(view.m_nYourHandCard, 2), Cards({12, 13}));
    EXPECT_EQ(view.m_nYourHandCard[2], CARD_NONE);  // the shaken card waits to be played
    EXPECT_EQ(view.m_nYourHandCard[3], FACE_DOWN_CARD);
    EXPECT_EQ(view.m_nYourHandCard[4], FACE_DOWN_CARD);

    CStrongOpponent strong(cappedSearch(2, 1));
    for (int round = 0; round < 10; ++round) {
        const GameCardState world = strong.sampleWorld(view, 0);
        EXPECT_EQ(world.m_nYourHandCard[0], 12);
        EXPECT_EQ(world.m_nYourHandCard[1], 13);
        for (int i = 3; i < 5; ++i) {
            const CardId card = world.m_nYourHandCard[i];
            EXPECT_TRUE(card != 12 && card != 13 && card != 14 && isRegularCard(card)) << card;
        }
        for (CardId card : world.m_vDeck) EXPECT_TRUE(card != 12 && card != 13) << card;
    }
}

// Seen from the computer's seat: the local seat threw December's pi (47) while the
// field held January, February and March cards, so it very likely held none of
// those months. With the history read, far fewer sampled hands hold one.
struct ThrownCard {
    EngineFixture f;
    ThrownCard() {
        f.field({{0}, {4}, {8}});
        f.s.m_playHistory.recording = true;
        const int32_t thrown[3] = {47, CARD_NONE, CARD_NONE};
        rememberHandPlay(f.s, 0, thrown);
        f.s.m_nBadakCard[3][0] = 47;
        f.hand(1, {16, 20, 24, 28, 32});
        f.hand(0, {1, 12, 13, 36, 37});
        f.deck({2,  3,  5,  6,  7,  9,  10, 11, 14, 15, 17, 18, 19, 21, 22, 23, 25, 26, 27,
                29, 30, 31, 33, 34, 35, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 49, 50});
    }
};

double shareOfHandsWithAnEarlyMonth(const GameCardState& view, int handCandidates) {
    StrongOpponentSettings settings = cappedSearch(11, 1);
    settings.handCandidates = handCandidates;
    CStrongOpponent strong(settings);
    int holding = 0;
    const int rounds = 400;
    for (int round = 0; round < rounds; ++round) {
        const GameCardState world = strong.sampleWorld(view, 1);
        bool early = false;
        for (int i = 0; i < kHandSize; ++i)
            early = early || (isRegularCard(world.m_nMyHandCard[i]) && world.m_nMyHandCard[i] < 12);
        holding += early ? 1 : 0;
    }
    return static_cast<double>(holding) / rounds;
}

TEST(OpponentEvidence, AThrownCardMakesHandsThatCouldHaveCapturedRare) {
    ThrownCard t;
    const GameCardState view = visibleTo(t.f.s, 1);
    const double uniform = shareOfHandsWithAnEarlyMonth(view, 1);
    const double weighed = shareOfHandsWithAnEarlyMonth(view, 32);
    // Nine of the forty-one unseen cards are of those months: about four hands in five
    // of five cards hold one when every hand is drawn alike.
    EXPECT_GT(uniform, 0.65);
    EXPECT_LT(weighed, uniform / 2);
}

// The history is visible: with it the same, the hidden cards dealt three ways still
// give one choice, and the search did weigh the other hand by the history.
TEST(OpponentVisibleInformation, WithAHistoryHiddenCardsDoNotChangeTheStrongChoice) {
    const Cards orders[3][2] = {
        {{1, 12, 13, 36, 37}, {2,  3,  5,  6,  7,  9,  10, 11, 14, 15, 17, 18, 19, 21, 22, 23, 25, 26, 27,
                               29, 30, 31, 33, 34, 35, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 49, 50}},
        {{2, 3, 5, 6, 7}, {1,  12, 13, 36, 37, 9,  10, 11, 14, 15, 17, 18, 19, 21, 22, 23, 25, 26, 27,
                           29, 30, 31, 33, 34, 35, 38, 39, 40, 41, 42, 43, 44, 45, 46, 48, 49, 50}},
        {{50, 49, 48, 46, 45}, {44, 43, 42, 41, 40, 39, 38, 35, 34, 33, 31, 30, 29, 27, 26, 25, 23, 22, 21,
                                19, 18, 17, 15, 14, 11, 10, 9,  7,  6,  5,  3,  2,  1,  12, 13, 36, 37}},
    };
    std::vector<Cards> played;
    for (const auto& order : orders) {
        ThrownCard t;
        t.f.hand(0, order[0]);
        t.f.deck(order[1]);
        t.f.s.m_nTurnUserId = COMPUTER_USER_ID;
        CStrongOpponent strong(cappedSearch(9, 30));
        t.f.engine.setComputerOpponent(&strong);
        ASSERT_EQ(t.f.s.m_playHistory.count, 1);  // seating it kept the history
        t.f.engine.SingleModeAISelectCard();
        ASSERT_EQ(t.f.sink.plays.size(), 1u);
        played.push_back(listOf(t.f.sink.plays[0].playedCards, 3));
        EXPECT_EQ(strong.lastIterations(), 30);
    }
    EXPECT_EQ(played[0], played[1]);
    EXPECT_EQ(played[0], played[2]);
}

}  // namespace
