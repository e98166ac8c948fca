#pragma once
// The computer opponents: every decision a seat is asked during a game, answered
// from what a player at that seat sees (its own hand, the field, both captured
// piles, the counters, the other hand's size and the number of cards left to draw).
// The single-mode engine asks one for the computer's seat; the headless table asks
// one for the local seat. Levels: slot (the default: slot order, always shake and
// bomb, play on, move the September animal, stop, first field card), greedy (the
// best immediate card points) and strong (determinized search).
#include <cstdint>
#include <memory>
#include <string>

#include "rules/CardState.h"

enum class OpponentLevel { Slot, Greedy, Strong };

// "slot", "greedy", "strong"; false for any other text.
bool parseOpponentLevel(const std::string& text, OpponentLevel& level);
const char* opponentLevelName(OpponentLevel level);

class IOpponent {
public:
    virtual ~IOpponent() = default;
    virtual OpponentLevel level() const = 0;
    // True for an opponent that reads nothing but its own hand: it may be handed the
    // state itself instead of a view, which saves a copy per decision.
    virtual bool readsOnlyItsHand() const { return false; }
    // True for an opponent that reads the plays seen so far (GameCardState::m_playHistory):
    // whoever seats it sets the state's history recording.
    virtual bool readsPlayHistory() const { return false; }
    // view: visibleTo(state, seat). Every answer is about the seat's own move.
    // The card to play: one the seat's hand holds (a dummy card included).
    virtual CardId chooseCard(const GameCardState& view, int seat) = 0;
    // Three cards of a month in hand and none on the field: show them (shake)?
    virtual bool shake(const GameCardState& view, int seat, const int32_t (&cards)[3]) = 0;
    // Three cards of a month in hand and the fourth on the field: play all three?
    virtual bool bomb(const GameCardState& view, int seat, const int32_t (&cards)[3]) = 0;
    // Four of a month dealt: true plays on, false takes the win (7 points).
    virtual bool playOnWithPresident(const GameCardState& view, int seat) = 0;
    // The double-pi question: true moves the September animal to the pi row.
    virtual bool moveSeptemberAnimal(const GameCardState& view, int seat) = 0;
    // The go/stop question: true calls go.
    virtual bool go(const GameCardState& view, int seat) = 0;
    // Which of two field cards of one month to take: 0 or 1.
    virtual int sameCardPick(const GameCardState& view, int seat, const int32_t (&pair)[2]) = 0;
};

// What a player at `seat` sees of the state: the other hand's cards are face down
// (dummy cards, shown by the bomb that made them, and cards shown by a shake stay),
// every undealt card is face down. Sizes and the plays seen so far are kept.
GameCardState visibleTo(const GameCardState& state, int seat);
// The same view written into `view`, whose deck storage is reused.
void visibleTo(const GameCardState& state, int seat, GameCardState& view);
// What `opponent` is handed for `seat`: the state itself when it reads only its hand,
// else the view, refreshed in `buffer`.
const GameCardState& viewFor(const IOpponent& opponent, const GameCardState& state, int seat, GameCardState& buffer);

// Settings of the strong opponent.
struct StrongOpponentSettings {
    uint64_t seed = 1;
    int maxIterations = 4000;  // sampled deals per decision (the cap that makes tests deterministic)
    // CPU time of the deciding thread per decision; <= 0: no time limit. Below 50 ms,
    // so that the last sample, which may pass it, still ends within 50 ms.
    double budgetMs = 40.0;
    // Added to every play-out the seat wins and taken from every one it loses, so
    // that the search weighs how often it wins before by how much: a play-out's
    // money (points × multiplier) rarely reaches it.
    int winBonus = 1000;
    // The other hand is read from its plays: each sample keeps one of this many drawn
    // hands, chosen by how likely a reasonable player holding it was to play as the
    // other seat did. 1: every hand drawn alike.
    int handCandidates = 32;
    // How sharply that player prefers the better immediate capture (softmax scale).
    double playSharpness = 4.0;
};

std::unique_ptr<IOpponent> makeOpponent(OpponentLevel level, const StrongOpponentSettings& strong = {});
