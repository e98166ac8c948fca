/*
 * Plays complete games with no display and collects whatever goes wrong in a list of problems.
 * playGame starts the engine and then takes records from a ring queue; a handler plays its record
 * out on the shared m_state before it asks the engine for the next step. A policy answers for seat
 * 0, the engine for seat 1. The end of a play is first noted by registerEnd and then acted on by
 * changeTurn, until finish sets the outcome and moves the money.
 */
#include "rules/HeadlessTable.h"

#include <algorithm>

#include "rules/OpponentMoves.h"
#include "rules/PlayOut.h"

namespace {

// A bound on the records of one game: a game that has not ended by then is stuck.
constexpr int kMaxEventsPerGame = 1000;

// A state that is neither side's mark belongs to no seat and passes through unchanged.
int32_t swapMark(int32_t state) {
    if (state == MISSION_ACHIEVED_BY_SIDE0) return MISSION_ACHIEVED_BY_SIDE1;
    if (state == MISSION_ACHIEVED_BY_SIDE1) return MISSION_ACHIEVED_BY_SIDE0;
    return state;
}

// The same-card pair the table takes without asking: two pi of one month (the third
// and fourth card), December excepted.
bool takenWithoutAsking(const int32_t (&pair)[2]) {
    // The remainder by 4 is the card's place in its month: 10 and 11 are taken without a question,
    // 9 and 10 are not, and 46 and 47 are refused as December.
    return cardMonth(pair[0]) == cardMonth(pair[1]) && cardMonth(pair[0]) != 11 && pair[0] % 4 >= 2 && pair[1] % 4 >= 2;
}

// Stops at the first CARD_NONE, so it suits lists filled from the front; a hand can have gaps and
// goes through handCards instead.
std::string cards(const int32_t* list, int count) {
    std::string text = "[";
    for (int i = 0; i < count && list[i] != CARD_NONE; ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(list[i]);
    }
    text += ']';
    return text;
}

std::string handCards(const CardId* hand) {
    std::string text = "[";
    for (int i = 0; i < kHandSize; ++i) {
        if (hand[i] == CARD_NONE) continue;
        // The opening bracket is already one character, so a longer text means that a card has
        // been written and a space is due.
        if (text.size() > 1) text += ' ';
        text += std::to_string(hand[i]);
    }
    text += ']';
    return text;
}

std::string describe(const GameCardState& s) {
    std::string text = "  hand0=" + handCards(s.m_nMyHandCard) + " hand1=" + handCards(s.m_nYourHandCard) + " field=";
    for (const auto& position : s.m_nBadakCard) {
        if (position[0] != CARD_NONE) text += cards(position, kFieldSlots);
    }
    for (int seat = 0; seat < 2; ++seat) {
        text += " piles" + std::to_string(seat) + "=";
        for (const auto& row : s.pilesOf(seat).rows) text += cards(row, kCapturedRowSize);
    }
    return text + " deck=" + std::to_string(s.m_vDeck.size());
}

}  // namespace

// Gives the same game with the seats exchanged, so that finish can count it from the other side.
// The two missionState entries are missions, not seats: they keep their places and only the marks
// inside them change sides.
ScoreContext mirroredScoreContext(const ScoreContext& ctx) {
    ScoreContext m = ctx;
    std::swap(m.piles[0], m.piles[1]);
    std::swap(m.goCount[0], m.goCount[1]);
    std::swap(m.shakeCount[0], m.shakeCount[1]);
    m.missionState[0] = swapMark(ctx.missionState[0]);
    m.missionState[1] = swapMark(ctx.missionState[1]);
    return m;
}

// Takes the first card in slot order; an empty hand gives CARD_NONE.
CardId CComputerStylePolicy::chooseCard(const GameCardState& state) {
    for (CardId card : state.m_nMyHandCard) {
        if (card != CARD_NONE) return card;
    }
    return CARD_NONE;
}

// Lets a computer opponent stand in for the local player: each question is passed on for seat 0,
// with the view that viewFor supplies. The opponent is held by the caller and must outlive this
// policy.
COpponentPolicy::COpponentPolicy(IOpponent& opponent) : m_opponent(opponent) {}

