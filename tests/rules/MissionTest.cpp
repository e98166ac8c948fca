/*
 * Checks the mission rules from the announced kind to the multiplier in the score.
 * fillMissionSlots turns a kind and the four cards sent with it into two columns of cards, one per
 * mission, and missionLayout picks the board from them. evaluateMission compares one column with
 * both captured piles and keeps no memory; its answer becomes lasting only when the caller passes
 * it through missionStateAfterFail or missionStateAfterSuccess. checkMission then reads those
 * states from a ScoreContext to give a side's multiplier.
 */
#include "rules/Mission.h"

#include <gtest/gtest.h>

#include <vector>

#include "RulesTestSupport.h"

namespace {

// For kinds whose cards are fixed by the kind itself, so what is sent plays no part.
const int32_t kNoCards[4] = {CARD_NONE, CARD_NONE, CARD_NONE, CARD_NONE};

// The slots are stored row first, so one mission is read downwards, empty rows included; the
// expected lists therefore need all five entries.
std::vector<CardId> column(const MissionSlots& slots, int m) {
    std::vector<CardId> cards;
    for (const auto& row : slots.card) cards.push_back(row[m]);
    return cards;
}

struct SlotCase {
    int32_t kind;
    int32_t cards[4];
    std::vector<CardId> column0, column1;
    MissionLayout layout;
};

// Kinds 0, 3 and 11 take the four cards of a month starting at kind x 4, so 3 gives 12 to 15.
// Kinds 16, 18 and 21 use the cards sent: the first three, all four, or two pairs split over the
// columns. Kinds 22 to 24 and -1 leave both columns empty whatever is sent.
TEST(Mission, KindsFillTheirSlotsAndPickTheBoardLayout) {
    const std::vector<CardId> none(5, CARD_NONE);
    const SlotCase cases[] = {
        {0, {-1, -1, -1, -1}, {0, 1, 2, 3, -1}, none, MissionLayout::Four},
        {3, {-1, -1, -1, -1}, {12, 13, 14, 15, -1}, none, MissionLayout::Four},
        {11, {-1, -1, -1, -1}, {44, 45, 46, 47, -1}, none, MissionLayout::Four},
        {12, {-1, -1, -1, -1}, {1, 5, 9, -1, -1}, none, MissionLayout::Three},
        {13, {-1, -1, -1, -1}, {21, 33, 37, -1, -1}, none, MissionLayout::Three},
        {14, {-1, -1, -1, -1}, {13, 17, 25, -1, -1}, none, MissionLayout::Three},
        {15, {-1, -1, -1, -1}, {4, 12, 29, -1, -1}, none, MissionLayout::Three},
        {16, {6, 30, 31, 40}, {6, 30, 31, -1, -1}, none, MissionLayout::Three},
        {18, {6, 30, 31, 40}, {6, 30, 31, 40, -1}, none, MissionLayout::Four},
        {19, {-1, -1, -1, -1}, {0, 8, 28, 40, 44}, none, MissionLayout::Five},
        {20, {-1, -1, -1, -1}, {32, 41, 47, -1, -1}, none, MissionLayout::Three},
        {21, {6, 30, 31, 40}, {6, 30, -1, -1, -1}, {31, 40, -1, -1, -1}, MissionLayout::TwoMissions},
        {22, {6, 30, 31, 40}, none, none, MissionLayout::None},
        {23, {6, 30, 31, 40}, none, none, MissionLayout::None},
        {24, {6, 30, 31, 40}, none, none, MissionLayout::None},
        {-1, {6, 30, 31, 40}, none, none, MissionLayout::None},
        // Cards the server sends that are no card numbers name nothing.
        {18, {6, 99, -7, 40}, {6, -1, -1, 40, -1}, none, MissionLayout::Two},
    };
    // In the last row the two bad numbers leave gaps: 6 and 40 keep rows 0 and 3, and the layout
    // goes by the number of cards, not by the last row used.
    for (const auto& c : cases) {
        const MissionSlots slots = fillMissionSlots(c.kind, c.cards);
        EXPECT_EQ(column(slots, 0), c.column0) << "kind " << c.kind;
        EXPECT_EQ(column(slots, 1), c.column1) << "kind " << c.kind;
        EXPECT_EQ(missionLayout(slots), c.layout) << "kind " << c.kind;
    }
    // Two missions of a pair each: the board's two-card layout only when column 1 is empty.
    const int32_t pair[4] = {6, 30, CARD_NONE, CARD_NONE};
    // Kind 21 alone does not make the two-mission board: with the second pair missing, the same
    // kind gives the plain two-card layout.
    EXPECT_EQ(missionLayout(fillMissionSlots(21, pair)), MissionLayout::Two);
}

TEST(Mission, TheForcedKindStartsAchievedByBothSides) {
    // Starting from 7 shows that both entries are really written, not left as they were.
    int32_t states[2] = {7, 7};
    initialMissionStates(23, states);
    EXPECT_EQ(states[0], MISSION_ACHIEVED_BY_SIDE0);
    EXPECT_EQ(states[1], MISSION_ACHIEVED_BY_SIDE1);
    // The same array is used again, so an ordinary kind must also clear the achieved states of the
    // forced one.
    initialMissionStates(3, states);
    EXPECT_EQ(states[0], MISSION_OPEN);
    EXPECT_EQ(states[1], MISSION_OPEN);
}

struct CheckCase {
    const char* what;
    std::vector<CardId> side0, side1;
    // The side holding each card, or -1 while neither has captured it.
    std::vector<int> marks;  // rows 0..3 of April
    bool fail;
    int succeeded;
};

// A mission fails as soon as both sides hold one of its cards, even with others still to be
// captured: 12 on side 0 and 14 on side 1 is enough. It succeeds only when one side has them all;
// three of four decides nothing.
TEST(Mission, APileCheckMarksHoldersAndDecidesOnlyWhenEveryCardIsOnOneSide) {
    const MissionSlots april = fillMissionSlots(3, kNoCards);  // 12, 13, 14, 15
    const CheckCase cases[] = {
        {"nothing captured", {}, {}, {-1, -1, -1, -1}, false, -1},
        {"three of four on side 0", {12, 13, 14}, {}, {0, 0, 0, -1}, false, -1},
        {"all four on side 0", {12, 13, 14, 15}, {}, {0, 0, 0, 0}, false, 0},
        {"all four on side 1", {}, {15, 12, 14, 13}, {1, 1, 1, 1}, false, 1},
        {"split with cards still out", {12}, {14}, {0, -1, 1, -1}, true, -1},
        {"split, all captured", {12, 13, 15}, {14}, {0, 0, 1, 0}, true, -1},
    };
    for (const auto& c : cases) {
        CapturedPiles p0, p1;
        for (CardId card : c.side0) p0.add(card);
        for (CardId card : c.side1) p1.add(card);
        const MissionCheck check = evaluateMission(april, 0, p0, p1);
        for (int r = 0; r < 4; ++r) EXPECT_EQ(check.mark[r], c.marks[static_cast<size_t>(r)]) << c.what << " row " << r;
        // April fills four rows. The empty fifth keeps -1 and must not stop four captured cards
        // from counting as complete.
        EXPECT_EQ(check.mark[4], -1) << c.what;
        EXPECT_EQ(check.fail, c.fail) << c.what;
        EXPECT_EQ(check.succeededSide, c.succeeded) << c.what;
        // The empty second column never decides anything.
        const MissionCheck other = evaluateMission(april, 1, p0, p1);
        // With no card to look for, "all on one side" would hold trivially, so an empty column has
        // to be ruled out explicitly.
        EXPECT_FALSE(other.fail) << c.what;
        EXPECT_EQ(other.succeededSide, -1) << c.what;
    }
}

TEST(Mission, OutcomesChangeStatesOnceAndAFailedMissionCanStillSucceed) {
    // A failure turns only an open mission.
    EXPECT_EQ(missionStateAfterFail(MISSION_OPEN), MISSION_FAILED);
    EXPECT_EQ(missionStateAfterFail(MISSION_FAILED), MISSION_FAILED);
    // An achieved mission stays achieved, even if its cards are later split between the sides.
    EXPECT_EQ(missionStateAfterFail(MISSION_ACHIEVED_BY_SIDE0), MISSION_ACHIEVED_BY_SIDE0);
    // A success turns an open or a failed mission (a stolen double pi reunites the cards), once.
    EXPECT_EQ(missionStateAfterSuccess(MISSION_OPEN, 1), MISSION_ACHIEVED_BY_SIDE1);
    EXPECT_EQ(missionStateAfterSuccess(MISSION_FAILED, 0), MISSION_ACHIEVED_BY_SIDE0);
    // The first side to succeed keeps the mission; a later success of the other side does not take
    // it over.
    EXPECT_EQ(missionStateAfterSuccess(MISSION_ACHIEVED_BY_SIDE1, 0), MISSION_ACHIEVED_BY_SIDE1);

    // The double pi: 32 and 41 with side 0 and 47 with side 1 fails; 47 stolen back succeeds.
    const MissionSlots ssangpi = fillMissionSlots(20, kNoCards);
    int32_t state = MISSION_OPEN;
    CapturedPiles p0 = pilesOf({32, 41});
    CapturedPiles p1 = pilesOf({47});
    MissionCheck check = evaluateMission(ssangpi, 0, p0, p1);
    ASSERT_TRUE(check.fail);
    state = missionStateAfterFail(state);
    // The card must leave side 1 before side 0 gets it. Left in both piles, it would still count
    // for side 1 and the split would not be undone.
    ASSERT_TRUE(p1.removeFromRow(ROW_PI, 47));
    p0.add(47);
    check = evaluateMission(ssangpi, 0, p0, p1);
    // The check sees only the piles as they are now, so the failure is gone from its answer; that
    // the mission once failed is kept in state alone.
    EXPECT_FALSE(check.fail);
    ASSERT_EQ(check.succeededSide, 0);
    EXPECT_EQ(missionStateAfterSuccess(state, check.succeededSide), MISSION_ACHIEVED_BY_SIDE0);
}

TEST(Mission, TwoMissionsWonByOneSideCountTheMultiplierTwice) {
    const int32_t cards[4] = {6, 30, 31, 40};
    // Column 0 holds 6 and 30, column 1 holds 31 and 40. Side 0 has all four cards, so it wins
    // both missions.
    const MissionSlots slots = fillMissionSlots(21, cards);
    const CapturedPiles p0 = pilesOf({6, 30, 31, 40});
    const CapturedPiles p1;
    ScoreContext ctx;
    ctx.piles[0] = &p0;
    ctx.piles[1] = &p1;
    ctx.missionMultiplier = 3;
    for (int m = 0; m < 2; ++m) {
        const MissionCheck check = evaluateMission(slots, m, p0, p1);
        ASSERT_EQ(check.succeededSide, 0) << m;
        // Each mission has its own entry in the context, which is what lets two wins by one side
        // count separately.
        ctx.missionState[m] = missionStateAfterSuccess(ctx.missionState[m], check.succeededSide);
    }
    // Each mission won multiplies by 3, so two give 3 x 3 = 9; a side without one gets the neutral
    // 1, not 0.
    EXPECT_EQ(checkMission(ctx, 0), 9);
    EXPECT_EQ(checkMission(ctx, 1), 1);
    // The forced kind: each side once, without a card.
    initialMissionStates(23, ctx.missionState);
    // Entry 0 now belongs to side 0 and entry 1 to side 1, so each gets a single 3. The piles are
    // unchanged, which shows that only the states count here.
    EXPECT_EQ(checkMission(ctx, 0), 3);
    EXPECT_EQ(checkMission(ctx, 1), 3);
    // No mission: the multiplier plays no part.
    initialMissionStates(22, ctx.missionState);
    // The multiplier in the context is still 3, but with no achieved state it is not applied.
    EXPECT_EQ(checkMission(ctx, 0), 1);
}

TEST(Mission, SlotsTellWhichCardsCarryTheBadge) {
    const MissionSlots april = fillMissionSlots(3, kNoCards);
    EXPECT_TRUE(april.holds(12));
    EXPECT_TRUE(april.holds(15));
    EXPECT_FALSE(april.holds(16));
    // The unused rows hold CARD_NONE themselves, so a bare comparison would find it; an empty card
    // must never carry the badge.
    EXPECT_FALSE(april.holds(CARD_NONE));
}

}  // namespace
