/*
 * Runs a game against the computer, which sits at seat 1, by answering the local player's requests
 * with the records the table receives through the sink. Apart from the shake record, which is
 * filled in here, those records come from CGameReferee, which works on the same card state. A game
 * begins with setSingleMode, which deals, or with takeOver, which continues a game from a record;
 * plays and answers follow.
 */
#include "rules/SingleModeEngine.h"

#include <algorithm>
#include <ctime>

CSingleModeEngine::CSingleModeEngine(GameCardState& state, ISingleModeSink& sink, IRandomSource& random, Clock clock)
    : m_state(state),
      m_sink(sink),
      m_random(random),
      m_referee(state, random),
      m_clock(std::move(clock)),
      m_pSlotOpponent(makeOpponent(OpponentLevel::Slot)),
      m_pOpponent(m_pSlotOpponent.get()) {
    // The member is tested, not the parameter, which has been moved from. An empty clock falls
    // back to system time.
    if (!m_clock) m_clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    // The local player is asked every same-card choice; the computer takes the first card.
    m_referee.setAsksSameCardChoice(0, true);
    m_referee.setAsksSameCardChoice(1, false);
}

// ---------------------------------------------------------------------------
// Starting a game

void CSingleModeEngine::setSingleMode() {
    GameCardState& s = m_state;
    for (int seat = 0; seat < 2; ++seat) {
        s.m_nBbuckCount[seat] = 0;
        s.m_nLastScore[seat] = 0;
    }
    s.m_bNineAsked = false;

    // The computer's seat, with 80.0 % to 119.9 % of the local player's money.
    s.seatUserId[1] = COMPUTER_USER_ID;
    // A draw of 325 gives 1125 / 1000 = 1.125, so 8000 of the local player's money becomes 9000
    // here.
    const float share = static_cast<float>(800 + m_random.lrand48() % 400) / 1000.0f;
    s.seatMoney[1] = static_cast<int64_t>(static_cast<float>(s.seatMoney[0]) * share);

    m_referee.shuffle(m_clock());
    // The flag must be read before it is set below: the first game on entering single mode is
    // dealt as kind 2, later ones as kind 1. Only that entry forgets the computer's first-turn
    // value.
    const int32_t startKind = m_bSingleMode ? 1 : 2;
    if (!m_bSingleMode) m_nComputerFirstTurnValue = -1;
    m_bSingleMode = true;
    const _tagShuffleCard record = m_referee.deal(startKind);
    m_sink.FN_GC_BROADCAST_START_GAME(record);
}

void CSingleModeEngine::SingleModeSelectFirstTurn(int32_t cardIndex) {
    // Values run from 0 to 44 in steps of four; a draw of 17 gives 4 * 5 = 20.
    auto monthCard = [this] { return 4 * (m_random.lrand48() % 12); };
    // With no computer value kept, one call sends both picks and stores the computer's value.
    // Later calls take the other path: only the local pick is sent, drawn against the stored
    // value.
    if (m_nComputerFirstTurnValue < 0) {
        const int32_t localValue = monthCard();
        const _tagSelectFirstTurn local =
            CGameReferee::firstTurnRecord(1, localUserId(), cardIndex, localValue, COMPUTER_USER_ID, -1);
        // The offset is 1 or 2 modulo 3, so for an index of 0 to 2 the computer gets a different
        // card: 2 leads to 0 or 1.
        const int32_t computerIndex = (cardIndex + 1 + m_random.lrand48() % 2) % 3;
        int32_t computerValue = 0;
        // Drawing again until the values differ rules out a tie.
        do { computerValue = monthCard(); } while (computerValue == localValue);
        const _tagSelectFirstTurn computer =
            CGameReferee::firstTurnRecord(2, COMPUTER_USER_ID, computerIndex, computerValue, localUserId(), localValue);
        m_nComputerFirstTurnValue = computerValue;
        m_sink.FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(local);
        m_sink.FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(computer);
        return;
    }
    int32_t localValue = 0;
    do { localValue = monthCard(); } while (localValue == m_nComputerFirstTurnValue);
    m_sink.FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(CGameReferee::firstTurnRecord(
        2, localUserId(), cardIndex, localValue, COMPUTER_USER_ID, m_nComputerFirstTurnValue));
}

