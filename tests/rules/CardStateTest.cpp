/*
 * Lays cards straight into a GameCardState and checks what its field, hand, pile and reset methods
 * make of them. The helpers write the arrays without the state's own move methods, so a test can
 * start from a table with gaps or several months mixed. Expected values rest on four consecutive
 * ids sharing a month: 20 to 23 are June. The random-walk test works on CapturedPiles alone and
 * recounts its rows after each change.
 */
#include "rules/CardState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// An empty inner list still uses up a position, so in {{0, 1}, {}, {20}} card 20 lands at position
// 2. Slots that are not listed keep what they held.
void layField(GameCardState& s, std::initializer_list<std::initializer_list<CardId>> positions) {
    int p = 0;
    for (const auto& cards : positions) {
        int slot = 0;
        for (CardId c : cards) s.m_nBadakCard[p][slot++] = c;
        ++p;
    }
}

// Fills from slot 0 and leaves later slots alone. CARD_NONE may be passed to make a gap.
void setHand(GameCardState& s, std::initializer_list<CardId> cards) {
    int i = 0;
    for (CardId c : cards) s.m_nMyHandCard[i++] = c;
}

TEST(CardState, FieldLookUps) {
    GameCardState s;
    layField(s, {{0, 1}, {}, {20}, {44, 45, 47, 48, 49, 50}});
    // The result is the field position holding the card's month, not the month itself: 22 is June
    // and finds 20 at position 2.
    EXPECT_EQ(s.checkUserToBadak(3), 0);
    EXPECT_EQ(s.checkUserToBadak(22), 2);
    EXPECT_EQ(s.checkUserToBadak(46), 3);
    EXPECT_EQ(s.checkUserToBadak(8), -1);
    EXPECT_EQ(s.checkUserToBadak(48), -1);  // bonus cards have no field month
    EXPECT_EQ(s.checkUserToBadak(DUMMY_CARD), -1);
    EXPECT_EQ(s.checkBadakDepth(0), 2);
    EXPECT_EQ(s.checkBadakDepth(1), 0);
    EXPECT_EQ(s.checkBadakDepth(3), 6);  // a ppuk with the three bonus cards on it
    // A depth of 0 for position -1 lets a failed checkUserToBadak result be passed straight in.
    EXPECT_EQ(s.checkBadakDepth(-1), 0);
    EXPECT_EQ(s.checkBadakEmptyPos(), 1);
    // Slot 0 alone decides whether a position is free, so one card in each leaves no empty
    // position and the answer is -1.
    for (int p = 0; p < kFieldPositions; ++p) s.m_nBadakCard[p][0] = 2 * p;
    EXPECT_EQ(s.checkBadakEmptyPos(), -1);
}

TEST(CardState, CheckOverlapRegroupsTheDealtFieldByMonth) {
    GameCardState s;
    // The deal lays one card per position; 1 and 3 share January, 21 June with 20.
    layField(s, {{0}, {20}, {1}, {12}, {21}, {3}, {40}, {33}});
    // A month gathers at the first position that shows it: 1 and 3 move to position 0 behind card
    // 0, and 21 moves to position 1 behind 20. Months lying alone stay where they were dealt.
    s.checkOverlap();
    EXPECT_EQ(s.m_nBadakCard[0][0], 0);
    EXPECT_EQ(s.m_nBadakCard[0][1], 1);
    EXPECT_EQ(s.m_nBadakCard[0][2], 3);
    EXPECT_EQ(s.m_nBadakCard[1][0], 20);
    EXPECT_EQ(s.m_nBadakCard[1][1], 21);
    EXPECT_EQ(s.m_nBadakCard[2][0], CARD_NONE);  // moved away, the position stays free
    EXPECT_EQ(s.m_nBadakCard[3][0], 12);
    EXPECT_EQ(s.m_nBadakCard[6][0], 40);
    EXPECT_EQ(s.m_nBadakCard[7][0], 33);
    // Eight cards went in, so eight here means that regrouping neither lost nor doubled one.
    EXPECT_EQ(s.fieldCardCount(), 8);
}

TEST(CardState, CheckOverlapKeepsTheFourCardsLeftAfterAFieldPresident) {
    GameCardState s;
    layField(s, {{CARD_NONE}, {4}, {CARD_NONE}, {0}});  // January was moved out: its slots are empty
    // Two empty positions must not be grouped as if they shared a month, nor end the scan before
    // card 0 at position 3.
    s.checkOverlap();
    EXPECT_EQ(s.fieldCardCount(), 2);
    EXPECT_EQ(s.m_nBadakCard[1][0], 4);
    EXPECT_EQ(s.m_nBadakCard[3][0], 0);
}

TEST(CardState, ArrangeClosesGapsInFieldAndHand) {
    GameCardState s;
    layField(s, {{CARD_NONE, 5, CARD_NONE, 6}});
    // Closing gaps keeps the order of the cards, here 5 before 6, and gives checkBadakDepth an
    // unbroken run from slot 0.
    s.arrangeBadak();
    EXPECT_EQ(s.m_nBadakCard[0][0], 5);
    EXPECT_EQ(s.m_nBadakCard[0][1], 6);
    EXPECT_EQ(s.checkBadakDepth(0), 2);
    setHand(s, {CARD_NONE, 7, DUMMY_CARD, CARD_NONE, 9});
    // A dummy card holds its place like a real one, so three cards remain and handCardCount
    // includes it.
    s.arrangeMyHand();
    EXPECT_EQ(s.m_nMyHandCard[0], 7);
    EXPECT_EQ(s.m_nMyHandCard[1], DUMMY_CARD);
    EXPECT_EQ(s.m_nMyHandCard[2], 9);
    EXPECT_EQ(s.m_nMyHandCard[3], CARD_NONE);
    EXPECT_EQ(s.handCardCount(0), 3);
}

