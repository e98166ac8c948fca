/*
 * Runs a two-seat game table as a phase machine: requests, lost connections and clock ticks move
 * it on, and the results leave as messages to the seats and rows for the store. handle() routes a
 * packet to an on... method, which checks phase, seat and values before it calls a transition such
 * as play() or answerGoStop(); actOnTimeout() calls the same transitions with default answers. The
 * entry points lock m_mutex and the helpers expect it held, so a helper must not call a locking
 * method. handle(), tick() and connectionClosed() set m_now first, because setDeadline() counts
 * from it. A game goes from startGame() by way of stop() to settle(), or ends in endNagari(),
 * abandonGame() or a take-over.
 */
#include "server/GameTable.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "rules/PlayOut.h"
#include "server/GameWire.h"

namespace devserver {

namespace {

// Kinds carried by the exit message: 1 for a player who leaves by request or reservation, 2 for
// one the store did not let start a game, 3 for a lost connection.
constexpr int32_t kExitLeft = 1;
constexpr int32_t kExitRemoved = 2;
constexpr int32_t kExitDropped = 3;
constexpr int32_t kStartFailed = 7;
constexpr int32_t kMoneyReasonFirstPpuk = 2;
constexpr int32_t kMoneyReasonTakeOver = 3;
// The same two values are read from the winner's result choice and written back in the settlement
// record, where they show what settle() decided, which can differ from what was asked.
constexpr int32_t kPushAnswer = 1;
constexpr int32_t kConfirmAnswer = 2;
constexpr int32_t kMaxPushInForce = 8;  // a push doubles it: ×16 at most
constexpr int32_t kSpecialWinExperience = 10;
// A take-over report claims at most the score of every card left and ten goes, at a
// multiplier of at most 2^10 times the mission's.
constexpr int32_t kClaimGoAllowance = 10;
constexpr int64_t kClaimMultiplierBase = 1024;

// The record at the start of the body; false for a body shorter than the record.
template <class Record>
bool readBody(const _TPacket& packet, Record& out) {
    return readRecord(packet.m_pBody, packet.m_nBodySize, out);
}

// Wall-clock seconds for the rows of the store. Deadlines inside the table use GameClock and m_now
// instead, so the two must not be mixed.
int64_t epochNow() { return static_cast<int64_t>(std::time(nullptr)); }

// An empty hand slot holds CARD_NONE, so a search for CARD_NONE would succeed on a hand with a
// gap. Callers check the kind of the card first or pass a fixed card such as DUMMY_CARD.
bool inHand(const CardId* hand, CardId card) { return std::find(hand, hand + kHandSize, card) != hand + kHandSize; }

// The regular-card test comes before cardMonth(), which keeps bonus cards, the dummy and empty
// slots out of the count.
int handCountOfMonth(const CardId* hand, int month) {
    return static_cast<int>(
        std::count_if(hand, hand + kHandSize, [month](CardId c) { return isRegularCard(c) && cardMonth(c) == month; }));
}

// A pair that was not offered is filled with CARD_NONE, so without the first test a missing pick
// would count as a match for it.
bool inPair(const int32_t (&pair)[2], CardId card) { return card != CARD_NONE && (card == pair[0] || card == pair[1]); }

// The picks of a same-card choice: a pick for each pair that was offered (one of its
// two cards), -1 where nothing was asked.
bool picksFit(const _tagRetPlayCard& play, CardId handPick, CardId flipPick) {
    // The first card of a pair tells whether that choice was offered. With no hand pair and a flip
    // pair of 12 and 14, the picks (CARD_NONE, 14) fit, while (12, 14) fail because the hand was
    // not asked.
    const bool handAsked = play.handChoice[0] != CARD_NONE;
    const bool flipAsked = play.flipChoice[0] != CARD_NONE;
    if (handAsked ? !inPair(play.handChoice, handPick) : handPick != CARD_NONE) return false;
    if (flipAsked ? !inPair(play.flipChoice, flipPick) : flipPick != CARD_NONE) return false;
    return true;
}

}  // namespace

GameTable::GameTable(int64_t roomId, GameChannel channel, GameStore& store, GameTimeouts timeouts, SeedSource seeds,
                     RegistryHooks hooks)
    : m_nRoomId(roomId),
      m_channel(channel),
      m_store(store),
      m_timeouts(timeouts),
      m_seeds(std::move(seeds)),
      m_hooks(std::move(hooks)),
      m_random(roomId) {}

// ---------------------------------------------------------------------------
// Seats

int GameTable::seatOf(int64_t userId) const {
    // User id 0 marks an empty seat, so without this test a search for 0 would find one.
    // startGame() depends on it too: a leader of 0 gives -1 and falls back to seat 0.
    if (userId == 0) return -1;
    if (m_seats[0].userId == userId) return 0;
    if (m_seats[1].userId == userId) return 1;
    return -1;
}

// Brings the seats in line with the room, comparing by user id. A user who keeps the seat also
// keeps its connection and gets one from the view only when it has none; a changed user starts
// from a fresh Seat.
void GameTable::sync(const RoomView& view) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_phase != Phase::Idle) return;  // a game, its result or a take-over keeps its seats
    for (int i = 0; i < 2; ++i) {
        Seat& s = m_seats[i];
        const int64_t userId = view.seats[i].userId;
        if (s.userId == userId) {
            if (userId != 0 && !s.connection) s.connection = view.seats[i].connection.lock();
            continue;
        }
        // A fresh Seat forgets all that was known of the former user, tableReady and a reserved
        // exit included, so the new user must report its own table before a game can start.
        s = Seat{};
        s.userId = userId;
        s.connection = userId != 0 ? view.seats[i].connection.lock() : nullptr;
        if (s.connection) s.connection->useSendQueue(m_timeouts.sendStall);
        // A new pairing: its first game has the first-turn selection, no push carries over.
        m_bFirstGameOfPairing = true;
        m_nPushNext = 1;
        m_nPushUserNext = 0;
        m_nLeader = 0;
        // A countdown begun for the former pair must not start a game for the new one.
        m_readySince.reset();
    }
}

int GameTable::seatedCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return (m_seats[0].userId != 0) + (m_seats[1].userId != 0);
}

bool GameTable::hasSeat(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return seatOf(userId) >= 0;
}

bool GameTable::busy() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_phase != Phase::Idle;
}

// Result and TakeOver do not count as running although busy() is true for them: a leaving player
// then has the result settled or the take-over closed at once instead of a reserved exit, and a
// rejoin finds no game. A phase added later counts as running unless it is listed here.
bool GameTable::gameRunning() const {
    switch (m_phase) {
        case Phase::Idle:
        case Phase::Result:
        case Phase::TakeOver: return false;
        default: return true;
    }
}

// Empties a seat and undoes what belonged to the pairing. The caller settles or closes an open
// game first, since settle() still reads both seats. An empty seat is left alone, so a second call
// does nothing.
void GameTable::removeSeat(int seat, int32_t exitKind, bool tellLeaver) {
    const int64_t leaver = m_seats[seat].userId;
    if (leaver == 0) return;
    const _tagExitRoomUser exit{leaver, exitKind};
    // Both messages go out before the seat is cleared, because sendBytes() needs the user id and
    // the connection that the reset takes away.
    if (tellLeaver) sendTo(seat, FN_GC_BROADCAST_EXIT_ROOM_USER, exit);
    sendTo(other(seat), FN_GC_BROADCAST_EXIT_ROOM_USER, exit);
    m_seats[seat] = Seat{};
    // The push multiplier and the first-turn selection belong to the pairing.
    m_nPushNext = 1;
    m_nPushUserNext = 0;
    m_bFirstGameOfPairing = true;
    m_nLeader = 0;
    m_readySince.reset();
    m_store.clearGamesInARow(leaver);
    mp::log("room %lld: user %lld left (kind %d)", static_cast<long long>(m_nRoomId), static_cast<long long>(leaver),
            exitKind);
    // The hook runs with m_mutex held, so it must not call back into a method of this table that
    // locks.
    if (m_hooks.left) m_hooks.left(m_nRoomId, leaver);
}

