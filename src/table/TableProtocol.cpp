// The table's messages: dispatch and deferral, the re-offering tick, every request with its
// route (the game server, the single-mode engine, or the pending slots while the connection
// is restored), the money updates and the small lobby-side messages that reach the table.
// Message ids are written with the global scope (::FN_...) because the handlers carry the
// same names as the messages they handle.
#include <algorithm>
#include <cstring>

#include "app/ChannelTables.h"
#include "app/MoneyUtil.h"
#include "app/Notify.h"
#include "app/RoomRecords.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "net/PacketReader.h"
#include "rules/Scoring.h"
#include "table/GamePlay.h"
#include "table/SaturatingMoney.h"

namespace {

// The game records that wait in the deferred queue until the table can take them.
bool isDeferrable(int32_t id) {
    // The range test leans on the numbering of the ids: whatever id lies between these two is
    // deferrable as well, and without a case of its own in acceptsInState it is let through in any
    // state.
    return (id >= ::FN_GC_BROADCAST_START_GAME && id <= ::FN_GC_BROADCAST_USER_PRESIDENT_CHOICE) ||
           id == ::FN_GC_BROADCAST_USER_SAME_CARD_CHOICE;
}

// The records of a game's course (the observer sees them; a rejoin may bring them again).
bool isGameRecord(int32_t id) {
    // The shake and push records belong to the game, so they get the repeat check, but they are
    // not deferrable: they are handled on arrival whatever the table's state.
    return isDeferrable(id) || id == ::FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE ||
           id == ::FN_GC_BROADCAST_USER_SELECT_PUSH;
}

// A 20007 body's player and play state, or false for a body too short to say.
bool playHeader(const _TPacket& packet, int64_t& userId, int32_t& playState) {
    // On false both outputs are left as they were, so a caller sets them beforehand.
    _tagRetPlayCard record;
    if (!readRecord(packet.m_pBody, packet.m_nBodySize, record)) return false;
    userId = record.userId;
    playState = record.playState;
    return true;
}

#pragma pack(push, 1)
// Packed to the wire layout of 28 bytes. With natural 8-byte alignment giverId would move from
// offset 4 to 8 and the record would grow to 32, so each entry after the first would be read from
// the wrong place.
struct BadgeInfo {     // one entry of 2010 (_tagBadgeInfo)
    int32_t key;       // 0 ends the list
    int64_t giverId;   // who gave the badge
    int32_t badgeId;   // catalogue id
    int32_t timeLeft;  // remaining time; negative counts as 0
    int32_t state;     // 1 in use, 2 expired
    int32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(BadgeInfo) == 28);
constexpr int kBadgeListMax = 400;
constexpr float kBadgePollSeconds = 1.5f;

}  // namespace

// Tells whether the table stands at the step that a deferrable record answers. Ids without a case
// are accepted, so a new deferrable record needs a case here or it will not wait.
bool CGamePlay::acceptsInState(int32_t msgId) const {
    switch (msgId) {
        case ::FN_GC_BROADCAST_START_GAME:
            return m_eGameState == E_GAME_STATE_READY || m_eGameState == E_GAME_STATE_RESULT;
        case ::FN_GC_BROADCAST_USER_CARD_SELECT: return m_eGameState == E_GAME_STATE_SELECT_HANDS;
        case ::FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE: return m_eGameState == E_GAME_STATE_SELECT_FIRST;
        case ::FN_GC_BROADCAST_9_SSANG_PI_CHOICE: return m_eGameState == E_GAME_STATE_SELECT_NINE;
        case ::FN_GC_BROADCAST_USER_GO_STOP_CHOICE:
            // The go-or-stop answer fits two states; SendPendingRequests tests the same pair
            // before it sends a held-back choice, so the two places have to change together.
            return m_eGameState == E_GAME_STATE_SELECT_GOSTOP || m_eGameState == E_GAME_STATE_WINEND;
        case ::FN_GC_BROADCAST_USER_PRESIDENT_CHOICE: return m_eGameState == E_GAME_STATE_SELECT_PRESIDENT;
        case ::FN_GC_BROADCAST_USER_SAME_CARD_CHOICE: return m_eGameState == E_GAME_STATE_SELECT_GET;
        default: return true;
    }
}

// A clone is queued because the packet stays with its caller: runActionQueue and PacketRetry both
// release theirs once OnRecvPacket has returned.
void CGamePlay::defer(const _TPacket& packet) { m_deferred.push_back(packet.Clone()); }