TEST(CardState, CapturedDepthOfAFullRowIsTwentyEightOnBothSides) {
    GameCardState s;
    for (int i = 0; i < kCapturedRowSize; ++i) {
        EXPECT_TRUE(s.m_nMyBadakCard.appendToRow(ROW_PI, i));
        EXPECT_TRUE(s.m_nYourBadakCard.appendToRow(ROW_PI, i));
    }
    EXPECT_FALSE(s.m_nMyBadakCard.appendToRow(ROW_PI, 30));  // full: nothing stored
    EXPECT_EQ(s.checkMyBadakDepth(ROW_PI), 28);
    EXPECT_EQ(s.checkYourBadakDepth(ROW_PI), 28);
}

// The depths, card bits and pi worth the piles keep must match their rows after any
// mix of captures, steals and the September animal's move.
TEST(CardState, CapturedPilesKeepTheirCountsThroughEveryChange) {
    CapturedPiles piles;
    // A fixed seed makes the sequence repeat on each run, so the step printed by a failure can be
    // reached again. The unsigned arithmetic wraps by definition.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % range);
    };
    for (int step = 0; step < 3000; ++step) {
        // The same card can come up many times and be offered to more than one row, which a real
        // game would not do. The kept counts must still agree with the rows.
        const CardId card = next(kDeckCardCount);
        switch (next(4)) {
            case 0: piles.add(card); break;
            case 1: piles.appendToRow(ROW_PI, card); break;  // a stolen pi or a bonus card
            case 2: piles.removeFromRow(next(kCapturedRows), card); break;
            default: piles.moveSeptemberAnimalToPi(); break;
        }
        // Clears at steps 499, 999 and so on, before the checks, so the emptied piles are verified
        // too and later steps refill them.
        if (step % 500 == 499) piles.clear();
        for (int row = 0; row < kCapturedRows; ++row) {
            // Counting stops at the first CARD_NONE, so a gap left by a removal would show up as a
            // depth mismatch.
            int depth = 0;
            while (depth < kCapturedRowSize && piles.rows[row][depth] != CARD_NONE) ++depth;
            ASSERT_EQ(piles.depth(row), depth) << "step " << step << " row " << row;
            for (CardId c = 0; c < kDeckCardCount; ++c) {
                const bool listed = std::find(piles.rows[row], piles.rows[row] + depth, c) != piles.rows[row] + depth;
                ASSERT_EQ(piles.rowContains(row, c), listed) << "step " << step << " card " << c;
            }
        }
        int worth = 0;
        for (int i = 0; i < piles.depth(ROW_PI); ++i) worth += piWorth(piles.rows[ROW_PI][i]);
        ASSERT_EQ(piles.piCount(), worth) << "step " << step;
    }
}

// Expected answers for one hand card. checkFixed has no field because the test expects it to be
// the opposite of checkFirst.
struct MarkCase {
    const char* what;
    CardId card;
    bool first, two, three, able, badak2;
};

TEST(CardState, HandMarkTests) {
    GameCardState s;
    setHand(s, {4, 5, 6, 12, 13, 20, 0, 48});
    layField(s, {{7}, {21, 22}, {1}});
    s.m_nYourBadakCard.add(3);  // a January card was captured
    const MarkCase cases[] = {
        {"three of February, February on the field", 4, true, false, true, true, false},
        {"two of April, April absent", 12, true, true, false, false, false},
        {"one of June, the field holds two of June", 20, true, false, false, true, true},
        {"January was captured already", 0, false, false, false, true, false},
        {"bonus card", 48, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.checkFirst(c.card), c.first) << c.what;
        EXPECT_EQ(s.checkFixed(c.card), !c.first) << c.what;
        EXPECT_EQ(s.check2Card(c.card), c.two) << c.what;
        EXPECT_EQ(s.check3Card(c.card), c.three) << c.what;
        // Able asks for a field card of the same month, while checkBadak2Card wants two: card 4
        // meets 7 alone, but card 20 meets 21 and 22.
        EXPECT_EQ(s.checkAble(c.card), c.able) << c.what;
        EXPECT_EQ(s.checkBadak2Card(c.card), c.badak2) << c.what;
    }
}

TEST(CardState, ResetKeepsSeatsAndLeader) {
    GameCardState s;
    s.seatUserId[0] = 11;
    s.seatMoney[0] = 500;
    s.m_nFirstUserId = 11;
    s.m_nGoCount[1] = 2;
    s.m_vDeck = {1, 2, 3};
    s.m_nMyBadakCard.add(0);
    // The leader has to outlive the reset because the next deal starts from it, while go counts,
    // deck and piles belong to the finished game.
    s.resetForNewGame();
    EXPECT_EQ(s.seatUserId[0], 11);
    EXPECT_EQ(s.seatMoney[0], 500);
    EXPECT_EQ(s.m_nFirstUserId, 11);
    EXPECT_EQ(s.m_nGoCount[1], 0);
    EXPECT_TRUE(s.m_vDeck.empty());
    EXPECT_EQ(s.m_nMyBadakCard.depth(ROW_LIGHT), 0);
}

}  // namespace
