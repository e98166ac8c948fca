/*
 * Turns the referee's card state into two fixed-layout answer records, one showing a leaver's
 * cards and one a rejoining seat's view of its opponent. Both builders zero the record first, so
 * fields they don't set go out as zero, and both flatten captured piles through one helper.
 */
#include "server/GameWire.h"

#include <algorithm>

namespace devserver {

namespace {

// The captured cards of a pile in row order (lights, animals, ribbons, pi), -1 after.
void flattenPiles(const CapturedPiles& piles, int32_t (&out)[52]) {
    std::fill(std::begin(out), std::end(out), CARD_NONE);
    int next = 0;
    for (int row = 0; row < kCapturedRows; ++row) {
        for (int i = 0; i < piles.depth(row) && next < 52; ++i) out[next++] = piles.rows[row][i];
    }
}

}  // namespace

OtherPlayerInfoRecord BuildOtherPlayerInfo(const GameCardState& state, int leaverSeat) {
    OtherPlayerInfoRecord record{};
    record.leaverId = state.seatUserId[leaverSeat];
    record.result = 1;
    std::fill(std::begin(record.hand), std::end(record.hand), CARD_NONE);
    int next = 0;
    // Closes the gaps in the hand: slots holding 7, none, 9 become 7, 9, then CARD_NONE to the
    // end.
    for (int i = 0; i < kHandSize; ++i) {
        const CardId card = state.handOf(leaverSeat)[i];
        if (card != CARD_NONE) record.hand[next++] = card;
    }
    flattenPiles(state.pilesOf(leaverSeat), record.captured);
    std::fill(std::begin(record.deck), std::end(record.deck), CARD_NONE);
    // The cap keeps the copy inside deck[24]; a shorter deck leaves CARD_NONE in the rest.
    const size_t count = std::min<size_t>(state.m_vDeck.size(), 24);
    for (size_t i = 0; i < count; ++i) record.deck[i] = state.m_vDeck[i];
    return record;
}

RejoinRecord BuildRejoinRecord(const GameCardState& state, int seat) {
    RejoinRecord record{};
    record.result = 1;
    record.turnUserId = state.m_nTurnUserId;
    flattenPiles(state.pilesOf(1 - seat), record.takenCards);
    for (int p = 0; p < 12; ++p) {
        for (int slot = 0; slot < 6; ++slot) record.field[p][slot] = state.m_nBadakCard[p][slot];
    }
    record.goCount = state.m_nGoCount[1 - seat];
    return record;
}

}  // namespace devserver
