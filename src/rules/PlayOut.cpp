#include "rules/PlayOut.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

bool fail(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

// Lays a card on the field: onto the position of its month, or onto the given
// position, or the first free one. A flipped bonus card goes onto the played card's
// position; after a dummy card (which lies nowhere) it waits on an occupied position,
// since it is captured at once and must not take the free position the flipped card
// may need. *laidAt: the position it went to, -1 when it found none.
bool layOnField(GameCardState& s, CardId card, int preferred, std::string* error, int* laidAt = nullptr) {
    if (laidAt) *laidAt = -1;
    int position = s.checkUserToBadak(card);
    if (position < 0) position = preferred;
    if (position < 0 && isBonusCard(card)) {
        int fewest = kFieldSlots;
        for (int p = 0; p < kFieldPositions; ++p) {
            const int depth = s.checkBadakDepth(p);
            if (s.m_nBadakCard[p][0] != CARD_NONE && depth < fewest) {
                fewest = depth;
                position = p;
            }
        }
    }
    if (position < 0) position = s.checkBadakEmptyPos();
    if (position < 0) return fail(error, "no free field position for card " + std::to_string(card));
    // Six cards at most lie at a position between turns (three of a month and three
    // bonus cards after a ppuk); the seventh slot holds the fourth card of the month
    // that comes to eat them until the capture.
    if (!s.putOnField(position, card)) return fail(error, "field position full for card " + std::to_string(card));
    if (laidAt) *laidAt = position;
    return true;
}

// The slot the card left (which then holds `leave`), or -1 when the hand does not hold it.
int removeFromHand(GameCardState& s, int seat, CardId card, CardId leave = CARD_NONE) {
    const CardId* hand = s.handOf(seat);
    for (int i = 0; i < kHandSize; ++i) {
        if (hand[i] == card) {
            s.takeFromHand(seat, i, leave);
            return i;
        }
    }
    return -1;
}

bool putInFirstFreeSlot(GameCardState& s, int seat, CardId card) {
    const CardId* hand = s.handOf(seat);
    for (int i = 0; i < kHandSize; ++i) {
        if (hand[i] == CARD_NONE) {
            s.putInHand(seat, i, card);
            return true;
        }
    }
    return false;
}

bool steal(GameCardState& s, int thief, const int32_t (&stolen)[10], std::string* error) {
    bool ok = true;
    for (CardId card : stolen) {
        if (card == CARD_NONE) break;
        if (!s.takeFromPileRow(1 - thief, ROW_PI, card)) {
            ok = fail(error, "stolen pi " + std::to_string(card) + " is not in the victim's pi row");
            continue;
        }
        if (!s.putInPileRow(thief, ROW_PI, card)) ok = fail(error, "pi row full");
    }
    return ok;
}

// Jjok, ppuk or ttadak: the last flipped card has the played card's month. Judged
// on the field as it lay before the play; none of them counts on the last turn.
void recogniseFlip(const GameCardState& s, const _tagRetPlayCard& r, int seat, PlayEvents& events) {
    const CardId played = r.playedCards[0];
    CardId last = CARD_NONE;
    for (CardId c : r.nextCards) {
        if (c == CARD_NONE) break;
        last = c;
    }
    if (!isRegularCard(played) || !isRegularCard(last) || cardMonth(last) != cardMonth(played)) return;
    const int position = s.checkUserToBadak(played);
    const int before = s.checkBadakDepth(position);
    events.jjok = position < 0;
    events.ppuk = position >= 0 && before == 1;
    events.ttadak = position >= 0 && before == 2;
    const bool localLeads = s.m_nFirstUserId == s.seatUserId[0];
    const int localCards = s.handCardCount(0);
    const bool lastTurn = seat == 1 && localLeads ? localCards == 0 : localCards <= 1;
    if (lastTurn) events.jjok = events.ppuk = events.ttadak = false;
}

void countLocalEvents(GameCardState& s, const PlayEvents& events, CardId played) {
    s.m_nMyJjokCount += events.jjok;
    s.m_nMyTtadakCount += events.ttadak;
    if (events.ppuk) {
        ++s.m_nMyBbuckCount;
        s.m_nMyBbuckMonths[cardMonth(played)] = 1;
    }
}

// A sweep shows only while at least two face-down cards are left: not on the last flips.
bool sweeps(const GameCardState& s) { return s.m_nDeckCount >= 2 && s.fieldEmpty(); }

void drawFromDeck(GameCardState& s, int cards) { s.m_nDeckCount = std::max(0, s.m_nDeckCount - cards); }

bool capture(GameCardState& s, int seat, const int32_t (&taken)[10], std::string* error) {
    bool ok = true;
    unsigned emptied = 0;  // the positions that lost a card; the others have no gap
    for (CardId card : taken) {
        if (card == CARD_NONE) break;
        int position = 0;
        if (!s.takeFromField(card, &position)) {
            ok = fail(error, "captured card " + std::to_string(card) + " is not on the field");
            continue;
        }
        emptied |= 1u << position;
        if (!s.putInPiles(seat, card)) ok = fail(error, "captured row full");
    }
    for (int p = 0; p < kFieldPositions; ++p) {
        if (emptied & (1u << p)) s.closeFieldGaps(p);
    }
    return ok;
}

}  // namespace

