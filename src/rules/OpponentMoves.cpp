/*
 * Works out how a hand card can be played from its month's cards in the hand and on the field, and
 * supplies the slot lookup and card worth used with it.
 */
#include "rules/OpponentMoves.h"

HandPlay handPlayOf(const GameCardState& state, int seat, int slot) {
    HandPlay play;
    const CardId* hand = state.handOf(seat);
    const CardId card = hand[slot];
    play.cards[0] = card;
    play.slots[0] = slot;
    if (isRegularCard(card)) {
        // `count` starts at 1 for the played card, so at most two more are added and a fourth of
        // the month is left out.
        for (int i = 0; i < kHandSize && play.count < 3; ++i) {
            if (i != slot && isRegularCard(hand[i]) && cardMonth(hand[i]) == cardMonth(card)) {
                play.slots[play.count] = i;
                play.cards[play.count++] = hand[i];
            }
        }
    }
    const int position = state.checkUserToBadak(card);
    if (play.count == 3) {
        play.kind = position < 0 ? HandPlayKind::Shake : HandPlayKind::Bomb;
    } else if (play.count == 2 && position >= 0 && state.checkBadakDepth(position) == 2) {
        play.kind = HandPlayKind::Pair;
    }
    return play;
}

int handSlotOf(const GameCardState& state, int seat, CardId card) {
    const CardId* hand = state.handOf(seat);
    for (int i = 0; i < kHandSize; ++i) {
        // Without the second test, asking for CARD_NONE would return an empty slot.
        if (hand[i] == card && card != CARD_NONE) return i;
    }
    return -1;
}

int capturedCardWorth(CardId card) {
    if (!isRegularCard(card) && !isBonusCard(card)) return 0;
    switch (capturedRowOf(card)) {
        case ROW_LIGHT: return 5;
        case ROW_ANIMAL:
        case ROW_RIBBON: return 3;
        default: return piWorth(card);
    }
}
