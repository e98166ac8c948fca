/*
 * Sets up the table screen and keeps it running from frame to frame. The constructor joins the
 * card state, a random source and the single-mode engine, with the table itself as the engine's
 * sink. On entering, the seats are filled from the room records, the per-game state is reset, the
 * node tree is built, and then the state, the frame update and the retry timer start. After that,
 * each frame drains the action queue and acts on flags raised by earlier steps. Nodes are kept as
 * raw pointers while the node tree holds them, so a node that is removed must have its pointer
 * replaced or nulled.
 */
#include "table/GamePlay.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "account/MatgoPosition.h"
#include "app/MainScene.h"
#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/RoomRecords.h"
#include "app/ScreenFactory.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "net/http/BuildConfig.h"
#include "net/http/NetUtil.h"
#include "table/PopupGameResult.h"
#include "table/TableText.h"

namespace {

// Read when a table is constructed, so setting or clearing the seed does not affect a table that
// already exists.
bool g_bSeeded = false;
int64_t g_llSeed = 0;

// A clock that counts from the seed: every deal of a seeded run has its own, known seed.
class SeededClock {
public:
    explicit SeededClock(int64_t seed) : m_next(seed) {}
    // The first call returns the seed itself and each later call one more: seed 100 gives the
    // deals 100, 101, 102. Every table gets a fresh clock, so a second table with the same seed
    // starts at 100 again.
    int64_t operator()() { return m_next++; }

private:
    int64_t m_next;
};

constexpr const char* kWaitAnimation = "UserWait00Ani%02d.pvr.ccz";

}  // namespace

void SetTableRandomSeed(int64_t seed) {
    g_bSeeded = true;
    g_llSeed = seed;
}

// The old seed value stays behind, but it is not used while the flag is down.
void ClearTableRandomSeed() { g_bSeeded = false; }

const char* GameStateName(E_GAME_STATE state) {
    // There is no default case, so a compiler that checks enum switches can report a state that
    // was added without a name. A value outside the enum drops to the return after the switch.
    switch (state) {
        case E_GAME_STATE_NONE: return "E_GAME_STATE_NONE";
        case E_GAME_STATE_PLAYER_WAIT: return "E_GAME_STATE_PLAYER_WAIT";
        case E_GAME_STATE_READY: return "E_GAME_STATE_READY";
        case E_GAME_STATE_SELECT_FIRST: return "E_GAME_STATE_SELECT_FIRST";
        case E_GAME_STATE_SETTING: return "E_GAME_STATE_SETTING";
        case E_GAME_STATE_MOVE_CARD: return "E_GAME_STATE_MOVE_CARD";
        case E_GAME_STATE_SELECT_HANDS: return "E_GAME_STATE_SELECT_HANDS";
        case E_GAME_STATE_SELECT_GET: return "E_GAME_STATE_SELECT_GET";
        case E_GAME_STATE_SELECT_NINE: return "E_GAME_STATE_SELECT_NINE";
        case E_GAME_STATE_SELECT_GOSTOP: return "E_GAME_STATE_SELECT_GOSTOP";
        case E_GAME_STATE_SELECT_PRESIDENT: return "E_GAME_STATE_SELECT_PRESIDENT";
        case E_GAME_STATE_GOSTOP: return "E_GAME_STATE_GOSTOP";
        case E_GAME_STATE_WINEND: return "E_GAME_STATE_WINEND";
        case E_GAME_STATE_RESULT: return "E_GAME_STATE_RESULT";
    }
    return "E_GAME_STATE_?";
}

