/*
 * Plays one seat of the card game over a connection: each frame is recorded, matched with the
 * requests still unanswered and applied to a private copy of the table, and the reaction may send
 * the next request. Control runs from playGames through step to handle, which picks a handler by
 * frame id. Cards in the copy move when a broadcast arrives, not when a request is sent, so the
 * copy follows the server. Seat 0 is this player; the other id must be set before the first deal,
 * or that player's moves cannot be placed. Misfits are collected as problems and play goes on.
 */
#include "tests/server/ScriptedPlayer.h"

#include <algorithm>
#include <cstring>

#include "net/MessageCatalogue.h"
#include "rules/PlayOut.h"
#include "rules/Scoring.h"

namespace servertest {

namespace {

// The handlers run only when this returns true, so a body that cannot be read is dropped without a
// problem being noted.
template <class Record>
bool readAs(const harness::Bytes& body, Record& out) {
    return readRecord(body.data(), body.size(), out);
}

harness::Bytes i32Body(int32_t value) { return harness::Body().i32(value); }
harness::Bytes idBody(int64_t id) { return harness::Body().i64(id); }

}  // namespace

// Keeps a reference to the client, which must outlive the player. Seat 1 stays without an id until
// setOtherId or learnOtherFrom fills it.
ScriptedPlayer::ScriptedPlayer(WireClient& client, int64_t userId, PlayerPolicy policy)
    : m_client(client), m_nUserId(userId), m_policy(policy) {
    m_state.seatUserId[0] = userId;
}

void ScriptedPlayer::problem(std::string what) { m_problems.push_back(std::move(what)); }

// This and sendReady send directly instead of through request, so they never count as awaiting an
// answer and never reach onMove.
void ScriptedPlayer::enterTable() { m_client.send(FN_CG_REQ_CHANNEL_DEAL, idBody(m_nUserId)); }
void ScriptedPlayer::sendReady() { m_client.send(FN_CG_REQ_GAME_READY, idBody(m_nUserId)); }

// The time is taken before the send, so the seconds given to onMove include it.
void ScriptedPlayer::request(int32_t id, const harness::Bytes& body) {
    m_pending.emplace_back(id, std::chrono::steady_clock::now());
    m_client.send(id, body);
}

// The count of ended games is never reset, so `games` is a total since construction: after
// playGames(2), playGames(3) plays one more. The deadline is checked between frames, so the last
// wait may run past it by up to `idle`.
bool ScriptedPlayer::playGames(int games, std::chrono::milliseconds idle, std::chrono::steady_clock::time_point until) {
    m_nGamesWanted = games;
    while (m_nGamesEnded < games) {
        if (std::chrono::steady_clock::now() >= until) return false;
        if (!step(idle)) return false;
    }
    return true;
}

bool ScriptedPlayer::step(std::chrono::milliseconds timeout) {
    std::optional<harness::WireFrame> frame = m_client.receive(timeout);
    if (!frame) return false;
    handle(*frame);
    return true;
}

// Pending requests are matched before the record is applied. The handlers below may add requests
// to the same list, and those must not be matched with the frame that caused them.
void ScriptedPlayer::handle(const harness::WireFrame& frame) {
    m_received.push_back({frame.id, frame.body});
    // The broadcast that answers one of this player's own requests.
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        // A broadcast's id is its request's id plus 10000, so 10007 is answered by 20007.
        if (it->first + 10000 != frame.id) continue;
        bool own = frame.body.size() >= 8;
        if (own) {
            int64_t actor = 0;
            // The actor's id follows a leading int32 in 20008, 20009 and 20011.
            const bool shifted = frame.id == FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE ||
                                 frame.id == FN_GC_BROADCAST_9_SSANG_PI_CHOICE ||
                                 frame.id == FN_GC_BROADCAST_USER_PRESIDENT_CHOICE;
            std::memcpy(&actor, frame.body.data() + (shifted ? 4 : 0), 8);
            // The same broadcast also reports the other player's moves, so the actor has to be
            // this player. A push broadcast is accepted whichever id it carries.
            own = actor == m_nUserId || frame.id == FN_GC_BROADCAST_USER_SELECT_PUSH;
        }
        if (!own) continue;
        if (onMove)
            onMove(it->first, std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second).count());
        // One frame settles one request, the oldest that matches. Erasing invalidates the
        // iterator, so the loop has to end here.
        m_pending.erase(it);
        break;
    }
    switch (frame.id) {
        case FN_GC_BROADCAST_START_GAME: {
            _tagShuffleCard deal{};
            if (readAs(frame.body, deal)) onDeal(deal);
            break;
        }
        case FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE: {
            _tagSelectFirstTurn record{};
            if (readAs(frame.body, record)) onFirstTurn(record);
            break;
        }
        case FN_GC_BROADCAST_USER_PRESIDENT_CHOICE: {
            _tagRetSelectChongtong record{};
            if (readAs(frame.body, record)) onPresident(record);
            break;
        }
        case FN_GC_BROADCAST_USER_CARD_SELECT:
        case FN_GC_BROADCAST_USER_SAME_CARD_CHOICE: {
            _tagRetPlayCard record{};
            if (readAs(frame.body, record)) onPlay(record, frame.id == FN_GC_BROADCAST_USER_SAME_CARD_CHOICE);
            break;
        }
        case FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE: {
            _tagRetShakeCard record{};
            if (!readAs(frame.body, record)) break;
            playOutShake(m_state, record);
            // Second half of a shake: once the own broadcast is back, the card held by playCard
            // goes out as a single-card play. The held card is cleared first so that it is sent
            // once.
            if (mine(record.userId) && m_heldShakeCard != CARD_NONE) {
                const CardId card = m_heldShakeCard;
                m_heldShakeCard = CARD_NONE;
                request(FN_CG_REQ_USER_CARD_SELECT, harness::Body().i32(1).i32(card).i32(-1).i32(-1).i32(-1).bytes());
            }
            break;
        }
        case FN_GC_BROADCAST_9_SSANG_PI_CHOICE: {
            _tagRetSelectNine record{};
            if (readAs(frame.body, record)) onNine(record);
            break;
        }
        case FN_GC_BROADCAST_USER_GO_STOP_CHOICE: {
            _tagRetGoSTOP record{};
            if (readAs(frame.body, record)) onGoStop(record);
            break;
        }
        case FN_GC_BROADCAST_USER_SELECT_PUSH: {
            _tagRetGoSTOP record{};
            if (readAs(frame.body, record)) onPush(record);
            break;
        }
        default: break;
    }
}