bool playOutDeal(GameCardState& s, const _tagShuffleCard& r, int leaderSeat, std::string* error) {
    bool ok = true;
    for (const auto& group : r.field) {
        for (CardId card : group) {
            if (card == CARD_NONE) continue;
            const int position = s.checkBadakEmptyPos();
            if (position < 0) {
                ok = fail(error, "more field cards than positions");
                break;
            }
            s.putOnField(position, card);
        }
    }
    for (CardId card : r.hand) s.m_ledger.put(card, CardPlace::Hand0);  // sorted into the hand below
    std::copy(std::begin(r.hand), std::end(r.hand), s.m_nMyHandCard);
    std::sort(s.m_nMyHandCard, s.m_nMyHandCard + kHandSize, [](CardId a, CardId b) {
        if (a == CARD_NONE) return false;  // empty slots last
        if (b == CARD_NONE) return true;
        return a < b;
    });
    s.m_nYourHandCount = kHandSize;
    // The deck keeps what the deal did not give out: both hands, the field (a four-of-a-month
    // field included) and the bonus cards turned up on the way.
    int dealt = 2 * kHandSize;
    for (const auto& group : r.field)
        for (CardId card : group) dealt += card != CARD_NONE;
    for (CardId card : r.dealBonus) dealt += card > 47 && isBonusCard(card);
    for (CardId card : r.fieldPresident) dealt += card != CARD_NONE;
    s.m_nDeckCount = std::max(0, kDeckCardCount - dealt);
    if (leaderSeat != 0 && leaderSeat != 1) return fail(error, "no leader for the deal");
    for (CardId card : r.dealBonus) {
        if (card > 47 && isBonusCard(card)) s.putInPileRow(leaderSeat, ROW_PI, card);
    }
    s.checkOverlap();
    for (CardId card : r.fieldPresident) {
        if (card != CARD_NONE) s.putInPiles(leaderSeat, card);
    }
    return ok;
}

