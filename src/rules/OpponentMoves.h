#pragma once
// How a card from a hand is played: alone, shown first (a shake: three of a month,
// none on the field), as a bomb (three of a month with the fourth on the field) or
// as a pair (two of a month with the other two on the field). Shared by the
// opponents, their play-outs, the engine's computer seat and the headless table.
#include "rules/CardState.h"

enum class HandPlayKind { Single, Shake, Bomb, Pair };

struct HandPlay {
    HandPlayKind kind = HandPlayKind::Single;
    int32_t cards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};  // the card first, then its month's other cards
    int slots[3] = {-1, -1, -1};                           // where they lie in the hand
    int count = 1;
};

// What playing `card` (held at `slot` of the seat's hand) can be: the card and the
// further cards of its month in slot order, and the kind those allow.
HandPlay handPlayOf(const GameCardState& state, int seat, int slot);
// The first slot of the seat's hand holding `card`, or -1.
int handSlotOf(const GameCardState& state, int seat, CardId card);

// The worth of a captured card, for breaking ties between captures: a light 5, an
// animal or a ribbon 3, a three-pi bonus 3, a double pi 2, a pi 1, anything else 0.
int capturedCardWorth(CardId card);