// Meant for the code that drives the player, since handle does nothing with this frame beyond
// recording it. The own id and 0 are passed over, so the order of the seats does not matter.
bool ScriptedPlayer::learnOtherFrom(const harness::WireFrame& frame) {
    _tagJoinRoomUser join{};
    if (frame.id != FN_GC_BROADCAST_JOIN_ROOM_USER || !readAs(frame.body, join) || join.count != 2) return false;
    for (const _tagJoinSeat& seat : join.seats) {
        const int64_t id = seat.userId;
        if (id != m_nUserId && id != 0) m_state.seatUserId[1] = id;
    }
    return true;
}

// With startKind 1 the turns begin at once; with 2 they wait until onFirstTurn learns the leader.
void ScriptedPlayer::onDeal(const _tagShuffleCard& deal) {
    if (deal.startKind != 1 && deal.startKind != 2) {
        problem("the game could not start (startKind " + std::to_string(deal.startKind) + ")");
        return;
    }
    m_bInGame = true;
    const GameCardState previous = m_state;
    m_state.resetForNewGame();
    // The push multiplier is carried from one game into the next, so it is put back after the
    // reset.
    m_state.m_nPushMulti = previous.m_nPushMulti;
    // Kept as a member because with startKind 2 the cards are laid out only when the leader is
    // known, several frames later.
    m_deal = deal;
    if (deal.startKind == 2) {
        if (m_policy.answer && !m_policy.pickAfterOther) request(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, i32Body(0));
        return;
    }
    // The leader of the last game leads again.
    startTurns();
}

// Kind 1 reports one seat's pick, kind 2 the final leader. A player that waits picks 1 where the
// other sort picks 0, so a pair with one of each never wants the same card.
void ScriptedPlayer::onFirstTurn(const _tagSelectFirstTurn& record) {
    if (record.kind == 1 && !mine(record.userId) && m_policy.answer && m_policy.pickAfterOther)
        request(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, i32Body(1));
    if (record.kind != 2) return;
    m_state.m_nFirstUserId = record.firstUserId;
    startTurns();
}

// Needs m_nFirstUserId to be set already, by the kind 2 record or by the end of the last game.
// President questions come before the first turn.
void ScriptedPlayer::startTurns() {
    const int leader = m_state.seatOf(m_state.m_nFirstUserId);
    std::string error;
    if (!playOutDeal(m_state, m_deal, leader, &error)) problem("deal: " + error);
    m_state.m_nTurnUserId = m_state.m_nFirstUserId;
    m_presidents[0] = m_deal.presidentUserId[0];
    m_presidents[1] = m_deal.presidentUserId[1];
    askPresident();
}

// Questions are settled one holder at a time. With holders {other, me} the first call sends
// nothing, the other's broadcast clears its slot and calls again, this player then answers, and
// the call after that starts the turn.
void ScriptedPlayer::askPresident() {
    for (int64_t holder : m_presidents) {
        if (holder == 0) continue;
        if (mine(holder) && m_policy.answer)
            request(FN_CG_REQ_USER_PRESIDENT_CHOICE, i32Body(m_policy.takePresident ? 1 : 2));
        return;
    }
    if (mine(m_state.m_nTurnUserId)) myTurn();
}

