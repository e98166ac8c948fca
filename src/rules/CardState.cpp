/*
 * Moves cards between deck, hands, field and piles, and answers where they lie. A move is a take
 * followed by a put, and each step changes the array and the ledger together. Look-ups by month
 * read only slot 0 of a field position, and depths count up to the first gap, so gaps left by
 * takeFromField must be closed before either is relied on. The layout methods shift cards within
 * one place and leave the ledger alone.
 */
#include "rules/CardState.h"

#include <algorithm>
#include <bit>

GameCardState::GameCardState() {
    m_vDeck.reserve(kDeckCardCount);
    resetForNewGame();
}

void GameCardState::resetForNewGame() {
    std::fill(std::begin(m_nMyHandCard), std::end(m_nMyHandCard), CARD_NONE);
    std::fill(std::begin(m_nYourHandCard), std::end(m_nYourHandCard), CARD_NONE);
    for (auto& position : m_nBadakCard) std::fill(std::begin(position), std::end(position), CARD_NONE);
    m_nYourHandCount = 0;
    m_nMyBadakCard.clear();
    m_nYourBadakCard.clear();
    m_vDeck.clear();
    m_nDeckCount = 0;
    for (int seat = 0; seat < 2; ++seat) {
        m_nGoCount[seat] = 0;
        m_nShakeCount[seat] = 0;
        m_nBbuckCount[seat] = 0;
        m_nLastScore[seat] = 0;
        m_nMissionState[seat] = MISSION_OPEN;
    }
    m_bNineAsked = false;
    m_bNineAnswered = false;
    m_nMissionMulti = 1;
    m_nShakeUserId = 0;
    std::fill(std::begin(m_nShakeCards), std::end(m_nShakeCards), CARD_NONE);
    m_nShakePlayCard = CARD_NONE;
    m_bShakeAniPending = false;
    std::fill(std::begin(m_nPendingStolenPi), std::end(m_nPendingStolenPi), CARD_NONE);
    m_nPendingStealUserId = 0;
    m_playHistory.clear();
    m_nMyJjokCount = m_nMyBbuckCount = m_nMyTtadakCount = m_nMySweepCount = 0;
    std::fill(std::begin(m_nMyBbuckMonths), std::end(m_nMyBbuckMonths), uint8_t{0});
    // All places were just emptied, so the ledger must have every card in transit too. Whether it
    // is enabled does not change.
    m_ledger.clear();
}

CardId GameCardState::takeFromHand(int seat, int slot, CardId leave) {
    CardId* hand = handOf(seat);
    const CardId card = hand[slot];
    // `leave` is not reported to the ledger, so it must be a dummy or empty card.
    hand[slot] = leave;
    m_ledger.take(card, CardLedger::handOf(seat));
    return card;
}

void GameCardState::putInHand(int seat, int slot, CardId card) {
    // The slot's old content is overwritten without a take, so it must not be a card the ledger
    // follows.
    handOf(seat)[slot] = card;
    m_ledger.put(card, CardLedger::handOf(seat));
}

bool GameCardState::takeFromField(CardId card, int* positionOut) {
    int slot = 0;
    const int position = findOnField(card, &slot);
    if (position < 0) return false;
    // With slot 0 emptied, the month is no longer found at this position until closeFieldGaps
    // moves the next card up.
    m_nBadakCard[position][slot] = CARD_NONE;
    m_ledger.take(card, CardPlace::Field);
    if (positionOut) *positionOut = position;
    return true;
}

bool GameCardState::putOnField(int position, CardId card) {
    const int depth = checkBadakDepth(position);
    if (depth >= kFieldSlots) return false;
    m_nBadakCard[position][depth] = card;
    m_ledger.put(card, CardPlace::Field);
    return true;
}

bool GameCardState::putInPiles(int seat, CardId card) {
    // The piles come first: when the row is full, the ledger is not told and keeps the card where
    // it had it.
    if (!pilesOf(seat).add(card)) return false;
    m_ledger.put(card, CardLedger::pilesOf(seat));
    return true;
}

bool GameCardState::putInPileRow(int seat, int row, CardId card) {
    if (!pilesOf(seat).appendToRow(row, card)) return false;
    m_ledger.put(card, CardLedger::pilesOf(seat));
    return true;
}