CardId COpponentPolicy::chooseCard(const GameCardState& state) {
    return m_opponent.chooseCard(viewFor(m_opponent, state, 0, m_view), 0);
}
bool COpponentPolicy::shake(const GameCardState& state, const int32_t (&cards)[3]) {
    return m_opponent.shake(viewFor(m_opponent, state, 0, m_view), 0, cards);
}
bool COpponentPolicy::bomb(const GameCardState& state, const int32_t (&cards)[3]) {
    return m_opponent.bomb(viewFor(m_opponent, state, 0, m_view), 0, cards);
}
bool COpponentPolicy::playOnWithPresident(const GameCardState& state) {
    return m_opponent.playOnWithPresident(viewFor(m_opponent, state, 0, m_view), 0);
}
bool COpponentPolicy::moveSeptemberAnimal(const GameCardState& state) {
    return m_opponent.moveSeptemberAnimal(viewFor(m_opponent, state, 0, m_view), 0);
}
bool COpponentPolicy::go(const GameCardState& state) { return m_opponent.go(viewFor(m_opponent, state, 0, m_view), 0); }
int COpponentPolicy::sameCardPick(const GameCardState& state, const int32_t (&pair)[2]) {
    return m_opponent.sameCardPick(viewFor(m_opponent, state, 0, m_view), 0, pair);
}

// The engine works on this table's own m_state and reports back to the table. Without a policy the
// built-in default one answers; a given policy is kept as a pointer and must outlive the table.
CHeadlessTable::CHeadlessTable(IRandomSource& random, CSingleModeEngine::Clock clock, int64_t localUserId,
                               int64_t localMoney, int64_t stake, ILocalPlayerPolicy* localPolicy)
    : m_engine(m_state, *this, random, std::move(clock)),
      m_policy(localPolicy ? localPolicy : &m_defaultPolicy),
      m_stake(stake) {
    m_state.seatUserId[0] = localUserId;
    m_state.seatMoney[0] = localMoney;
    m_state.m_ledger.enable(true);
}

// Plays one game from reset to outcome. Flags, queue and holders left from a previous game are
// cleared first, since a stale seat in one of them would make changeTurn act on a play that never
// happened.
GameOutcome CHeadlessTable::playGame() {
    m_state.resetForNewGame();
    m_queueHead = m_queueSize = 0;
    m_outcome = GameOutcome{};
    m_presidentHolder[0] = m_presidentHolder[1] = 0;
    m_localShakeCard = CARD_NONE;
    m_nineSeat = m_goStopSeat = m_winEndSeat = m_threeBbuckSeat = -1;
    m_nagari = m_turnEnd = false;
    // The engine counts empty draws since its construction, so only the difference belongs to this
    // game.
    const int emptyDrawsBefore = m_engine.emptyDraws();

    m_engine.setSingleMode();
    int events = 0;
    while (m_queueSize > 0 && m_outcome.end == GameEnd::Running) {
        if (++events > kMaxEventsPerGame) {
            problem("the game did not end");
            break;
        }
        // The slot is given up before the handler runs, yet the record is still read from it by
        // reference: a handler must be done with its record before the queue wraps round to that
        // slot.
        const Event& event = m_queue[m_queueHead];
        m_queueHead = (m_queueHead + 1) % kQueueCapacity;
        --m_queueSize;
        std::visit([this](const auto& record) { handle(record); }, event);
    }
    // Reached with the game still running when the queue ran dry, and also after the event bound
    // above, which then leaves two problems.
    if (m_outcome.end == GameEnd::Running) problem("the game stopped without an end");
    if (m_engine.emptyDraws() != emptyDrawsBefore) problem("a draw found the deck empty");
    checkLedger("at the end");
    checkConservation("at the end");
    // finish counts the two seats' changes separately, so a sum other than zero means that the two
    // counts disagree.
    if (m_outcome.moneyChange[0] + m_outcome.moneyChange[1] != 0) problem("money is not zero-sum");
    return m_outcome;
}

// A problem is recorded and the game goes on, so one run can report several.
void CHeadlessTable::problem(std::string what) { m_outcome.problems.push_back(std::move(what)); }

void CHeadlessTable::checkLedger(const char* when) {
    const std::string wrong = checkCardLedger(m_state);
    if (!wrong.empty()) problem(std::string("cards not conserved ") + when + ": " + wrong);
}

// Run once at the end of a game, while checkLedger also runs after the deal and when changeTurn
// passes the turn.
void CHeadlessTable::checkConservation(const char* when) {
    const std::string wrong = checkCardConservation(m_state);
    if (!wrong.empty()) problem(std::string("cards not conserved ") + when + ": " + wrong);
}

// ---------------------------------------------------------------------------
// Start, first-turn selection, deal and presidents

