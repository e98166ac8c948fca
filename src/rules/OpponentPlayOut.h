#pragma once
// Fast play-outs for the search opponent: the rest of a game played on a full state
// (both hands and the deck known: one sampled deal) by the referee and the play-out
// functions, both seats deciding as the greedy opponent does (the capture of the most
// card points, then the most worth; else the least worth card thrown; shake, bomb,
// move the September animal, stop), so the other seat is modelled by a plausible
// player rather than a random one.
// Results are in points × multiplier won by the viewing seat: negative when it
// loses, 0 for a nagari.
#include <cstdint>

#include "rules/CardState.h"
#include "rules/GameReferee.h"
#include "rules/Random.h"

class CPlayOutGame {
public:
    // The world is changed by the play-out.
    CPlayOutGame(GameCardState& world, int viewer);

    // The seat plays the card (show: shake or bomb when the hand allows it), then the game is played out.
    int64_t playCard(int seat, CardId card, bool show);
    // The seat calls go, then the game is played out.
    int64_t go(int seat);
    // The seat answers the double-pi question, then the game is played out.
    int64_t nineAnswer(int seat, bool move);
    // The seat's same-card choice: it takes `taken` of the two field cards of a month,
    // leaves `left`, and takes every other card of that month on the field (the played
    // or flipped card the choice waits for); a capture that reaches a win stops, else
    // the other seat moves and the game is played out.
    int64_t sameCardPick(int seat, CardId taken, CardId left);
    // The game is played out from the turn of m_nTurnUserId.
    int64_t fromTurn();
    // What a stop by the seat now earns the viewer.
    int64_t stopValue(int seat) const;

private:
    int64_t afterPlay(int seat, int32_t playState);
    int64_t play(int seat, int slot, bool show);
    int quickSlot(int seat) const;

    GameCardState& m_world;
    int m_viewer;
    CDrand48 m_unused;  // the referee's shuffle source; play-outs never shuffle
    CGameReferee m_referee;
};