CGamePlay::CGamePlay(bool inviteWait) : m_bInviteWait(inviteWait) {
    // Set for the invite-wait table too. What tells the two forms apart afterwards is
    // m_bInviteWait, not this mode.
    m_nCurrentGameMode = GAME_MODE_TABLE;
    if (g_bSeeded) {
        // The random source has to exist before the engine, which keeps references to it, to
        // m_cards and to this table. A seeded run gives the same number to the random source and
        // the deal clock, so both repeat from run to run.
        m_pRandom = std::make_unique<CDrand48>(g_llSeed);
        m_pEngine = std::make_unique<CSingleModeEngine>(m_cards, *this, *m_pRandom, SeededClock(g_llSeed));
    } else {
        m_pRandom = std::make_unique<CDrand48>(static_cast<int64_t>(std::time(nullptr)));
        m_pEngine = std::make_unique<CSingleModeEngine>(m_cards, *this, *m_pRandom);
    }
    m_cards.m_nPushMulti = 1;
    // ai.level (slot, greedy or strong; slot when unset) picks the single-mode computer.
    const std::string level = CBuildConfig::instance().get("ai.level");
    OpponentLevel chosen = OpponentLevel::Slot;
    // An unset level skips the parser and keeps Slot without a log line; a level that is set but
    // not recognised is logged.
    if (!level.empty() && !parseOpponentLevel(level, chosen)) {
        mp::log("ai.level \"%s\" is not slot, greedy or strong; the slot-order computer plays", level.c_str());
    }
    // Slot needs no object here because the engine already plays slot order unless another
    // opponent is set. The others are owned by this table and the engine borrows the pointer, so
    // m_pOpponent must outlive its use there, or the engine must first be given null to return to
    // slot order.
    if (chosen != OpponentLevel::Slot) {
        StrongOpponentSettings settings;
        settings.seed = static_cast<uint64_t>(g_bSeeded ? g_llSeed : static_cast<int64_t>(std::time(nullptr)));
        m_pOpponent = makeOpponent(chosen, settings);
        m_pEngine->setComputerOpponent(m_pOpponent.get());
    }
}

CGamePlay::~CGamePlay() = default;

bool CGamePlay::init() {
    if (!CParentLayer::init()) return false;
    return true;
}

// Records and logs the state but redraws nothing. Code that changes the state and needs the
// waiting overlays to follow has to call refreshWaitingOverlays itself.
void CGamePlay::setGameState(E_GAME_STATE state) {
    m_eGameState = state;
    mp::log("%s", GameStateName(state));
}

// The seats are 0 and 1, so 1 - seat is the opposite one. A result of 0 has two meanings: the user
// is not seated here, or the opposite seat is empty.
int64_t CGamePlay::otherSeatId(int64_t userId) const {
    const int seat = seatOf(userId);
    return seat < 0 ? 0 : m_cards.seatUserId[1 - seat];
}

// Runs a step later and counts it until it starts. The serial makes every scheduled name unique,
// so two steps under the same key both run: key "deal" becomes, say, "deal#7" and then "deal#8".
void CGamePlay::after(const std::string& key, float seconds, std::function<void()> step) {
    static uint64_t serial = 0;
    ++m_nPendingSteps;
    scheduleOnce(
        key + "#" + std::to_string(++serial),
        [this, step = std::move(step)](float) {
            // Lowered before the step runs, so a step that calls after() again raises the count
            // for its successor, and isSettled does not count the step now running.
            --m_nPendingSteps;
            step();
        },
        seconds);
}

// Both parts are needed: a delayed step may be waiting while the queue is empty, and queued
// actions may remain when no timer is running.
bool CGamePlay::isSettled() const { return m_nPendingSteps == 0 && m_actionQueue.empty(); }

// The popup pointer is set in buildScreen only if the popup's init succeeded, hence the null test.
bool CGamePlay::isResultShown() const { return m_pResultPopup && m_pResultPopup->isOpen(); }

bool CGamePlay::spinnerShown() const { return m_pSpinner && m_pSpinner->isVisible(); }

bool CGamePlay::isPopupOpen() const { return m_pPopupLayer && m_pPopupLayer->isVisible(); }

// Holds one card at most, the one kept back while a shake is shown. Code that accounts for all
// cards needs it in addition to the places where cards normally lie.
std::vector<CardId> CGamePlay::cardsHeldAside() const {
    std::vector<CardId> held;
    if (m_nShakeHeldCard != CARD_NONE) held.push_back(m_nShakeHeldCard);
    return held;
}

// ---------------------------------------------------------------------------
// Entering the table

