// Recovery from lost connections: the local connection (log in again with the saved record,
// ask to rejoin, resend what was held back, take a missed turn of the other player) and the
// wait for the other player's connection (the take-over request after 25 s).
#include <algorithm>
#include <optional>
#include <set>

#include "app/MainScene.h"
#include "app/Notify.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "net/Packet.h"
#include "net/PacketReader.h"
#include "rules/MissedPlay.h"
#include "table/GamePlay.h"

namespace {

constexpr float kLoginAfterReopenSeconds = 1.0f;
constexpr float kRejoinAfterLoginSeconds = 1.0f;
constexpr float kRejoinRetrySeconds = 2.0f;
constexpr int kRejoinRetriesAllowed = 10;
constexpr float kExpireWaitSeconds = 25.0f;

bool gameRunning(E_GAME_STATE state) { return state >= E_GAME_STATE_SELECT_FIRST && state <= E_GAME_STATE_WINEND; }

}  // namespace

void CGamePlay::Disconnect() {
    // The root scene calls this every frame while the connection is closed: open it once
    // per loss and log in again when it is up.
    if (g_GameServerSocket.GetState() != -1) return;
    m_bWaitReconnect = true;
    m_bReconnecting = true;
    m_pSpinner->setVisible(true);
    g_GameServerSocket.Open();
    scheduleOnce(
        "ReconnectLogin",
        [](float) {
            SendToGameServer(::FN_CG_REQ_LOGIN, &g_STR_LoginData, static_cast<uint32_t>(sizeof g_STR_LoginData));
        },
        kLoginAfterReopenSeconds);
}

bool CGamePlay::isRecordAppliedAgain(const _TPacket& packet) const {
    if (m_bSingleMode && !m_bSoloPlaying) return false;  // the engine's records are never sent twice
    const int32_t id = packet.m_nMsgID;
    // A deal between games is always a new game's, even one dealt alike.
    if (id == ::FN_GC_BROADCAST_START_GAME && !gameRunning(m_eGameState)) return false;
    const std::string body(packet.m_pBody ? packet.m_pBody : "", packet.m_nBodySize);
    // Every record of a game is unique in it: each names cards that are played, flipped or
    // chosen once, or a count that only grows.
    for (const auto& [appliedId, appliedBody] : m_vAppliedRecords) {
        if (appliedId == id && appliedBody == body) {
            mp::log("table: record %d came again (a rejoin's resend) and was applied before; dropped",
                    static_cast<int>(id));
            return true;
        }
    }
    return false;
}

void CGamePlay::rememberAppliedRecord(const _TPacket& packet) {
    if (packet.m_nMsgID == ::FN_GC_BROADCAST_START_GAME) m_vAppliedRecords.clear();
    m_vAppliedRecords.emplace_back(packet.m_nMsgID,
                                   std::string(packet.m_pBody ? packet.m_pBody : "", packet.m_nBodySize));
}

void CGamePlay::sendRejoin(int64_t userId) {
    scheduleOnce(
        "Rejoin", [userId](float) { SendToGameServer(::FN_CG_REQ_REJOIN_GAME, &userId, sizeof userId); },
        kRejoinAfterLoginSeconds);
}

void CGamePlay::RecvLogin(const _TPacket& packet) {
    PacketReader reader(packet);
    int64_t userId = 0;
    int32_t result = 0;
    if (!reader.readInt64(userId) || !reader.readInt32(result)) {
        mp::log("table: log-in answer of %u bytes is too short; dropped", packet.m_nBodySize);
        return;
    }
    if (result != 1) {
        mp::log("table: the log-in answer is %d; back to the log-in screen", static_cast<int>(result));
        g_GameServerSocket.Close();
        g_SocialServerSocket.Close();
        g_GameServerSocket.Open();
        MainScene().ChangeGameMode(GAME_MODE_LOGIN);
        return;
    }
    if (!gameRunning(m_eGameState)) {
        // No game to rejoin: the lobby again.
        GoMainMenu();
        return;
    }
    sendRejoin(userId);
}