// ---------------------------------------------------------------------------
// Sending

void GameTable::sendBytes(int seat, int32_t msgId, const void* body, size_t size) {
    // A seat out of range, empty, dropped or without a connection is skipped without a log entry.
    // Callers can therefore send to other(seat) without first asking whether anybody is there.
    if (seat < 0 || seat > 1) return;
    Seat& s = m_seats[seat];
    if (s.userId == 0 || s.dropped || !s.connection) return;
    s.connection->send(msgId, body, static_cast<uint32_t>(size));
}

void GameTable::broadcastBytes(int actor, int32_t msgId, const void* actorBody, size_t actorSize, const void* otherBody,
                               size_t otherSize) {
    // With an actor of -1 no seat matches, so both get the second body and nothing is kept for a
    // replay.
    for (int s = 0; s < 2; ++s) {
        if (s == actor) {
            sendBytes(s, msgId, actorBody, actorSize);
        } else {
            sendBytes(s, msgId, otherBody, otherSize);
        }
    }
    // The actor's copy is stored even if its connection is gone and nothing was sent. onRejoin()
    // replays the list, which gives a returning player the results of moves that a time-out or its
    // last request made.
    if (actor == 0 || actor == 1) {
        const auto* bytes = static_cast<const uint8_t*>(actorBody);
        m_seats[actor].ownBroadcasts.emplace_back(msgId, std::vector<uint8_t>(bytes, bytes + actorSize));
    }
}

// Writes a log entry and does nothing else: the client gets no answer and the table stays as it
// was. A seat of -1 is logged as user 0.
void GameTable::refuse(int seat, const _TPacket& packet, const char* why) const {
    mp::log("room %lld: %d %s from user %lld refused: %s", static_cast<long long>(m_nRoomId), packet.m_nMsgID,
            MessageName(packet.m_nMsgID), static_cast<long long>(seat >= 0 ? m_seats[seat].userId : 0), why);
}

// Counts from the current m_state, so the play-out of a move must come first; before it, the score
// would be that of the previous position.
int32_t GameTable::pointsOf(int seat) const { return scorePoints(m_state.scoreContext(), seat); }

// ---------------------------------------------------------------------------
// Requests

void GameTable::handle(int64_t userId, const std::shared_ptr<Connection>& connection, const _TPacket& packet) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = GameClock::now();
    // A rejoin is taken before the checks below because it arrives on a new connection, for a seat
    // that is usually marked dropped; both facts would get an ordinary request refused.
    if (packet.m_nMsgID == FN_CG_REQ_REJOIN_GAME) {
        onRejoin(userId, connection, packet);
        return;
    }
    const int seat = seatOf(userId);
    if (seat < 0) {
        refuse(seat, packet, "the sender is not seated here");
        return;
    }
    // After a rejoin, packets of the old connection can still arrive. Comparing connection ids
    // keeps them from acting for the seat.
    if (m_seats[seat].dropped || !m_seats[seat].connection || m_seats[seat].connection->id() != connection->id()) {
        refuse(seat, packet, "it came on a connection the seat does not use");
        return;
    }
    const int32_t id = packet.m_nMsgID;
    // The list is emptied before the dispatch, since the handler adds its own broadcast to it.
    // Clearing it afterwards would lose the message a rejoin has to replay.
    if (id >= FN_CG_REQ_USER_CARD_SELECT && id <= FN_CG_REQ_RESULT_CHOICE) m_seats[seat].ownBroadcasts.clear();
    switch (id) {
        case FN_CG_REQ_GAME_READY: onReady(seat, packet); break;
        case FN_CG_REQ_CHANNEL_DEAL: onChannelDeal(seat, packet); break;
        case FN_CG_REQ_SUN_SELECT_CARD_CHOICE: onFirstTurnPick(seat, packet); break;
        case FN_CG_REQ_USER_PRESIDENT_CHOICE: onPresident(seat, packet); break;
        case FN_CG_REQ_USER_CARD_SELECT: onPlay(seat, packet); break;
        case FN_CG_REQ_SHAKE_CHOICE: onShake(seat, packet); break;
        case FN_CG_REQ_USER_SAME_CARD_CHOICE: onSameCard(seat, packet); break;
        case FN_CG_REQ_9_SSANG_PI_CHOICE: onNine(seat, packet); break;
        case FN_CG_REQ_USER_GO_STOP_CHOICE: onGoStop(seat, packet); break;
        case FN_CG_REQ_RESULT_CHOICE: onResultChoice(seat, packet); break;
        case FN_CG_REQ_EXIT_ROOM: onExit(seat, packet); break;
        case FN_CG_REQ_EXPIRE_WAIT: onExpireWait(seat, packet); break;
        case FN_CG_REQ_SOLO_RESULT: onSoloResult(seat, packet); break;
        case FN_CG_REQ_EMOTICON: onEmoticon(seat, packet); break;
        case FN_CG_REQ_SCORE_REPORT: onScoreReport(seat, packet); break;
        case FN_CG_REQ_BADGE_ITEM: {
            _tagReqBadgeItem body{};
            if (!readBody(packet, body) || body.userId != userId) {
                refuse(seat, packet, "not the sender's own badge request");
                break;
            }
            // No badges yet: no bonus limit.
            const int64_t limit = 0;
            sendTo(seat, FN_GC_BROADCAST_RESULT_BONUS, limit);
            break;
        }
        default: refuse(seat, packet, "not a game request"); break;
    }
}

void GameTable::onChannelDeal(int seat, const _TPacket& packet) {
    int64_t ownId = 0;
    if (!readBody(packet, ownId) || ownId != m_seats[seat].userId) {
        refuse(seat, packet, "not the sender's own id");
        return;
    }
    // The seat's table is built (the game server answers with 20034).
    m_seats[seat].tableReady = true;
    // The countdown for tick() begins once both tables are built, and just for the first game of a
    // pairing; later games wait for a ready request. A repeated request during the wait starts the
    // countdown anew.
    if (m_phase == Phase::Idle && m_seats[0].tableReady && m_seats[1].tableReady && m_bFirstGameOfPairing)
        m_readySince = m_now;
}

// One ready request is enough to start, from either seat, because both tables have reported by
// then. The other player's request then finds a running game and is dropped without a refusal.
void GameTable::onReady(int seat, const _TPacket& packet) {
    int64_t ownId = 0;
    if (!readBody(packet, ownId) || ownId != m_seats[seat].userId) {
        refuse(seat, packet, "not the sender's own id");
        return;
    }
    if (m_phase != Phase::Idle) return;  // a game runs or waits for its result: ignored
    if (m_seats[0].userId == 0 || m_seats[1].userId == 0 || !m_seats[0].tableReady || !m_seats[1].tableReady) {
        refuse(seat, packet, "the table is not ready for a game");
        return;
    }
    startGame();
}

void GameTable::onFirstTurnPick(int seat, const _TPacket& packet) {
    int32_t index = -1;
    if (m_phase != Phase::FirstTurn || !readBody(packet, index) || index < 0 || index > 2) {
        refuse(seat, packet, "no first-turn selection, or an index out of 0..2");
        return;
    }
    // A seat holds -1 until it has picked. Without this return, a second pick by the same player
    // would be taken for the other player's and would end the selection.
    if (m_seats[seat].firstTurnPick >= 0) return;  // a repeated pick is ignored
    pickFirstTurn(seat, index);
}

void GameTable::onPresident(int seat, const _TPacket& packet) {
    int32_t answer = 0;
    if (m_phase != Phase::President || seat != m_questionSeat || !readBody(packet, answer) ||
        (answer != 1 && answer != 2)) {
        refuse(seat, packet, "no president question for this seat, or an answer not 1 or 2");
        return;
    }
    answerPresident(seat, answer);
}