void CGamePlay::onEnter() {
    CParentLayer::onEnter();
    // Seats: the log-in (or the room's join record) filled them.
    m_cards.seatUserId[0] = g_STR_UserInRoom[0].userId != 0 ? g_STR_UserInRoom[0].userId : g_STR_MyInfo.m_llUserID;
    m_cards.seatMoney[0] = g_STR_UserInRoom[0].money;
    // While an invitee is awaited, seat 1's record names the invitee, who is not seated yet.
    m_cards.seatUserId[1] = m_bInviteWait ? 0 : g_STR_UserInRoom[1].userId;
    m_cards.seatMoney[1] = m_bInviteWait ? 0 : g_STR_UserInRoom[1].money;
    // The reset comes after the seats are filled, and the code below still reads seatUserId and
    // seatMoney, so resetForNewGame has to leave the seats alone.
    SetFirstMode();
    buildScreen();
    setGameState(E_GAME_STATE_PLAYER_WAIT);
    // An occupied seat 1 moves the table on to READY at once, so both states appear in the log.
    // With an invitee still awaited the id is 0 and the table stays in PLAYER_WAIT.
    if (m_cards.seatUserId[1] != 0) setGameState(E_GAME_STATE_READY);
    setTouchEnabled(true);
    scheduleUpdate();
    schedule(
        "PacketRetry", [this](float dt) { PacketRetry(dt); }, RETRY_SECONDS);
    FN_CG_REQ_CHANNEL_DEAL();
    if (m_bInviteWait) startInviteCountdown();
}

// An anchor at the right edge also aligns the text to the right, so amounts of different length
// end at the same x and grow to the left. The returned pointer is not owning: the label lives as
// long as it stays in the node tree.
mp::Label* CGamePlay::makeLabel(const std::string& text, float size, mp::Vec2 anchor, mp::Vec2 position,
                                mp::Color3B color, mp::Size box) {
    auto label = mp::Label::createWithTTF(text, kTableFontBold, size, box,
                                          anchor.x >= 1.0f ? mp::TextHAlign::Right : mp::TextHAlign::Left);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    label->setColor(color);
    addChild(label.get(), Z_HAND_BOARD);
    return label.get();
}