void CGamePlay::RecvRejoin(const _TPacket& packet) {
    PacketReader reader(packet);
    int32_t result = 0;
    if (!reader.readInt32(result)) {
        mp::log("table: rejoin answer of %u bytes is too short; dropped", packet.m_nBodySize);
        return;
    }
    m_pSpinner->setVisible(false);
    switch (result) {
        case 1: {
            _tagRetRejoinGame record;
            if (!readRecord(packet.m_pBody, packet.m_nBodySize, record)) {
                mp::log("table: rejoin record of %u bytes is too short; dropped", packet.m_nBodySize);
                return;
            }
            m_nRejoinRetry = 0;
            m_bWaitReconnect = false;
            m_bReconnecting = false;
            Reconnect(record);
            return;
        }
        case 2:
            if (!m_bWaitReconnect) return;  // no reconnection is in progress
            if (++m_nRejoinRetry > kRejoinRetriesAllowed) {
                mp::log("table: the game is still not ready after %d rejoin answers; leaving", kRejoinRetriesAllowed);
                GoMainMenu();
                return;
            }
            m_pSpinner->setVisible(true);
            scheduleOnce(
                "Rejoin",
                [this](float) {
                    const int64_t own = localId();
                    SendToGameServer(::FN_CG_REQ_REJOIN_GAME, &own, sizeof own);
                },
                kRejoinRetrySeconds);
            return;
        case 3: GoMainMenu(); return;
        default: return;
    }
}

void CGamePlay::Reconnect(const _tagRetRejoinGame& record) {
    unschedule("expirewait");
    m_pSpinner->setVisible(false);
    if (record.turnUserId == m_cards.m_nTurnUserId || record.turnUserId != localId()) {
        SendPendingRequests();
        return;
    }
    // The turn passed to the local player while the table still shows the other's turn.
    switch (m_eGameState) {
        case E_GAME_STATE_SELECT_HANDS:
            // The other's play, rebuilt and animated as if it had come; where the rules leave
            // it open, the server's cards are taken as they stand.
            if (const std::optional<_tagRetPlayCard> play = rebuildMissedPlay(m_cards, m_cards.m_nTurnUserId, record)) {
                mp::log("table: the missed play of card %d is played again from the rejoin answer",
                        static_cast<int>(play->playedCards[0]));
                m_tLastPlay = *play;
                playRecord(*play);
            } else {
                adoptMissedTurn(record);
            }
            break;
        case E_GAME_STATE_SELECT_GET:
            // The other's same-card choice was made meanwhile: its captures, read from what
            // left the field, resolve the play as the server's answer would have.
            if (const std::optional<_tagRetPlayCard> choice =
                    completeMissedSameCardChoice(m_cards, m_cards.m_nTurnUserId, record)) {
                closeDecisionPopup();
                removeChoiceSprites();
                m_bHandChoiceOpen = m_bFlipChoiceOpen = false;
                m_bChoosing = false;
                m_bChoicesDone = true;
                mp::log("table: the missed same-card choice is completed from the rejoin answer");
                BroadcastSelectCard(*choice);
            } else {
                adoptMissedTurn(record);
            }
            break;
        case E_GAME_STATE_SELECT_NINE: closeDecisionPopup(); break;
        case E_GAME_STATE_SELECT_GOSTOP:
            closeDecisionPopup();
            if (m_cards.m_nGoCount[1] < record.goCount) {
                // The go the other player called meanwhile, shown; the turn stays as it is.
                m_cards.m_nGoCount[1] = record.goCount;
                playGoAnimation(1, record.goCount, nullptr);
            }
            CheckGoCnt();
            break;
        default: break;
    }
}

