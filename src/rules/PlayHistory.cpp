/*
 * Writes hand plays into the state's history, with the field and the player's captures packed into
 * bit masks, and gathers the shown cards per seat.
 */
#include "rules/PlayHistory.h"

#include "rules/CardState.h"

uint64_t capturedBits(const GameCardState& state, int seat) {
    uint64_t bits = 0;
    for (const auto& row : state.pilesOf(seat).rows) {
        for (CardId card : row) {
            if (card == CARD_NONE) break;
            bits |= cardBit(card);
        }
    }
    return bits;
}

void rememberHandPlay(GameCardState& state, int seat, const int32_t (&cards)[3]) {
    PlayHistory& history = state.m_playHistory;
    // Once the history is full, later plays are dropped and the first kMaxPlays stay.
    if (!history.recording || seat < 0 || seat > 1 || history.count >= PlayHistory::kMaxPlays) return;
    HandPlayMemory& memory = history.plays[history.count++];
    memory.seat = static_cast<int16_t>(seat);
    for (int i = 0; i < 3; ++i) {
        memory.cards[i] = cards[i] >= 0 && cards[i] <= FACE_DOWN_CARD ? static_cast<int16_t>(cards[i]) : int16_t{-1};
    }
    // clear() resets the count but not the slots, so a reused slot still holds an earlier play's
    // bits.
    memory.fieldBefore = 0;
    for (const auto& position : state.m_nBadakCard) {
        for (CardId card : position) memory.fieldBefore |= cardBit(card);
    }
    memory.pilesBefore = capturedBits(state, seat);
}

void rememberShown(GameCardState& state, int seat, const int32_t (&cards)[3]) {
    if (seat < 0 || seat > 1) return;
    // Bits add up over several shakes, whether or not recording is set.
    for (CardId card : cards) state.m_playHistory.shown[seat] |= cardBit(card);
}