// Creates the permanent nodes, many of them hidden, so that later code only has to show, move or
// retext them. The local references end with this function and addChild keeps each node alive. The
// order matters where a helper uses nodes made earlier, as refreshWaitingOverlays does with the
// overlays.
void CGamePlay::buildScreen() {
    auto bg = mp::Sprite::create("image/bg.pvr.ccz");
    addChild(bg.get(), -1);
    buildSeatPanels();

    // Eight count badges, one per captured row of each seat.
    for (int seat = 0; seat < 2; ++seat) {
        const mp::Vec2* rows = seat == 0 ? g_STR_MyBadakCard : g_STR_YourBadakCard;
        for (int row = 0; row < 4; ++row) {
            auto badge = mp::Sprite::create("InGame_PickCardCountBg.pvr.ccz");
            badge->setAnchorPoint(mp::Vec2(0, 1));
            badge->setPosition(rows[row] + mp::Vec2(-30.6f, 45.9f));
            badge->setVisible(false);
            addChild(badge.get(), Z_COUNT_BADGE);
            auto label = mp::Label::createWithTTF("0", kTableFontBold, 13);
            label->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
            badge->addChild(label.get());
            m_pCountBadge[seat][row] = badge.get();
            m_pCountLabel[seat][row] = label.get();
        }
    }

    // The other hand.
    auto otherBoard = mp::Sprite::create("InGame_Hands_Card.pvr.ccz");
    otherBoard->setPosition(-57, 308);
    addChild(otherBoard.get(), Z_HAND_BOARD);
    m_pOtherHandBoard = otherBoard.get();
    auto otherTurn = mp::Sprite::create("InGame_Hands_Turn.pvr.ccz");
    otherTurn->setAnchorPoint(mp::Vec2(0, 0));
    otherTurn->setVisible(false);
    otherBoard->addChild(otherTurn.get(), 2);
    // Half a second out and half a second in, repeated for ever. The fade runs while the board is
    // hidden too, so showing the board is enough to make it blink.
    otherTurn->runAction(mp::RepeatForever::create(
                             mp::Sequence::create({mp::FadeTo::create(0.5, 0), mp::FadeTo::create(0.5, 255)}).get())
                             .get());
    m_pOtherHandTurn = otherTurn.get();
    // One picture for each hand size from 1 up, stored at size - 1: three cards use
    // InGame_Hands_Num03 at index 2. An empty hand has no picture, so the index must not be
    // computed for size 0.
    for (int n = 1; n <= kHandSize; ++n) {
        char name[48];
        std::snprintf(name, sizeof name, "InGame_Hands_Num%02d.pvr.ccz", n);
        auto fan = mp::Sprite::create(name);
        fan->setPosition(otherBoard->getContentSize().width / 2, otherBoard->getContentSize().height / 2);
        fan->setVisible(false);
        otherBoard->addChild(fan.get(), 1);
        m_pOtherHandImage[static_cast<size_t>(n - 1)] = fan.get();
    }

    // The hand board with the blinking turn board.
    auto board = mp::Sprite::create("image/board.pvr.ccz");
    board->setPosition(0, -442);
    addChild(board.get(), Z_HAND_BOARD);
    m_pHandBoard = board.get();
    auto turnBoard = mp::Sprite::create("InGame_TurnBoard.pvr.ccz");
    turnBoard->setAnchorPoint(mp::Vec2(0, 0));
    turnBoard->setVisible(false);
    board->addChild(turnBoard.get());
    turnBoard->runAction(mp::RepeatForever::create(
                             mp::Sequence::create({mp::FadeTo::create(0.5, 0), mp::FadeTo::create(0.5, 255)}).get())
                             .get());
    m_pTurnBoard = turnBoard.get();

    // Buttons: leave (plain form) and emoticon.
    auto leave = MenuItemImage_createWithSpriteFrameName("btn_gooutroom.pvr.ccz", "btn_gooutroom.pvr.ccz",
                                                         [this](mp::MenuItem*) { GoMainMenuCallback(); });
    leave->setPosition(243, 238);
    m_pLeaveButton = leave.get();
    auto emoticon = MenuItemImage_createWithSpriteFrameName("btn_emoticon.pvr.ccz", "btn_emoticon.pvr.ccz",
                                                            [this](mp::MenuItem*) { EmoticonCallback(); });
    emoticon->setPosition(157, 238);
    auto menu = mp::Menu::create({leave.get(), emoticon.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), Z_HAND_BOARD);
    m_pTableMenu = menu.get();

    // The decision popup layer.
    auto popupLayer = mp::Node::create();
    popupLayer->setVisible(false);
    addChild(popupLayer.get(), Z_POPUP);
    m_pPopupLayer = popupLayer.get();
    auto popupBoard = mp::Sprite::create("Popup_Board_S.pvr.ccz");
    popupBoard->setPosition(0, 93);
    popupLayer->addChild(popupBoard.get());
    m_pPopupBoard = popupBoard.get();

    buildOverlays();
    buildEmoticonPopup();
    buildMissionBoard();

    setMyInfo();
    if (m_cards.seatUserId[1] != 0) setYourInfo();
    // Needs buildOverlays to have run, because it uses the three overlay pointers without a null
    // test.
    refreshWaitingOverlays();

    auto result = mp::makeRef<CPopupGameResult>([this] { ResultPushCallBack(); }, [this] { ResultOKCallBack(); },
                                                [this] { ResultExitCallBack(); });
    // If init fails, the popup is dropped at the end of this function and m_pResultPopup is left
    // unset, so users of the pointer have to test it.
    if (result->init()) {
        result->setVisible(false);
        result->showStoredGauge(storedRouletteGauge());
        addChild(result.get(), Z_RESULT);
        m_pResultPopup = result.get();
    }

    auto timer = mp::Sprite::create("Popup_Timer00.pvr.ccz");
    timer->setScale(0.5f);
    timer->setVisible(false);
    addChild(timer.get(), 204);
    m_pTimerSprite = timer.get();

    auto banner = mp::Sprite::create("welcome.pvr.ccz");
    banner->setPosition(0, -256);
    banner->setVisible(false);
    addChild(banner.get(), 334);
    m_pBanner = banner.get();
    auto bannerLabel = mp::Label::createWithTTF("", kTableFontBold, 24);
    bannerLabel->setAnchorPoint(mp::Vec2(0, 0.5f));
    bannerLabel->setPosition(70, 34);
    banner->addChild(bannerLabel.get());
    m_pBannerLabel = bannerLabel.get();
    auto bannerPhoto = mp::Sprite::create(NetUtil::DEFAULT_PHOTO_FILE);
    bannerPhoto->setAnchorPoint(mp::Vec2(0, 0));
    bannerPhoto->setPosition(14, 12);
    banner->addChild(bannerPhoto.get());
    m_pBannerPhoto = bannerPhoto.get();
    auto spinner = mp::Sprite::create();
    spinner->setVisible(false);
    addChild(spinner.get(), Z_TOP);
    spinner->runAction(MakeRepeatingFrameAnimation("connecting%02d.pvr.ccz", 0, 5, 0.1f).get());
    m_pSpinner = spinner.get();
    refreshOtherHand();
    CheckPoint();
    CheckGoCnt();
}

