#pragma once
// The mission of an online game: which cards it names (up to five in each of two missions),
// how the mission board lays them out, and who achieves or fails each mission as the
// captured piles change. Pure functions of plain values; the table draws what they say.
#include <cstdint>

#include "rules/CapturedPiles.h"
#include "rules/Card.h"
#include "rules/Scoring.h"

constexpr int kMissionRows = 5;
constexpr int kMissionColumns = 2;  // column 1 only when a game carries two missions
constexpr int32_t MISSION_KIND_TWO_MISSIONS = 21;
constexpr int32_t MISSION_KIND_NONE = 22;
constexpr int32_t MISSION_KIND_FORCED = 23;

struct MissionSlots {
    CardId card[kMissionRows][kMissionColumns];
    MissionSlots();
    bool holds(CardId card) const;  // the card is named by either mission
};

// The slots of a mission kind: 0..11 the four cards of that month, 12 red poem ribbons,
// 13 blue ribbons, 14 grass ribbons, 15 godori, 16/17 missionCards[0..2], 18 [0..3],
// 19 the five lights, 20 the three double pi, 21 two missions of two cards, 22 none,
// 23 forced (no cards); other kinds fill nothing.
MissionSlots fillMissionSlots(int32_t kind, const int32_t (&missionCards)[4]);

// The mission states a game starts from: both open, except the forced kind, which is
// achieved by side 0 (mission 0) and side 1 (mission 1) from the start.
void initialMissionStates(int32_t kind, int32_t (&states)[2]);

enum class MissionLayout { None, Two, Three, Four, Five, TwoMissions };
// The board layout the filled slots call for; the last matching test decides: five cards;
// row 4 empty: four when row 3 is filled, else three; row 2 empty: two; column 1 row 0
// filled: two missions; row 0 empty: none.
MissionLayout missionLayout(const MissionSlots& slots);

// What one look at the piles says about a mission.
struct MissionCheck {
    int8_t mark[kMissionRows];  // per row: -1 nobody holds the card (or no card), 0 or 1 the holder
    bool fail = false;          // cards are held by both sides
    int succeededSide = -1;     // 0 or 1: every card is held, all by that side
};
MissionCheck evaluateMission(const MissionSlots& slots, int mission, const CapturedPiles& side0,
                             const CapturedPiles& side1);

// The new state of a mission after an outcome: a failure only turns an open mission to
// failed; a success turns an open or failed mission to the winner's mark, once.
int32_t missionStateAfterFail(int32_t state);
int32_t missionStateAfterSuccess(int32_t state, int side);
// An achieved mission is never looked at again.
inline bool missionSettled(int32_t state) {
    return state == MISSION_ACHIEVED_BY_SIDE0 || state == MISSION_ACHIEVED_BY_SIDE1;
}