void CHeadlessTable::handle(const _tagShuffleCard& record) {
    // The deal is kept because with startKind 2 the leader is not known yet; it is played out once
    // the first-turn record names one.
    m_deal = record;
    if (record.startKind == 2) {
        m_engine.SingleModeSelectFirstTurn(m_policy->firstTurnPick(m_state));
        return;
    }
    deal();
}

void CHeadlessTable::handle(const _tagSelectFirstTurn& record) {
    // A kind 1 record is a pick without a leader, so the deal keeps waiting.
    if (record.kind != 2) return;
    m_state.m_nFirstUserId = record.firstUserId;
    deal();
}

void CHeadlessTable::deal() {
    std::string error;
    const int leader = m_state.seatOf(m_state.m_nFirstUserId);
    if (!playOutDeal(m_state, m_deal, leader, &error)) problem("deal: " + error);
    m_state.m_nTurnUserId = m_state.m_nFirstUserId;
    checkLedger("after the deal");
    // Copied out of the record because the entries are set to 0 as the questions are answered.
    m_presidentHolder[0] = m_deal.presidentUserId[0];
    m_presidentHolder[1] = m_deal.presidentUserId[1];
    openPresidentQuestion();
}

void CHeadlessTable::openPresidentQuestion() {
    // Asks one holder and returns. The answer comes back as a record whose handler clears that
    // holder and calls this again; once both entries are 0 the first move starts.
    for (int64_t holder : m_presidentHolder) {
        if (holder == 0) continue;
        if (holder == m_state.seatUserId[0]) {
            m_engine.requestPresidentChoice(m_policy->playOnWithPresident(m_state) ? 2 : 1);
        } else {
            m_engine.computerPresident();
        }
        return;
    }
    nextMove();
}

void CHeadlessTable::handle(const _tagRetSelectChongtong& record) {
    if (record.kind == 13) {
        // Set before the engine is asked for the stop, because finish reads this flag to count 7 x
        // 1 instead of the piles.
        m_outcome.presidentWin = true;
        m_engine.presidentWin(record.userId);
        return;
    }
    // Clears a single entry, so an id standing in both is asked a second time.
    for (int64_t& holder : m_presidentHolder) {
        if (holder == record.userId) {
            holder = 0;
            break;
        }
    }
    openPresidentQuestion();
}

// ---------------------------------------------------------------------------
// Turns

void CHeadlessTable::nextMove() {
    const int seat = m_state.seatOf(m_state.m_nTurnUserId);
    // Without this the table would ask for a card that does not exist. The game is ended as a draw
    // without a winner, which also stops the loop in playGame.
    if (seat < 0 || m_state.handCardCount(seat) == 0) {
        problem("the turn passed to a player without cards");
        finish(GameEnd::Nagari, -1);
        return;
    }
    if (seat == 0) {
        localMove();
        return;
    }
    m_engine.SingleModeAISelectCard();
    // A computer shake holds its card back in m_nShakePlayCard. The flag is cleared before that
    // card is played, so that the next computer turn does not play it again.
    if (m_state.m_bShakeAniPending) {
        // The shake is shown; when its animation ends the held card is played.
        m_state.m_bShakeAniPending = false;
        const int32_t cards[3] = {m_state.m_nShakePlayCard, CARD_NONE, CARD_NONE};
        m_engine.SingleModePlayGame(m_state.m_nShakeUserId, cards);
    }
}

void CHeadlessTable::localMove() {
    // A negative slot means that the policy named a card the hand does not hold; the loop then
    // settles on the first occupied slot. nextMove has already made sure that there is one.
    int slot = handSlotOf(m_state, 0, m_policy->chooseCard(m_state));
    for (int i = 0; i < kHandSize && slot < 0; ++i) {
        if (m_state.m_nMyHandCard[i] != CARD_NONE) slot = i;  // not a card of the hand: the first card
    }
    const HandPlay play = handPlayOf(m_state, 0, slot);
    const int32_t(&shown)[3] = play.cards;
    if (play.kind == HandPlayKind::Shake) {
        // The card is remembered because the shake record comes back later, and its handler plays
        // this card.
        m_localShakeCard = play.cards[0];
        m_engine.requestShakeChoice(m_policy->shake(m_state, shown), shown, play.cards[0]);
        return;
    }
    // A pair goes down together without a question, while a bomb needs the policy's yes. When a
    // bomb is refused, just the first card of the play is sent.
    const bool together =
        play.kind == HandPlayKind::Pair || (play.kind == HandPlayKind::Bomb && m_policy->bomb(m_state, shown));
    _tagReqPlayCard body{};
    // The zeroed request would name card 0, a real card, in its unused places; CARD_NONE marks
    // them empty.
    std::fill(std::begin(body.cards), std::end(body.cards), CARD_NONE);
    body.count = together ? play.count : 1;
    std::copy(play.cards, play.cards + body.count, body.cards);
    m_engine.requestPlayCard(body);
}