// Decides whether a packet is handled now, waits or is dropped. The order is: drop a repeat, let a
// waiting bonus play overtake a newer play, hold back the other player's exit, queue a record that
// comes too early for the state, and dispatch what is left. Deferred packets come through here
// again by way of PacketRetry, so each test also has to hold for a second visit.
void CGamePlay::OnRecvPacket(_TPacket* packet) {
    if (!packet) return;
    // Compares with records already applied; a repeat of one that still waits in the queue gets
    // past this line and is caught by the same test in dispatch.
    if (isGameRecord(packet->m_nMsgID) && isRecordAppliedAgain(*packet)) return;
    std::unique_ptr<_TPacket> overtaking;  // a deferred bonus play handled in place of the newer play
    if (packet->m_nMsgID == ::FN_GC_BROADCAST_USER_CARD_SELECT) {
        // The turn player's deferred bonus play goes first; a deferred play of a player whose
        // turn it no longer is can never be taken and is dropped.
        const size_t walked = m_deferred.size();
        // Rotates the queue: each entry is taken from the front and, if kept, put at the back. The
        // count is fixed beforehand because the loop itself pushes; a full walk thus leaves the
        // kept entries in their old order.
        for (size_t i = 0; i < walked; ++i) {
            std::unique_ptr<_TPacket> entry = std::move(m_deferred.front());
            m_deferred.pop_front();
            if (entry->m_nMsgID != ::FN_GC_BROADCAST_USER_CARD_SELECT) {
                m_deferred.push_back(std::move(entry));
                continue;
            }
            int64_t userId = 0;
            int32_t playState = 0;
            if (!playHeader(*entry, userId, playState) || userId != m_cards.m_nTurnUserId) {
                mp::log("a deferred play of %lld is dropped: not the turn player's", static_cast<long long>(userId));
                continue;
            }
            // The bonus play swaps places with the packet just received. With A, bonus, C waiting
            // and a new play N, A has gone to the back, the bonus is taken out and N is appended,
            // which leaves C, A, N.
            if (playState == _ePlayStateBonus) {
                m_deferred.push_back(packet->Clone());
                overtaking = std::move(entry);
                break;
            }
            m_deferred.push_back(std::move(entry));
        }
        // From here on packet points into overtaking, which is declared at function scope so that
        // the bonus play outlives its handling.
        if (overtaking) packet = overtaking.get();
    }
    // The local player's own exit is not held back. A deferred exit offered again has already left
    // the queue, so it passes once nothing else waits and no stop is shown; otherwise it goes to
    // the back once more.
    if (packet->m_nMsgID == ::FN_GC_BROADCAST_EXIT_ROOM_USER && !isOwnExit(*packet) &&
        (!m_deferred.empty() || stopBeingShown())) {
        // The other player's departure comes after the records still waiting and after the
        // stop being shown (the game is over): taken before, it would look like a drop
        // mid-game, and the table would wait for a connection that is not coming back.
        defer(*packet);
        return;
    }
    if (isDeferrable(packet->m_nMsgID) && !acceptsInState(packet->m_nMsgID)) {
        // The bonus play is already owned here, so it is moved back, not cloned. It lands behind
        // the newer play, yet still goes first: when that play is offered again, the walk above
        // finds the bonus play and swaps the two.
        if (!overtaking)
            defer(*packet);
        else
            m_deferred.push_back(std::move(overtaking));
        return;
    }
    dispatch(packet);
}

