/*
 * Translates opponent levels to and from their names, creates the opponents, and limits what they
 * see of the game. viewFor decides whether an opponent gets the real state or a copy masked by
 * visibleTo. The slot opponent defined here takes the first path, because its only look at the
 * state is at its own hand.
 */
#include "rules/Opponent.h"

#include "rules/OpponentGreedy.h"
#include "rules/OpponentStrong.h"

namespace {

// The default opponent: slot order, every shake and bomb, plays on, moves the
// September animal, stops whenever it may and takes the first field card.
class CSlotOpponent : public IOpponent {
public:
    OpponentLevel level() const override { return OpponentLevel::Slot; }
    // This makes viewFor pass the unmasked state. It holds only while chooseCard reads nothing but
    // handOf(seat); an answer that looked further would see the real hand and deck.
    bool readsOnlyItsHand() const override { return true; }
    CardId chooseCard(const GameCardState& view, int seat) override {
        for (int i = 0; i < kHandSize; ++i) {
            if (view.handOf(seat)[i] != CARD_NONE) return view.handOf(seat)[i];
        }
        return CARD_NONE;
    }
    bool shake(const GameCardState&, int, const int32_t (&)[3]) override { return true; }
    bool bomb(const GameCardState&, int, const int32_t (&)[3]) override { return true; }
    bool playOnWithPresident(const GameCardState&, int) override { return true; }
    bool moveSeptemberAnimal(const GameCardState&, int) override { return true; }
    bool go(const GameCardState&, int) override { return false; }
    int sameCardPick(const GameCardState&, int, const int32_t (&)[2]) override { return 0; }
};

}  // namespace

bool parseOpponentLevel(const std::string& text, OpponentLevel& level) {
    // A new level has to be added to this list as well as to both switches below. `level` is left
    // unchanged when no name matches.
    for (OpponentLevel candidate : {OpponentLevel::Slot, OpponentLevel::Greedy, OpponentLevel::Strong}) {
        if (text == opponentLevelName(candidate)) {
            level = candidate;
            return true;
        }
    }
    return false;
}

const char* opponentLevelName(OpponentLevel level) {
    switch (level) {
        case OpponentLevel::Greedy: return "greedy";
        case OpponentLevel::Strong: return "strong";
        case OpponentLevel::Slot: break;
    }
    return "slot";
}

GameCardState visibleTo(const GameCardState& state, int seat) {
    GameCardState view;
    visibleTo(state, seat, view);
    return view;
}

void visibleTo(const GameCardState& state, int seat, GameCardState& view) {
    // `view` must be a different object from `state`, since the masking below would otherwise
    // overwrite the real hand and deck.
    view = state;  // the deck vector keeps its storage when it is large enough
    CardId* other = view.handOf(1 - seat);
    const uint64_t shown = state.m_playHistory.shown[1 - seat];
    for (int i = 0; i < kHandSize; ++i) {
        const bool seen = other[i] == CARD_NONE || other[i] == DUMMY_CARD || (cardBit(other[i]) & shown) != 0;
        if (!seen) other[i] = FACE_DOWN_CARD;
    }
    for (CardId& card : view.m_vDeck) card = FACE_DOWN_CARD;
}

const GameCardState& viewFor(const IOpponent& opponent, const GameCardState& state, int seat, GameCardState& buffer) {
    // On this path `buffer` is not refreshed and may hold an older view, so callers must use the
    // returned reference. On the other path that reference lives only as long as `buffer`.
    if (opponent.readsOnlyItsHand()) return state;
    visibleTo(state, seat, buffer);
    return buffer;
}

std::unique_ptr<IOpponent> makeOpponent(OpponentLevel level, const StrongOpponentSettings& strong) {
    switch (level) {
        case OpponentLevel::Greedy: return std::make_unique<CGreedyOpponent>();
        case OpponentLevel::Strong: return std::make_unique<CStrongOpponent>(strong);
        case OpponentLevel::Slot: break;
    }
    return std::make_unique<CSlotOpponent>();
}
