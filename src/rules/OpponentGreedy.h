#pragma once
// The greedy one-move opponent: it plays the card whose capture against the field
// as it lies adds the most card points (the flip is unknown and not guessed). Ties
// go to the capture worth more (capturedCardWorth summed), then to the first card
// in slot order. It shakes and bombs, takes a president win (7 points now), moves
// the September animal when that does not lower its points, stops at once, and of
// two field cards takes the one worth more points, then more worth, then the first.
#include "rules/Opponent.h"

// The card points a seat's piles would gain by adding the cards, and their worth.
struct CaptureGain {
    int points = 0;
    int worth = 0;
    bool betterThan(const CaptureGain& other) const {
        return points != other.points ? points > other.points : worth > other.worth;
    }
};
// pointsNow: cardPoints(piles), when the caller has it already.
CaptureGain captureGain(const CapturedPiles& piles, const CardId* cards, int count);
CaptureGain captureGain(const CapturedPiles& piles, const CardId* cards, int count, int pointsNow);
// The immediate gain of playing the card at `slot` (a bomb when the hand allows it).
CaptureGain immediateGain(const GameCardState& state, int seat, int slot);
CaptureGain immediateGain(const GameCardState& state, int seat, int slot, int pointsNow);
// Of two same-month field cards, the one (0 or 1) the greedy rule takes.
int greedySameCardPick(const GameCardState& state, int seat, const int32_t (&pair)[2]);

class CGreedyOpponent : public IOpponent {
public:
    OpponentLevel level() const override { return OpponentLevel::Greedy; }
    CardId chooseCard(const GameCardState& view, int seat) override;
    bool shake(const GameCardState&, int, const int32_t (&)[3]) override { return true; }
    bool bomb(const GameCardState&, int, const int32_t (&)[3]) override { return true; }
    bool playOnWithPresident(const GameCardState&, int) override { return false; }
    bool moveSeptemberAnimal(const GameCardState& view, int seat) override;
    bool go(const GameCardState&, int) override { return false; }
    int sameCardPick(const GameCardState& view, int seat, const int32_t (&pair)[2]) override {
        return greedySameCardPick(view, seat, pair);
    }
};
