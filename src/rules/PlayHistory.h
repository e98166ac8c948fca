#pragma once
// What a player at the table saw of a game's hand plays, in order: who played which
// cards from the hand, the field as it lay before the play and the player's captured
// cards then, and the cards each seat showed by a shake (those it still holds stay
// face up in the other seat's view). The strong opponent reads the other seat's
// plays as evidence of what that seat holds. Plays are kept only while `recording`
// is set (by whoever seats an opponent that reads them), so a table without such an
// opponent pays nothing for them.
#include <cstdint>

#include "rules/Card.h"

struct GameCardState;

struct HandPlayMemory {
    uint64_t fieldBefore = 0;  // cardBit of every field card before the play
    uint64_t pilesBefore = 0;  // cardBit of every card the player had captured
    int16_t seat = -1;
    int16_t cards[3] = {-1, -1, -1};  // the played cards (a bomb's two or three), -1 filled
};

struct PlayHistory {
    static constexpr int kMaxPlays = 32;  // a game has about twenty hand plays
    bool recording = false;               // kept by clear()
    int count = 0;
    HandPlayMemory plays[kMaxPlays];
    uint64_t shown[2] = {0, 0};  // cardBit of the cards each seat showed by a shake

    void clear() {
        count = 0;
        shown[0] = shown[1] = 0;
    }
};

// A play from the seat's hand as its record arrives, before it is played out.
void rememberHandPlay(GameCardState& state, int seat, const int32_t (&cards)[3]);
// Cards a seat showed (a shake).
void rememberShown(GameCardState& state, int seat, const int32_t (&cards)[3]);
// cardBit of every card in the seat's captured piles.
uint64_t capturedBits(const GameCardState& state, int seat);