void CGamePlay::buildSeatPanels() {
    // Index 0 is the local player's panel in the lower half and index 1 the other player's in the
    // upper half; the table's y axis points up from the middle of the screen.
    const float panelY[2] = {-148, 335};
    const float pointY[2] = {-122.5f, 309.5f};
    for (int seat = 0; seat < 2; ++seat) {
        auto panel = mp::Sprite::create("image/userinfo.pvr.ccz");
        panel->setAnchorPoint(mp::Vec2(0, 0.5f));
        panel->setPosition(-288 + 3, panelY[seat]);
        addChild(panel.get(), 1);
        m_pSeatPanel[seat] = panel.get();
        auto marker = mp::Sprite::create("InGame_TurnPlayer.pvr.ccz");
        marker->setAnchorPoint(mp::Vec2(0, 0));
        marker->setPosition(-1, -2);
        marker->setVisible(false);
        panel->addChild(marker.get(), 3);
        m_pTurnMarker[seat] = marker.get();
        auto photo = mp::Sprite::create("InGame_Profile_Default.pvr.ccz");
        photo->setPosition(41, 76);
        panel->addChild(photo.get(), 1);
        m_pSeatPhoto[seat] = photo.get();
        auto reserve = mp::Sprite::create("reserve_exit.pvr.ccz");
        reserve->setPosition(41, 58);
        reserve->setVisible(false);
        panel->addChild(reserve.get(), Z_TOP);
        m_pReserveMark[seat] = reserve.get();
        // The point board hangs on the table itself, not on the seat panel, and no pointer is kept
        // because nothing here changes it later.
        auto points = mp::Sprite::create("image/pointinfo.pvr.ccz");
        points->setPosition(193, pointY[seat]);
        addChild(points.get(), 1);
    }
}