bool playOutPlay(GameCardState& s, const _tagRetPlayCard& r, std::string* error, PlayEvents* eventsOut) {
    PlayEvents unused;
    PlayEvents& events = eventsOut ? *eventsOut : unused;
    events = PlayEvents{};
    const int seat = s.seatOf(r.userId);
    if (seat < 0) return fail(error, "play of an unknown player");
    rememberHandPlay(s, seat, r.playedCards);
    bool ok = true;
    const CardId played = r.playedCards[0];
    int playedCount = 0;
    for (CardId c : r.playedCards) playedCount += c != CARD_NONE;

    if (r.playState == _ePlayStateBonus) {
        // The bonus card goes to the player's pi row; the drawn card takes its place in hand.
        const CardId drawn = r.nextCards[0];
        if (drawn != CARD_NONE) drawFromDeck(s, 1);
        const int slot = seat == 0 ? removeFromHand(s, seat, played) : -1;
        if (drawn != CARD_NONE) {
            if (slot >= 0) {
                s.putInHand(seat, slot, drawn);
            } else if (!putInFirstFreeSlot(s, seat, drawn)) {
                ok = fail(error, "no hand slot for the bonus draw");
            }
        }
        if (!s.putInPileRow(seat, ROW_PI, played)) ok = fail(error, "pi row full");
        return steal(s, seat, r.stolenPi, error) && ok;
    }

    // Recognised as the record arrives: the local dummy card has left the hand, a
    // played regular card is still in it.
    if (played == DUMMY_CARD && seat == 0) {
        if (removeFromHand(s, seat, DUMMY_CARD) < 0) ok = fail(error, "no dummy card in the hand");
    }
    if (playedCount < 2) recogniseFlip(s, r, seat, events);
    if (seat == 0) countLocalEvents(s, events, played);
    events.bomb = playedCount >= 2;

    int playedPosition = -1;
    if (playedCount >= 2) {
        // A bomb: the cards go to their month's position; the local hand keeps dummy
        // cards in the freed slots but the first. A bomb of three counts as a shake.
        if (playedCount == 3) ++s.m_nShakeCount[seat];
        for (int i = 0; i < 3; ++i) {
            const CardId card = r.playedCards[i];
            if (card == CARD_NONE) continue;
            if (seat == 0) {
                const int slot = removeFromHand(s, seat, card, i > 0 ? DUMMY_CARD : CARD_NONE);
                if (slot < 0) ok = fail(error, "bomb card " + std::to_string(card) + " is not in the hand");
            }
            int laidAt = -1;
            ok = layOnField(s, card, playedPosition, error, &laidAt) && ok;
            if (playedPosition < 0) playedPosition = laidAt;
        }
    } else if (played != CARD_NONE && played != DUMMY_CARD) {
        if (seat == 0 && removeFromHand(s, seat, played) < 0) {
            ok = fail(error, "played card " + std::to_string(played) + " is not in the hand");
        }
        ok = layOnField(s, played, -1, error, &playedPosition) && ok;
    }
    if (seat == 1 && playedCount > 0) s.m_nYourHandCount = std::max(0, s.m_nYourHandCount - 1);

    for (CardId card : r.nextCards) {
        if (card == CARD_NONE) break;
        drawFromDeck(s, 1);
        // A flipped bonus card lands on the played card's position.
        ok = layOnField(s, card, isBonusCard(card) ? playedPosition : -1, error) && ok;
    }

    if (r.handChoice[0] != CARD_NONE || r.flipChoice[0] != CARD_NONE) {
        std::copy(std::begin(r.stolenPi), std::end(r.stolenPi), s.m_nPendingStolenPi);
        s.m_nPendingStealUserId = r.userId;
        return ok;
    }
    ok = capture(s, seat, r.takenCards, error) && ok;
    events.sweep = sweeps(s);
    if (events.sweep && seat == 0) ++s.m_nMySweepCount;
    return steal(s, seat, r.stolenPi, error) && ok;
}

bool playOutPlayWithBothHands(GameCardState& s, const _tagRetPlayCard& r, std::string* error, PlayEvents* events) {
    const int seat = s.seatOf(r.userId);
    if (seat != 1) return playOutPlay(s, r, error, events);
    // playOutPlay takes seat 0's cards out of its hand; seat 1's leave here, as the
    // computer's leave its hand when it chooses.
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const CardId card = r.playedCards[i];
        if (card == CARD_NONE) continue;
        const int slot = removeFromHand(s, 1, card, i > 0 ? DUMMY_CARD : CARD_NONE);
        if (slot < 0) ok = fail(error, "played card " + std::to_string(card) + " is not in the hand");
    }
    return playOutPlay(s, r, error, events) && ok;
}

bool playOutSameCardChoice(GameCardState& s, const _tagRetPlayCard& r, std::string* error, PlayEvents* eventsOut) {
    const int seat = s.seatOf(r.userId);
    if (seat < 0) return fail(error, "choice of an unknown player");
    bool ok = capture(s, seat, r.takenCards, error);
    const bool sweep = sweeps(s);
    if (eventsOut) eventsOut->sweep = sweep;
    if (sweep && seat == 0) ++s.m_nMySweepCount;
    if (s.m_nPendingStealUserId == r.userId) {
        int32_t stolen[10];
        std::copy(std::begin(s.m_nPendingStolenPi), std::end(s.m_nPendingStolenPi), stolen);
        ok = steal(s, seat, stolen, error) && ok;
    }
    std::fill(std::begin(s.m_nPendingStolenPi), std::end(s.m_nPendingStolenPi), CARD_NONE);
    s.m_nPendingStealUserId = 0;
    return ok;
}

bool playOutShake(GameCardState& s, const _tagRetShakeCard& r, std::string* error) {
    const int seat = s.seatOf(r.userId);
    if (seat < 0) return fail(error, "shake of an unknown player");
    ++s.m_nShakeCount[seat];
    rememberShown(s, seat, r.cards);
    return true;
}

bool playOutNineChoice(GameCardState& s, const _tagRetSelectNine& r, std::string* error) {
    const int seat = s.seatOf(r.userId);
    if (seat < 0) return fail(error, "double-pi answer of an unknown player");
    s.m_bNineAnswered = true;
    if (r.choice == 1 && !s.pilesOf(seat).moveSeptemberAnimalToPi()) {
        return fail(error, "the September animal is not among the animals");
    }
    return true;
}