void ScriptedPlayer::onPresident(const _tagRetSelectChongtong& record) {
    // The president win was taken: the holder confirms with a stop (2) and no turn starts.
    if (record.kind == 13) {
        if (mine(record.userId) && m_policy.answer) request(FN_CG_REQ_USER_GO_STOP_CHOICE, i32Body(2));
        return;
    }
    for (int64_t& holder : m_presidents) {
        if (holder == record.userId) {
            // Clears one slot per answer, so an id standing in both slots is asked twice.
            holder = 0;
            break;
        }
    }
    askPresident();
}

void ScriptedPlayer::myTurn() {
    if (!m_policy.play) return;
    if (m_policy.nextCard != CARD_NONE) {
        const CardId chosen = m_policy.nextCard;
        // Cleared before the search, so a wished card that is not in hand is forgotten and the
        // default choice below applies.
        m_policy.nextCard = CARD_NONE;
        for (CardId card : m_state.m_nMyHandCard) {
            if (card == chosen) {
                playCard(card);
                return;
            }
        }
    }
    // The first card of the (sorted) hand, a dummy card when it is the first.
    for (CardId card : m_state.m_nMyHandCard) {
        if (card != CARD_NONE) {
            playCard(card);
            return;
        }
    }
    problem("asked to play with an empty hand");
}

// Three of a month in hand and no match on the table ask for a shake first; the same three with a
// match go out as a bomb of three; two in hand with a table depth of 2 as a bomb of two; anything
// else as one card. A dummy card collects no month and ends up as a single card.
void ScriptedPlayer::playCard(CardId card) {
    // The table's request: a shake question, a bomb of three or two, or one card.
    std::vector<CardId> sameMonth;
    if (isRegularCard(card)) {
        for (CardId c : m_state.m_nMyHandCard) {
            if (isRegularCard(c) && cardMonth(c) == cardMonth(card)) sameMonth.push_back(c);
        }
    }
    const int position = m_state.checkUserToBadak(card);
    harness::Body body;
    if (sameMonth.size() >= 3 && position < 0) {
        m_heldShakeCard = card;
        request(FN_CG_REQ_SHAKE_CHOICE, harness::Body().i32(sameMonth[0]).i32(sameMonth[1]).i32(sameMonth[2]).bytes());
        return;
    }
    // The body is a count followed by four card places, with -1 in the unused ones.
    if (sameMonth.size() >= 3) {
        body.i32(3).i32(sameMonth[0]).i32(sameMonth[1]).i32(sameMonth[2]).i32(-1);
    } else if (sameMonth.size() == 2 && position >= 0 && m_state.checkBadakDepth(position) == 2) {
        body.i32(2).i32(sameMonth[0]).i32(sameMonth[1]).i32(-1).i32(-1);
    } else {
        body.i32(1).i32(card).i32(-1).i32(-1).i32(-1);
    }
    request(FN_CG_REQ_USER_CARD_SELECT, body.bytes());
}

// Handles both a play and the same-card choice that finishes one; `completion` tells them apart.
// The record is played out first, because the score check and the next step need the table as it
// stands afterwards.
void ScriptedPlayer::onPlay(const _tagRetPlayCard& record, bool completion) {
    const int seat = m_state.seatOf(record.userId);
    if (seat < 0) {
        problem("a play of an unknown player");
        return;
    }
    if (!mine(record.userId) && record.playState == _ePlayStateBonus && record.nextCards[0] != FACE_DOWN_CARD)
        problem("the other player's bonus draw was shown: " + std::to_string(record.nextCards[0]));
    std::string error;
    const bool fits =
        completion ? playOutSameCardChoice(m_state, record, &error) : playOutPlay(m_state, record, &error);
    if (!fits) problem(std::string(completion ? "choice: " : "play: ") + error);
    // The other hand is not known here: the table keeps only its count.
    std::fill(std::begin(m_state.m_nYourHandCard), std::end(m_state.m_nYourHandCard), CARD_NONE);
    // Not compared while a same-card choice is open, since the play is then unfinished.
    if (mine(record.userId) && record.score != scorePoints(m_state.scoreContext(), 0) &&
        record.handChoice[0] == CARD_NONE && record.flipChoice[0] == CARD_NONE)
        problem("the score of an own play differs from the own count");

    // A bonus card does not end the turn, so this returns before afterState could pass it on.
    if (!completion && record.playState == _ePlayStateBonus) {
        if (mine(record.userId)) myTurn();
        return;
    }
    // The turn pauses here. The chosen cards come back as a completion record, which skips this
    // block and reaches afterState.
    if (!completion && (record.handChoice[0] != CARD_NONE || record.flipChoice[0] != CARD_NONE)) {
        if (mine(record.userId) && m_policy.answer) {
            // The first card of each pair, as the table's time-out takes it.
            request(FN_CG_REQ_USER_SAME_CARD_CHOICE,
                    harness::Body().i32(record.handChoice[0]).i32(record.flipChoice[0]).bytes());
        }
        return;
    }
    afterState(record.playState, seat);
}