// Hands a packet that may be taken now to its handler. The state is not tested here, so a caller
// that skips OnRecvPacket would apply game records out of turn.
void CGamePlay::dispatch(_TPacket* packet) {
    const int32_t id = packet->m_nMsgID;
    const bool gameRecord = isGameRecord(id);
    if (gameRecord) {
        // Also here: a record and its repeat may both have waited in the deferred queue.
        if (isRecordAppliedAgain(*packet)) return;
        // Has to follow the check above: remembered first, a record of a running game would find
        // itself in the list and be dropped as its own repeat.
        rememberAppliedRecord(*packet);
    }
    // The observer is told before the handler runs, so at this point the table still shows the
    // state from before the record.
    if (m_pObserver && gameRecord) m_pObserver->recordHandled(id, packet->m_pBody, packet->m_nBodySize);
    switch (id) {
        case ::FN_GC_BROADCAST_START_GAME: FN_GC_BROADCAST_START_GAME(packet); break;
        case ::FN_GC_BROADCAST_USER_CARD_SELECT: BroadcastPlayCard(packet); break;
        case ::FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE: FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(packet); break;
        case ::FN_GC_BROADCAST_9_SSANG_PI_CHOICE: FN_GC_BROADCAST_9_SSANG_PI_CHOICE(packet); break;
        case ::FN_GC_BROADCAST_USER_GO_STOP_CHOICE: FN_GC_BROADCAST_USER_GO_STOP_CHOICE(packet); break;
        case ::FN_GC_BROADCAST_USER_PRESIDENT_CHOICE: BroadcastUserPresident(packet); break;
        case ::FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE: FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(packet); break;
        case ::FN_GC_BROADCAST_USER_SAME_CARD_CHOICE: FN_GC_BROADCAST_USER_SAME_CARD_CHOICE(packet); break;
        case ::FN_GC_BROADCAST_USER_SELECT_PUSH: BroadcastSelectPush(packet); break;
        case ::FN_GC_BROADCAST_EXIT_ROOM_USER: FN_GC_BROADCAST_EXIT_ROOM_USER(packet); break;
        case ::FN_GC_BROADCAST_MONEY_CHANGE: {
            _tagMoneyChange change;
            if (!ReadPacketRecord(*packet, change)) break;
            if (change.money == 0 && change.extra == 0) break;  // nothing changed
            // The value is the new balance, not a difference; handleMoneyChange works out the
            // difference itself.
            handleMoneyChange(change.money);
            break;
        }
        case ::FN_GC_ACK_USER_DATA: {
            PacketReader reader(*packet);
            int64_t money = 0;
            // The balance is the second 8-byte field. A body too short for it changes nothing.
            if (reader.skip(8) && reader.readInt64(money)) handleMoneyChange(money);
            break;
        }
        case ::FN_SC_ACK_VISIT_USER: handleOtherMoney(*packet); break;
        case ::FN_GC_BROADCAST_CHANNEL_DEAL: ReadChannelDealTable(*packet); break;
        case ::FN_GC_BROADCAST_RESULT_BONUS: {
            PacketReader reader(*packet);
            int64_t bonus = 0;
            // Kept until openResult passes it on as the bonus limit of the result.
            if (reader.readInt64(bonus)) m_llResultBonus = bonus;
            break;
        }
        case ::FN_SC_ACK_LEVEL_UP: handleLevelUp(*packet); break;
        case ::FN_SC_ACK_BADGE_LIST: handleBadgeList(*packet); break;
        case ::FN_GC_BROADCAST_JOIN_ROOM_USER: FN_GC_BROADCAST_JOIN_ROOM_USER(packet); break;
        case ::FN_GC_BROADCAST_OTHER_PLAYER_INFO: setSoloPlaying(packet); break;
        case ::FN_GC_ACK_REJOIN_GAME: RecvRejoin(*packet); break;
        case ::FN_GC_BROADCAST_EMOTICON: RecvEmoticon(*packet); break;
        case ::FN_GC_BROADCAST_INVITE_RESULT: RecvInviteResult(*packet); break;
        case ::FN_GC_ACK_LOGIN: RecvLogin(*packet); break;
        default: break;
    }
}

// Offers one deferred packet per call. It leaves the queue before it is offered, so if the table
// still cannot take it, it returns at the back and the next call tries another one.
void CGamePlay::PacketRetry(float) {
    if (m_deferred.empty()) return;
    std::unique_ptr<_TPacket> front = std::move(m_deferred.front());
    m_deferred.pop_front();
    auto shared = std::shared_ptr<_TPacket>(std::move(front));
    // While the offer is pending the packet is in no queue, so an empty m_deferred alone does not
    // mean that nothing waits; this counter covers the gap.
    ++m_nDeferredOffered;
    // The closure shares ownership of the packet and so keeps it alive until the offer has been
    // made.
    after("PacketRetryOffer", 0.001f, [this, shared] {
        // Counted down before the packet is handled, because OnRecvPacket may defer it again and
        // it then counts as part of m_deferred.
        --m_nDeferredOffered;
        OnRecvPacket(shared.get());
    });
}

// ---------------------------------------------------------------------------
// Single mode: the engine's records go through the action queue