bool playOutGoStop(GameCardState& s, const _tagRetGoSTOP& r, std::string* error) {
    const int seat = s.seatOf(r.userId);
    if (seat < 0) return fail(error, "go/stop of an unknown player");
    s.m_nGoCount[seat] = r.goCount;
    return true;
}

namespace {

// The cards seen so far, one bit per deck card, and whether one was out of range or
// seen twice. Branch-free: the check runs at every change of turn of every game.
struct CardMarks {
    uint64_t seen = 0;
    uint64_t bad = 0;

    void mark(CardId card) {
        const auto index = static_cast<uint32_t>(card);
        const bool deckCard = index < static_cast<uint32_t>(kDeckCardCount);
        const uint64_t bit = uint64_t{deckCard} << (deckCard ? index : 0);
        bad |= seen & bit;
        bad |= uint64_t{!deckCard && card != CARD_NONE && card != DUMMY_CARD};
        seen |= bit;
    }
    void mark(const CardId* cards, size_t count) {
        for (size_t i = 0; i < count; ++i) mark(cards[i]);
    }
};

// One pass over every place a card can be, without building any text.
bool cardsConserved(const GameCardState& s, const CardId* extra, int extraCount) {
    CardMarks marks;
    marks.mark(s.m_nMyHandCard, kHandSize);
    marks.mark(s.m_nYourHandCard, kHandSize);
    marks.mark(&s.m_nBadakCard[0][0], static_cast<size_t>(kFieldPositions) * kFieldSlots);
    for (int seat = 0; seat < 2; ++seat) {
        const CapturedPiles& piles = s.pilesOf(seat);
        for (int row = 0; row < kCapturedRows; ++row)
            marks.mark(piles.rows[row], static_cast<size_t>(piles.depth(row)));
    }
    marks.mark(s.m_vDeck.data(), s.m_vDeck.size());
    if (extraCount > 0) marks.mark(extra, static_cast<size_t>(extraCount));
    return marks.bad == 0 && marks.seen == (uint64_t{1} << kDeckCardCount) - 1;
}

// What is wrong, in words: the first card out of range or seen twice, else the first missing.
std::string describeConservationFault(const GameCardState& s, const CardId* extra, int extraCount) {
    int seen[kDeckCardCount] = {};
    std::string problem;
    auto count = [&](CardId card, const char* where) {
        if (card == CARD_NONE || card == DUMMY_CARD) return;
        if (card < 0 || card >= kDeckCardCount) {
            if (problem.empty()) problem = std::string("card ") + std::to_string(card) + " out of range in " + where;
            return;
        }
        if (++seen[card] == 2 && problem.empty()) problem = "card " + std::to_string(card) + " twice (" + where + ")";
    };
    for (CardId c : s.m_nMyHandCard) count(c, "local hand");
    for (CardId c : s.m_nYourHandCard) count(c, "other hand");
    for (const auto& position : s.m_nBadakCard) {
        for (CardId c : position) count(c, "field");
    }
    for (int seat = 0; seat < 2; ++seat) {
        const CapturedPiles& piles = s.pilesOf(seat);
        for (int row = 0; row < kCapturedRows; ++row) {
            for (int i = 0; i < piles.depth(row); ++i) count(piles.rows[row][i], "captured piles");
        }
    }
    for (CardId c : s.m_vDeck) count(c, "deck");
    for (int i = 0; i < extraCount; ++i) count(extra[i], "held aside");
    if (!problem.empty()) return problem;
    for (int card = 0; card < kDeckCardCount; ++card) {
        if (seen[card] == 0) return "card " + std::to_string(card) + " missing";
    }
    return {};
}

}  // namespace

std::string checkCardLedger(const GameCardState& s) {
    const CardLedger& ledger = s.m_ledger;
    const bool deckAgrees = static_cast<size_t>(ledger.count(CardPlace::Deck)) == s.m_vDeck.size();
    if (!ledger.enabled() || (ledger.sound() && deckAgrees)) return {};
    std::string fault = ledger.fault();
    if (fault.empty()) {
        fault = "the deck holds " + std::to_string(s.m_vDeck.size()) + " cards, the ledger " +
                std::to_string(ledger.count(CardPlace::Deck));
    }
    return fault;
}

std::string checkCardConservation(const GameCardState& s, const CardId* extra, int extraCount) {
    if (cardsConserved(s, extra, extraCount)) return {};
    return describeConservationFault(s, extra, extraCount);
}