// Decides what follows a finished move: a question to the player who moved, the end of the game,
// or the other seat's turn. While a question is open the turn does not change hands.
void ScriptedPlayer::afterState(int32_t playState, int seat) {
    const bool me = seat == 0;
    switch (playState) {
        case _ePlayStateSelectNine:
            if (me && m_policy.answer) request(FN_CG_REQ_9_SSANG_PI_CHOICE, i32Body(1));
            return;
        case _ePlayStateWin:
            if (me && m_policy.answer) request(FN_CG_REQ_USER_GO_STOP_CHOICE, i32Body(m_policy.go ? 1 : 2));
            return;
        case _ePlayStateNagari:
            // A nagari is counted here because no push broadcast closes it. Counting comes before
            // the comparison: with one game wanted the count becomes 1, 1 < 1 fails, and no ready
            // is sent.
            ++m_nGamesEnded;
            m_bInGame = false;
            ++m_nNagaris;
            // The leader's table asks for the next game.
            if (mine(m_state.m_nFirstUserId) && m_nGamesEnded < m_nGamesWanted) sendReady();
            return;
        case _ePlayStateWinEnd:
        case _ePlayStateWinThreeBBuck:
            // These wins leave no choice of going on, so the answer is stop whatever the policy
            // says.
            if (me && m_policy.answer) request(FN_CG_REQ_USER_GO_STOP_CHOICE, i32Body(2));
            return;
        default:
            m_state.m_nLastScore[seat] = SingleModeScoreCalc(m_state.pilesOf(seat));
            // Seats are 0 and 1, so 1 - seat is the other one.
            m_state.m_nTurnUserId = m_state.seatUserId[1 - seat];
            if (mine(m_state.m_nTurnUserId)) myTurn();
            return;
    }
}

// The record carries a new play state, so the choice can lead on to a go/stop question or simply
// pass the turn.
void ScriptedPlayer::onNine(const _tagRetSelectNine& record) {
    std::string error;
    if (!playOutNineChoice(m_state, record, &error)) problem("double pi: " + error);
    afterState(record.playState, m_state.seatOf(record.userId));
}

// A go passes the turn like an ordinary move. A stop fixes the next leader, but the game counts as
// ended only when the push broadcast arrives in onPush.
void ScriptedPlayer::onGoStop(const _tagRetGoSTOP& record) {
    std::string error;
    if (!playOutGoStop(m_state, record, &error)) problem("go/stop: " + error);
    const int seat = m_state.seatOf(record.userId);
    if (record.choice == _ePlayStateGo) {
        m_state.m_nLastScore[seat] = SingleModeScoreCalc(m_state.pilesOf(seat));
        m_state.m_nTurnUserId = m_state.seatUserId[1 - seat];
        if (mine(m_state.m_nTurnUserId)) myTurn();
        return;
    }
    m_state.m_nFirstUserId = record.userId;  // the winner leads the next game
    if (!mine(record.userId) || !m_policy.answer || !m_policy.confirmResult) return;
    // The number of pushes is copied from the policy at the first own win that is confirmed; later
    // changes to it have no effect. With pushes = 2 the answers are 1, 1 and then 2.
    if (!m_bPushesSet) {
        m_nPushesLeft = m_policy.pushes;
        m_bPushesSet = true;
    }
    const bool push = m_nPushesLeft > 0;
    if (push) --m_nPushesLeft;
    request(FN_CG_REQ_RESULT_CHOICE, i32Body(push ? 1 : 2));
}

void ScriptedPlayer::onPush(const _tagRetGoSTOP& record) {
    ++m_nGamesEnded;
    m_bInGame = false;
    // Multipliers of 0 and 1 both become 1, while 4 stays 4 and is carried into the next deal.
    m_state.m_nPushMulti = static_cast<uint8_t>(record.pushMultiplier > 1 ? record.pushMultiplier : 1);
    // Money is noted only at multiplier 1, when the result was settled and not pushed on. The
    // record names the chooser first, so the other player reads otherMoney.
    if (record.pushMultiplier == 1) m_nSettledMoney = mine(record.userId) ? record.chooserMoney : record.otherMoney;
    // The winner's table asks for the next game after continue or push.
    if (mine(record.userId) && m_nGamesEnded < m_nGamesWanted) sendReady();
}

}  // namespace servertest