void CGamePlay::buildOverlays() {
    auto makeOverlay = [this]() {
        auto overlay = mp::LayerColor::create(mp::Color4B{0, 0, 0, 127}, mp::Director::kDesignSize);
        // The table's origin is the screen centre, while an overlay counts from its lower left
        // corner. Moving it by (-288, -512) makes its point (288, 512) fall on the table's (0, 0),
        // so children of an overlay use corner-based coordinates.
        overlay->setPosition(-288, -512);
        overlay->setVisible(false);
        addChild(overlay.get(), Z_POPUP);
        auto wait = mp::Sprite::create();
        wait->setPosition(288, 512);
        overlay->addChild(wait.get());
        wait->runAction(
            mp::RepeatForever::create(
                mp::Sequence::create({MakeFrameAnimation(kWaitAnimation, 0, 3, 0.1f).get(), mp::DelayTime::create(0.4)})
                    .get())
                .get());
        return overlay.get();
    };
    // This overlay and the next share the dimmed background and the animation but not the menu:
    // with the other seat empty the player may leave or start against the computer, while with
    // someone seated there is only the exit.
    m_pWaitPlayerOverlay = makeOverlay();
    {
        auto exitItem =
            MenuItemImage_createWithSpriteFrameName("InGame_Wait_Exit_Off.pvr.ccz", "InGame_Wait_Exit_On.pvr.ccz",
                                                    [this](mp::MenuItem*) { GoMainMenuCallback(); });
        exitItem->setPosition(414, 132);
        auto single =
            MenuItemImage_createWithSpriteFrameName("InGame_Wait_Single_Off.pvr.ccz", "InGame_Wait_Single_Off.pvr.ccz",
                                                    [this](mp::MenuItem*) { SingleModeCallback(); });
        single->setPosition(174, 132);
        auto menu = mp::Menu::create({exitItem.get(), single.get()});
        menu->setPosition(0, 0);
        m_pWaitPlayerOverlay->addChild(menu.get(), 1);
    }
    m_pWaitStartOverlay = makeOverlay();
    {
        auto exitItem =
            MenuItemImage_createWithSpriteFrameName("InGame_Wait_Exit_Off.pvr.ccz", "InGame_Wait_Exit_On.pvr.ccz",
                                                    [this](mp::MenuItem*) { GoMainMenuCallback(); });
        exitItem->setPosition(288, 132);
        auto menu = mp::Menu::create({exitItem.get()});
        menu->setPosition(0, 0);
        m_pWaitStartOverlay->addChild(menu.get(), 1);
    }
    auto invite = mp::LayerColor::create(mp::Color4B{0, 0, 0, 127}, mp::Director::kDesignSize);
    invite->setPosition(-288, -512);
    invite->setVisible(false);
    addChild(invite.get(), Z_POPUP);
    auto icon = mp::Sprite::create("ico_wait.pvr.ccz");
    icon->setPosition(288, 720);
    invite->addChild(icon.get());
    auto countdown = mp::Label::createWithTTF("03:00 남음", kTableFontBold, 18);
    countdown->setPosition(288, 678);
    invite->addChild(countdown.get());
    m_pInviteCountdown = countdown.get();
    // The invitee: photo in its frame, nickname and "님을 기다리는 중" centred on one line.
    auto frame = mp::Sprite::create("popup_photo_frame.pvr.ccz");
    frame->setPosition(288, 603);
    invite->addChild(frame.get());
    auto photo = mp::Sprite::create(NetUtil::DEFAULT_PHOTO_FILE);
    photo->setPosition(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
    frame->addChild(photo.get());
    m_pInvitePhoto = photo.get();
    auto nickname = mp::Label::createWithTTF(g_STR_UserInRoom[1].nickname, kTableFontExtraBold, 32);
    auto waiting = mp::Sprite::create("txt_wait.pvr.ccz");
    // The nickname's width is known only at run time, so the pair is centred by its total width. A
    // nickname 100 wide beside a picture 200 wide makes a line of 300: the name starts at 288 -
    // 150 = 138, the picture at 238, and the line ends at 438.
    const float nickWidth = nickname->getContentSize().width;
    const float lineWidth = nickWidth + waiting->getContentSize().width;
    nickname->setAnchorPoint(mp::Vec2(0, 0.5f));
    nickname->setPosition(288 - lineWidth / 2, 508);
    waiting->setAnchorPoint(mp::Vec2(0, 0.5f));
    waiting->setPosition(288 - lineWidth / 2 + nickWidth, 508);
    invite->addChild(nickname.get());
    invite->addChild(waiting.get());
    auto leave = MenuItemImage_createWithSpriteFrameName("InGame_Wait_Exit_Off.pvr.ccz", "InGame_Wait_Exit_On.pvr.ccz",
                                                         [this](mp::MenuItem*) { GoMainMenuCallback(); });
    leave->setPosition(288, 132);
    auto inviteMenu = mp::Menu::create({leave.get()});
    inviteMenu->setPosition(0, 0);
    invite->addChild(inviteMenu.get(), 1);
    m_pInviteOverlay = invite.get();
    // Without an id there is no one whose photo could be requested, and the default photo stays.
    if (m_bInviteWait && g_STR_UserInRoom[1].userId != 0) requestInviteePhoto();
}

// Shows one waiting overlay at most. The first two need an unseated table and exclude each other
// through m_bInviteWait; the third needs an id in seat 1, which makes the table seated. In single
// mode all three are hidden, even if seat 1 has no id.
void CGamePlay::refreshWaitingOverlays() {
    // A range test, so it depends on the order in which the states are declared. A new state
    // placed between these two counts as a running game.
    const bool running = m_eGameState >= E_GAME_STATE_SELECT_FIRST && m_eGameState <= E_GAME_STATE_WINEND;
    const bool seated = m_cards.seatUserId[1] != 0 || m_bSingleMode;
    m_pInviteOverlay->setVisible(m_bInviteWait && !seated);
    m_pWaitPlayerOverlay->setVisible(!m_bInviteWait && !seated);
    m_pWaitStartOverlay->setVisible(!m_bSingleMode && m_cards.seatUserId[1] != 0 && !running &&
                                    m_eGameState <= E_GAME_STATE_READY);
}

// ---------------------------------------------------------------------------
// Seat texts

namespace {

std::string signedMoney(int64_t value) { return CPopupGameResult::amountText(value); }

}  // namespace

std::string TableMoneyText(int64_t money) {
    char digits[32];
    // MoneyFormat takes its number as text. The longest 64-bit value has 20 characters with its
    // sign, so 32 bytes leave room for the terminator.
    std::snprintf(digits, sizeof digits, "%" PRId64, money);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, 2);
    return std::string(text) + "냥";
}

