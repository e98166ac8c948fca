// Rebuilding a play of the other seat that a table missed, from the rejoin answer: the
// played and flipped cards come from what is new on the server's field and piles, the
// captures from the referee; a play the rules cannot read, or no reading that gives the
// server's cards, is left to the caller.
#include "rules/MissedPlay.h"

#include <gtest/gtest.h>

#include <set>

#include "EngineFixture.h"
#include "rules/PlayOut.h"

namespace {

using Cards = std::vector<CardId>;

struct MissedCase {
    const char* name;
    Cards serverField;   // the record's field after the missed play
    Cards serverTaken;   // the other seat's captured cards after it
    Cards played;        // the played cards of the rebuilt record, in order (empty: none rebuilt)
    Cards flipped;       // its nextCards
    Cards ownPilesLeft;  // the local piles after it is played out
};

// The rejoin answer holding the server's field (one card a position) and the other seat's cards.
_tagRetRejoinGame rejoinRecord(const Cards& serverField, const Cards& serverTaken) {
    _tagRetRejoinGame r{};
    r.result = 1;
    r.turnUserId = kLocalId;
    std::fill(std::begin(r.takenCards), std::end(r.takenCards), CARD_NONE);
    std::fill(&r.field[0][0], &r.field[0][0] + 72, CARD_NONE);
    for (size_t i = 0; i < serverField.size(); ++i) r.field[i][0] = serverField[i];
    for (size_t i = 0; i < serverTaken.size(); ++i) r.takenCards[i] = serverTaken[i];
    return r;
}
std::set<CardId> fieldOf(const GameCardState& s) {
    std::set<CardId> out;
    for (const auto& p : s.m_nBadakCard)
        for (CardId c : p)
            if (c != CARD_NONE) out.insert(c);
    return out;
}
std::set<CardId> pileOf(const GameCardState& s, int seat) {
    std::set<CardId> out;
    for (const auto& row : s.pilesOf(seat).rows)
        for (CardId c : row)
            if (c != CARD_NONE) out.insert(c);
    return out;
}

// The table before the play: January 0, February 4, two Marches 8 and 9, April 12 on the
// field; the local player holds the June pi 22 and 23, the other seat the May animal 16.
template <class Case>
class RejoinTable : public ::testing::TestWithParam<Case> {
protected:
    RejoinTable() {
        f.field({{0}, {4}, {8, 9}, {12}});
        f.pile(0, {22, 23});
        f.pile(1, {16});
        f.s.m_nYourHandCount = 5;
    }
    EngineFixture f;
};
using MissedPlay = RejoinTable<MissedCase>;

TEST_P(MissedPlay, TheRebuiltPlayLeavesTheServersCards) {
    const MissedCase& c = GetParam();
    const std::optional<_tagRetPlayCard> play =
        rebuildMissedPlay(f.s, COMPUTER_USER_ID, rejoinRecord(c.serverField, c.serverTaken));
    if (c.played.empty()) {
        EXPECT_FALSE(play) << c.name;
        return;
    }
    ASSERT_TRUE(play) << c.name;
    EXPECT_EQ(play->userId, COMPUTER_USER_ID);
    EXPECT_EQ(play->playState, _ePlayStateNormal);
    EXPECT_EQ(listOf(play->playedCards, 3), c.played) << c.name;
    EXPECT_EQ(listOf(play->nextCards, 4), c.flipped) << c.name;
    // Played out as the table will, it gives what the server holds.
    GameCardState after = f.s;
    std::string error;
    ASSERT_TRUE(playOutPlay(after, *play, &error)) << c.name << ": " << error;
    EXPECT_EQ(fieldOf(after), std::set<CardId>(c.serverField.begin(), c.serverField.end())) << c.name;
    EXPECT_EQ(pileOf(after, 1), std::set<CardId>(c.serverTaken.begin(), c.serverTaken.end())) << c.name;
    EXPECT_EQ(pileOf(after, 0), std::set<CardId>(c.ownPilesLeft.begin(), c.ownPilesLeft.end())) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MissedPlay,
                         ::testing::Values(
                             // July 30 onto nothing, November 40 flipped onto nothing: nothing taken, both laid.
                             MissedCase{"NothingTaken", {0, 4, 8, 9, 12, 30, 40}, {16}, {30}, {40}, {22, 23}},
                             // January 1 takes 0, July 30 flipped onto nothing. Which was played is not told:
                             // either reading leaves the same cards, and the first that does is taken.
                             MissedCase{"OneCapture", {4, 8, 9, 12, 30}, {16, 0, 1}, {30}, {1}, {22, 23}},
                             // April 13 played onto 12 and 14 of the same month flipped: a ppuk, all three stay.
                             MissedCase{"Ppuk", {0, 4, 8, 9, 12, 13, 14}, {16}, {13}, {14}, {22, 23}},
                             // Jjok: July 30 onto nothing and 31 of its month flipped onto it: both taken, and
                             // one pi stolen from the local player.
                             MissedCase{"Jjok", {0, 4, 8, 9, 12}, {16, 30, 31, 23}, {30}, {31}, {22}},
                             // After a bomb the other seat plays a dummy card: only the flip 5 is new; it takes 4.
                             MissedCase{
                                 "DummyCardAndAFlipThatTakes", {0, 8, 9, 12}, {16, 4, 5}, {DUMMY_CARD}, {5}, {22, 23}},
                             // A bomb: January 1, 2 and 3 onto 0 take the month and a pi; 30 flipped onto nothing.
                             MissedCase{"Bomb", {4, 8, 9, 12, 30}, {16, 0, 1, 2, 3, 23}, {1, 2, 3}, {30}, {22}},
                             // Three new cards: no reading the rules give.
                             MissedCase{"ThreeNewCards", {0, 4, 8, 9, 12, 30, 40, 44}, {16}, {}, {}, {}},
                             // February 4 gone from the field and March 10 taken alone: no play of 10 or 30 does that.
                             MissedCase{"NoReadingFits", {0, 8, 9, 12, 30}, {16, 10}, {}, {}, {}}),
                         [](const auto& param) { return std::string(param.param.name); });

// The other seat's same-card choice completed from the rejoin answer. Before it, March 10
// was played onto 8 and 9 (the choice between them open), July 30 flipped onto nothing, and
// the play stole the local June pi 23 (pending until the choice is made).
struct ChoiceCase {
    const char* name;
    Cards serverField;  // the record's field after the choice
    Cards serverTaken;  // the other seat's captured cards after it
    Cards captured;     // the completion's captures, in card order (empty: none built)
};

using MissedSameCardChoice = RejoinTable<ChoiceCase>;

TEST_P(MissedSameCardChoice, TheCompletionLeavesTheServersCards) {
    const ChoiceCase& c = GetParam();
    f.field({{0}, {4}, {8, 9, 10}, {12}, {30}});
    f.s.m_nPendingStealUserId = COMPUTER_USER_ID;
    f.s.m_nPendingStolenPi[0] = 23;
    const std::optional<_tagRetPlayCard> choice =
        completeMissedSameCardChoice(f.s, COMPUTER_USER_ID, rejoinRecord(c.serverField, c.serverTaken));
    if (c.captured.empty()) {
        EXPECT_FALSE(choice) << c.name;
        return;
    }
    ASSERT_TRUE(choice) << c.name;
    EXPECT_EQ(choice->userId, COMPUTER_USER_ID);
    EXPECT_EQ(choice->playState, _ePlayStateNormal);
    EXPECT_EQ(listOf(choice->takenCards, 10), c.captured) << c.name;
    EXPECT_EQ(listOf(choice->playedCards, 3), Cards{}) << c.name;
    EXPECT_EQ(listOf(choice->stolenPi, 10), Cards{}) << "the steal is the asking play's";
    EXPECT_EQ(choice->handChoice[0], CARD_NONE);
    EXPECT_EQ(choice->flipChoice[0], CARD_NONE);
    GameCardState after = f.s;
    std::string error;
    ASSERT_TRUE(playOutSameCardChoice(after, *choice, &error)) << c.name << ": " << error;
    EXPECT_EQ(fieldOf(after), std::set<CardId>(c.serverField.begin(), c.serverField.end())) << c.name;
    EXPECT_EQ(pileOf(after, 1), std::set<CardId>(c.serverTaken.begin(), c.serverTaken.end())) << c.name;
    EXPECT_EQ(pileOf(after, 0), std::set<CardId>{22}) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, MissedSameCardChoice,
                         ::testing::Values(
                             // 9 chosen: 9 and 10 taken, 8 stays; the pending pi 23 goes with them.
                             ChoiceCase{"TheSecondCandidate", {0, 4, 8, 12, 30}, {16, 9, 10, 23}, {9, 10}},
                             ChoiceCase{"TheFirstCandidate", {0, 4, 9, 12, 30}, {16, 8, 10, 23}, {8, 10}},
                             // The server's field still holds every card: nothing to complete.
                             ChoiceCase{"NothingLeftTheField", {0, 4, 8, 9, 10, 12, 30}, {16, 23}, {}},
                             // 8 gone from the field but not among the other's cards: the server holds something else.
                             ChoiceCase{"AGoneCardTheOtherDoesNotHold", {0, 4, 9, 12, 30}, {16, 10, 23}, {}},
                             // The right cards gone, but the server's piles miss the stolen pi.
                             ChoiceCase{"TheStealMissingFromTheServersPiles", {0, 4, 9, 12, 30}, {16, 8, 10}, {}}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
