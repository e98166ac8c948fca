// The end of a game: the stop, the result popup with its figures and buttons, the push and
// continue answers, the automatic exits, and the table after a result.
#include <algorithm>
#include <climits>
#include <ctime>
#include <string>

#include "app/AppState.h"
#include "app/ChannelTables.h"
#include "app/MainScene.h"
#include "app/MoneyUtil.h"
#include "app/Options.h"
#include "app/RoomRecords.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "rules/GameResult.h"
#include "rules/LevelTable.h"
#include "table/GamePlay.h"
#include "table/PopupGameResult.h"

namespace {

constexpr uint8_t kSeatSeated = 2;
constexpr float kNextGameSeconds = 3.0f;
// dealRate uses this as the upper bound of its index, so g_nChannelDealTable has to hold at least
// this many entries.
constexpr int kChannelCount = 8;

#pragma pack(push, 1)
// Packed so that the body is 12 bytes; natural alignment would pad it to 16.
struct LevelUpRequest {  // 1048: the own id and the new level
    int64_t userId;
    int32_t level;
};
#pragma pack(pop)
static_assert(sizeof(LevelUpRequest) == 12);

// The dealer's rate of the channel named by the options' first field; an index outside the
// eight channels has none (one log line).
int32_t dealRate() {
    const int32_t d = g_STR_Option.m_nLastChannel;
    if (d < 0 || d >= kChannelCount) {
        mp::log("table: the options' channel %d is not a channel; no fee is shown", static_cast<int>(d));
        return 0;
    }
    return g_nChannelDealTable[d];
}

}  // namespace

void CGamePlay::SetStop(const _tagRetGoSTOP& record) { FN_GC_BROADCAST_GAME_RESULT(record); }

// Records the outcome without showing it; openResult later builds the popup from it. With the
// state set to result, acceptsInState already lets the next deal in.
void CGamePlay::FN_GC_BROADCAST_GAME_RESULT(const _tagRetGoSTOP& record) {
    setGameState(E_GAME_STATE_RESULT);
    // Besides the outcome, this is the winner's right to answer: the push and OK callbacks both
    // set it to 'N', so a second press no longer counts as the winner's.
    m_cResultWin = record.userId == localId() ? 'Y' : 'N';
    m_tStop = record;
    m_bResultReady = true;
    g_STR_UserInRoom[0].status = kSeatSeated;
    g_STR_UserInRoom[1].status = kSeatSeated;
}

// Works out the figures, shows the popup and then clears the table through SetResult. The order
// matters: the score context, the seats' money and the take-over flag are read while the finished
// game is still in place.
void CGamePlay::openResult() {
    unsetTurnTimer();
    // An exit reserved during the game turns into an exit after the result, and the reservation is
    // used up.
    if (m_bReservedExit) {
        m_bReservedExit = false;
        m_bExitAfterResult = true;
    }
    leaveIfOutOfHearts();
    // Remembered separately because SetResult clears m_bSoloPlaying below, while the exit test at
    // the end and the button callbacks still need to know.
    m_bTakeOverResult = m_bSoloPlaying;
    // Seat numbers of winner and loser: 'Y' gives w = 0 and l = 1, otherwise w = 1 and l = 0.
    const int w = m_cResultWin == 'Y' ? 0 : 1;
    const int l = 1 - w;
    if (m_bSoloPlaying) sendSoloResult(w == 0);
    const ScoreContext ctx = m_cards.scoreContext();
    // The three-ppuk mark is tested first, so it decides the type even if a president win is also
    // noted.
    const int type = m_bThreeBbuckMark ? RESULT_TYPE_THREE_PPUK : (m_bPresidentWin[w] ? RESULT_TYPE_PRESIDENT : 0);
    ResultData data = resultData(ctx, w, l);
    data.pushUserId = m_nPushUserId;
    std::copy(std::begin(m_nWinBonus), std::end(m_nWinBonus), data.bonusSwitch);
    data.bonusLimit = m_llResultBonus;
    CPopupGameResult::Shown shown;
    shown.win = w == 0;
    shown.type = type;
    const StopScore score = resultScore(data, type);
    shown.points = static_cast<uint32_t>(score.points);
    shown.multiplier = score.multiplier;
    shown.breakdown = resultBreakdownLine(data, type);
    ResultInput in;
    in.win = shown.win;
    in.score = score;
    in.stake = ChannelStakeOf(g_STR_MyInfo.m_nChannel);
    in.myMoney = m_cards.seatMoney[0];
    in.otherMoney = m_cards.seatMoney[1];
    // Fee and bonus belong to network games; in single mode these fields keep the defaults of
    // ResultInput.
    if (!m_bSingleMode) {
        in.feePercent = dealRate();
        std::copy(std::begin(data.bonusSwitch), std::end(data.bonusSwitch), in.bonusSwitch);
        in.bonusLimit = data.bonusLimit;
    }
    shown.stake = in.stake;
    shown.dealRate = in.feePercent;
    shown.figures = resultFigures(in);
    shown.allIn = shown.figures.allIn;
    shown.amount = shown.figures.amount;
    ResultButtonInput buttons;
    buttons.win = shown.win;
    buttons.allIn = shown.allIn;
    buttons.pushMulti = m_cards.m_nPushMulti;
    buttons.pushIsMine = m_nPushUserId == localId();
    buttons.takeOver = m_bTakeOverResult;
    buttons.mustLeave = m_bExitAfterResult;
    shown.buttons = resultButtons(buttons);
    shown.pushButtonMulti = pushButtonMultiplier(m_cards.m_nPushMulti);
    shown.rank = calcRank(m_cards.seatMoney[0]);
    shown.nickname = g_STR_MyInfo.m_szNickName;
    shown.userId = localId();
    // Fills in the experience fields of shown, so it has to come before setUserData hands the
    // record to the popup.
    countResultExperience(&shown);
    // Stands outside the popup test because it also stores the roulette count, which has to
    // advance even when there is no popup to show it.
    const CPopupGameResult::Gauge gauge = advanceRoulette();
    if (m_pResultPopup) {
        m_pResultPopup->setUserData(shown);
        m_pResultPopup->openPopup(gauge);
    }
    mp::log("table: the result shows a %s of %lld", shown.win ? "win" : "loss", static_cast<long long>(shown.amount));
    m_pTableMenu->setEnabled(false);
    if (shown.win) {
        PlayEffectSound(36);
        g_bRecentGameWin = 1;
    } else {
        PlayEffectSound(shown.allIn ? 38 : 37);
        // Set after the buttons were worked out, so resultButtons learns of this case through
        // allIn and not through mustLeave.
        if (shown.allIn) m_bExitAfterResult = true;
        g_bRecentGameWin = 0;
    }
    if (m_pObserver) m_pObserver->gameEnded();
    SetResult();
    // The exit is requested while the popup is up. After a take-over game it is left out even if
    // an exit was reserved.
    if (m_bExitAfterResult && !m_bTakeOverResult) FN_CG_REQ_EXIT_ROOM();
}

