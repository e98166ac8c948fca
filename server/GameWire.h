#pragma once
// The game server's own answer records whose unread bytes the server lays out, built
// from the referee's card state: the take-over record 20016 and the rejoin answer 20025.
#include <cstdint>

#include "rules/CardState.h"

namespace devserver {

#pragma pack(push, 4)
// 20016: the cards of the player who left, for the computer that takes the seat.
struct OtherPlayerInfoRecord {
    int64_t leaverId;
    int32_t result;        // 1
    int32_t hand[10];      // the leaver's hand, dummy cards included, -1 after
    int32_t captured[52];  // the leaver's captured cards in row order, -1 after
    int32_t deck[24];      // undealt cards in dealing order (drawn from the end), -1 after
};
static_assert(sizeof(OtherPlayerInfoRecord) == 356);

// 20025: the rejoin answer, from one seat's point of view.
struct RejoinRecord {
    int32_t result;  // 1 rejoined, 2 not yet, 3 no game
    int64_t turnUserId;
    uint8_t zero0[264];
    int32_t takenCards[52];  // the other seat's captured cards, -1 unused
    int32_t field[12][6];
    uint8_t zero1[8];
    int32_t goCount;  // the other seat's go count
};
static_assert(sizeof(RejoinRecord) == 784);
#pragma pack(pop)

OtherPlayerInfoRecord BuildOtherPlayerInfo(const GameCardState& state, int leaverSeat);
// The answer for `seat`: the turn, the other seat's captured cards and go count, the field.
RejoinRecord BuildRejoinRecord(const GameCardState& state, int seat);

}  // namespace devserver