void CGamePlay::enqueueRecord(int32_t msgId, const void* body, uint32_t size) {
    // The record is wrapped under the same message id that the server uses, so the engine's games
    // and network games run through the same handlers.
    m_actionQueue.push_back(std::make_unique<_TPacket>(msgId, body, size));
}

// Handles the records queued so far. The queue is swapped out first: a handler may make the engine
// queue its next record, which would otherwise change the deque during the loop. Such a record
// waits for the next call.
void CGamePlay::runActionQueue() {
    std::deque<std::unique_ptr<_TPacket>> now;
    now.swap(m_actionQueue);
    for (auto& packet : now) OnRecvPacket(packet.get());
}

// The overloads that take a record are the sending side and just queue it; the work is done by the
// packet handler that dispatch picks for the id.
void CGamePlay::FN_GC_BROADCAST_START_GAME(const _tagShuffleCard& record) {
    enqueueRecord(::FN_GC_BROADCAST_START_GAME, &record, sizeof record);
}
void CGamePlay::FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(const _tagSelectFirstTurn& record) {
    enqueueRecord(::FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, &record, sizeof record);
}
void CGamePlay::BroadcastPlayCard(const _tagRetPlayCard& record) {
    enqueueRecord(::FN_GC_BROADCAST_USER_CARD_SELECT, &record, sizeof record);
}
// Dispatch gives this id to FN_GC_BROADCAST_USER_SAME_CARD_CHOICE. Reconnect also calls this to
// complete a missed choice in a network game, so the action queue has to be run there too.
void CGamePlay::BroadcastSelectCard(const _tagRetPlayCard& record) {
    enqueueRecord(::FN_GC_BROADCAST_USER_SAME_CARD_CHOICE, &record, sizeof record);
}
void CGamePlay::FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(const _tagRetShakeCard& record) {
    enqueueRecord(::FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE, &record, sizeof record);
}
void CGamePlay::BroadcastUserPresident(const _tagRetSelectChongtong& record) {
    enqueueRecord(::FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, &record, sizeof record);
}
void CGamePlay::FN_GC_BROADCAST_9_SSANG_PI_CHOICE(const _tagRetSelectNine& record) {
    enqueueRecord(::FN_GC_BROADCAST_9_SSANG_PI_CHOICE, &record, sizeof record);
}
void CGamePlay::FN_GC_BROADCAST_USER_GO_STOP_CHOICE(const _tagRetGoSTOP& record) {
    enqueueRecord(::FN_GC_BROADCAST_USER_GO_STOP_CHOICE, &record, sizeof record);
}

// ---------------------------------------------------------------------------
// Requests

void CGamePlay::sendRequest(int32_t msgId, const void* body, uint32_t size) { SendToGameServer(msgId, body, size); }

void CGamePlay::FN_CG_REQ_GAME_READY() {
    if (m_bSingleMode) {
        m_pEngine->setSingleMode();
        return;
    }
    const int64_t own = localId();
    sendRequest(::FN_CG_REQ_GAME_READY, &own, sizeof own);
}

// Turns one chosen card into a play of one, two or three cards. It gathers the hand's cards of the
// same month, looks at that month on the field, and either sends the play through routeCardPlay or
// holds it back for the shake question.
void CGamePlay::FN_CG_REQ_USER_CARD_SELECT(CardId card) {
    m_pTimerSprite->setVisible(false);
    m_pTurnMarker[0]->setVisible(false);
    int32_t sameMonth[kHandSize];
    int handCount = 0;
    if (isRegularCard(card)) {
        for (CardId c : m_cards.m_nMyHandCard)
            if (isRegularCard(c) && cardMonth(c) == cardMonth(card)) sameMonth[handCount++] = c;
    } else {
        // A card that is not regular is not matched by month: it stands alone, handCount is 1, and
        // it goes out as a single card.
        sameMonth[handCount++] = card;
    }
    int fieldCount = 0;
    for (const auto& position : m_cards.m_nBadakCard) {
        for (CardId c : position)
            fieldCount += isRegularCard(c) && isRegularCard(card) && cardMonth(c) == cardMonth(card);
    }
    const bool monthOnField = isRegularCard(card) && m_cards.checkUserToBadak(card) >= 0;
    // Three in the hand and none on the field. The three shown are the first in hand order, so
    // with four of a month the chosen card may not be among them; m_nShakeSelected keeps it
    // separately.
    if (handCount >= 3 && !monthOnField) {
        // Held back: the shake question opens in the next frame step.
        for (int i = 0; i < 3; ++i) m_nShakeQuestionCards[i] = sameMonth[i];
        m_nShakeSelected = card;
        m_bShakeQuestion = true;
        return;
    }
    _tagReqPlayCard body{};
    // Card id 0 is a real card, so the zeroes from the initialiser would name it in the unused
    // places; they are overwritten with CARD_NONE.
    std::fill(std::begin(body.cards), std::end(body.cards), CARD_NONE);
    // The month is certainly on the field here, since the other case has returned above. For
    // example, three in the hand and the fourth on the field go out together with count 3.
    if (handCount >= 3) {
        body.count = 3;
        std::copy(sameMonth, sameMonth + 3, body.cards);
    } else if (handCount == 2 && monthOnField && fieldCount == 2) {
        body.count = 2;
        std::copy(sameMonth, sameMonth + 2, body.cards);
    } else {
        body.count = 1;
        body.cards[0] = card;
    }
    routeCardPlay(body);
}