bool CSingleModeEngine::takeOver(const _tagRetOtherPlayerInfo& record) {
    // A refused record leaves the state untouched.
    if (record.result != 1) return false;
    m_state.m_ledger.enable(false);  // the cards are laid anew from the record
    m_state.m_vDeck.clear();
    for (int32_t card : record.deck) {
        if (card >= 0 && card < kDeckCardCount) m_state.m_vDeck.push_back(card);
    }
    for (int i = 0; i < kHandSize; ++i) {
        const int32_t card = record.hand[i];
        // Dummy cards stay in their slots; other values outside the deck's range empty the slot.
        m_state.m_nYourHandCard[i] = (card >= 0 && card < kDeckCardCount) || card == DUMMY_CARD ? card : CARD_NONE;
    }
    // The computer plays under its own id; the turn owners follow the seat.
    const int64_t leaver = m_state.seatUserId[1];
    // Both comparisons need the leaver's id, so the seat gets its new id only afterwards.
    if (m_state.m_nFirstUserId == leaver) m_state.m_nFirstUserId = COMPUTER_USER_ID;
    if (m_state.m_nTurnUserId == leaver) m_state.m_nTurnUserId = COMPUTER_USER_ID;
    m_state.seatUserId[1] = COMPUTER_USER_ID;
    // With the flag set, a following setSingleMode deals as kind 1 and keeps the first-turn value.
    m_bSingleMode = true;
    return true;
}

void CSingleModeEngine::keepPlayRecord(const _tagRetPlayCard& record) { m_referee.keepPlayRecord(record); }

// ---------------------------------------------------------------------------
// Resolving a play

void CSingleModeEngine::SingleModePlayGame(int64_t userId, const int32_t cards[3]) {
    // The table plays the local card out of the hand after the record; the computer
    // has emptied its slot when it chose.
    const bool local = m_state.seatOf(userId) == 0;
    m_sink.BroadcastPlayCard(m_referee.resolvePlay(userId, cards, local));
}

int32_t CSingleModeEngine::SingleModeScoreCheck(int64_t userId, const int32_t takenCards[10],
                                                const int32_t stolenPi[10], int32_t playState, bool playedStillInHand) {
    return m_referee.scoreCheck(userId, takenCards, stolenPi, playState, playedStillInHand);
}

// ---------------------------------------------------------------------------
// Answers to the local player's requests

void CSingleModeEngine::requestPlayCard(const _tagReqPlayCard& body) {
    int32_t cards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    // The count is held to 0 to 3 so the copy stays inside cards; unused places remain CARD_NONE.
    const int count = std::clamp(body.count, 0, 3);
    for (int i = 0; i < count; ++i) cards[i] = body.cards[i];
    SingleModePlayGame(localUserId(), cards);
}

void CSingleModeEngine::requestShakeChoice(bool shake, const int32_t cards[3], CardId chosen) {
    // A shake only announces the three cards and plays none in this call; without it the chosen
    // card is played as a single.
    if (shake) {
        _tagRetShakeCard record{};
        record.userId = localUserId();
        for (int i = 0; i < 3; ++i) record.cards[i] = cards[i];
        m_sink.FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(record);
        return;
    }
    const int32_t single[3] = {chosen, CARD_NONE, CARD_NONE};
    SingleModePlayGame(localUserId(), single);
}

void CSingleModeEngine::requestPresidentChoice(int32_t answer) {
    m_sink.BroadcastUserPresident(m_referee.presidentRecord(0, answer));
}

void CSingleModeEngine::requestGoStopChoice(int32_t answer) {
    // An answer of 1 means go; every other value stops.
    m_sink.FN_GC_BROADCAST_USER_GO_STOP_CHOICE(
        m_referee.goStopRecord(0, answer == 1 ? _ePlayStateGo : _ePlayStateStop));
}

void CSingleModeEngine::requestNineChoice(int32_t answer) {
    m_sink.FN_GC_BROADCAST_9_SSANG_PI_CHOICE(m_referee.nineAnswer(0, answer == 1 ? 1 : 2, false));
}

void CSingleModeEngine::completeSameCardChoice(CardId handPick, CardId flipPick) {
    m_sink.BroadcastSelectCard(m_referee.completeSameCardChoice(handPick, flipPick));
}

void CSingleModeEngine::localWinEnd() {
    // Ends the game with the same stop record as a stop answer, without asking the player.
    m_sink.FN_GC_BROADCAST_USER_GO_STOP_CHOICE(m_referee.goStopRecord(0, _ePlayStateStop));
}

void CSingleModeEngine::presidentWin(int64_t holderId) {
    const int seat = m_state.seatOf(holderId);
    // An id without a seat sends nothing. Unlike the answers above, which are fixed to seat 0,
    // this win may belong to either seat.
    if (seat < 0) return;
    m_sink.FN_GC_BROADCAST_USER_GO_STOP_CHOICE(m_referee.specialWinRecord(seat, WinKind::President));
}