bool GameCardState::takeFromPileRow(int seat, int row, CardId card) {
    if (!pilesOf(seat).removeFromRow(row, card)) return false;
    m_ledger.take(card, CardLedger::pilesOf(seat));
    return true;
}

CardId GameCardState::drawFromDeck() {
    if (m_vDeck.empty()) return CARD_NONE;
    const CardId card = m_vDeck.back();
    m_vDeck.pop_back();
    m_ledger.take(card, CardPlace::Deck);
    return card;
}

int GameCardState::seatOf(int64_t userId) const {
    // An empty seat has id 0, so asking for 0 finds the first empty seat.
    if (userId == seatUserId[0]) return 0;
    if (userId == seatUserId[1]) return 1;
    return -1;
}

int GameCardState::handCardCount(int seat) const {
    const CardId* hand = handOf(seat);
    int count = 0;
    for (int i = 0; i < kHandSize; ++i) count += hand[i] != CARD_NONE;
    return count;
}

ScoreContext GameCardState::scoreContext() const {
    ScoreContext ctx;
    // Pointers, not copies: the context must not outlive this state, and later captures show
    // through it, while the counters below stay as they were.
    ctx.piles[0] = &m_nMyBadakCard;
    ctx.piles[1] = &m_nYourBadakCard;
    for (int seat = 0; seat < 2; ++seat) {
        ctx.goCount[seat] = m_nGoCount[seat];
        ctx.shakeCount[seat] = m_nShakeCount[seat];
        ctx.missionState[seat] = m_nMissionState[seat];
    }
    ctx.pushMultiplier = m_nPushMulti;
    ctx.missionMultiplier = m_nMissionMulti;
    ctx.nineAnswered = m_bNineAnswered;
    return ctx;
}

int GameCardState::checkUserToBadak(CardId card) const {
    if (!isRegularCard(card)) return -1;
    const int month = cardMonth(card);
    // An empty slot (-1) shifts to -1 and a bonus or dummy card to month 12 or 13:
    // neither matches a regular card's month.
    // Branch-free: the field is looked at for every card played, flipped and captured.
    unsigned matches = 0;
    for (int p = 0; p < kFieldPositions; ++p) {
        // Sets bit p when slot 0 of position p has the month. For card 13 (month 3), card 14 at
        // position 5 gives 14 >> 2 = 3 and sets bit 5.
        matches |= static_cast<unsigned>((m_nBadakCard[p][0] >> 2) == month) << p;
    }
    // The lowest set bit is the first matching position. Zero is handled apart, as countr_zero
    // would return the width of the type, not -1.
    return matches == 0 ? -1 : std::countr_zero(matches);
}

int GameCardState::checkBadakDepth(int position) const {
    if (position < 0 || position >= kFieldPositions) return 0;
    for (int s = 0; s < kFieldSlots; ++s) {
        // Stops at the first gap, so {4, -1, 6} counts as 1 and putOnField would fill the gap.
        if (m_nBadakCard[position][s] == CARD_NONE) return s;
    }
    return kFieldSlots;
}

int GameCardState::checkBadakEmptyPos() const {
    for (int p = 0; p < kFieldPositions; ++p) {
        if (m_nBadakCard[p][0] == CARD_NONE) return p;
    }
    return -1;
}

int GameCardState::fieldCardCount() const {
    int count = 0;
    for (const auto& position : m_nBadakCard) {
        for (CardId c : position) count += c != CARD_NONE;
    }
    return count;
}

bool GameCardState::fieldEmpty() const {
    for (const auto& position : m_nBadakCard) {
        for (CardId c : position) {
            if (c != CARD_NONE) return false;
        }
    }
    return true;
}

int GameCardState::findOnField(CardId card, int* slot) const {
    // A regular card lies on its month's position but while it waits to be regrouped
    // or captured; look there first.
    const int likely = checkUserToBadak(card);
    for (int s = 0; likely >= 0 && s < kFieldSlots; ++s) {
        if (m_nBadakCard[likely][s] == card) {
            if (slot) *slot = s;
            return likely;
        }
    }
    // Finds what the month look-up cannot: bonus cards, and a card behind an emptied slot 0.
    // CARD_NONE would match an empty slot here, so the argument must be a real card.
    for (int p = 0; p < kFieldPositions; ++p) {
        for (int s = 0; s < kFieldSlots; ++s) {
            if (m_nBadakCard[p][s] == card) {
                if (slot) *slot = s;
                return p;
            }
        }
    }
    return -1;
}