void GameTable::onPlay(int seat, const _TPacket& packet) {
    _tagReqPlayCard body{};
    if (!readBody(packet, body)) {
        refuse(seat, packet, "a short body");
        return;
    }
    // After a shake the same player still owes a card, so ShakeShown is accepted as the second
    // half of the turn. That card must be one of the three shown, and playing several at once is
    // not allowed then.
    const bool shakeFollowUp = m_phase == Phase::ShakeShown;
    if ((m_phase != Phase::Turn && !shakeFollowUp) || m_state.seatOf(m_state.m_nTurnUserId) != seat) {
        refuse(seat, packet, "not this seat's turn to play");
        return;
    }
    const CardId* hand = m_state.handOf(seat);
    int32_t cards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    const CardId first = body.cards[0];
    bool fits = false;
    if (body.count == 1) {
        // A single card is checked against the hand alone; whether it matches something on the
        // field makes no difference to the request. The kind test keeps CARD_NONE from matching an
        // empty slot.
        fits = (isRegularCard(first) || isBonusCard(first) || first == DUMMY_CARD) && inHand(hand, first);
        if (shakeFollowUp) fits = fits && std::find(m_shakeCards, m_shakeCards + 3, first) != m_shakeCards + 3;
        cards[0] = first;
    } else if (body.count == 2 || body.count == 3) {
        const int n = body.count;
        fits = !shakeFollowUp && isRegularCard(first);
        for (int i = 0; i < n && fits; ++i) {
            const CardId c = body.cards[i];
            // The count refuses a card named twice: 4, 4, 5 fails at the first card, although each
            // of them may be in the hand. The loop ends at the first card that does not fit.
            fits = isRegularCard(c) && cardMonth(c) == cardMonth(first) && inHand(hand, c) &&
                   std::count(body.cards, body.cards + n, c) == 1;
            cards[i] = c;
        }
        const int position = m_state.checkUserToBadak(first);
        // Three of a month with the month on the field, or two with exactly two there.
        fits = fits && position >= 0 && (n == 3 || m_state.checkBadakDepth(position) == 2);
        // Two cards are accepted when they are all the hand has of that month, with the other two
        // of its four on the field. A hand with three of the month cannot play two of them this
        // way.
        fits = fits && (n == 3 || handCountOfMonth(hand, cardMonth(first)) == 2);
    }
    if (!fits) {
        refuse(seat, packet, "the cards do not fit the hand and the field");
        return;
    }
    play(seat, cards);
}