void CHeadlessTable::handle(const _tagRetShakeCard& record) {
    std::string error;
    if (!playOutShake(m_state, record, &error)) problem("shake: " + error);
    const int32_t cards[3] = {m_localShakeCard, CARD_NONE, CARD_NONE};
    m_engine.SingleModePlayGame(record.userId, cards);
}

void CHeadlessTable::handle(const PlayRecord& play) {
    const _tagRetPlayCard& record = play.record;
    const int seat = m_state.seatOf(record.userId);
    // The state is traced before the record is played out, so it shows the table as the play found
    // it.
    if (m_trace) {
        trace(std::string(play.completion ? "choice " : "play ") + "seat=" + std::to_string(seat) +
              " state=" + std::to_string(record.playState) + " played=" + cards(record.playedCards, 3) +
              " flipped=" + cards(record.nextCards, 4) + " taken=" + cards(record.takenCards, 10) +
              " stolen=" + cards(record.stolenPi, 10) + " handChoice=" + cards(record.handChoice, 2) +
              " flipChoice=" + cards(record.flipChoice, 2));
        trace(describe(m_state));
    }
    std::string error;
    // A completion is the second record of a play that waited for a same-card choice. It is not
    // added to the play count, since its first record already was.
    if (play.completion) {
        if (!playOutSameCardChoice(m_state, record, &error)) problem("same-card choice: " + error);
        registerEnd(record.playState, seat);
        changeTurn();
        return;
    }
    ++m_outcome.plays;
    if (!playOutPlay(m_state, record, &error)) problem("play: " + error);
    if (record.playState == _ePlayStateBonus) {
        nextMove();  // the same player moves again
        return;
    }
    // The end of this play is not registered yet: the completion record carries the state decided
    // with the chosen cards.
    if (record.handChoice[0] != CARD_NONE || record.flipChoice[0] != CARD_NONE) {
        sameCardGate(record);
        return;
    }
    registerEnd(record.playState, seat);
    changeTurn();
}

void CHeadlessTable::sameCardGate(const _tagRetPlayCard& record) {
    // No pair gives CARD_NONE, a pair of equal worth gives its first card, and an answer other
    // than 1 counts as 0.
    auto pick = [this](const int32_t(&pair)[2]) -> CardId {
        if (pair[0] == CARD_NONE) return CARD_NONE;
        if (takenWithoutAsking(pair)) return pair[0];
        return pair[m_policy->sameCardPick(m_state, pair) == 1 ? 1 : 0];
    };
    // The table asks the played card's pair first, then the flipped card's.
    const CardId handPick = pick(record.handChoice);
    // Two separate statements keep the questions in order; C++ does not fix the order in which the
    // arguments of one call are evaluated.
    const CardId flipPick = pick(record.flipChoice);
    m_engine.completeSameCardChoice(handPick, flipPick);
}

void CHeadlessTable::registerEnd(int32_t playState, int seat) {
    // Only notes what the play led to; changeTurn, called right after, acts on it. A state not
    // listed here simply ends the turn.
    switch (playState) {
        case _ePlayStateSelectNine: m_nineSeat = seat; break;
        case _ePlayStateWin: m_goStopSeat = seat; break;
        case _ePlayStateNagari: m_nagari = true; break;
        case _ePlayStateWinEnd: m_winEndSeat = seat; break;
        case _ePlayStateWinThreeBBuck: m_threeBbuckSeat = seat; break;
        default: m_turnEnd = true; break;
    }
}