void GameCardState::arrangeBadak() {
    for (int p = 0; p < kFieldPositions; ++p) closeFieldGaps(p);
}

void GameCardState::closeFieldGaps(int p) {
    CardId* position = m_nBadakCard[p];
    int write = 0;
    for (int s = 0; s < kFieldSlots; ++s) {
        // write never runs ahead of s, so no unread card is overwritten. {8, -1, 10} becomes {8,
        // 10, 10}, and the loop below blanks the leftover 10.
        if (position[s] != CARD_NONE) position[write++] = position[s];
    }
    for (; write < kFieldSlots; ++write) position[write] = CARD_NONE;
}

void GameCardState::arrangeMyHand() {
    int write = 0;
    for (int i = 0; i < kHandSize; ++i) {
        if (m_nMyHandCard[i] != CARD_NONE) m_nMyHandCard[write++] = m_nMyHandCard[i];
    }
    for (; write < kHandSize; ++write) m_nMyHandCard[write] = CARD_NONE;
}

// Rebuilds the field from slot 0 of positions 0 to 7 alone, so it fits only a fresh deal with
// single cards there. Cards 4, 12, 5, 13 at positions 0 to 3 have months 1, 3, 1, 3 and end as {4,
// 5} and {12, 13} at positions 0 and 1, with 2 and 3 free.
void GameCardState::checkOverlap() {
    CardId first[kFieldPositions];
    for (int p = 0; p < kFieldPositions; ++p) first[p] = m_nBadakCard[p][0];
    for (auto& position : m_nBadakCard) std::fill(std::begin(position), std::end(position), CARD_NONE);
    m_nBadakCard[0][0] = first[0];
    for (int i = 1; i < 8; ++i) {
        const CardId card = first[i];
        if (card == CARD_NONE) continue;
        int target = -1;
        // The three bonus cards all give month 12; without this test they would be stacked on one
        // position.
        if (isRegularCard(card)) {
            for (int n = 0; n < i && target < 0; ++n) {
                const CardId head = m_nBadakCard[n][0];
                if (head != CARD_NONE && cardMonth(head) == cardMonth(card)) target = n;
            }
        }
        if (target < 0) {
            m_nBadakCard[i][0] = card;
            continue;
        }
        const int depth = checkBadakDepth(target);
        if (depth < kFieldCardsPerPosition) m_nBadakCard[target][depth] = card;
    }
}

int GameCardState::myHandCountOfMonth(int month) const {
    int count = 0;
    for (CardId c : m_nMyHandCard) count += isRegularCard(c) && cardMonth(c) == month;
    return count;
}

// True while neither side has captured a card of the month: for card 13 it asks for cards 12 to
// 15.
bool GameCardState::checkFirst(CardId card) const {
    const int month = cardMonth(card);
    for (int k = 0; k < 4; ++k) {
        if (checkCardOwn(month * 4 + k) != -1) return false;
    }
    return true;
}

// Exactly two; from a third card of the month on, check3Card is the one that holds.
bool GameCardState::check2Card(CardId card) const {
    return isRegularCard(card) && myHandCountOfMonth(cardMonth(card)) == 2;
}

bool GameCardState::check3Card(CardId card) const {
    return isRegularCard(card) && myHandCountOfMonth(cardMonth(card)) >= 3;
}

bool GameCardState::checkAble(CardId card) const { return checkUserToBadak(card) >= 0; }

// One or three cards of the month on the field give false, and so does a bonus or dummy card,
// which has no position.
bool GameCardState::checkBadak2Card(CardId card) const {
    const int position = checkUserToBadak(card);
    if (position < 0) return false;
    int count = 0;
    for (CardId c : m_nBadakCard[position]) count += c != CARD_NONE && cardMonth(c) == cardMonth(card);
    return count == 2;
}