// Builds the labels anew instead of retexting them, and sets the room total back to 0. To show
// changed amounts during a session use refreshMoneyLabels, which keeps the total.
void CGamePlay::setMyInfo() {
    // The label is removed from the tree first and the pointer overwritten just below, so no stale
    // pointer remains. On the first call there is nothing to remove.
    if (m_pNickLabel[0]) m_pNickLabel[0]->removeFromParent();
    if (m_pMoneyLabel[0]) m_pMoneyLabel[0]->removeFromParent();
    if (m_pTotalLabel[0]) m_pTotalLabel[0]->removeFromParent();
    m_pNickLabel[0] = makeLabel(g_STR_UserInRoom[0].nickname, 18, mp::Vec2(1, 0), mp::Vec2(-98, -136),
                                mp::Color3B{255, 255, 255}, mp::Size(115, 34));
    m_pMoneyLabel[0] = makeLabel(TableMoneyText(m_cards.seatMoney[0]), 24, mp::Vec2(1, 0), mp::Vec2(-99, -192),
                                 mp::Color3B{255, 255, 0});
    m_llRoomTotal[0] = 0;
    m_pTotalLabel[0] = makeLabel(signedMoney(0), 15, mp::Vec2(1, 0), mp::Vec2(-99, -159), mp::Color3B{126, 209, 212});
    requestSeatPhotos(0);
}

void CGamePlay::setYourInfo() {
    if (m_pNickLabel[1]) m_pNickLabel[1]->removeFromParent();
    if (m_pMoneyLabel[1]) m_pMoneyLabel[1]->removeFromParent();
    if (m_pTotalLabel[1]) m_pTotalLabel[1]->removeFromParent();
    m_pNickLabel[1] = makeLabel(g_STR_UserInRoom[1].nickname, 18, mp::Vec2(1, 0), mp::Vec2(-98, 342),
                                mp::Color3B{255, 255, 255}, mp::Size(115, 34));
    m_pMoneyLabel[1] = makeLabel(TableMoneyText(m_cards.seatMoney[1]), 24, mp::Vec2(1, 0), mp::Vec2(-99, 292),
                                 mp::Color3B{255, 255, 0});
    m_llRoomTotal[1] = 0;
    m_pTotalLabel[1] = makeLabel(signedMoney(0), 15, mp::Vec2(1, 0), mp::Vec2(-99, 326), mp::Color3B{126, 209, 212});
    requestSeatPhotos(1);
    // The computer has no profile to ask for, and neither has an empty record. The labels above
    // therefore show the money known so far until the answer arrives.
    if (!m_bSingleMode && g_STR_UserInRoom[1].userId != 0) {
        // The other player's profile: its answer (2001) brings the seat's money.
        const int64_t ids[2] = {localId(), g_STR_UserInRoom[1].userId};
        SendToSocialServer(::FN_CS_REQ_VISIT_USER, ids, sizeof ids);
    }
}

// The other seat's labels exist only once setYourInfo has run, so every pointer is tested. With an
// empty seat 1 only the local player's texts change.
void CGamePlay::refreshMoneyLabels() {
    for (int seat = 0; seat < 2; ++seat) {
        if (m_pMoneyLabel[seat]) m_pMoneyLabel[seat]->setString(TableMoneyText(m_cards.seatMoney[seat]));
        if (m_pTotalLabel[seat]) m_pTotalLabel[seat]->setString(signedMoney(m_llRoomTotal[seat]));
    }
}

// ---------------------------------------------------------------------------
// The per-game reset

