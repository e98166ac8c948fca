/*
 * Prices a capture by adding its cards to a copy of the seat's piles and measuring the rise in
 * card points, with summed worth as the tie-break. immediateGain works out which cards a hand slot
 * would take and passes them to captureGain; chooseCard keeps the best result.
 */
#include "rules/OpponentGreedy.h"

#include "rules/OpponentMoves.h"
#include "rules/Scoring.h"

CaptureGain captureGain(const CapturedPiles& piles, const CardId* cards, int count) {
    return captureGain(piles, cards, count, cardPoints(piles));
}

CaptureGain captureGain(const CapturedPiles& piles, const CardId* cards, int count, int pointsNow) {
    CapturedPiles trial = piles;
    CaptureGain gain;
    for (int i = 0; i < count; ++i) {
        if (trial.add(cards[i])) gain.worth += capturedCardWorth(cards[i]);
    }
    // `pointsNow` must belong to these same piles: 3 points before and 5 after give a gain of 2.
    gain.points = cardPoints(trial) - pointsNow;
    return gain;
}

int greedySameCardPick(const GameCardState& state, int seat, const int32_t (&pair)[2]) {
    const CaptureGain first = captureGain(state.pilesOf(seat), &pair[0], 1);
    const CaptureGain second = captureGain(state.pilesOf(seat), &pair[1], 1);
    return second.betterThan(first) ? 1 : 0;
}

CaptureGain immediateGain(const GameCardState& state, int seat, int slot) {
    return immediateGain(state, seat, slot, cardPoints(state.pilesOf(seat)));
}

CaptureGain immediateGain(const GameCardState& state, int seat, int slot, int pointsNow) {
    const HandPlay play = handPlayOf(state, seat, slot);
    const CardId card = play.cards[0];
    if (isBonusCard(card)) return captureGain(state.pilesOf(seat), &card, 1, pointsNow);
    const int position = state.checkUserToBadak(card);
    // A dummy card or a card without a match on the field gains nothing, which leaves the zero
    // default.
    if (!isRegularCard(card) || position < 0) return {};
    CardId taken[10];
    int count = 0;
    const int depth = state.checkBadakDepth(position);
    const CardId* field = state.m_nBadakCard[position];
    // A single card facing two field cards takes just one of them. A pair goes to the other branch
    // and lists all four cards, as does a bomb with 3 + 1.
    if (depth == 2 && play.kind == HandPlayKind::Single) {
        const int32_t pair[2] = {field[0], field[1]};
        taken[count++] = card;
        taken[count++] = field[greedySameCardPick(state, seat, pair)];
    } else {
        for (int i = 0; i < play.count; ++i) taken[count++] = play.cards[i];
        for (int i = 0; i < depth && count < 10; ++i) taken[count++] = field[i];
    }
    return captureGain(state.pilesOf(seat), taken, count, pointsNow);
}

CardId CGreedyOpponent::chooseCard(const GameCardState& view, int seat) {
    int best = -1;
    CaptureGain bestGain;
    for (int slot = 0; slot < kHandSize; ++slot) {
        if (view.handOf(seat)[slot] == CARD_NONE) continue;
        const CaptureGain gain = immediateGain(view, seat, slot);
        // The first occupied slot is accepted even at zero gain, so a hand without captures still
        // yields a card.
        if (best < 0 || gain.betterThan(bestGain)) {
            best = slot;
            bestGain = gain;
        }
    }
    return best < 0 ? CARD_NONE : view.handOf(seat)[best];
}

bool CGreedyOpponent::moveSeptemberAnimal(const GameCardState& view, int seat) {
    CapturedPiles moved = view.pilesOf(seat);
    if (!moved.moveSeptemberAnimalToPi()) return true;
    // Equal points also answer true, so only a real loss of points keeps the animal in its row.
    return cardPoints(moved) >= cardPoints(view.pilesOf(seat));
}