void GameTable::onShake(int seat, const _TPacket& packet) {
    int32_t shown[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    if (m_phase != Phase::Turn || m_state.seatOf(m_state.m_nTurnUserId) != seat || !readBody(packet, shown)) {
        refuse(seat, packet, "not this seat's turn to play");
        return;
    }
    const CardId* hand = m_state.handOf(seat);
    // A negative position means that the field shows no card of the month. With one there, the
    // three cards could be played together in onPlay() instead.
    bool fits = isRegularCard(shown[0]) && m_state.checkUserToBadak(shown[0]) < 0;
    for (int i = 0; i < 3 && fits; ++i) {
        fits = isRegularCard(shown[i]) && cardMonth(shown[i]) == cardMonth(shown[0]) && inHand(hand, shown[i]) &&
               std::count(shown, shown + 3, shown[i]) == 1;
    }
    if (!fits) {
        refuse(seat, packet, "not three cards of a month that the field does not show");
        return;
    }
    _tagRetShakeCard record{m_seats[seat].userId, {shown[0], shown[1], shown[2]}};
    playOutShake(m_state, record);
    // Kept for the card that must follow: onPlay() accepts one of these three, and a time-out
    // plays the first of them.
    std::copy(shown, shown + 3, m_shakeCards);
    broadcast(seat, FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE, record);
    // The turn does not pass. A second shake before the card is played is refused, because
    // onShake() asks for Phase::Turn.
    m_phase = Phase::ShakeShown;
    setDeadline(m_timeouts.question);
}

void GameTable::onSameCard(int seat, const _TPacket& packet) {
    _tagReqSameCardChoice picks{};
    if (m_phase != Phase::SameCard || seat != m_questionSeat || !readBody(packet, picks)) {
        refuse(seat, packet, "no same-card choice for this seat");
        return;
    }
    if (!picksFit(m_referee.lastPlayCard(), picks.handPick, picks.flipPick)) {
        refuse(seat, packet, "a pick that is not one of the offered cards");
        return;
    }
    chooseSameCard(seat, picks.handPick, picks.flipPick);
}

void GameTable::onNine(int seat, const _TPacket& packet) {
    int32_t choice = 0;
    if (m_phase != Phase::Nine || seat != m_questionSeat || !readBody(packet, choice) || (choice != 1 && choice != 2)) {
        refuse(seat, packet, "no double-pi question for this seat, or a choice not 1 or 2");
        return;
    }
    answerNine(seat, choice);
}

void GameTable::onGoStop(int seat, const _TPacket& packet) {
    int32_t value = 0;
    if (!readBody(packet, value) || seat != m_questionSeat) {
        refuse(seat, packet, "no go/stop question for this seat");
        return;
    }
    // 1 is go and 2 is stop. At WinEnd and PresidentStop the win is already fixed, so a go is
    // refused there and stop is the one answer that moves the game on.
    const bool open = (m_phase == Phase::GoStop && (value == 1 || value == 2)) ||
                      ((m_phase == Phase::WinEnd || m_phase == Phase::PresidentStop) && value == 2);
    if (!open) {
        refuse(seat, packet, "no go/stop question for this answer");
        return;
    }
    answerGoStop(seat, value);
}

void GameTable::onResultChoice(int seat, const _TPacket& packet) {
    int32_t choice = 0;
    if (m_phase != Phase::Result || seat != m_stop.winnerSeat || !readBody(packet, choice) ||
        (choice != kPushAnswer && choice != kConfirmAnswer)) {
        refuse(seat, packet, "no result of this seat to choose on");
        return;
    }
    settle(choice == kPushAnswer);
}

void GameTable::onExit(int seat, const _TPacket& packet) {
    int64_t ownId = 0;
    if (!readBody(packet, ownId) || ownId != m_seats[seat].userId) {
        refuse(seat, packet, "not the sender's own id");
        return;
    }
    // During a game the request is only noted. tick() carries it out some time after the stop or
    // the drawn end, and an emoticon value of -2 takes it back.
    if (gameRunning()) {
        m_seats[seat].reservedExit = true;  // the player leaves after the game
        return;
    }
    // The result is settled while both seats are still filled, because settle() reads both user
    // ids and sends to both. It leaves the table idle, so the take-over test below does not apply
    // after it.
    if (m_phase == Phase::Result) settle(false);
    if (m_phase == Phase::TakeOver) closeTakeOver(false);
    removeSeat(seat, kExitLeft, true);
}

void GameTable::onEmoticon(int seat, const _TPacket& packet) {
    _tagEmoticon body{};
    if (!readBody(packet, body) || body.userId != m_seats[seat].userId) {
        refuse(seat, packet, "not the sender's own id");
        return;
    }
    // -1 reserves the exit and -2 cancels it, and both players are told. Other negative values are
    // refused further down, so a client cannot send the -3 with which the server announces a
    // player without hearts.
    if (body.value == -1 || body.value == -2) {
        if (!gameRunning()) {
            refuse(seat, packet, "an exit reservation outside a game");
            return;
        }
        m_seats[seat].reservedExit = body.value == -1;
        broadcast(-1, FN_GC_BROADCAST_EMOTICON, body);
        return;
    }
    if (body.value < 0) {
        refuse(seat, packet, "a negative value that is no reservation");
        return;
    }
    if (body.value == 0 && m_phase == Phase::Result) {
        // 0 from a player without hearts at the result: it leaves for lack of hearts.
        const std::optional<LedgerBalance> balance = m_store.balance(body.userId);
        // An unknown balance is not taken for an empty one: the emoticon then goes to both players
        // as usual. With no hearts left, the other player gets -3 in place of the 0.
        if (balance && balance->hearts <= 0) {
            const _tagEmoticon noHeart{body.userId, -3};
            sendTo(other(seat), FN_GC_BROADCAST_EMOTICON, noHeart);
            return;
        }
    }
    broadcast(-1, FN_GC_BROADCAST_EMOTICON, body);
}

// The report is filed under m_nLastGameId, since settle() and endNagari() set m_nGameId to 0 and a
// report can come after that. It changes neither score nor money here.
void GameTable::onScoreReport(int seat, const _TPacket& packet) {
    _tagReqScoreReport report{};
    if (!readBody(packet, report) || report.userId != m_seats[seat].userId) {
        refuse(seat, packet, "not the sender's own report");
        return;
    }
    // Kept for the audit only: the stop record is the server's count.
    m_store.storeScoreReport(m_nLastGameId, report.userId, &report, sizeof report, epochNow());
}

// ---------------------------------------------------------------------------
// The course of a game

void GameTable::startGame() {
    // The store decides first. Until it has accepted the start, the phase stays idle and the push
    // carried over is not used up, so a start that failed in the store can be asked for again
    // under the same terms.
    const int64_t seed = m_seeds();
    GameStartRow row{
        m_nRoomId, {m_seats[0].userId, m_seats[1].userId}, m_channel.id, m_channel.stake, m_channel.minMoney, seed,
        epochNow()};
    const GameStartResult started = m_store.startGame(row);
    switch (started.outcome) {
        case GameStartResult::Outcome::Started: break;
        // The other player learns the reason before the exit message that removeSeat() sends.
        case GameStartResult::Outcome::NoHeart: {
            const _tagEmoticon noHeart{m_seats[started.seat].userId, -3};
            sendTo(other(started.seat), FN_GC_BROADCAST_EMOTICON, noHeart);
            removeSeat(started.seat, kExitRemoved, true);
            return;
        }
        case GameStartResult::Outcome::TooPoor: removeSeat(started.seat, kExitRemoved, true); return;
        case GameStartResult::Outcome::Failed: {
            mp::log("room %lld: the game could not be started in the store", static_cast<long long>(m_nRoomId));
            _tagShuffleCard failed{};
            failed.startKind = kStartFailed;
            broadcast(-1, FN_GC_BROADCAST_START_GAME, failed);
            return;
        }
    }
    // m_nGameId goes back to 0 when the game ends, while m_nLastGameId keeps its value for score
    // reports that arrive later.
    m_nGameId = m_nLastGameId = started.gameId;
    // These balances are kept in step during the game, so settle() can work out and announce the
    // amounts without waiting for the store.
    m_money[0] = started.money[0];
    m_money[1] = started.money[1];
    setRegistryPhase(RoomPhase::Playing);
    m_readySince.reset();
    m_stopAt.reset();

    m_state.resetForNewGame();
    m_state.seatUserId[0] = m_seats[0].userId;
    m_state.seatUserId[1] = m_seats[1].userId;
    // The push is moved into this game and the carried value goes straight back to 1, so it counts
    // once. After a push at 2 this game runs at 4; the next returns to 1 unless settle() accepts a
    // push again.
    m_state.m_nPushMulti = static_cast<uint8_t>(m_nPushNext);
    m_nPushUser = m_nPushUserNext;
    m_nPushNext = 1;
    m_nPushUserNext = 0;
    for (Seat& s : m_seats) {
        s.firstTurnDone = false;
        s.lastScoreSent = 0;
        s.firstTurnPick = -1;
        s.ownBroadcasts.clear();
    }
    m_bThreeBbuck = false;
    m_stop = PendingStop{};

    // Kind 2 adds the first-turn selection before play; kind 1 starts at once with the known
    // leader.
    const int32_t startKind = m_bFirstGameOfPairing ? 2 : 1;
    m_referee.shuffle(seed);
    m_deal = m_referee.deal(startKind);
    _tagShuffleCard second = m_deal;
    // Seat 1 gets a copy of the start record with its own hand in place of seat 0's. The hand is
    // read after deal(), and each client then finds its cards in the same field.
    std::copy(std::begin(m_state.m_nYourHandCard), std::end(m_state.m_nYourHandCard), second.hand);
    broadcastBytes(0, FN_GC_BROADCAST_START_GAME, &m_deal, sizeof m_deal, &second, sizeof second);
    mp::log("room %lld: game %lld started (seed %lld, kind %d)", static_cast<long long>(m_nRoomId),
            static_cast<long long>(m_nGameId), static_cast<long long>(seed), startKind);

    if (startKind == 2) {
        m_bFirstGameOfPairing = false;
        m_referee.drawFirstTurnValues(m_firstTurnValues);
        m_firstTurnFirstSeat = -1;
        m_phase = Phase::FirstTurn;
        setDeadline(m_timeouts.firstTurn);
        return;
    }
    // The leader can be 0 or a user who has left the table; seat 0 then leads.
    if (seatOf(m_nLeader) < 0) m_nLeader = m_seats[0].userId;
    beginPlay();
}

// Takes the two picks in the order they arrive. The first player gets value 0 and the second value
// 1, whatever index was chosen; the record made from both values names the player who begins.
void GameTable::pickFirstTurn(int seat, int32_t index) {
    const int64_t userId = m_seats[seat].userId;
    const int64_t otherId = m_seats[other(seat)].userId;
    if (m_firstTurnFirstSeat < 0) {
        m_firstTurnFirstSeat = seat;
        m_seats[seat].firstTurnPick = index;
        broadcast(seat, FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE,
                  CGameReferee::firstTurnRecord(1, userId, index, m_firstTurnValues[0], otherId, -1));
        return;
    }
    // The index the other player took is given another free one.
    const int32_t taken = m_seats[other(seat)].firstTurnPick;
    // Both players may ask for the same card. If 1 is taken and asked for again, the second player
    // gets 0; if 0 is taken, it gets 1.
    if (index == taken) index = taken == 0 ? 1 : 0;
    m_seats[seat].firstTurnPick = index;
    const _tagSelectFirstTurn record =
        CGameReferee::firstTurnRecord(2, userId, index, m_firstTurnValues[1], otherId, m_firstTurnValues[0]);
    broadcast(seat, FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, record);
    m_nLeader = record.firstUserId;
    beginPlay();
}

void GameTable::beginPlay() {
    std::string error;
    // The deal was already sent at the start, but it is played out here because that needs the
    // leader, who is known only after the selection. An error is logged and the game goes on.
    if (!playOutDeal(m_state, m_deal, seatOf(m_nLeader), &error))
        mp::log("room %lld: deal play-out: %s", static_cast<long long>(m_nRoomId), error.c_str());
    m_state.m_nFirstUserId = m_nLeader;
    m_state.m_nTurnUserId = m_nLeader;
    m_presidentHolders[0] = m_deal.presidentUserId[0];
    m_presidentHolders[1] = m_deal.presidentUserId[1];
    askPresident();
}

// Asks the president holders one after the other. A 0 in the list means no holder or one that has
// answered, so answerPresident() clears an entry and calls back here until none is left and the
// first turn begins.
void GameTable::askPresident() {
    for (int64_t holder : m_presidentHolders) {
        if (holder == 0) continue;
        m_phase = Phase::President;
        m_questionSeat = seatOf(holder);
        setDeadline(m_timeouts.question);
        return;
    }
    m_phase = Phase::Turn;
    setDeadline(m_timeouts.play);
}

void GameTable::answerPresident(int seat, int32_t answer) {
    const _tagRetSelectChongtong record = m_referee.presidentRecord(seat, answer);
    broadcast(seat, FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, record);
    if (record.kind == 13) {
        m_phase = Phase::PresidentStop;  // the holder's client sends 10010 {2}
        m_questionSeat = seat;
        setDeadline(m_timeouts.question);
        return;
    }
    for (int64_t& holder : m_presidentHolders) {
        if (holder == m_seats[seat].userId) {
            holder = 0;
            break;
        }
    }
    askPresident();
}

// The order matters: the referee resolves the cards, the play-out changes m_state, the score is
// counted from it, and then the record is sent. What follows depends on the play state of the
// record.
void GameTable::play(int seat, const int32_t cards[3]) {
    const int64_t userId = m_seats[seat].userId;
    // Taken before the play-out, because a rise in the count is how the code below recognises a
    // ppuk made by this move.
    const int32_t ppuksBefore = m_state.m_nBbuckCount[seat];
    _tagRetPlayCard record = m_referee.resolvePlay(userId, cards, true);
    std::string error;
    if (!playOutPlayWithBothHands(m_state, record, &error))
        mp::log("room %lld: play-out of user %lld: %s", static_cast<long long>(m_nRoomId),
                static_cast<long long>(userId), error.c_str());
    record.score = pointsOf(seat);
    m_seats[seat].lastScoreSent = record.score;
    // The card drawn after a bonus card is the player's own: the other sees its back.
    _tagRetPlayCard otherCopy = record;
    if (record.playState == _ePlayStateBonus && otherCopy.nextCards[0] != CARD_NONE)
        otherCopy.nextCards[0] = FACE_DOWN_CARD;
    broadcastBytes(seat, FN_GC_BROADCAST_USER_CARD_SELECT, &record, sizeof record, &otherCopy, sizeof otherCopy);
    // firstTurnDone is set when the turn passes, so a ppuk after a bonus card still counts as part
    // of the first turn. The payment follows the broadcast, and the clients see the move before
    // the money changes.
    if (m_state.m_nBbuckCount[seat] > ppuksBefore && !m_seats[seat].firstTurnDone) payFirstPpuk(seat);

    if (record.playState == _ePlayStateBonus) {
        m_phase = Phase::Turn;  // the same player plays again
        setDeadline(m_timeouts.play);
        return;
    }
    // The move is not finished until the player has picked, so its play state is acted on later,
    // in chooseSameCard().
    if (m_referee.choicePending()) {
        m_phase = Phase::SameCard;
        m_questionSeat = seat;
        setDeadline(m_timeouts.question);
        return;
    }
    afterPlayState(seat, record.playState);
}

// The other player pays ten times the stake at once: 500 at a stake of 50. If the store cannot
// move the money, no message is sent and the game goes on.
void GameTable::payFirstPpuk(int seat) {
    const int payer = other(seat);
    const auto paid =
        m_store.payFirstPpuk(m_nGameId, m_seats[payer].userId, m_seats[seat].userId, 10 * m_channel.stake, epochNow());
    if (!paid) {
        mp::log("room %lld: the first ppuk could not be paid", static_cast<long long>(m_nRoomId));
        return;
    }
    // The balances come from the store's answer rather than from a sum made here, because settle()
    // later builds its amounts on them.
    m_money[payer] = paid->payerMoney;
    m_money[seat] = paid->receiverMoney;
    sendTo(payer, FN_GC_BROADCAST_MONEY_CHANGE, _tagMoneyChange{paid->payerMoney, kMoneyReasonFirstPpuk});
    sendTo(seat, FN_GC_BROADCAST_MONEY_CHANGE, _tagMoneyChange{paid->receiverMoney, kMoneyReasonFirstPpuk});
}

void GameTable::chooseSameCard(int seat, CardId handPick, CardId flipPick) {
    _tagRetPlayCard record = m_referee.completeSameCardChoice(handPick, flipPick);
    std::string error;
    if (!playOutSameCardChoice(m_state, record, &error))
        mp::log("room %lld: choice play-out: %s", static_cast<long long>(m_nRoomId), error.c_str());
    record.score = pointsOf(seat);
    m_seats[seat].lastScoreSent = record.score;
    broadcast(seat, FN_GC_BROADCAST_USER_SAME_CARD_CHOICE, record);
    afterPlayState(seat, record.playState);
}

void GameTable::answerNine(int seat, int32_t choice) {
    _tagRetSelectNine record = m_referee.nineAnswer(seat, choice, false);
    playOutNineChoice(m_state, record);
    // The choice is played out first, because it can change the score. The play state that comes
    // back may open the next question, such as go or stop.
    record.score = pointsOf(seat);
    m_seats[seat].lastScoreSent = record.score;
    broadcast(seat, FN_GC_BROADCAST_9_SSANG_PI_CHOICE, record);
    afterPlayState(seat, record.playState);
}

// The common end of a played card, a same-card pick and a double-pi answer. Each state either puts
// a new question to the same seat, ends the game or passes the turn, so one move can lead through
// several questions in a row.
void GameTable::afterPlayState(int seat, int32_t playState) {
    switch (playState) {
        case _ePlayStateSelectNine:
            m_phase = Phase::Nine;
            m_questionSeat = seat;
            setDeadline(m_timeouts.question);
            return;
        case _ePlayStateWin:
            m_phase = Phase::GoStop;
            m_questionSeat = seat;
            setDeadline(m_timeouts.question);
            return;
        case _ePlayStateNagari: endNagari(); return;
        case _ePlayStateWinEnd:
        case _ePlayStateWinThreeBBuck:
            m_phase = Phase::WinEnd;  // the winner's client sends 10010 {2}
            // Both kinds of win wait in the same phase, so this flag tells answerGoStop() which of
            // them to count.
            m_bThreeBbuck = playState == _ePlayStateWinThreeBBuck;
            m_questionSeat = seat;
            setDeadline(m_timeouts.question);
            return;
        default: passTurn(seat); return;
    }
}

void GameTable::passTurn(int finishedSeat) {
    m_state.m_nLastScore[finishedSeat] = SingleModeScoreCalc(m_state.pilesOf(finishedSeat));
    m_seats[finishedSeat].firstTurnDone = true;
    const int next = other(finishedSeat);
    // The hand tested is that of the player who is to move next. With no card there, a turn could
    // not be played.
    if (m_state.handCardCount(next) == 0) {
        // Both hands are out without an end state: nothing is left to play.
        endNagari();
        return;
    }
    m_state.m_nTurnUserId = m_seats[next].userId;
    m_phase = Phase::Turn;
    setDeadline(m_timeouts.play);
}

void GameTable::answerGoStop(int seat, int32_t value) {
    // In this phase and in WinEnd the value is not looked at: onGoStop() admits nothing but 2, and
    // a time-out passes 2. The record is built before stop() is called and sent after it.
    if (m_phase == Phase::PresidentStop) {
        const _tagRetGoSTOP record = m_referee.specialWinRecord(seat, WinKind::President);
        stop(seat, WinKind::President);
        broadcast(seat, FN_GC_BROADCAST_USER_GO_STOP_CHOICE, record);
        return;
    }
    if (m_phase == Phase::WinEnd) {
        const WinKind kind = m_bThreeBbuck ? WinKind::ThreeBbuck : WinKind::Stop;
        const _tagRetGoSTOP record = kind == WinKind::ThreeBbuck ? m_referee.specialWinRecord(seat, kind)
                                                                 : m_referee.goStopRecord(seat, _ePlayStateStop);
        stop(seat, kind);
        broadcast(seat, FN_GC_BROADCAST_USER_GO_STOP_CHOICE, record);
        return;
    }
    // A go keeps the game open and hands the turn over. If the other hand is empty, the game ends
    // without a winner despite the points already made.
    if (value == 1) {
        const _tagRetGoSTOP record = m_referee.goStopRecord(seat, _ePlayStateGo);
        playOutGoStop(m_state, record);
        m_state.m_nLastScore[seat] = SingleModeScoreCalc(m_state.pilesOf(seat));
        broadcast(seat, FN_GC_BROADCAST_USER_GO_STOP_CHOICE, record);
        const int next = other(seat);
        if (m_state.handCardCount(next) == 0) {
            endNagari();
            return;
        }
        m_state.m_nTurnUserId = m_seats[next].userId;
        m_phase = Phase::Turn;
        setDeadline(m_timeouts.play);
        return;
    }
    const _tagRetGoSTOP record = m_referee.goStopRecord(seat, _ePlayStateStop);
    stop(seat, WinKind::Stop);  // the experience is queued for the store before the stop record goes out
    broadcast(seat, FN_GC_BROADCAST_USER_GO_STOP_CHOICE, record);
}

// Fixes the winner, the kind and the score, and hands out experience, but moves no money. That
// waits for settle(), which runs on the winner's choice, on a time-out or when a player leaves.
void GameTable::stop(int seat, WinKind kind) {
    m_nLeader = m_seats[seat].userId;  // the winner leads the next game
    m_stop = PendingStop{};
    m_stop.winnerSeat = seat;
    m_stop.kind = kind;
    m_stop.score = stopScore(m_state.scoreContext(), seat, kind);
    // Each seat gains the last score it was sent; a president win gives its winner 10, a
    // three-ppuk win gives both 10 (as both tables count it).
    int32_t gains[2] = {m_seats[0].lastScoreSent, m_seats[1].lastScoreSent};
    // With last scores of 9 and 3, a plain stop gives 9 and 3, a president win by seat 1 gives 9
    // and 10, and a three-ppuk win gives 10 and 10.
    if (kind == WinKind::President) gains[seat] = kSpecialWinExperience;
    if (kind == WinKind::ThreeBbuck) gains[0] = gains[1] = kSpecialWinExperience;
    const int64_t users[2] = {m_seats[0].userId, m_seats[1].userId};
    m_store.addExperience(users, gains);
    m_phase = Phase::Result;
    m_questionSeat = seat;
    // Starts the wait for reserved exits, which runs beside the deadline for the result choice.
    m_stopAt = m_now;
    setDeadline(m_timeouts.result);
}

// Ends a stopped game: it decides whether the push holds, queues the result for the store, updates
// the balances, frees the table and tells both players. It relies on m_stop from stop() and on
// both seats still being filled.
void GameTable::settle(bool push) {
    const int w = m_stop.winnerSeat;
    const int l = other(w);
    const int32_t pushInForce = m_state.m_nPushMulti;
    if (push) {
        // A push in force that the loser made cannot be pushed further by the winner. A player who
        // made the push and wins again may push once more.
        const bool othersPush = m_nPushUser != 0 && m_nPushUser != m_seats[w].userId && pushInForce > 1;
        // A push at 8 is still accepted and makes the next game 16; at 16 it becomes a confirm.
        // The same happens when the loser has no money left, and the row and the record then both
        // show a confirm.
        if (pushInForce > kMaxPushInForce || othersPush || m_money[l] <= 0) push = false;  // a confirm
    }
    GameFinishRow row;
    row.gameId = m_nGameId;
    row.roomId = m_nRoomId;
    row.kind = m_stop.kind == WinKind::President    ? GameEndKind::President
               : m_stop.kind == WinKind::ThreeBbuck ? GameEndKind::ThreeBbuck
                                                    : GameEndKind::Stop;
    row.pushed = push;
    row.winner = m_seats[w].userId;
    row.loser = m_seats[l].userId;
    row.leader = m_nLeader;
    row.score = m_stop.score;
    row.pushMultiplier = pushInForce;
    row.stake = m_channel.stake;
    row.feePercent = m_channel.feePercent;
    for (int s = 0; s < 2; ++s) row.seats[s] = m_seats[s].userId;
    row.now = epochNow();
    // Announced at once: the store moves the same amounts after what it was given before
    // (the next start waits for it).
    const SettlementAmounts amounts = SettlementOf(row, m_money[w], m_money[l]);
    m_store.finishGameLater(row, amounts);
    // The fee is taken from the winner's side alone. With an amount of 10000 and a fee of 500, the
    // winner gains 9500 and the loser pays 10000.
    m_money[w] += amounts.amount - amounts.fee;
    m_money[l] -= amounts.amount;
    m_phase = Phase::Idle;
    m_deadline.reset();
    m_nGameId = 0;
    setRegistryPhase(RoomPhase::Waiting);
    _tagRetGoSTOP record{};
    record.userId = m_seats[w].userId;
    record.choice = push ? kPushAnswer : kConfirmAnswer;
    record.score = m_stop.score.points;
    record.multiplier = static_cast<int32_t>(m_stop.score.multiplier);
    record.goCount = m_state.m_nGoCount[w];
    // The record announces the multiplier of the next game, while the row holds the one this game
    // was played at: a push at 4 writes 4 to the store and sends 8.
    record.pushMultiplier = push ? 2 * pushInForce : 1;
    record.chooserMoney = m_money[w];
    record.otherMoney = m_money[l];
    // Set at the end of this game and used by the next start. If a player leaves after the
    // settlement, removeSeat() sets it back to 1, since the push belongs to the pairing.
    if (push) {
        m_nPushNext = 2 * pushInForce;
        m_nPushUserNext = m_seats[w].userId;
    }
    broadcast(-1, FN_GC_BROADCAST_USER_SELECT_PUSH, record);
    mp::log("room %lld: game %lld %s: %lld to user %lld, fee %lld", static_cast<long long>(m_nRoomId),
            static_cast<long long>(row.gameId), push ? "pushed" : "settled", static_cast<long long>(amounts.amount),
            static_cast<long long>(row.winner), static_cast<long long>(amounts.fee));
}

// Ends a game without a winner and goes straight to idle, with no result phase. The leader stays
// the same for the next game, and a push that was in force lapses, because startGame() had already
// set the carried value back to 1.
void GameTable::endNagari() {
    GameFinishRow row;
    row.gameId = m_nGameId;
    row.roomId = m_nRoomId;
    row.kind = GameEndKind::Nagari;
    row.leader = m_nLeader;
    row.pushMultiplier = m_state.m_nPushMulti;
    row.stake = m_channel.stake;
    row.now = epochNow();
    m_store.finishGameLater(row, SettlementAmounts{});  // nothing moves
    m_phase = Phase::Idle;
    m_deadline.reset();
    m_nGameId = 0;
    m_stopAt = m_now;  // reserved exits leave as after a stop
    setRegistryPhase(RoomPhase::Waiting);
}

// Keeps the seat for a rejoin: the user id stays, the connection goes, and the time of the loss
// starts the wait in tick(). The other player is told at once. If that one is gone too, the game
// is given up.
void GameTable::dropSeat(int seat) {
    Seat& s = m_seats[seat];
    s.dropped = true;
    s.droppedAt = m_now;
    s.connection.reset();
    const _tagExitRoomUser exit{s.userId, kExitDropped};
    sendTo(other(seat), FN_GC_BROADCAST_EXIT_ROOM_USER, exit);
    mp::log("room %lld: user %lld dropped; the seat is kept", static_cast<long long>(m_nRoomId),
            static_cast<long long>(s.userId));
    if (m_seats[other(seat)].dropped) abandonGame();
}

void GameTable::abandonGame() {
    // Nobody is left to finish the game: it is void and its hearts are returned.
    if (m_nGameId != 0 && !m_store.voidGame(m_nGameId, epochNow()))
        mp::log("room %lld: the abandoned game could not be closed", static_cast<long long>(m_nRoomId));
    m_nGameId = 0;
    m_phase = Phase::Idle;
    m_deadline.reset();
    setRegistryPhase(RoomPhase::Waiting);
    for (int s = 0; s < 2; ++s) {
        // Only dropped seats are emptied. A player who is still connected stays at the table, and
        // removeSeat() tells it that the other has left.
        if (m_seats[s].dropped) removeSeat(s, kExitLeft, false);
    }
}

void GameTable::connectionClosed(int64_t userId, uint64_t connectionId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = GameClock::now();
    const int seat = seatOf(userId);
    // The close of an old connection can be reported after the player has rejoined on a new one.
    // The id test ignores it, which would otherwise drop the live seat.
    if (seat < 0 || m_seats[seat].dropped || !m_seats[seat].connection ||
        m_seats[seat].connection->id() != connectionId)
        return;
    if (gameRunning()) {
        dropSeat(seat);
        return;
    }
    if (m_phase == Phase::Result) settle(false);  // a winner who drops gets the confirm
    // The leaver's seat was already emptied when the take-over began, so what matters here is the
    // loss of the player who is to report.
    if (m_phase == Phase::TakeOver && m_takeOver && m_takeOver->reporter == userId) closeTakeOver(false);
    removeSeat(seat, kExitDropped, false);  // the other seat hears a lost connection, not a leave
}

void GameTable::onExpireWait(int seat, const _TPacket& packet) {
    int64_t ownId = 0;
    if (!readBody(packet, ownId) || ownId != m_seats[seat].userId) {
        refuse(seat, packet, "not the sender's own id");
        return;
    }
    const int leaverSeat = other(seat);
    const Seat& leaver = m_seats[leaverSeat];
    // The wait is measured from the moment of the drop. A refusal changes nothing, and the leaver
    // can still rejoin.
    if (!gameRunning() || !leaver.dropped || m_now - leaver.droppedAt < m_timeouts.expireWait) {
        refuse(seat, packet, "the other player has not been gone long enough");
        return;
    }
    // Built and sent while m_state and the leaver's seat still belong together; the seat is
    // cleared further down.
    const OtherPlayerInfoRecord info = BuildOtherPlayerInfo(m_state, leaverSeat);
    sendTo(seat, FN_GC_BROADCAST_OTHER_PLAYER_INFO, info);

    // The most a win report can claim: the reporter's cards and every card the leaver had
    // not captured, and ten goes.
    CapturedPiles best = m_state.pilesOf(seat);
    // The test against both piles keeps a card from being counted twice. Cards the leaver had
    // captured are left out, since the reporter can no longer win them.
    for (CardId card = 0; card < kDeckCardCount; ++card) {
        if (!m_state.pilesOf(leaverSeat).contains(card) && !best.contains(card)) best.add(card);
    }
    TakeOverWait wait;
    wait.gameId = m_nGameId;
    wait.reporter = m_seats[seat].userId;
    wait.leaver = leaver.userId;
    // If the cards could score 60 points at best, a report may claim up to 70.
    wait.claimLimit = cardPoints(best) + kClaimGoAllowance;
    wait.missionMultiplier = m_state.m_nMissionMulti;
    wait.deadline = m_now + m_timeouts.takeOverReport;
    m_takeOver = wait;
    m_phase = Phase::TakeOver;
    // The wait for the report has its own deadline in m_takeOver, which tick() checks separately,
    // so the turn timer must not fire as well.
    m_deadline.reset();
    // Copied first, because leaver refers to the seat that the next line empties; read later, it
    // would give user id 0.
    const int64_t leaverId = leaver.userId;
    m_seats[leaverSeat] = Seat{};
    m_store.clearGamesInARow(leaverId);
    m_nPushNext = 1;
    m_nPushUserNext = 0;
    m_bFirstGameOfPairing = true;
    m_nLeader = 0;
    mp::log("room %lld: user %lld takes over against the computer; user %lld is out", static_cast<long long>(m_nRoomId),
            static_cast<long long>(wait.reporter), static_cast<long long>(leaverId));
    setRegistryPhase(RoomPhase::AwaitingTakeOver);
    if (m_hooks.left) m_hooks.left(m_nRoomId, leaverId);
}

void GameTable::onSoloResult(int seat, const _TPacket& packet) {
    _tagReqSoloResult report{};
    if (!readBody(packet, report) || report.userId != m_seats[seat].userId) {
        refuse(seat, packet, "not the sender's own report");
        return;
    }
    // The report must come from the player who took over, name the player who left and arrive in
    // time. This ties it to the one game recorded in m_takeOver.
    if (m_phase != Phase::TakeOver || !m_takeOver || m_takeOver->reporter != report.userId ||
        report.otherUserId != m_takeOver->leaver || m_now > m_takeOver->deadline) {
        refuse(seat, packet, "no take-over game of this player to report");
        return;
    }
    if (report.notWon == 1) {
        closeTakeOver(false);
        return;
    }
    // With a mission multiplier of 2, the highest multiplier accepted is 2048.
    const int64_t maxMultiplier = kClaimMultiplierBase * m_takeOver->missionMultiplier;
    // Scores and multipliers outside the possible range are refused, and the take-over stays open,
    // so another report can still be sent before the deadline.
    if (report.notWon != 0 || report.totalScore < 7 || report.totalScore > m_takeOver->claimLimit ||
        report.multiplier < 1 || report.multiplier > maxMultiplier) {
        refuse(seat, packet, "the reported win is not possible with the cards that were left");
        return;
    }
    GameFinishRow row;
    row.gameId = m_takeOver->gameId;
    row.roomId = m_nRoomId;
    row.kind = GameEndKind::TakeOver;
    row.winner = report.userId;
    row.loser = m_takeOver->leaver;
    row.leader = report.userId;
    row.score = StopScore{report.totalScore, static_cast<uint32_t>(report.multiplier)};
    row.stake = m_channel.stake;
    row.feePercent = m_channel.feePercent;
    row.now = epochNow();
    // Unlike settle(), this waits for the store, because the message below carries the new balance
    // it returns. The table is freed before the answer is tested, so a failed write does not block
    // the next game.
    const std::optional<GameFinishResult> result = m_store.finishGame(row);
    m_takeOver.reset();
    m_phase = Phase::Idle;
    setRegistryPhase(RoomPhase::Waiting);
    if (!result) {
        mp::log("room %lld: the take-over result could not be written", static_cast<long long>(m_nRoomId));
        return;
    }
    const _tagMoneyChange change{result->winnerMoney, kMoneyReasonTakeOver};
    sendTo(seat, FN_GC_BROADCAST_MONEY_CHANGE, change);
}

void GameTable::closeTakeOver(bool settled) {
    if (!m_takeOver) return;
    if (!settled) {
        // The row names no winner, loser or score, so it closes the game without a result. A
        // failed write is logged and the table is freed all the same.
        GameFinishRow row;
        row.gameId = m_takeOver->gameId;
        row.roomId = m_nRoomId;
        row.kind = GameEndKind::TakeOver;
        row.now = epochNow();
        if (!m_store.finishGame(row))
            mp::log("room %lld: the take-over game could not be closed", static_cast<long long>(m_nRoomId));
    }
    m_takeOver.reset();
    m_phase = Phase::Idle;
    setRegistryPhase(RoomPhase::Waiting);
}

void GameTable::onRejoin(int64_t userId, const std::shared_ptr<Connection>& connection, const _TPacket& packet) {
    int64_t ownId = 0;
    if (!readBody(packet, ownId) || ownId != userId) {
        refuse(seatOf(userId), packet, "not the sender's own id");
        return;
    }
    const int seat = seatOf(userId);
    RejoinRecord answer{};
    // Result and TakeOver count as no game here as well, so a player who returns in one of them
    // gets a 3.
    if (seat < 0 || !gameRunning()) {
        answer.result = 3;  // no game to rejoin
        connection->sendRecord(FN_GC_ACK_REJOIN_GAME, answer);
        return;
    }
    Seat& s = m_seats[seat];
    if (!s.dropped) {
        // The old connection is still being torn down (or this is the live one).
        answer.result = s.connection && s.connection->id() != connection->id() ? 2 : 1;
        // A 2 means that the seat still holds another connection. Once connectionClosed() has
        // marked the seat dropped, the next attempt is accepted.
        if (answer.result == 2) {
            connection->sendRecord(FN_GC_ACK_REJOIN_GAME, answer);
            return;
        }
    }
    // The flag and the connection must be set before the records are sent, since sendBytes() skips
    // a dropped seat.
    s.dropped = false;
    s.connection = connection;
    connection->useSendQueue(m_timeouts.sendStall);
    const RejoinRecord mine = BuildRejoinRecord(m_state, seat);
    const RejoinRecord theirs = BuildRejoinRecord(m_state, other(seat));
    sendTo(seat, FN_GC_ACK_REJOIN_GAME, mine);
    sendTo(other(seat), FN_GC_ACK_REJOIN_GAME, theirs);
    // The replay comes after the state record, in the order the messages were first made.
    for (const auto& [msgId, body] : s.ownBroadcasts) sendBytes(seat, msgId, body.data(), body.size());
    mp::log("room %lld: user %lld rejoined", static_cast<long long>(m_nRoomId), static_cast<long long>(userId));
    // The timers that waited for this player run again.
    if (actingSeat() == seat) setDeadline(m_phase == Phase::Turn ? m_timeouts.play : m_timeouts.question);
}

// ---------------------------------------------------------------------------
// Time-outs

void GameTable::setDeadline(std::chrono::milliseconds after) { m_deadline = m_now + after; }

// Tells whose delay the deadline is about. It gives -1 in the first-turn selection, where either
// seat may pick, and in phases without a question; tick() then does not hold the timer for a
// dropped player.
int GameTable::actingSeat() const {
    switch (m_phase) {
        case Phase::Turn:
        case Phase::ShakeShown: return m_state.seatOf(m_state.m_nTurnUserId);
        case Phase::President:
        case Phase::PresidentStop:
        case Phase::SameCard:
        case Phase::Nine:
        case Phase::GoStop:
        case Phase::WinEnd:
        case Phase::Result: return m_questionSeat;
        default: return -1;
    }
}

// Chooses the regular card with the lowest number: 7 from a hand of 23, 7 and a bonus card.
// Without a regular card the dummy goes first, then whatever is left, and CARD_NONE means an empty
// hand.
CardId GameTable::timeoutCard(int seat) const {
    const CardId* hand = m_state.handOf(seat);
    CardId lowest = CARD_NONE;
    for (int i = 0; i < kHandSize; ++i) {
        if (isRegularCard(hand[i]) && (lowest == CARD_NONE || hand[i] < lowest)) lowest = hand[i];
    }
    if (lowest != CARD_NONE) return lowest;
    if (inHand(hand, DUMMY_CARD)) return DUMMY_CARD;
    for (int i = 0; i < kHandSize; ++i) {
        if (hand[i] != CARD_NONE) return hand[i];
    }
    return CARD_NONE;
}

void GameTable::actOnTimeout() {
    const int seat = actingSeat();
    switch (m_phase) {
        case Phase::FirstTurn:
            // The phase is tested in each round because the second pick begins play and changes
            // it. A dropped player is skipped, and its absence keeps the selection open with a new
            // deadline.
            for (int s = 0; s < 2 && m_phase == Phase::FirstTurn; ++s) {
                if (m_seats[s].firstTurnPick >= 0 || m_seats[s].dropped) continue;
                const int32_t taken = m_seats[other(s)].firstTurnPick;
                // The first free index is used: 0 when nobody has picked or 1 is taken, and 1 when
                // 0 is taken.
                pickFirstTurn(s, taken == 0 ? 1 : 0);
            }
            if (m_phase == Phase::FirstTurn) setDeadline(m_timeouts.firstTurn);
            return;
        case Phase::President: answerPresident(seat, 2); return;
        case Phase::PresidentStop:
        case Phase::WinEnd: answerGoStop(seat, 2); return;
        case Phase::Turn: {
            const int32_t cards[3] = {timeoutCard(seat), CARD_NONE, CARD_NONE};
            // An empty hand leaves nothing to play, so the game ends without a winner rather than
            // waiting again.
            if (cards[0] == CARD_NONE) {
                endNagari();
                return;
            }
            play(seat, cards);
            return;
        }
        case Phase::ShakeShown: {
            const int32_t cards[3] = {m_shakeCards[0], CARD_NONE, CARD_NONE};
            play(seat, cards);
            return;
        }
        case Phase::SameCard: {
            const _tagRetPlayCard& pending = m_referee.lastPlayCard();
            // Takes the first card of each offered pair. Where nothing was offered, that entry is
            // CARD_NONE, which is what an unasked pick has to be.
            chooseSameCard(seat, pending.handChoice[0], pending.flipChoice[0]);
            return;
        }
        case Phase::Nine: answerNine(seat, 1); return;
        // Silence counts as a go while the player could still choose, but as a stop in WinEnd and
        // PresidentStop, where the win is fixed.
        case Phase::GoStop: answerGoStop(seat, 1); return;
        case Phase::Result: settle(false); return;
        default: m_deadline.reset(); return;
    }
}

void GameTable::tick(GameClock::time_point now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_now = now;
    for (Seat& s : m_seats) {
        if (s.connection) s.connection->flushQueue();
    }
    if (m_phase == Phase::Idle && m_readySince && now - *m_readySince >= m_timeouts.readyFallback &&
        m_seats[0].tableReady && m_seats[1].tableReady) {
        // Both tables came through loading screens, where no start countdown runs.
        startGame();
    }
    if (m_deadline && now >= *m_deadline) {
        // While the player is away, the deadline stays set although it has passed. onRejoin()
        // replaces it, so the returning player gets the full time again.
        const int seat = actingSeat();
        // The timers of a dropped player wait for its rejoin.
        if (seat < 0 || !m_seats[seat].dropped) {
            // Cleared before the action, because the transition usually sets the next deadline;
            // clearing it afterwards would leave the new turn without a timer.
            m_deadline.reset();
            actOnTimeout();
        }
    }
    // If the next game starts before this wait is over, startGame() clears m_stopAt, and the
    // reserved exit waits until that game has ended.
    if (m_stopAt && now - *m_stopAt >= m_timeouts.reservedExit) {
        m_stopAt.reset();
        for (int s = 0; s < 2; ++s) {
            if (m_seats[s].userId == 0 || !m_seats[s].reservedExit) continue;
            // A result still open is settled as a confirm before the seat is emptied, as in
            // onExit().
            if (m_phase == Phase::Result) settle(false);
            removeSeat(s, kExitLeft, true);
        }
    }
    for (int s = 0; s < 2; ++s) {
        // While the other player is still at the table, its take-over request is awaited as
        // long as a take-over report would be: its client sends 10016 when its own 25 s are up,
        // which slow frames can stretch past the seat's 60 s, and a refused one is never sent
        // again.
        const bool otherWaits = m_seats[other(s)].userId != 0 && !m_seats[other(s)].dropped;
        // If the two times were 60 s and 300 s, the seat would be kept for 300 s while the other
        // player is present, and for 60 s otherwise.
        const auto keep = otherWaits ? std::max(m_timeouts.dropKeep, m_timeouts.takeOverReport) : m_timeouts.dropKeep;
        if (m_seats[s].dropped && now - m_seats[s].droppedAt >= keep) {
            mp::log("room %lld: user %lld did not come back", static_cast<long long>(m_nRoomId),
                    static_cast<long long>(m_seats[s].userId));
            // Removes the dropped seats itself, so the loop has nothing more to look at.
            abandonGame();  // the remaining player is told it left
            break;
        }
    }
    // Without a report in time, the game is closed without a winner and the table can be used
    // again.
    if (m_takeOver && now > m_takeOver->deadline) closeTakeOver(false);
}

}  // namespace devserver
