// The computer's seat of single mode (seat 1). Every decision is asked of its
// opponent (the slot-order opponent unless another was set), which sees only what a
// player at seat 1 sees; the engine then builds the record the server would send.
#include "rules/OpponentMoves.h"
#include "rules/SingleModeEngine.h"

namespace {
constexpr int kComputerSeat = 1;
}

void CSingleModeEngine::setComputerOpponent(IOpponent* opponent) {
    m_pOpponent = opponent ? opponent : m_pSlotOpponent.get();
    m_state.m_playHistory.recording = m_pOpponent->readsPlayHistory();
    if (!opponent) {
        m_referee.setSameCardPicker({});
        return;
    }
    // The computer is not asked a question; its opponent picks while the play resolves.
    m_referee.setSameCardPicker([this](int seat, CardId first, CardId second) {
        if (seat != kComputerSeat) return 0;
        const int32_t pair[2] = {first, second};
        return m_pOpponent->sameCardPick(computerView(), kComputerSeat, pair);
    });
}

const GameCardState& CSingleModeEngine::computerView() {
    return viewFor(*m_pOpponent, m_state, kComputerSeat, m_computerView);
}

void CSingleModeEngine::SingleModeAISelectCard() {
    const CardId* hand = m_state.m_nYourHandCard;
    if (m_state.handCardCount(kComputerSeat) == 0) return;  // asked to move only while the hand holds a card
    const GameCardState& view = computerView();
    int slot = handSlotOf(m_state, kComputerSeat, m_pOpponent->chooseCard(view, kComputerSeat));
    for (int i = 0; i < kHandSize && slot < 0; ++i) {
        if (hand[i] != CARD_NONE) slot = i;  // an answer the hand does not hold: the first card
    }
    const HandPlay play = handPlayOf(m_state, kComputerSeat, slot);
    const CardId card = play.cards[0];
    const int32_t(&shown)[3] = play.cards;

    if (play.kind == HandPlayKind::Shake && m_pOpponent->shake(view, kComputerSeat, shown)) {
        // Shake: shown now, played after the shake animation.
        m_state.takeFromHand(kComputerSeat, slot);  // held until the shake has been shown
        m_state.m_nShakeUserId = COMPUTER_USER_ID;
        for (int i = 0; i < 3; ++i) m_state.m_nShakeCards[i] = play.cards[i];
        m_state.m_nShakePlayCard = card;
        ++m_state.m_nShakeCount[1];
        rememberShown(m_state, kComputerSeat, play.cards);
        m_state.m_bShakeAniPending = true;
        return;
    }
    const bool bomb = play.kind == HandPlayKind::Bomb && m_pOpponent->bomb(view, kComputerSeat, shown);
    m_state.takeFromHand(kComputerSeat, slot);
    if (bomb || play.kind == HandPlayKind::Pair) {
        // The other cards of the month leave dummy cards in their slots.
        for (int i = 1; i < play.count; ++i) m_state.takeFromHand(kComputerSeat, play.slots[i], DUMMY_CARD);
        SingleModePlayGame(COMPUTER_USER_ID, play.cards);
        return;
    }
    const int32_t single[3] = {card, CARD_NONE, CARD_NONE};
    SingleModePlayGame(COMPUTER_USER_ID, single);
}

void CSingleModeEngine::computerGoStop() {
    const bool go = m_pOpponent->go(computerView(), kComputerSeat);
    m_sink.FN_GC_BROADCAST_USER_GO_STOP_CHOICE(
        m_referee.goStopRecord(kComputerSeat, go ? _ePlayStateGo : _ePlayStateStop));
}

void CSingleModeEngine::computerNineChoice() {
    const bool move = m_pOpponent->moveSeptemberAnimal(computerView(), kComputerSeat);
    m_sink.FN_GC_BROADCAST_9_SSANG_PI_CHOICE(m_referee.nineAnswer(kComputerSeat, move ? 1 : 2, true));
}

void CSingleModeEngine::computerPresident() {
    const bool playOn = m_pOpponent->playOnWithPresident(computerView(), kComputerSeat);
    m_sink.BroadcastUserPresident(m_referee.presidentRecord(kComputerSeat, playOn ? 2 : 1));
}

void CSingleModeEngine::computerWinEnd() {
    m_sink.FN_GC_BROADCAST_USER_GO_STOP_CHOICE(m_referee.goStopRecord(kComputerSeat, _ePlayStateStop));
}