// The single-mode test comes first because the engine needs no connection. There is one pending
// slot, so a second play made during the same reconnection replaces the first.
void CGamePlay::routeCardPlay(const _tagReqPlayCard& body) {
    if (m_bSingleMode) {
        m_pEngine->requestPlayCard(body);
    } else if (m_bWaitReconnect) {
        m_tPending.card = true;
        m_tPending.cardBody = body;
    } else {
        sendRequest(::FN_CG_REQ_USER_CARD_SELECT, &body, sizeof body);
    }
}

void CGamePlay::FN_CG_REQ_SUN_SELECT_CARD_CHOICE(int32_t index) {
    if (m_nSunValue != CARD_NONE) return;  // the local pick is recorded
    // Stopped past the guard and before the routes split, so both ways of picking end the timer,
    // while a refused second pick leaves it alone.
    stopTimerSequence();
    if (m_bSingleMode) {
        m_pEngine->SingleModeSelectFirstTurn(index);
        return;
    }
    sendRequest(::FN_CG_REQ_SUN_SELECT_CARD_CHOICE, &index, sizeof index);
}

void CGamePlay::FN_CG_REQ_9_SSANG_PI_CHOICE(int32_t choice) {
    if (m_bSingleMode) {
        m_pEngine->requestNineChoice(choice);
    } else if (m_bWaitReconnect) {
        // Held until SendPendingRequests finds the table in the nine-choice state; a later answer
        // given before that overwrites this one.
        m_tPending.nine = true;
        m_tPending.nineBody = choice;
    } else {
        sendRequest(::FN_CG_REQ_9_SSANG_PI_CHOICE, &choice, sizeof choice);
    }
}

void CGamePlay::FN_CG_REQ_USER_GO_STOP_CHOICE(int32_t choice) {
    if (m_bSingleMode) {
        m_pEngine->requestGoStopChoice(choice);
    } else if (m_bWaitReconnect) {
        // Goes out after a rejoin if the table is then in the go-or-stop state or in the win-end
        // state.
        m_tPending.goStop = true;
        m_tPending.goStopBody = choice;
    } else {
        sendRequest(::FN_CG_REQ_USER_GO_STOP_CHOICE, &choice, sizeof choice);
    }
}

void CGamePlay::FN_CG_REQ_USER_PRESIDENT_CHOICE(int32_t choice) {
    if (m_bSingleMode) {
        m_pEngine->requestPresidentChoice(choice);
        return;
    }
    sendRequest(::FN_CG_REQ_USER_PRESIDENT_CHOICE, &choice, sizeof choice);
}

// The engine also gets the card that was chosen when the question came up; the server and the
// pending slot get just the three shown cards.
void CGamePlay::FN_CG_REQ_SHAKE_CHOICE(const int32_t cards[3]) {
    if (m_bSingleMode) {
        m_pEngine->requestShakeChoice(true, cards, m_nShakeSelected);
    } else if (m_bWaitReconnect) {
        m_tPending.shake = true;
        std::copy(cards, cards + 3, m_tPending.shakeBody);
    } else {
        // An array parameter is really a pointer, so sizeof cards would give the size of a
        // pointer. The local copy makes sizeof the 12 bytes of three ids.
        int32_t body[3] = {cards[0], cards[1], cards[2]};
        sendRequest(::FN_CG_REQ_SHAKE_CHOICE, body, sizeof body);
    }
}

