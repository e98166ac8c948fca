// The computer opponent of single mode (seat 1). Its policy is fixed by the deal: it
// plays its hand in slot order, shakes or bombs whenever it can, plays on with four
// of a month, moves the September animal to the pi row and stops whenever it may.
#include "rules/SingleModeEngine.h"

void CSingleModeEngine::SingleModeAISelectCard() {
    CardId* hand = m_state.m_nYourHandCard;
    int first = -1;
    for (int i = 0; i < kHandSize && first < 0; ++i) {
        if (hand[i] != CARD_NONE) first = i;
    }
    if (first < 0) return;  // asked to move only while the hand holds a card
    const CardId card = hand[first];
    hand[first] = CARD_NONE;

    int32_t list[3] = {card, CARD_NONE, CARD_NONE};
    int slots[3] = {first, -1, -1};
    int count = 1;
    if (isRegularCard(card)) {
        for (int i = first + 1; i < kHandSize && count < 3; ++i) {
            if (isRegularCard(hand[i]) && cardMonth(hand[i]) == cardMonth(card)) {
                slots[count] = i;
                list[count++] = hand[i];
            }
        }
    }
    const int position = m_state.checkUserToBadak(card);
    const int onField = m_state.checkBadakDepth(position);

    if (count == 3 && position < 0) {
        // Shake: shown now, played after the shake animation.
        m_state.m_nShakeUserId = COMPUTER_USER_ID;
        for (int i = 0; i < 3; ++i) m_state.m_nShakeCards[i] = list[i];
        m_state.m_nShakePlayCard = card;
        ++m_state.m_nShakeCount[1];
        m_state.m_bShakeAniPending = true;
        return;
    }
    if (count == 3) {
        hand[slots[1]] = DUMMY_CARD;
        hand[slots[2]] = DUMMY_CARD;
        SingleModePlayGame(COMPUTER_USER_ID, list);
        return;
    }
    if (count == 2 && position >= 0 && onField == 2) {
        hand[slots[1]] = DUMMY_CARD;
        SingleModePlayGame(COMPUTER_USER_ID, list);
        return;
    }
    const int32_t single[3] = {card, CARD_NONE, CARD_NONE};
    SingleModePlayGame(COMPUTER_USER_ID, single);
}

void CSingleModeEngine::computerGoStop() {
    m_sink.FN_GC_BROADCAST_USER_GO_STOP_CHOICE(m_referee.goStopRecord(1, _ePlayStateStop));
}

void CSingleModeEngine::computerNineChoice() {
    m_sink.FN_GC_BROADCAST_9_SSANG_PI_CHOICE(m_referee.nineAnswer(1, 1, true));
}

void CSingleModeEngine::computerPresident() { m_sink.BroadcastUserPresident(m_referee.presidentRecord(1, 2)); }

void CSingleModeEngine::computerWinEnd() {
    m_sink.FN_GC_BROADCAST_USER_GO_STOP_CHOICE(m_referee.goStopRecord(1, _ePlayStateStop));
}
