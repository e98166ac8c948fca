#pragma once
// Plays records out on the card state the way the table does once its animations
// have ended: hands, field, flips, captures, stolen pi, bonus draws, dummy cards and
// the September animal's move. A game can thus run without a screen, and the table
// can compare its animated result with this one at every change of turn.
//
// Each function returns false, with a reason in *error when given, when the record
// does not fit the state (a captured card that is not on the field, a stolen pi
// that is not in the victim's pi row, an unknown player). What fits is still applied.
#include <string>

#include "rules/CardState.h"
#include "rules/GameRecords.h"

// The deal: field cards one per position then regrouped, the local hand sorted, the
// other hand count, deal bonus cards and a four-of-a-month field to the leader.
bool playOutDeal(GameCardState& state, const _tagShuffleCard& record, int leaderSeat, std::string* error = nullptr);

// What the table shows for a play: the flip's events (not on the last turn), a bomb,
// and a sweep (the field empty after the capture with two deck cards still left).
struct PlayEvents {
    bool jjok = false;
    bool ppuk = false;
    bool ttadak = false;
    bool bomb = false;
    bool sweep = false;
};

// A play record (20007). When the record asks a same-card choice, the played card and
// the flips are laid on the field and the capture and steal wait for the resolving
// record (playOutSameCardChoice). The local player's jjok, ppuk, ttadak and sweep
// counts are kept in the state.
bool playOutPlay(GameCardState& state, const _tagRetPlayCard& record, std::string* error = nullptr,
                 PlayEvents* events = nullptr);

// A play record on a state that holds both hands (the referee's own copy, as the
// development server keeps it): the played cards leave the player's hand whichever
// seat plays, a bomb leaves dummy cards in the freed slots but the first (two for
// three cards, one for two), a bonus card's draw takes its slot; then playOutPlay.
bool playOutPlayWithBothHands(GameCardState& state, const _tagRetPlayCard& record, std::string* error = nullptr,
                              PlayEvents* events = nullptr);

// The record that resolves a same-card choice (20013 / the single-mode completion):
// the captures of the whole play, then the steal that waited.
bool playOutSameCardChoice(GameCardState& state, const _tagRetPlayCard& record, std::string* error = nullptr,
                           PlayEvents* events = nullptr);

// A shake shown (20012): the shaker's shake count rises by one.
bool playOutShake(GameCardState& state, const _tagRetShakeCard& record, std::string* error = nullptr);

// The double-pi answer (20009): with choice 1 the September animal moves to the pi
// row of the player who answered. The question counts as answered either way.
bool playOutNineChoice(GameCardState& state, const _tagRetSelectNine& record, std::string* error = nullptr);

// A go or stop (20010): the chooser's go count.
bool playOutGoStop(GameCardState& state, const _tagRetGoSTOP& record, std::string* error = nullptr);

// Every one of the 51 cards exactly once across hands, field, both piles, the deck
// and the extra cards given (cards held outside these, e.g. a card waiting for its
// shake animation). Returns an empty string when conserved, else what is wrong.
std::string checkCardConservation(const GameCardState& state, const CardId* extra = nullptr, int extraCount = 0);

// The same from the state's card ledger, without looking at the cards: every card in
// one place, none in transit, and the ledger's deck as long as the deck. Empty when
// so (or when the ledger is off), else what is wrong.
std::string checkCardLedger(const GameCardState& state);