void CGamePlay::adoptMissedTurn(const _tagRetRejoinGame& record) {
    // The table takes the server's field and the other player's captured cards as they
    // stand, so that it never plays on with a field that differs from the server's.
    const bool choiceWasOpen = m_eGameState == E_GAME_STATE_SELECT_GET;
    closeDecisionPopup();
    removeChoiceSprites();
    m_bHandChoiceOpen = m_bFlipChoiceOpen = false;
    m_bChoosing = false;
    m_bChoicesDone = true;

    std::set<CardId> before;
    for (const auto& position : m_cards.m_nBadakCard)
        for (CardId c : position)
            if (c != CARD_NONE) before.insert(c);
    for (int seat = 0; seat < 2; ++seat)
        for (const auto& row : m_cards.pilesOf(seat).rows)
            for (CardId c : row)
                if (c != CARD_NONE) before.insert(c);

    int newCards = 0;
    int month[kMonthCount] = {};
    for (int p = 0; p < kFieldPositions; ++p) {
        for (int s = 0; s < kFieldSlots; ++s) {
            const CardId c = s < 6 ? record.field[p][s] : CARD_NONE;
            const bool valid = c >= 0 && c < kDeckCardCount;
            m_cards.m_nBadakCard[p][s] = valid ? c : CARD_NONE;
            if (valid && !before.count(c)) {
                ++newCards;
                if (isRegularCard(c)) ++month[cardMonth(c)];
            }
        }
    }
    m_cards.arrangeBadak();
    CapturedPiles theirs;
    for (CardId c : record.takenCards) {
        if (c < 0 || c >= kDeckCardCount) continue;
        if (!before.count(c)) {
            ++newCards;
            if (isRegularCard(c)) ++month[cardMonth(c)];
        }
        m_cards.m_nMyBadakCard.removeFromRow(capturedRowOf(c), c);
        if (c == CARD_SEPTEMBER_ANIMAL) m_cards.m_nMyBadakCard.removeFromRow(ROW_PI, c);
        theirs.add(c);
    }
    m_cards.m_nYourBadakCard = theirs;
    // The other player played one card (three for a bomb); the rest came from the deck. With
    // its same-card choice open the play was shown already: its card has left the hand.
    const bool bomb = std::any_of(std::begin(month), std::end(month), [](int n) { return n >= 3; });
    const int played = choiceWasOpen ? 0 : bomb ? 3 : 1;
    m_cards.m_nYourHandCount = std::max(0, m_cards.m_nYourHandCount - played);
    for (int drawn = std::max(0, newCards - played); drawn > 0 && !m_vDeckSprites.empty(); --drawn) {
        m_vDeckSprites.back()->removeFromParent();
        m_vDeckSprites.pop_back();
    }
    mp::log("table: a missed turn of the other player is taken as the server holds it (%d new cards)", newCards);
    for (CardId c = 0; c < kDeckCardCount; ++c) {
        RestPlace place;
        if (restPlaceOf(c, place) && !cardSprite(c)) SetCardSprite(c);
    }
    placeAllCards(0);
    refreshOtherHand();
    CheckPoint();
    if (m_fnMissionCheck) m_fnMissionCheck();
    m_bFirstTurnDone[1] = true;
    m_cards.m_nTurnUserId = localId();
    setGameState(E_GAME_STATE_SELECT_HANDS);
    if (m_pObserver) m_pObserver->turnChanged();
    openTurn();
}

void CGamePlay::waitForOtherConnection() {
    m_bWaitReconnect = true;
    m_pSpinner->setVisible(true);
    CNotify::openMsgPopup(14);
    scheduleOnce(
        "expirewait", [this](float dt) { expirewait(dt); }, kExpireWaitSeconds);
}

void CGamePlay::expirewait(float) {
    if (!m_bWaitReconnect) return;
    m_bWaitReconnect = false;
    m_pSpinner->setVisible(false);
    PlayEffectSound(27);
    const int64_t own = localId();
    sendRequest(::FN_CG_REQ_EXPIRE_WAIT, &own, sizeof own);
}