void CGamePlay::FN_CG_REQ_USER_SAME_CARD_CHOICE_SEND() {
    // Slot 0 travels as the hand pick and slot 1 as the flip pick, in one body, so neither can
    // reach the other side without its partner.
    const _tagReqSameCardChoice body{m_nHandChoice[0], m_nHandChoice[1]};
    if (m_bSingleMode) {
        m_pEngine->completeSameCardChoice(body.handPick, body.flipPick);
    } else if (m_bWaitReconnect) {
        m_tPending.sameCard = true;
        m_tPending.sameCardBody = body;
    } else {
        sendRequest(::FN_CG_REQ_USER_SAME_CARD_CHOICE, &body, sizeof body);
    }
}

void CGamePlay::FN_CG_REQ_CHANNEL_DEAL() {
    const int64_t own = localId();
    sendRequest(::FN_CG_REQ_CHANNEL_DEAL, &own, sizeof own);
}

// Reports the local count of the game: the captured rows of both players, then the points and
// multipliers as the scoring rules give them for the present state.
void CGamePlay::FN_CG_REQ_SCORE_REPORT() {
    if (m_bSingleMode) return;  // the engine's own count is the count
    _tagReqScoreReport report{};
    report.userId = localId();
    auto copyRow = [](const CapturedPiles& piles, int row, int32_t* out, int size) {
        // The report's rows have fixed lengths of their own. Places beyond the table's row length
        // are filled with CARD_NONE, and the row is not read past its end.
        for (int i = 0; i < size; ++i) out[i] = i < kCapturedRowSize ? piles.rows[row][i] : CARD_NONE;
    };
    copyRow(m_cards.m_nMyBadakCard, ROW_LIGHT, report.myLights, 5);
    copyRow(m_cards.m_nMyBadakCard, ROW_ANIMAL, report.myAnimals, 9);
    copyRow(m_cards.m_nMyBadakCard, ROW_RIBBON, report.myRibbons, 10);
    copyRow(m_cards.m_nMyBadakCard, ROW_PI, report.myPi, 27);
    copyRow(m_cards.m_nYourBadakCard, ROW_LIGHT, report.otherLights, 5);
    copyRow(m_cards.m_nYourBadakCard, ROW_ANIMAL, report.otherAnimals, 9);
    copyRow(m_cards.m_nYourBadakCard, ROW_RIBBON, report.otherRibbons, 10);
    copyRow(m_cards.m_nYourBadakCard, ROW_PI, report.otherPi, 27);
    const ScoreContext ctx = m_cards.scoreContext();
    // The last argument is the seat, 0 for the local player and 1 for the other. The two lack
    // checks look at seat 1, because there it is the opponent's missing cards that count.
    report.totalScore = scorePoints(ctx, 0);
    report.lackSkin = checkLackSkin(ctx, 1);
    report.lackLight = checkLackLight(ctx, 1);
    report.animalDouble = checkAnimalDouble(ctx, 0);
    report.mission = checkMission(ctx, 0);
    report.otherGoMulti = checkCounter(ctx, 1);
    int log2 = 0;
    // Counts the halvings down to 1: a push multiplier of 8 gives 3, and 1 or 0 gives 0.
    for (int push = m_cards.m_nPushMulti; push > 1; push >>= 1) ++log2;
    report.pushLog2 = log2;
    report.goCount = m_cards.m_nGoCount[0];
    report.shakeCount = m_cards.m_nShakeCount[0];
    sendRequest(::FN_CG_REQ_SCORE_REPORT, &report, sizeof report);
}