// Brings the table back to its look between games, and after a take-over game also empties the
// other seat and ends the engine's single mode.
void CGamePlay::SetResult() {
    SetFirstMode();
    closeDecisionPopup();
    unsetTurnTimer();
    m_bHandRaised = false;
    m_bHandFaceUp = false;
    m_pHandBoard->setPosition(0, -442);
    m_pTurnBoard->setVisible(false);
    m_pTurnMarker[0]->setVisible(false);
    m_pTurnMarker[1]->setVisible(false);
    m_pOtherHandTurn->setVisible(false);
    setLeaveButtonForm(false);
    closeMission();
    if (m_bSoloPlaying) {
        // The take-over game is over: the table waits alone for a player again.
        m_bSoloPlaying = false;
        m_bSingleMode = false;
        m_pEngine->endSingleMode();
        g_STR_UserInRoom[1] = _STR_UserInRoom{};
        // Id 0 marks the seat as empty; handleOtherMoney relies on it to ignore late money
        // messages.
        m_cards.seatUserId[1] = 0;
        m_cards.seatMoney[1] = 0;
        m_pSeatPhoto[1]->setSpriteFrame("InGame_Profile_Default.pvr.ccz");
        m_pSeatPhoto[1]->setPosition(41, 76);
        // The loop goes over the addresses of the members so that it can clear the pointers
        // themselves. Removing a label from its parent may destroy it, and a pointer left behind
        // would dangle.
        for (mp::Label** label : {&m_pNickLabel[1], &m_pMoneyLabel[1], &m_pTotalLabel[1]}) {
            if (*label) (*label)->removeFromParent();
            *label = nullptr;
        }
        refreshWaitingOverlays();
    }
    refreshOtherHand();
    CheckPoint();
    CheckGoCnt();
}

void CGamePlay::ResultPushCallBack() {
    if (m_cResultWin != 'Y') return;
    // Uses up the win, so a second press returns at the top and cannot double the multiplier
    // twice.
    m_cResultWin = 'N';
    if (!m_bTakeOverResult) scheduleStartTimer(kNextGameSeconds);
    if (m_bSingleMode) {
        // Doubles up to a ceiling of 16: 1 becomes 2, 8 becomes 16, and 16 stays.
        m_cards.m_nPushMulti = static_cast<uint8_t>(std::min(16, 2 * m_cards.m_nPushMulti));
        m_bPush = true;
        m_nPushUserId = localId();
    } else {
        // The server's choice values are 1 for a push here and 2 for a plain confirmation in
        // ResultOKCallBack.
        const int32_t push = 1;
        sendRequest(::FN_CG_REQ_RESULT_CHOICE, &push, sizeof push);
    }
    closeResult();
}