void CHeadlessTable::changeTurn() {
    // Handles one noted outcome per call. A double-pi answer comes back through registerEnd and
    // this method again, so its flag is cleared before the question is put; otherwise the same
    // question would repeat without end.
    if (m_nineSeat >= 0) {
        const int asked = m_nineSeat;
        m_nineSeat = -1;
        if (asked == 0) {
            m_engine.requestNineChoice(m_policy->moveSeptemberAnimal(m_state) ? 1 : 2);
        } else {
            m_engine.computerNineChoice();
        }
        return;
    }
    if (m_nagari) {
        finish(GameEnd::Nagari, -1);
        return;
    }
    if (m_threeBbuckSeat >= 0) {
        // Tells finish to count 7 x 1, so it must be set before the engine brings the stop record.
        m_outcome.threeBbuckWin = true;
        winEnd(m_threeBbuckSeat);
        return;
    }
    if (m_winEndSeat >= 0) {
        winEnd(m_winEndSeat);
        return;
    }
    if (m_goStopSeat >= 0) {
        const int chooser = m_goStopSeat;
        m_goStopSeat = -1;
        if (chooser == 0) {
            m_engine.requestGoStopChoice(m_policy->go(m_state) ? 1 : 2);
        } else {
            m_engine.computerGoStop();
        }
        return;
    }
    if (!m_turnEnd) return;
    m_turnEnd = false;
    const int finished = m_state.seatOf(m_state.m_nTurnUserId);
    // The score is stored for the seat whose turn ends, before the turn user changes; later plays
    // of that seat are measured against it.
    m_state.m_nLastScore[finished] = SingleModeScoreCalc(m_state.pilesOf(finished));
    m_state.m_nTurnUserId = m_state.seatUserId[1 - finished];
    checkLedger("at the change of turn");
    nextMove();
}

void CHeadlessTable::winEnd(int seat) {
    // Both seats are cleared here; the argument is a copy, so the seat asked for is not lost.
    m_winEndSeat = m_threeBbuckSeat = -1;
    if (seat == 0) {
        m_engine.localWinEnd();
    } else {
        m_engine.computerWinEnd();
    }
}

void CHeadlessTable::handle(const _tagRetSelectNine& record) {
    std::string error;
    if (!playOutNineChoice(m_state, record, &error)) problem("double-pi answer: " + error);
    registerEnd(record.playState, m_state.seatOf(record.userId));
    changeTurn();
}

void CHeadlessTable::handle(const _tagRetGoSTOP& record) {
    std::string error;
    if (!playOutGoStop(m_state, record, &error)) problem("go/stop: " + error);
    const int seat = m_state.seatOf(record.userId);
    if (record.choice == _ePlayStateGo) {
        // A go ends the turn here and not in changeTurn, because a winning play sets no m_turnEnd.
        // Both the score and the turn user therefore have to be updated in this place.
        m_state.m_nLastScore[seat] = SingleModeScoreCalc(m_state.pilesOf(seat));
        m_state.m_nTurnUserId = m_state.seatUserId[1 - seat];
        nextMove();
        return;
    }
    m_state.m_nFirstUserId = record.userId;  // the winner leads the next game
    finish(GameEnd::Stop, seat);
}

// ---------------------------------------------------------------------------
// Settlement

void CHeadlessTable::finish(GameEnd end, int winner) {
    m_outcome.end = end;
    m_outcome.winner = winner;
    // A drawn game moves no money.
    if (end != GameEnd::Stop) return;
    const int loser = 1 - winner;
    const ScoreContext ctx = m_state.scoreContext();
    const ScoreContext mirrored = mirroredScoreContext(ctx);
    int64_t amount[2];  // what each seat's own count says the game is worth
    if (m_outcome.presidentWin || m_outcome.threeBbuckWin) {
        m_outcome.points = 7;
        m_outcome.multiplier = 1;
        amount[0] = amount[1] = 7 * m_stake;
    } else {
        m_outcome.points = scorePoints(ctx, winner);
        m_outcome.multiplier = scoreMultiplier(ctx, winner, loser);
        amount[winner] = scoreMoney(ctx, winner, loser, m_stake);
        // In the mirrored context the winner's cards lie at the loser's index, hence the exchanged
        // arguments. Both counts describe the same win and should give the same amount.
        amount[loser] = scoreMoney(mirrored, loser, winner, m_stake);
    }
    // Neither side can win more than the other holds, nor more than it holds itself.
    auto limited = [this](int64_t value) { return std::min({value, m_state.seatMoney[0], m_state.seatMoney[1]}); };
    // Both changes are computed before any money moves, because the limit reads the current
    // balances. With 700 due, a winner holding 300 and a loser holding 1000, 300 moves; had the
    // winner been paid first, the loser's limit would have become 600.
    m_outcome.moneyChange[winner] = limited(amount[winner]);
    m_outcome.moneyChange[loser] = -limited(amount[loser]);
    m_state.seatMoney[winner] += m_outcome.moneyChange[winner];
    m_state.seatMoney[loser] += m_outcome.moneyChange[loser];
}
