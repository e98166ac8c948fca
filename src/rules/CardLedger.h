#pragma once
// Where each of the 51 cards lies, kept up to date by the code that moves cards
// (each move takes a card from one place and puts it in another) instead of by
// looking at the hands, the field and the piles. That makes the card check at every
// change of turn a few comparisons:
// - a card put down while it still lies elsewhere (doubled), or taken from a place
//   it is not in, breaks the ledger at once;
// - a card taken and never put down (dropped) is left in transit.
// Between two moves a card may be in transit (drawn, or held for a shake); at a
// change of turn none is.
//
// A ledger is off until enabled. Copying a card state does not copy it: a copy
// (an opponent's view, a play-out world) is not followed, and a state assigned over
// a followed one switches its ledger off, since its cards changed unseen.
#include <cstdint>
#include <string>

#include "rules/Card.h"

enum class CardPlace : uint8_t { Transit, Deck, Hand0, Hand1, Field, Piles0, Piles1 };
constexpr int kCardPlaces = 7;

class CardLedger {
public:
    CardLedger() = default;
    CardLedger(const CardLedger&) {}
    CardLedger& operator=(const CardLedger& other) {
        if (this != &other) m_enabled = false;
        return *this;
    }

    // Following starts with the next startWithFullDeck (a shuffle).
    void enable(bool on) { m_enabled = on; }
    bool enabled() const { return m_enabled; }
    // A new shuffle: every card in the deck, nothing broken.
    void startWithFullDeck();
    // Every card in transit, nothing broken (the cards were cleared away).
    void clear();

    // Dummy and empty cards lie nowhere and are ignored; a card id out of range breaks
    // the ledger.
    void take(CardId card, CardPlace from) {
        if (m_enabled) move(card, from, CardPlace::Transit);
    }
    void put(CardId card, CardPlace to) {
        if (m_enabled) move(card, CardPlace::Transit, to);
    }

    int count(CardPlace place) const { return m_count[static_cast<int>(place)]; }
    CardPlace placeOf(CardId card) const { return m_place[card]; }
    // No move went wrong and no card is in transit.
    bool sound() const { return m_firstFault.empty() && count(CardPlace::Transit) == 0; }
    // Empty when sound; else the first fault.
    std::string fault() const;

    static CardPlace handOf(int seat) { return seat == 0 ? CardPlace::Hand0 : CardPlace::Hand1; }
    static CardPlace pilesOf(int seat) { return seat == 0 ? CardPlace::Piles0 : CardPlace::Piles1; }

private:
    // Inline: a game makes about a hundred moves.
    void move(CardId card, CardPlace from, CardPlace to) {
        if (card >= 0 && card < kDeckCardCount && m_place[card] == from) {
            --m_count[static_cast<int>(from)];
            ++m_count[static_cast<int>(to)];
            m_place[card] = to;
        } else if (card != CARD_NONE && card != DUMMY_CARD) {
            misfit(card, from, to);
        }
    }
    void misfit(CardId card, CardPlace from, CardPlace to);

    bool m_enabled = false;
    CardPlace m_place[kDeckCardCount] = {};
    int32_t m_count[kCardPlaces] = {kDeckCardCount};
    std::string m_firstFault;  // empty while every move fitted
};

const char* cardPlaceName(CardPlace place);