void CGamePlay::ResultOKCallBack() {
    // Read before the next line resets it, since the rest of the method depends on who won.
    const bool won = m_cResultWin == 'Y';
    m_cResultWin = 'N';
    if (won) {
        // In a network game the winner's start timer runs just when the other player has money
        // left; the engine's opponent is not tested. A loser in a network game starts no timer and
        // sends no answer here.
        if (!m_bTakeOverResult && (m_bSingleMode || m_cards.seatMoney[1] > 0)) scheduleStartTimer(kNextGameSeconds);
        if (!m_bSingleMode && !m_bTakeOverResult) {
            const int32_t confirm = 2;
            sendRequest(::FN_CG_REQ_RESULT_CHOICE, &confirm, sizeof confirm);
        }
    } else if (m_bSingleMode && !m_bTakeOverResult) {
        scheduleStartTimer(kNextGameSeconds);
    }
    if (m_bSingleMode) {
        // Single mode: the push ends with the game.
        m_cards.m_nPushMulti = 1;
        m_bPush = false;
    }
    closeResult();
}

// Undoes the menu lock that openResult set, so each way out of the result has to pass through here
// or the table menu stays disabled.
void CGamePlay::closeResult() {
    if (m_pResultPopup) m_pResultPopup->closePopup();
    m_pTableMenu->setEnabled(true);
    setTouchEnabled(true);
}

void CGamePlay::ResultExitCallBack() {
    if (m_pResultPopup) m_pResultPopup->stopTimer();
    closeResult();
    FN_CG_REQ_EXIT_ROOM();
}

// The menu button asks to leave the room, while GoMainMenu below changes the scene directly and
// sends no request.
void CGamePlay::GoMainMenuCallback() { FN_CG_REQ_EXIT_ROOM(); }

void CGamePlay::GoMainMenu() { MainScene().ChangeGameMode(GAME_MODE_LOADING_LOBBY); }

// ---------------------------------------------------------------------------
// What a result adds: experience and the roulette gauge

void CGamePlay::countResultExperience(CPopupGameResult::Shown* shown) {
    // Single mode gains no experience; the bar still shows where the player stands.
    const int64_t gain = m_bSingleMode ? 0 : int64_t{m_nMyScore} * (m_nWinBonus[0] != 0 ? 2 : 1);
    const int before = g_STR_MyInfo.m_nExp;
    // The sum is formed in 64 bits and then clamped, so it cannot wrap. For example, 7 points with
    // the first bonus switch on gain 14, and 100 becomes 114; a total beyond INT32_MAX stays at
    // INT32_MAX.
    const int after = static_cast<int>(std::clamp<int64_t>(int64_t{before} + gain, 0, INT32_MAX));
    const int level = calcLevel(after);
    shown->expGain = static_cast<int32_t>(std::clamp<int64_t>(gain, INT32_MIN, INT32_MAX));
    shown->level = level;
    shown->expFill = calcExpPer(level, after);
    if (m_bSingleMode) return;
    // Compares the levels before and after, so one request goes out even if the gain jumps several
    // levels, and none if the level stays.
    if (level > calcLevel(before)) {
        // A claim: the server answers 2048 from its own experience count.
        const LevelUpRequest body{localId(), level};
        SendToSocialServer(::FN_CS_REQ_LEVEL_UP, &body, sizeof body);
    }
    g_STR_MyInfo.m_nExp = after;
}

namespace {

struct RouletteKeys {
    std::string points, today, tickets;
};

// The day's ticket count has the local date in its key, so a new day starts on a key of its own
// and nothing has to be reset. User 42 on 5 March 2024 gets "42:20240305:RouletteGotTickets";
// points and tickets carry no date and run on.
RouletteKeys rouletteKeys(int64_t userId) {
    const long long own = static_cast<long long>(userId);
    char date[16];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return {std::to_string(own) + ":RoulettePoint", std::to_string(own) + ":" + date + ":RouletteGotTickets",
            std::to_string(own) + ":RouletteTicket"};
}

}  // namespace

RouletteGauge CGamePlay::storedRouletteGauge() const {
    const RouletteKeys keys = rouletteKeys(localId());
    const mp::Settings& settings = mp::Settings::instance();
    return RouletteGauge{settings.getInt(keys.points), settings.getInt(keys.today), settings.getInt(keys.tickets)};
}

// Moves the roulette gauge on by one game, stores the result and returns both the old values and
// the step, so the popup can show the change.
CPopupGameResult::Gauge CGamePlay::advanceRoulette() {
    CPopupGameResult::Gauge gauge;
    // The gauge runs from the second game in a row; the first game's notice says so.
    gauge.notice = !m_bSingleMode;
    // With a continue count of 0 the gauge stays off and nothing is stored; in a network game the
    // notice is set all the same.
    if (m_bSingleMode || m_nContinueCount == 0) return gauge;
    gauge.on = true;
    gauge.before = storedRouletteGauge();
    gauge.step = advanceRouletteGauge(gauge.before);
    const RouletteKeys keys = rouletteKeys(localId());
    mp::Settings& settings = mp::Settings::instance();
    // The three values come from the same step and are stored together, then flushed before the
    // ticket is claimed.
    settings.setInt(keys.points, gauge.step.after.points);
    settings.setInt(keys.today, gauge.step.after.ticketsToday);
    settings.setInt(keys.tickets, gauge.step.after.tickets);
    settings.flush();
    if (gauge.step.earned) {
        // A claim the server checks against its own count of games in a row.
        const int64_t body = localId();
        sendRequest(::FN_CG_REQ_ROULETTE_TICKET, &body, sizeof body);
    }
    return gauge;
}
