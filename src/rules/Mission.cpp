/*
 * Turns a mission kind into card slots, derives the board layout from which slots are filled, and
 * compares the slots with both captured piles. The slots from fillMissionSlots feed missionLayout
 * and evaluateMission. Nothing is remembered between calls: a mission's state is a plain value
 * that starts in initialMissionStates and is passed through the two "after" functions.
 */
#include "rules/Mission.h"

#include <algorithm>
#include <iterator>

MissionSlots::MissionSlots() { std::fill(&card[0][0], &card[0][0] + kMissionRows * kMissionColumns, CARD_NONE); }

bool MissionSlots::holds(CardId c) const {
    // Unfilled slots contain CARD_NONE themselves, so without this test the search would report it
    // as a named card.
    if (c == CARD_NONE) return false;
    return std::find(&card[0][0], &card[0][0] + kMissionRows * kMissionColumns, c) !=
           &card[0][0] + kMissionRows * kMissionColumns;
}

namespace {

template <size_t N>
void fillColumn(MissionSlots& slots, const int32_t (&cards)[N], size_t count) {
    for (size_t r = 0; r < count && r < N && r < kMissionRows; ++r) slots.card[r][0] = cards[r];
}

}  // namespace

MissionSlots fillMissionSlots(int32_t kind, const int32_t (&missionCards)[4]) {
    MissionSlots slots;
    if (kind >= 0 && kind <= 11) {
        // Four consecutive card numbers make a month: kind 2 fills column 0 with 8, 9, 10 and 11.
        for (int r = 0; r < 4; ++r) slots.card[r][0] = 4 * kind + r;
        return slots;
    }
    switch (kind) {
        case 12: fillColumn(slots, g_nHongDan, 3); break;
        case 13: fillColumn(slots, g_nCheongDan, 3); break;
        case 14: fillColumn(slots, g_nChoDan, 3); break;
        case 15: fillColumn(slots, g_nGodori, 3); break;
        case 16:
        case 17: fillColumn(slots, missionCards, 3); break;
        case 18: fillColumn(slots, missionCards, 4); break;
        case 19: fillColumn(slots, g_nGwang, 5); break;
        case 20: fillColumn(slots, g_nSSangPi, 3); break;
        case MISSION_KIND_TWO_MISSIONS:
            slots.card[0][0] = missionCards[0];
            slots.card[1][0] = missionCards[1];
            slots.card[0][1] = missionCards[2];
            slots.card[1][1] = missionCards[3];
            break;
        default: break;  // 22 none, 23 forced, others nothing
    }
    // The server's cards are card numbers; anything else names no card.
    for (auto& row : slots.card)
        for (CardId& c : row)
            if (!isRegularCard(c)) c = CARD_NONE;
    return slots;
}

void initialMissionStates(int32_t kind, int32_t (&states)[2]) {
    states[0] = kind == MISSION_KIND_FORCED ? MISSION_ACHIEVED_BY_SIDE0 : MISSION_OPEN;
    states[1] = kind == MISSION_KIND_FORCED ? MISSION_ACHIEVED_BY_SIDE1 : MISSION_OPEN;
}

MissionLayout missionLayout(const MissionSlots& slots) {
    MissionLayout layout = MissionLayout::Five;
    if (slots.card[4][0] == CARD_NONE)
        layout = slots.card[3][0] != CARD_NONE ? MissionLayout::Four : MissionLayout::Three;
    if (slots.card[2][0] == CARD_NONE) layout = MissionLayout::Two;
    // Must follow the row tests: two missions of two valid cards first come out as Three, then
    // Two, and only column 1 turns them into TwoMissions.
    if (slots.card[0][1] != CARD_NONE) layout = MissionLayout::TwoMissions;
    // Tested last, so an empty first slot overrides every layout chosen above.
    if (slots.card[0][0] == CARD_NONE) layout = MissionLayout::None;
    return layout;
}

MissionCheck evaluateMission(const MissionSlots& slots, int mission, const CapturedPiles& side0,
                             const CapturedPiles& side1) {
    MissionCheck check;
    std::fill(std::begin(check.mark), std::end(check.mark), int8_t{-1});
    if (mission < 0 || mission >= kMissionColumns) return check;
    bool held[2] = {false, false};
    bool same = true;
    int last = -1;
    for (int r = 0; r < kMissionRows; ++r) {
        const CardId c = slots.card[r][mission];
        if (c == CARD_NONE) continue;
        const int owner = checkCardOwn(side0, side1, c);
        // A card held by neither side rules out success but not failure, so the remaining rows are
        // still examined.
        if (owner != 0 && owner != 1) {
            same = false;
            continue;
        }
        check.mark[r] = static_cast<int8_t>(owner);
        held[owner] = true;
        if (last != -1 && owner != last) same = false;
        last = owner;
    }
    // With owners 0, nobody, 1 the marks are 0, -1, 1: the mission fails although one card is
    // still free.
    check.fail = held[0] && held[1];
    // `same` starts true, so the test of `last` is what keeps a mission without cards from
    // counting as a success.
    if (last != -1 && same) check.succeededSide = last;
    return check;
}

int32_t missionStateAfterFail(int32_t state) { return state == MISSION_OPEN ? MISSION_FAILED : state; }

int32_t missionStateAfterSuccess(int32_t state, int side) {
    if (missionSettled(state)) return state;
    return side == 0 ? MISSION_ACHIEVED_BY_SIDE0 : MISSION_ACHIEVED_BY_SIDE1;
}