// Sends what was held back while the connection was away; Reconnect calls it after RecvRejoin has
// cleared m_bWaitReconnect. At most one of the four state-bound requests goes out per call, and a
// slot whose state does not match keeps its flag.
void CGamePlay::SendPendingRequests() {
    PendingRequests& p = m_tPending;
    if (m_eGameState == E_GAME_STATE_SELECT_HANDS && p.card) {
        p.card = false;
        sendRequest(::FN_CG_REQ_USER_CARD_SELECT, &p.cardBody, sizeof p.cardBody);
    } else if (m_eGameState == E_GAME_STATE_SELECT_GET && p.sameCard) {
        p.sameCard = false;
        sendRequest(::FN_CG_REQ_USER_SAME_CARD_CHOICE, &p.sameCardBody, sizeof p.sameCardBody);
    } else if (m_eGameState == E_GAME_STATE_SELECT_NINE && p.nine) {
        p.nine = false;
        sendRequest(::FN_CG_REQ_9_SSANG_PI_CHOICE, &p.nineBody, sizeof p.nineBody);
    } else if ((m_eGameState == E_GAME_STATE_SELECT_GOSTOP || m_eGameState == E_GAME_STATE_WINEND) && p.goStop) {
        p.goStop = false;
        sendRequest(::FN_CG_REQ_USER_GO_STOP_CHOICE, &p.goStopBody, sizeof p.goStopBody);
    }
    // Stands outside the chain because it is not tied to a state; it can follow another request in
    // the same call.
    if (p.shake) {
        p.shake = false;
        sendRequest(::FN_CG_REQ_SHAKE_CHOICE, p.shakeBody, sizeof p.shakeBody);
    }
}

// ---------------------------------------------------------------------------
// Money

void CGamePlay::handleMoneyChange(int64_t money) {
    // The room total grows by new minus old balance, so this has to run before the old one is
    // overwritten. With a total of 500 and a balance going from 10000 to 12000 the total becomes
    // 2500. The saturating forms stop at the limits instead of wrapping.
    m_llRoomTotal[0] = SaturatingAdd(m_llRoomTotal[0], SaturatingSub(money, m_cards.seatMoney[0]));
    // The own balance is held in three places, the seat, the room record and the user record, and
    // they are kept equal here.
    m_cards.seatMoney[0] = money;
    g_STR_UserInRoom[0].money = money;
    g_STR_MyInfo.m_llMoney = money;
    refreshMoneyLabels();
}

void CGamePlay::handleOtherMoney(const _TPacket& packet) {
    PacketReader reader(packet);
    int64_t userId = 0;
    int64_t money = 0;
    if (!reader.readInt64(userId) || !reader.readInt64(money)) return;
    // An empty seat has user id 0, so without the first test a message naming id 0 would match it
    // and give money to nobody.
    if (userId == 0 || userId != m_cards.seatUserId[1]) return;
    m_cards.seatMoney[1] = money;
    g_STR_UserInRoom[1].money = money;
    refreshMoneyLabels();
}

void CGamePlay::handleLevelUp(const _TPacket& packet) {
    PacketReader reader(packet);
    int32_t flag = 0;
    if (!reader.readInt32(flag) || flag != 1) return;
    // The level comes from the locally stored experience, not from the message, which carries just
    // the flag. countResultExperience has stored the new count by the time an answer is handled.
    const int level = calcLevel(g_STR_MyInfo.m_nExp);
    CNotify::openMsgPopup(8, &level);
    UserDataRefresh();
}

void CGamePlay::startBadgePoll() {
    if (m_bSingleMode) return;
    // Set before the first call, because BadgePoll returns at once while the flag is clear.
    m_bBadgePolling = true;
    BadgePoll(0);
}

// Asks for the list and schedules itself again, so the request is repeated every 1.5 seconds until
// handleBadgeList clears the flag and removes the timer.
void CGamePlay::BadgePoll(float) {
    if (!m_bBadgePolling) return;
    const int64_t own = localId();
    SendToSocialServer(::FN_CS_REQ_BADGE_LIST, &own, sizeof own);
    scheduleOnce(
        "BadgePoll", [this](float dt) { BadgePoll(dt); }, kBadgePollSeconds);
}

void CGamePlay::handleBadgeList(const _TPacket& packet) {
    // The first answer ends the polling, even one with an empty or cut-off list.
    m_bBadgePolling = false;
    unschedule("BadgePoll");
    PacketReader reader(packet);
    for (int i = 0; i < kBadgeListMax; ++i) {
        BadgeInfo entry{};
        if (!reader.readRecord(entry)) break;
        if (entry.key == 0) break;
        // One request goes out per matching entry. Given key 5 with badge 7002 in state 1, key 6
        // with 7002 in state 2, and then key 0, just key 5 is asked for and the loop ends.
        if (entry.state != 1 || (entry.badgeId != 7002 && entry.badgeId != 7003)) continue;
        const _tagReqBadgeItem request{localId(), entry.key, entry.badgeId};
        sendRequest(::FN_CG_REQ_BADGE_ITEM, &request, sizeof request);
    }
}
