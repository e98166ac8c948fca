/*
 * Resets the ledger and words its faults. A reset sets places and counts together, since a move
 * afterwards only shifts one card and two counts. The first misfit is kept as text until the next
 * reset and is reported before a card left in transit.
 */
#include "rules/CardLedger.h"

#include <algorithm>

const char* cardPlaceName(CardPlace place) {
    switch (place) {
        case CardPlace::Transit: return "transit";
        case CardPlace::Deck: return "the deck";
        case CardPlace::Hand0: return "the local hand";
        case CardPlace::Hand1: return "the other hand";
        case CardPlace::Field: return "the field";
        case CardPlace::Piles0: return "the local piles";
        case CardPlace::Piles1: return "the other piles";
    }
    return "?";
}

void CardLedger::startWithFullDeck() {
    std::fill(std::begin(m_place), std::end(m_place), CardPlace::Deck);
    std::fill(std::begin(m_count), std::end(m_count), 0);
    m_count[static_cast<int>(CardPlace::Deck)] = kDeckCardCount;
    m_firstFault.clear();
}

void CardLedger::clear() {
    std::fill(std::begin(m_place), std::end(m_place), CardPlace::Transit);
    std::fill(std::begin(m_count), std::end(m_count), 0);
    m_count[static_cast<int>(CardPlace::Transit)] = kDeckCardCount;
    m_firstFault.clear();
}

// Later misfits may only follow from the first, so they are not recorded. Card 7 put on the field
// while the ledger has it in the deck gives "card 7 put in the field while in the deck".
void CardLedger::misfit(CardId card, CardPlace from, CardPlace to) {
    if (!m_firstFault.empty()) return;
    // Tested first because the message below indexes m_place with the card.
    if (card < 0 || card >= kDeckCardCount) {
        m_firstFault = "card " + std::to_string(card) + " out of range";
        return;
    }
    // Taken from where it is not, or put down while it lies elsewhere: the card stays
    // where the ledger has it.
    m_firstFault = "card " + std::to_string(card) +
                   (to == CardPlace::Transit ? std::string(" taken from ") + cardPlaceName(from)
                                             : std::string(" put in ") + cardPlaceName(to)) +
                   " while in " + cardPlaceName(m_place[card]);
}

std::string CardLedger::fault() const {
    if (!m_firstFault.empty()) return m_firstFault;
    if (count(CardPlace::Transit) == 0) return {};
    // m_place is indexed by card id, so the distance from its start is the lowest card still in
    // transit.
    const auto lost = std::find(std::begin(m_place), std::end(m_place), CardPlace::Transit);
    return "card " + std::to_string(lost - std::begin(m_place)) + " lies nowhere";
}
