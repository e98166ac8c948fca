// The end of a game: the stop, the result popup (plain form), the table after a result, and
// leaving the room.
#include <algorithm>
#include <string>

#include "app/AppState.h"
#include "app/ChannelTables.h"
#include "app/MainScene.h"
#include "app/RoomRecords.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "rules/Scoring.h"
#include "table/GamePlay.h"
#include "table/PopupGameResult.h"

namespace {

constexpr uint8_t kSeatLeft = 1;
constexpr uint8_t kSeatSeated = 2;
constexpr float kNextGameSeconds = 3.0f;

std::string breakdownLine(const ScoreBreakdown& b, int type) {
    if (type == 1) return "대통령 7점";
    if (type == 2) return "삼뻑 7점";
    std::string line;
    auto add = [&line](const char* name, int value, const char* unit) {
        line += std::string(name) + " " + std::to_string(value) + unit + " / ";
    };
    const std::pair<const char*, int> points[] = {
        {"고", b.goPoints},     {"광", b.lightPoints}, {"멍", b.animalPoints},
        {"띠", b.ribbonPoints}, {"피", b.piPoints},    {"고도리", b.godoriPoints},
        {"청단", b.bluePoints}, {"홍단", b.redPoints}, {"초단", b.grassPoints},
    };
    for (const auto& [name, value] : points)
        if (value != 0) add(name, value, "점");
    const std::pair<const char*, int> multipliers[] = {
        {"고", b.goMulti},    {"흔들", b.shakeMulti}, {"멍따", b.animalDouble}, {"고박", b.goBak},
        {"광박", b.lightBak}, {"멍박", b.animalBak},  {"피박", b.piBak},        {"미션", b.mission},
    };
    for (const auto& [name, value] : multipliers)
        if (value > 1) line += std::string(name) + "(" + std::to_string(value) + "배) / ";
    if (b.pushMulti >= 2) line += "밀기(" + std::to_string(b.pushMulti) + "배) / ";
    if (line.size() >= 3) line.resize(line.size() - 3);
    return line;
}

}  // namespace

void CGamePlay::SetStop(const _tagRetGoSTOP& record) { FN_GC_BROADCAST_GAME_RESULT(record); }

void CGamePlay::FN_GC_BROADCAST_GAME_RESULT(const _tagRetGoSTOP& record) {
    setGameState(E_GAME_STATE_RESULT);
    m_cResultWin = record.userId == localId() ? 'Y' : 'N';
    m_tStop = record;
    m_bResultReady = true;
    g_STR_UserInRoom[0].status = kSeatSeated;
    g_STR_UserInRoom[1].status = kSeatSeated;
}

void CGamePlay::openResult() {
    const int w = m_cResultWin == 'Y' ? 0 : 1;
    const int l = 1 - w;
    const ScoreContext ctx = m_cards.scoreContext();
    const int type = m_bThreeBbuckMark ? 2 : (m_bPresidentWin[w] ? 1 : 0);
    CPopupGameResult::Shown shown;
    shown.win = w == 0;
    shown.type = type;
    const ScoreBreakdown breakdown = scoreBreakdown(ctx, w, l);
    if (type != 0) {
        shown.points = 7;
        shown.multiplier = 1;
    } else {
        shown.points = static_cast<uint32_t>(breakdown.totalPoints());
        shown.multiplier = breakdown.totalMultiplier();
    }
    shown.breakdown = breakdownLine(breakdown, type);
    const int64_t stake = ChannelStakeOf(g_STR_MyInfo.m_nChannel);
    const int64_t money = static_cast<int64_t>(shown.points) * static_cast<int64_t>(shown.multiplier) * stake;
    const int64_t mine = m_cards.seatMoney[0];
    const int64_t theirs = m_cards.seatMoney[1];
    if (shown.win) {
        shown.allIn = money <= mine && money > theirs;
        shown.amount = std::max<int64_t>(0, std::min({money, theirs, mine}));
    } else {
        shown.allIn = money <= theirs && money > mine;
        shown.amount = -std::max<int64_t>(0, std::min({money, mine, theirs}));
    }
    if (m_pResultPopup) {
        m_pResultPopup->setUserData(shown);
        m_pResultPopup->openPopup();
    }
    m_pTableMenu->setEnabled(false);
    if (shown.win) {
        PlayEffectSound(36);
        g_bRecentGameWin = 1;
    } else {
        PlayEffectSound(shown.allIn ? 38 : 37);
        g_bRecentGameWin = 0;
    }
    if (m_pObserver) m_pObserver->gameEnded();
    SetResult();
}

void CGamePlay::SetResult() {
    SetFirstMode();
    closeDecisionPopup();
    m_bHandRaised = false;
    m_bHandFaceUp = false;
    m_pHandBoard->setPosition(0, -442);
    m_pTurnBoard->setVisible(false);
    m_pTurnMarker[0]->setVisible(false);
    m_pTurnMarker[1]->setVisible(false);
    m_pOtherHandTurn->setVisible(false);
    refreshOtherHand();
    CheckPoint();
    CheckGoCnt();
}

void CGamePlay::ResultOKCallBack() {
    const bool won = m_cResultWin == 'Y';
    m_cResultWin = 'N';
    if (m_bSingleMode) {
        // Single mode: the push ends with the game; the next game is dealt in 3 s.
        m_cards.m_nPushMulti = 1;
        m_bPush = false;
        after("StartTimer", kNextGameSeconds, [this] { START_GAME_TIMER(0); });
    } else if (won) {
        if (m_cards.seatMoney[1] > 0) after("StartTimer", kNextGameSeconds, [this] { START_GAME_TIMER(0); });
        const int32_t confirm = 2;
        sendRequest(::FN_CG_REQ_RESULT_CHOICE, &confirm, sizeof confirm);
    }
    if (m_pResultPopup) m_pResultPopup->closePopup();
    m_pTableMenu->setEnabled(true);
    setTouchEnabled(true);
}

void CGamePlay::ResultExitCallBack() {
    if (m_pResultPopup) m_pResultPopup->closePopup();
    m_pTableMenu->setEnabled(true);
    // The leave request itself (the result's own exit, not the button, so no panel test).
    if (g_STR_UserInRoom[0].status == kSeatLeft) {
        GoMainMenu();
        return;
    }
    FN_CG_REQ_EXIT_ROOM();
}

void CGamePlay::GoMainMenuCallback() {
    if (isPopupOpen()) return;  // a question is open: it is answered first
    if (g_STR_UserInRoom[0].status == kSeatLeft) {
        GoMainMenu();
        return;
    }
    FN_CG_REQ_EXIT_ROOM();
}

void CGamePlay::GoMainMenu() { MainScene().ChangeGameMode(GAME_MODE_LOADING_LOBBY); }

void CGamePlay::FN_GC_BROADCAST_EXIT_ROOM_USER(_TPacket* packet) {
    _tagExitRoomUser record;
    if (!readRecord(packet->m_pBody, packet->m_nBodySize, record)) {
        mp::log("table: exit record of %u bytes is too short; dropped", packet->m_nBodySize);
        return;
    }
    if (record.userId != localId()) {
        mp::log("table: 20015 for another player is not taken at this table yet; ignored");
        return;
    }
    if (record.kind != 1 && record.kind != 2) return;
    g_STR_UserInRoom[0].status = kSeatLeft;
    g_STR_MyInfo.m_llMoney = g_STR_UserInRoom[0].money;
    GoMainMenu();
}
