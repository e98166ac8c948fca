// Who sits at the table: the other player arriving (20004) and leaving (20015), the local
// player leaving at once or after the game (the reserve form of the leave button), the wait
// for an invitee with its countdown and refusal, the reserve marks and the lack-of-hearts
// notice of 20021, and the computer taking over the seat of a player who left (20016).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/HeartCounter.h"
#include "app/InviteRecord.h"
#include "app/MainScene.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/RoomRecords.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "net/PacketReader.h"
#include "table/GamePlay.h"
#include "table/TableText.h"

namespace {

// Seat 0 of g_STR_UserInRoom is the local player and seat 1 the other one, and m_cards repeats the
// id and money of seat 1, so arrival and departure write both. Leaving is normally a round trip:
// the exit request goes out, and the exit record that comes back for the local id opens the main
// menu. A player lost in mid-game keeps the seat until setSoloPlaying gives it to the engine or
// closes the game. With m_bSingleMode and m_bSoloPlaying both false the game is online; the first
// alone means a plain computer game, and both mean a taken-over one.
constexpr uint8_t kSeatLeft = 1;
constexpr uint8_t kSeatSeated = 2;
constexpr float kArrivalStartSeconds = 3.0f;
constexpr float kInviteSeconds = 180.0f;
constexpr float kInviteTick = 0.1f;
constexpr const char* kPlaceholderPhoto = "http://127.0.0.1/photo/default.png";

// Relies on the declaration order of E_GAME_STATE: every state from SELECT_FIRST to WINEND, both
// ends included, counts as running, so a state added between them does too.
bool gameRunning(E_GAME_STATE state) { return state >= E_GAME_STATE_SELECT_FIRST && state <= E_GAME_STATE_WINEND; }

// Rounds up, so that 00:00 appears only when the time is really used up: 59.5 gives 60 and shows
// 01:00, 0.1 gives 1 and shows 00:01. Negative input is held at 0.
std::string countdownText(float seconds) {
    const int whole = std::max(0, static_cast<int>(seconds + 0.999f));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d 남음", whole / 60, whole % 60);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Arrival

void CGamePlay::FN_GC_BROADCAST_JOIN_ROOM_USER(_TPacket* packet) {
    _tagJoinRoomUser record;
    if (!readRecord(packet->m_pBody, packet->m_nBodySize, record)) {
        mp::log("table: join record of %u bytes is too short; dropped", packet->m_nBodySize);
        return;
    }
    // The count comes from the packet, so it is held to the two entries the loop may read.
    const int count = std::clamp(record.count, 0, 2);
    const _tagJoinSeat* entry = nullptr;
    for (int i = 0; i < count; ++i) {
        // Skips empty entries and the local player's own; if both entries name someone else, the
        // later one wins.
        if (record.seats[i].userId != 0 && record.seats[i].userId != localId()) entry = &record.seats[i];
    }
    if (!entry) {
        mp::log("table: the join record names no other player; no seat filled");
        return;
    }
    // A running online game keeps its opponent: a repeated join of the same player only updates
    // the money, and a stranger is ignored. A computer game, including a taken-over one, has
    // m_bSingleMode set and passes on to be ended below.
    if (!m_bSingleMode && gameRunning(m_eGameState)) {
        if (entry->userId == otherId()) {
            m_cards.seatMoney[1] = entry->money;
            g_STR_UserInRoom[1].money = entry->money;
            refreshMoneyLabels();
        } else {
            mp::log("table: a join of %lld during a game is ignored", static_cast<long long>(entry->userId));
        }
        return;
    }
    char nickname[sizeof g_STR_UserInRoom[1].nickname] = {};
    // One byte longer than the record's field and zero-filled, so the copied name is terminated
    // even when it fills the whole field.
    char euckr[sizeof entry->nickname + 1] = {};
    std::memcpy(euckr, entry->nickname, sizeof entry->nickname);
    EUCKRtoUTF8(euckr, nickname, static_cast<int>(sizeof nickname));
    char banner[160];
    std::snprintf(banner, sizeof banner, "%s님이 입장했습니다", nickname);
    showBanner(banner);

    if (m_bSingleMode) {
        // The computer's game ends; the human player takes the seat.
        m_bSingleMode = false;
        m_bSoloPlaying = false;
        m_pEngine->endSingleMode();
        // The old game is closed while seat 1 still holds its previous occupant; the seat is
        // overwritten only after this.
        SetResult();
    }
    _STR_UserInRoom& seat = g_STR_UserInRoom[1];
    // Starting from an empty record keeps nothing of the previous occupant, such as photo textures
    // or status.
    seat = _STR_UserInRoom{};
    seat.userId = entry->userId;
    seat.money = entry->money;
    std::snprintf(seat.nickname, sizeof seat.nickname, "%s", nickname);
    std::snprintf(seat.photoUrl, sizeof seat.photoUrl, "%s", kPlaceholderPhoto);
    seat.status = kSeatSeated;
    m_cards.seatUserId[1] = entry->userId;
    m_cards.seatMoney[1] = entry->money;

    // The arrival also ends a wait for an invitee. If the countdown kept running, InviteCount
    // would send a cancel and show its notice at zero although the seat is taken.
    m_bInviteWait = false;
    stopInviteCountdown();
    scheduleStartTimer(kArrivalStartSeconds);
    setGameState(E_GAME_STATE_READY);
    PlayEffectSound(26);
    setYourInfo();
    refreshWaitingOverlays();
}

void CGamePlay::showBanner(const std::string& text) {
    m_pBannerLabel->setString(text);
    // Builds a new sequence on each call, because every node needs its own action instance. The
    // zero-length FadeTo makes the node transparent before Show, so it does not flash; the whole
    // run takes 0.5 + 2.0 + 0.5 = 3 seconds.
    auto fade = [] {
        return mp::Sequence::create({mp::FadeTo::create(0, 0), mp::Show::create(), mp::FadeIn::create(0.5),
                                     mp::DelayTime::create(2.0), mp::FadeOut::create(0.5), mp::Hide::create()});
    };
    // The banner and each of its children (the label, the small photo) fade in and out.
    m_pBanner->stopAllActions();
    m_pBanner->runAction(fade().get());
    for (mp::Node* child : m_pBanner->getChildren()) {
        child->stopAllActions();
        child->runAction(fade().get());
    }
}

// ---------------------------------------------------------------------------
// Departure

bool CGamePlay::isOwnExit(const _TPacket& packet) const {
    _tagExitRoomUser record;
    return readRecord(packet.m_pBody, packet.m_nBodySize, record) && record.userId == localId();
}

// Sorts the departure by who left and what is being played, and the order of the checks matters:
// the local player first, then a plain computer game, then an id that is not seated here, then a
// running online game. Only what remains empties the seat.
void CGamePlay::FN_GC_BROADCAST_EXIT_ROOM_USER(_TPacket* packet) {
    _tagExitRoomUser record;
    if (!readRecord(packet->m_pBody, packet->m_nBodySize, record)) {
        mp::log("table: exit record of %u bytes is too short; dropped", packet->m_nBodySize);
        return;
    }
    if (record.userId == localId()) {
        // Kinds other than 1 and 2 leave the local player seated.
        if (record.kind != 1 && record.kind != 2) return;
        // Marks the local seat as already removed: FN_CG_REQ_EXIT_ROOM and the button of the
        // lack-of-hearts notice read this and go straight to the main menu without asking the
        // server again.
        g_STR_UserInRoom[0].status = kSeatLeft;
        stopStartTimer();
        // Carries the balance held at the table over to the player's global record before the
        // table closes.
        g_STR_MyInfo.m_llMoney = g_STR_UserInRoom[0].money;
        if (m_bLackOfHearts) {
            m_bLackOfHearts = false;  // the notice stays; its button leaves
            return;
        }
        GoMainMenu();
        return;
    }
    if (m_bSingleMode && !m_bSoloPlaying) {
        // Only the computer sits here: the seat keeps it.
        _STR_UserInRoom& seat = g_STR_UserInRoom[1];
        seat.userId = COMPUTER_USER_ID;
        std::snprintf(seat.nickname, sizeof seat.nickname, "%s", COMPUTER_NICKNAME);
        m_tSavedSeat = _STR_UserInRoom{};
        setYourInfo();
        PlayEffectSound(27);
        return;
    }
    if (record.userId != otherId()) {
        mp::log("table: 20015 for %lld, who is not seated here; ignored", static_cast<long long>(record.userId));
        return;
    }
    if (gameRunning(m_eGameState) && !m_bSoloPlaying) {
        // The other player's connection is gone mid-game: wait for it, then take over.
        waitForOtherConnection();
        return;
    }
    // A push left over from the finished game is tied to the player who is going, so it is dropped
    // and the multiplier returns to 1.
    if (m_eGameState == E_GAME_STATE_RESULT) {
        m_bPush = false;
        m_cards.m_nPushMulti = 1;
        m_nPushUserId = 0;
    }
    setGameState(E_GAME_STATE_PLAYER_WAIT);
    PlayEffectSound(27);
    char banner[160];
    // The nickname has to be read here, since clearOtherSeat wipes the record.
    std::snprintf(banner, sizeof banner, "%s님이 퇴장했습니다", g_STR_UserInRoom[1].nickname);
    showBanner(banner);
    clearOtherSeat();
    UserDataRefresh();
}

// Empties seat 1 in both the user record and m_cards, stops the start timer and takes the seat's
// labels off the panel. Callers that still need the leaver's name or id must copy it beforehand.
void CGamePlay::clearOtherSeat() {
    m_pSeatPhoto[1]->setSpriteFrame("InGame_Profile_Default.pvr.ccz");
    m_pSeatPhoto[1]->setPosition(41, 76);
    SetFirstMode();
    g_STR_UserInRoom[1].status = kSeatLeft;
    g_STR_UserInRoom[1] = _STR_UserInRoom{};
    m_cards.seatUserId[1] = 0;
    m_cards.seatMoney[1] = 0;
    stopStartTimer();
    // Goes through the addresses of the members, so that each pointer is cleared along with its
    // node; a second call then finds null and does nothing.
    for (mp::Label** label : {&m_pNickLabel[1], &m_pMoneyLabel[1], &m_pTotalLabel[1]}) {
        if (*label) (*label)->removeFromParent();
        *label = nullptr;
    }
    if (m_pReserveMark[1]) m_pReserveMark[1]->setVisible(false);
    refreshOtherHand();
    refreshWaitingOverlays();
}

// ---------------------------------------------------------------------------
// The local player leaves

void CGamePlay::FN_CG_REQ_EXIT_ROOM() {
    if (isPopupOpen()) return;  // a question is open: it is answered first
    if (g_STR_UserInRoom[0].status == kSeatLeft) {
        GoMainMenu();
        return;
    }
    if (m_bInviteWait) {
        sendInviteCancel();
        GoMainMenu();
        return;
    }
    const int64_t own = localId();
    // The leading :: selects the global request code; without it the name would mean this method.
    sendRequest(::FN_CG_REQ_EXIT_ROOM, &own, sizeof own);
}

// Needs the invitee still in seat 1, because the invited id is taken from there. The nickname is
// converted to EUC-KR for the packet, while the seat record keeps UTF-8.
void CGamePlay::sendInviteCancel() {
    _tagInviteGame body{};
    body.m_llInviterID = localId();
    body.m_llInvitedID = g_STR_UserInRoom[1].userId;
    body.m_llZero = 0;
    body.m_nChannel = g_STR_MyInfo.m_nChannel;
    UTF8toEUCKR(g_STR_UserInRoom[0].nickname, body.m_szNickName, static_cast<int>(sizeof body.m_szNickName));
    sendRequest(::FN_CG_REQ_INVITE_CANCEL, &body, sizeof body);
}

// ---------------------------------------------------------------------------
// Out of hearts

void CGamePlay::leaveIfOutOfHearts() {
    // An online result with no heart left: the next game could not be dealt. Single mode
    // and a game against the computer spend no hearts.
    if (m_bSingleMode || m_bSoloPlaying) return;
    const IHeartCounter* hearts = GetHeartCounter();
    // Without a counter, or with any count other than 0, the player simply stays.
    if (!hearts || hearts->heartCount() != 0) return;
    // The notice stays after the server's removal (m_bLackOfHearts); its button leaves, or
    // lets the removal leave when it has not come yet.
    CNotify::openMsgPopup(2, nullptr, nullptr, nullptr, [] {
        // The current layer is looked up when the button is pressed instead of capturing this, so
        // the callback does nothing if another layer has replaced the table by then.
        auto* table = dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer());
        if (!table) return;
        if (g_STR_UserInRoom[0].status == kSeatLeft)
            table->GoMainMenu();
        else
            table->m_bLackOfHearts = false;
    });
    // 0 tells the server this player leaves for lack of hearts (it relays -3 to the other).
    const _tagEmoticon body{localId(), 0};
    sendRequest(::FN_CG_REQ_EMOTICON, &body, sizeof body);
    // Makes the exit record for the local player mark the seat as left but keep the table open
    // under the notice. Whichever comes second, the button or the record, then opens the main
    // menu.
    m_bLackOfHearts = true;
    m_bExitAfterResult = true;
}

// ---------------------------------------------------------------------------
// Reserving the exit

void CGamePlay::setLeaveButtonForm(bool reserveForm) {
    const char* frame = !reserveForm      ? "btn_gooutroom.pvr.ccz"
                        : m_bReservedExit ? "btn_reserve_gooutroom_on.pvr.ccz"
                                          : "btn_reserve_gooutroom_off.pvr.ccz";
    m_pLeaveButton->setNormalImage(mp::Sprite::create(frame).get());
    m_pLeaveButton->setSelectedImage(mp::Sprite::create(frame).get());
    if (!reserveForm) {
        m_pLeaveButton->setCallback([this](mp::MenuItem*) { GoMainMenuCallback(); });
    } else if (m_bReservedExit) {
        m_pLeaveButton->setCallback([this](mp::MenuItem*) { CancleGoMainMenuCallback(); });
    } else {
        m_pLeaveButton->setCallback([this](mp::MenuItem*) { ReserveGoMainMenuCallback(); });
    }
}

// The button changes at once without waiting for the server. The value -1 announces the
// reservation and -2 in CancleGoMainMenuCallback withdraws it; RecvEmoticon turns the same values
// into the seat's reserve mark.
void CGamePlay::ReserveGoMainMenuCallback() {
    m_bReservedExit = true;
    setLeaveButtonForm(true);
    const _tagEmoticon body{localId(), -1};
    sendRequest(::FN_CG_REQ_EMOTICON, &body, sizeof body);
}

void CGamePlay::CancleGoMainMenuCallback() {
    m_bReservedExit = false;
    setLeaveButtonForm(true);
    const _tagEmoticon body{localId(), -2};
    sendRequest(::FN_CG_REQ_EMOTICON, &body, sizeof body);
}

// One record carries two things: values from 0 up are emoticons to show, negative ones are notices
// about leaving. Unknown negative values are ignored.
void CGamePlay::RecvEmoticon(const _TPacket& packet) {
    _tagEmoticon record;
    if (!readRecord(packet.m_pBody, packet.m_nBodySize, record)) {
        mp::log("table: emoticon record of %u bytes is too short; dropped", packet.m_nBodySize);
        return;
    }
    // User id 0 names nobody and gives seat -1, which the reserve mark and the -3 notice below
    // both pass over.
    const int seat = record.userId != 0 ? seatOf(record.userId) : -1;
    if (record.value >= 0) {
        showEmoticon(seat, record.value);
        return;
    }
    switch (record.value) {
        case -1:
        case -2:
            // Serves both values: -1 shows the mark, -2 hides it.
            if (seat >= 0 && m_pReserveMark[seat]) m_pReserveMark[seat]->setVisible(record.value == -1);
            break;
        case -3:
            if (seat == 1) CNotify::openMsgPopup(23);
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Waiting for an invitee

void CGamePlay::startInviteCountdown() {
    m_fInviteSeconds = kInviteSeconds;
    m_bInviteCounting = true;
    if (m_pInviteCountdown) m_pInviteCountdown->setString(countdownText(m_fInviteSeconds));
    schedule(
        "InviteCount", [this](float dt) { InviteCount(dt); }, kInviteTick);
}

void CGamePlay::stopInviteCountdown() {
    m_bInviteCounting = false;
    unschedule("InviteCount");
}

void CGamePlay::InviteCount(float dt) {
    if (!m_bInviteCounting) return;
    // Subtracts the time that really passed, not a fixed 0.1, so late ticks do not lengthen the
    // wait. Holding it at 0 makes the end test below exact.
    m_fInviteSeconds = std::max(0.0f, m_fInviteSeconds - dt);
    if (m_pInviteCountdown) m_pInviteCountdown->setString(countdownText(m_fInviteSeconds));
    if (m_fInviteSeconds > 0) return;
    // Stopped before the cancel and the notice, so that both happen once and not again on the next
    // tick.
    stopInviteCountdown();
    setTouchEnabled(false);
    sendInviteCancel();
    // Static, so the pointer given to the popup stays valid after this method returns.
    static char photoKey[48];
    std::snprintf(photoKey, sizeof photoKey, "p_%lld_1.png", static_cast<long long>(g_STR_UserInRoom[1].userId));
    CNotify::openMsgPopup(16, g_STR_UserInRoom[1].nickname, photoKey, nullptr, [this] { GoMainMenu(); });
}

void CGamePlay::RecvInviteResult(const _TPacket& packet) {
    PacketReader reader(packet);
    int32_t result = 0;
    // The answer code follows the first 16 bytes, so a body needs at least 20 bytes to be read.
    if (!reader.skip(16) || !reader.readInt32(result)) {
        mp::log("table: invitation answer of %u bytes is too short; dropped", packet.m_nBodySize);
        return;
    }
    if (result != 6) return;  // the loading screen's answers
    setTouchEnabled(false);
    // Once the invitation is answered, the countdown must not go on to send a cancel and open a
    // second notice.
    stopInviteCountdown();
    static char photoKey[48];
    std::snprintf(photoKey, sizeof photoKey, "p_%lld_1.png", static_cast<long long>(g_STR_UserInRoom[1].userId));
    CNotify::openMsgPopup(15, g_STR_UserInRoom[1].nickname, photoKey, nullptr, [this] { GoMainMenu(); });
}

// ---------------------------------------------------------------------------
// The computer takes the seat

void CGamePlay::setSoloPlaying(_TPacket* packet) {
    _tagRetOtherPlayerInfo record;
    if (!readRecord(packet->m_pBody, packet->m_nBodySize, record)) {
        mp::log("table: take-over record of %u bytes is too short; dropped", packet->m_nBodySize);
        return;
    }
    // Worked out before the seat changes to the computer's id, while the turn can still be
    // compared with the player who left.
    const bool computerTurn = m_cards.m_nTurnUserId != 0 && m_cards.m_nTurnUserId == otherId();
    const _STR_UserInRoom leaver = g_STR_UserInRoom[1];
    // The tests run left to right, so the engine is asked to take over only after a result of 1
    // and with a game still running.
    if (record.result != 1 || !gameRunning(m_eGameState) || !m_pEngine->takeOver(record)) {
        // No game to take over: it is closed and the table waits alone.
        mp::log("table: take-over answer %d; the game is closed", static_cast<int>(record.result));
        m_bWaitReconnect = false;
        m_pSpinner->setVisible(false);
        SetResult();
        setGameState(E_GAME_STATE_PLAYER_WAIT);
        clearOtherSeat();
        return;
    }
    m_bWaitReconnect = false;
    m_pSpinner->setVisible(false);
    m_bSoloPlaying = true;
    // Set together with m_bSoloPlaying, so the checks for an online game no longer apply, and a
    // new arrival ends this game as it would a plain computer game.
    m_bSingleMode = true;
    // The engine now plays the seat under the computer's id; the human's record is kept.
    m_tSavedSeat = leaver;
    g_STR_UserInRoom[1].userId = COMPUTER_USER_ID;
    mp::log("table: the computer takes over the seat of %lld", static_cast<long long>(m_tSavedSeat.userId));
    switch (m_eGameState) {
        case E_GAME_STATE_SELECT_HANDS:
            if (computerTurn) {
                after("ComputerMove", COMPUTER_DELAY, [this] { computerMove(); });
            } else if (m_tPending.card) {
                m_tPending.card = false;
                m_pEngine->requestPlayCard(m_tPending.cardBody);
            }
            break;
        case E_GAME_STATE_SELECT_NINE:
            // The player asked decides who answers, not the turn: if it was not the local player,
            // the computer chooses; otherwise a held choice is passed on, and without one the game
            // goes on waiting for it.
            if (m_nNineAskedUserId != localId()) {
                m_pEngine->computerNineChoice();
            } else if (m_tPending.nine) {
                m_tPending.nine = false;
                m_pEngine->requestNineChoice(m_tPending.nineBody);
            }
            break;
        case E_GAME_STATE_SELECT_GOSTOP:
        case E_GAME_STATE_WINEND:
            if (m_nGoStopChooser != localId()) {
                m_pEngine->computerGoStop();
            } else if (m_tPending.goStop) {
                m_tPending.goStop = false;
                m_pEngine->requestGoStopChoice(m_tPending.goStopBody);
            }
            break;
        case E_GAME_STATE_SELECT_GET: {
            // A same-card choice is open: the engine completes the play it opened, kept here
            // (in the computer's name when it was the leaver's).
            _tagRetPlayCard kept = m_tPlay;
            // The open play may still carry the leaver's id, which no longer sits at the table;
            // renamed, it also passes the test below that lets the computer choose.
            if (kept.userId == m_tSavedSeat.userId) kept.userId = COMPUTER_USER_ID;
            m_pEngine->keepPlayRecord(kept);
            if (kept.userId == COMPUTER_USER_ID) {
                after("ComputerSameCard", COMPUTER_DELAY, [this] { computerSameCardChoice(); });
            } else if (m_tPending.sameCard) {
                m_tPending.sameCard = false;
                m_pEngine->completeSameCardChoice(m_tPending.sameCardBody.handPick, m_tPending.sameCardBody.flipPick);
            }
            break;
        }
        case E_GAME_STATE_SELECT_FIRST: computerSunPick(); break;
        case E_GAME_STATE_SELECT_PRESIDENT: m_pEngine->computerPresident(); break;
        default: break;
    }
    // Kept outside the switch, since a held shake choice is passed on whatever the state.
    if (m_tPending.shake) {
        m_tPending.shake = false;
        m_pEngine->requestShakeChoice(true, m_tPending.shakeBody, m_nShakeSelected);
    }
}

void CGamePlay::computerSameCardChoice() {
    // Both candidates lie open on the field: the pick needs no hidden card.
    const GameCardState& view = m_pEngine->state();
    // Turns the opponent's answer into a card: 1 takes the second of the pair, anything else the
    // first. For a pair {12, 14}, 1 gives 14 and 0 gives 12.
    auto pickOf = [&](const int32_t(&pair)[2]) -> CardId {
        if (pair[0] == CARD_NONE) return CARD_NONE;  // nothing asked on this side
        return pair[m_pEngine->computerOpponent().sameCardPick(view, 1, pair) == 1 ? 1 : 0];
    };
    // The hand side and the flip side are completed in one call; a side that asked nothing passes
    // CARD_NONE.
    m_pEngine->completeSameCardChoice(pickOf(m_nHandChoice), pickOf(m_nFlipChoice));
}

// Reports a game finished against the computer. The opponent named is the human kept in
// m_tSavedSeat, because seat 1 holds the computer's id since the take-over.
void CGamePlay::sendSoloResult(bool won) {
    _tagReqSoloResult report{};
    report.userId = localId();
    report.otherUserId = m_tSavedSeat.userId;
    // The flag is inverted: 0 for a win, 1 otherwise. Without a win the score fields below stay at
    // the zeros they were initialised with.
    report.notWon = won ? 0 : 1;
    if (won) {
        const ScoreContext ctx = m_cards.scoreContext();
        report.totalScore = scorePoints(ctx, 0);
        report.multiplier = static_cast<int32_t>(scoreMultiplier(ctx, 0, 1));
        report.redRibbons = checkRed(ctx, 0);
        report.grassRibbons = checkGrass(ctx, 0);
        report.blueRibbons = checkBlue(ctx, 0);
        report.godori = checkKotori(ctx, 0);
        report.lightCount = m_cards.m_nMyBadakCard.depth(ROW_LIGHT);
        // checkCardOwn gives the seat holding the card, so 0 means the local player has it.
        report.rainLight = m_cards.checkCardOwn(CARD_RAIN_LIGHT) == 0 ? 1 : 0;
        report.jjokCount = m_cards.m_nMyJjokCount;
        report.sweepCount = m_cards.m_nMySweepCount;
        report.goScore = m_cards.m_nGoCount[0];
        // The mission counts as won only when its factor is above 1, so a factor of 1 reports 0.
        report.missionWon = checkMission(ctx, 0) > 1 ? 1 : 0;
    }
    // A claim for the server to check; the money it settles comes back in 20017.
    sendRequest(::FN_CG_REQ_SOLO_RESULT, &report, sizeof report);
}