void CGamePlay::SetFirstMode() {
    m_cards.resetForNewGame();
    // Each slot is nulled after its sprite leaves the tree, so the next reset neither removes it
    // twice nor uses a sprite that is gone.
    for (auto& sprite : m_pCardSprite) {
        if (sprite) sprite->removeFromParent();
        sprite = nullptr;
    }
    for (auto& sprite : m_pDummySprite) {
        if (sprite) sprite->removeFromParent();
        sprite = nullptr;
    }
    // This list holds just the deck sprites that exist, with no empty slots, so it is walked
    // without a null test and then emptied.
    for (mp::Sprite* sprite : m_vDeckSprites) sprite->removeFromParent();
    m_vDeckSprites.clear();
    for (auto& sprite : m_pSunCard) {
        if (sprite) sprite->removeFromParent();
        sprite = nullptr;
    }
    removeChoiceSprites();
    m_tDeal = _tagShuffleCard{};
    // In these fields 0 stands for no user and -1 for no month, so neither can be mistaken for a
    // real value.
    m_nPresidentUserId[0] = m_nPresidentUserId[1] = 0;
    m_nPresidentMonth = -1;
    m_bPresidentWin[0] = m_bPresidentWin[1] = false;
    m_bFirstTurnDone[0] = m_bFirstTurnDone[1] = false;
    m_nMyScore = 0;
    m_tLastPlay = _tagRetPlayCard{};
    m_tPlay = _tagRetPlayCard{};
    m_tEvents = PlayEvents{};
    m_nPlayedCard = CARD_NONE;
    m_bStackedCapture = m_bBonusPlaying = m_bTurnEnd = m_bGoFlag = false;
    m_nNineUserId = m_nGoStopUserId = m_nWinEndUserId = m_nThreeBbuckUserId = 0;
    m_bNagari = m_bThreeBbuckMark = m_bNinePending = false;
    m_nHandChoice[0] = m_nHandChoice[1] = m_nFlipChoice[0] = m_nFlipChoice[1] = CARD_NONE;
    m_bHandChoiceOpen = m_bFlipChoiceOpen = false;
    // True because no choice is open: having nothing to ask counts as answered. With false here, a
    // play without any choice would look as if it still waited for one.
    m_bChoicesDone = true;
    m_bChoosing = false;
    m_bShakeQuestion = m_bShakeShowDue = false;
    m_nShakeSelected = CARD_NONE;
    m_nShakeHeldCard = CARD_NONE;
    // The cards of the first-turn selection are numbered 0 to 2, so "nothing picked" has to be -1
    // and not 0.
    m_nSunPick = -1;
    m_bSunPickSent = false;
    clearSunBoard();
    m_tMission = MissionSlots{};
    m_nMissionKind = MISSION_KIND_NONE;
    m_bMissionOpen = false;
    m_nSunValue = m_nOtherSunValue = CARD_NONE;
    m_nOtherSunIndex = -1;
    std::memset(m_nAnnounced, 0, sizeof m_nAnnounced);
    m_bClickLock = true;
}

// ---------------------------------------------------------------------------
// The frame

void CGamePlay::update(float) {
    // The queue goes first, so a flag raised by an action is handled in the same frame and not one
    // frame later.
    runActionQueue();
    if (m_bResultReady) {
        // Lowered before the popup opens, so one raised flag opens the result once, and a flag
        // raised again during openResult survives to the next frame.
        m_bResultReady = false;
        openResult();
    }
    // Unlike the result flag, the two shake flags are not lowered here: as long as one stays up,
    // its function is called again on every frame.
    if (m_bShakeQuestion) ShakeBtn();
    if (m_bShakeShowDue) SetShakinAni();
    refresMissionCardState();
}

// ---------------------------------------------------------------------------
// The screen factory

void InstallTableScreens() {
    SetScreenBuilder(GAME_MODE_TABLE,
                     [](ENUM_CLIENT_GAME_MODE) { return mp::RefPtr<CParentLayer>(mp::makeRef<CGamePlay>(false)); });
    SetScreenBuilder(GAME_MODE_TABLE_INVITE_WAIT,
                     [](ENUM_CLIENT_GAME_MODE) { return mp::RefPtr<CParentLayer>(mp::makeRef<CGamePlay>(true)); });
}
