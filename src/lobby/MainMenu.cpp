/*
 * Runs the lobby screen: it builds the widgets and hidden popups, sends requests to the game and
 * social servers and hands their answers to pages and popups. onEnter starts the work once, and
 * answers arrive through OnRecvPacket, which updates the screen from them or sends the next
 * request of a chain. Touch is a shared switch on m_pContent: opening a popup or starting a wait
 * turns it off, and closing or a time-out turns it back on. The user record, the saved options and
 * the current invitation are globals, so the order in which they are written and read matters.
 */
#include "lobby/MainMenu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "account/LoginState.h"
#include "app/AppState.h"
#include "app/ChannelTables.h"
#include "app/InviteRecord.h"
#include "app/MainScene.h"
#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/Options.h"
#include "app/PlatformBridge.h"
#include "app/RoomRecords.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/option/InviteSwitch.h"
#include "app/option/PopupOption.h"
#include "app/popup/PopupFrame.h"
#include "app/popup/TabView.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "home/PopupHomePage.h"
#include "items/EmoticonCatalogue.h"
#include "items/GiftBox.h"
#include "lobby/Bank.h"
#include "lobby/ChannelSelect.h"
#include "lobby/Charge.h"
#include "lobby/FriendListPage.h"
#include "lobby/Heart.h"
#include "lobby/LobbyPopups.h"
#include "lobby/LuckyDip.h"
#include "lobby/Presence.h"
#include "lobby/Ranking.h"
#include "lobby/Roulette.h"
#include "lobby/UserListPage.h"
#include "minigame/LowHigh.h"
#include "minigame/LowHighEntry.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "net/PacketReader.h"
#include "net/http/NetUtil.h"
#include "net/http/WebJson.h"
#include "net/http/WebServices.h"

int32_t g_nPlayGame = 0;

namespace {

// Timers are scheduled and stopped by these names. kTimeOut is shared by the waits for ranking,
// gifts, home page and bank, so stopping it ends whichever of them is running.
constexpr const char* kFriendRetry = "RetryFriendList";
constexpr const char* kJoinableRetry = "RetryJoinableList";
constexpr const char* kGiftRepeat = "RepeatGiftList";
constexpr const char* kTimeOut = "TimeOut";
constexpr const char* kNoticeWatch = "WatchNotices";
constexpr const char* kAttendanceWait = "AttendanceWait";
constexpr const char* kLuckyDipUnlock = "UnlockLuckyDip";
constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
// The page numbers are positions in the tab view, so they follow the order in which buildScreen
// passes the pages to CTabView.
constexpr int PAGE_MAIN = 0;
constexpr int PAGE_FRIEND = 1;

std::string MoneyLine(long long value, const char* unit) {
    // MoneyFormat takes the number as text. The longest 64-bit value has 20 characters with its
    // sign, so 32 bytes leave room for the terminator.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", value);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, 2);
    return std::string(text) + unit;
}

// Several requests carry nothing but the player's 8-byte id. The flag chooses the server, and it
// has to match the one that handles the message number.
void SendOwnId(int32_t msgId, bool social) {
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    if (social)
        SendToSocialServer(msgId, &ownId, sizeof ownId);
    else
        SendToGameServer(msgId, &ownId, sizeof ownId);
}

// Copies a UTF-8 text into a fixed field, cut before a character that does not fit whole.
void CopyUtf8Field(char* field, size_t size, const char* text) {
    // One byte is kept for the terminator, so the size has to be at least 1. With size 4 and a
    // text of "ab" plus one three-byte character, the length starts at 3 and the loop below steps
    // back to 2, leaving "ab".
    size_t length = std::min(std::strlen(text), size - 1);
    // The byte tested is the first one left out. If it is a UTF-8 continuation byte (binary
    // 10xxxxxx), the cut lies inside a character and moves back. A text that fits whole fails the
    // second condition and is not shortened.
    while (length > 0 && length < std::strlen(text) && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    std::memset(field, 0, size);
    std::memcpy(field, text, length);  // NOLINT(bugprone-not-null-terminated-result): length < size, zeroed above
}

}  // namespace

CMainMenu::CMainMenu() { m_nCurrentGameMode = GAME_MODE_LOBBY; }

CMainMenu::~CMainMenu() = default;

bool CMainMenu::init() {
    if (!CParentLayer::init()) return false;
    // m_pContent does not exist yet, so this call reaches the layer itself alone; the screen is
    // built in onEnter.
    setTouchEnabled(true);
    return true;
}

void CMainMenu::onEnter() {
    CParentLayer::onEnter();
    // The same object can enter the scene more than once. Without this test it would get a second
    // set of widgets, popups and timers.
    if (m_bBuilt) return;
    m_bBuilt = true;
    // 1. The lobby's music.
    if (g_STR_Option.m_nSound) mp::Audio::instance().playBackgroundMusic(BGM, true);
    // 2. The screen.
    buildScreen();
    // 3. The channel of the last visit.
    m_nCurrentChannel = -1;
    // The -1 set just before lets this request through, since the method ignores the channel it
    // already holds. A saved index above 7 becomes 0, and a negative one sends nothing.
    FN_CG_REQ_JOIN_CHANNEL(g_STR_Option.m_nLastChannel);
    // 4. The hidden popups.
    buildPopups();
    // 5. The friend list, asked again every 3 s until it arrives.
    SendOwnId(FN_CS_REQ_FRIEND_LIST, true);
    schedule(
        kFriendRetry, [](float) { SendOwnId(FN_CS_REQ_FRIEND_LIST, true); }, RETRY_SECONDS);
    // 6. The gift list, repeated every 3 s until the gift box is first opened.
    SendOwnId(FN_CS_REQ_GIFT_LIST, true);
    // Unlike the friend list's timer, this one is not stopped by the answer. Repeated answers keep
    // the new-gift marker on the top bar current until openGiftBox ends the timer.
    schedule(
        kGiftRepeat, [](float) { SendOwnId(FN_CS_REQ_GIFT_LIST, true); }, RETRY_SECONDS);
    // 7. Fresh user data.
    UserDataRefresh();
    // 8. A push invitation waiting in the shell.
    GetPlatformBridge().recvInviteGame();
    // 9. The attendance popup and the high-low layer were made hidden with the others.
    // 10. / 11. The notices of the first entry, or the review prompt of a later one.
    if (MainScene().m_bFirstEnterLobby) {
        // Cleared before anything opens, so that the next lobby built in this run takes the review
        // branch instead.
        MainScene().m_bFirstEnterLobby = false;
        if (g_NoticeData.m_nCount > 0 && !g_NoticeData.m_vecImageUrl.empty()) {
            for (size_t i = 0; i < g_NoticeData.m_vecImageUrl.size(); ++i) {
                mp::Texture* image = mp::TextureCache::instance().getTextureForKey(g_NoticeData.m_vecImageUrl[i]);
                // The list of links may be shorter than the list of pictures; a picture without a
                // link gets an empty one.
                const std::string link = i < g_NoticeData.m_vecLinkUrl.size() ? g_NoticeData.m_vecLinkUrl[i] : "";
                CNotify::openNoticePopup(image, link.c_str(), [this] { noticesClosed(); });
            }
            // A notice left through its link closes without its close action: whichever way
            // the last one goes, the attendance check follows.
            schedule(
                kNoticeWatch, [this](float) { noticesClosed(); }, NOTICE_WATCH_SECONDS);
        } else {
            // With no notices there is no closing to wait for, so the attendance check goes out at
            // once.
            SendCheckAttend();
        }
    } else if (g_STR_Option.m_nReviewDone == 0 && MainScene().m_bFirstLoginToday && g_bRecentGameWin) {
        // Cleared when the question is asked, not when it is accepted, so a refusal does not bring
        // it back with the next lobby.
        MainScene().m_bFirstLoginToday = false;
        CNotify::openMsgPopup(26, nullptr, nullptr, nullptr, [] {
            g_bSleepThrough = true;
            GetPlatformBridge().appUpdate();
            SendOwnId(FN_CS_REQ_REVIEW_DONE, true);
            // Marked and saved at once, without waiting for the server's answer, so the question
            // does not return if that answer is lost.
            g_STR_Option.m_nReviewDone = 1;
            CSave::Option_Save();
        });
    }
    // 12. The web switches.
    NetUtil::HttpRequestGet(GetInviteSwitchURL().c_str(), this, &CMainMenu::RecvInviteSwitch);
    NetUtil::HttpRequestGet(GetRouletteSwitchURL().c_str(), this, &CMainMenu::RecvRouletteSwitch);
    // 13. Own emoticons and roulette tickets.
    SendOwnId(FN_CG_REQ_EMOTICON_LIST, false);
    SendOwnId(FN_CG_REQ_ROULETTE_TICKET_COUNT, false);
    // 14. The exit advertisement.
    NetUtil::HttpRequestGet(GetAdvertiseURL().c_str(), this, &CMainMenu::RecvAdvertise);
}

void CMainMenu::noticesClosed() {
    // Both the notices' close actions and the watch timer end up here. The call returns while a
    // notice still hangs on the main scene, and the flag stops later calls, so the attendance
    // check is sent once for the whole set of notices.
    if (m_bNoticesClosed || MainScene().getChildByTag(CNotify::TAG_NOTICE)) return;
    m_bNoticesClosed = true;
    unschedule(kNoticeWatch);
    setTouchEnabled(true);
    SendCheckAttend();
}

void CMainMenu::onExit() {
    // Takes the background's texture out of the cache when the lobby leaves the scene, so it does
    // not stay there during other screens.
    mp::TextureCache::instance().removeTextureForKey("main_bg.pvr.ccz");
    CParentLayer::onExit();
}

void CMainMenu::setTouchEnabled(bool enabled) {
    // The popups are the lobby's children too: only the screen under them goes silent.
    CParentLayer::setTouchEnabled(true);
    // The content node is missing until buildScreen runs, and init already calls this method,
    // hence the test.
    if (m_pContent) m_pContent->setTouchEnabled(enabled);
}

// Also false before the screen is built.
bool CMainMenu::isScreenTouchable() const { return m_pContent && !m_pContent->blocksTouchesOfSubtree(); }

void CMainMenu::buildScreen() {
    auto content = mp::Node::create();
    addChild(content.get(), 0);
    m_pContent = content.get();
    auto background = mp::Sprite::create("main_bg.pvr.ccz");
    background->setPosition(0, 0);
    m_pContent->addChild(background.get(), -2);
    auto bottom = mp::Sprite::create("board_bottom_bg.pvr.ccz");
    bottom->setPosition(0, -422);
    m_pContent->addChild(bottom.get(), -1);

    // The two pages (main first), placed from the lower left of the design screen.
    auto userList = CUserListPage::create([this] { CallBackStart(); }, [this] { openChannelSelect(); },
                                          [this](_tagNewUserListInfo& record) { openHomePage(record); },
                                          [this] { CallBackOpenCharge(); }, [this] { CallBackOpenRoulette(); },
                                          [this] { CallBackLowHigh(); });
    auto friendList = CFriendListPage::create([this](_tagNewUserListInfo& record) { openHomePage(record); },
                                              [this] { CallBackOpenLuckyDip(); });
    m_pUserList = userList.get();
    m_pFriendList = friendList.get();
    auto tabs = CTabView::create(userList.get(), friendList.get());
    // The lobby's origin is the middle of the screen. Moving a node by half of 576 by 1024 puts
    // its own origin at the lower left, so its children can use plain design coordinates.
    tabs->setPosition(-288, -512);
    m_pContent->addChild(tabs.get(), 0);
    m_pTabs = tabs.get();
    // The tab view's own buttons stay out of sight: one toggle at the top left switches.
    for (int i = 0; i < 2; ++i)
        if (mp::MenuItemImage* button = tabs->getButton(i)) button->setVisible(false);

    // The top bar and the summary are laid out in design points from the lower left.
    auto top = mp::Node::create();
    top->setPosition(-288, -512);
    m_pContent->addChild(top.get(), 1);
    mp::Node* board = top.get();

    auto toFriends = MenuItemImage_createWithSpriteFrameName("btn_topmenu01_off.pvr.ccz", "btn_topmenu01_on.pvr.ccz",
                                                             [this](mp::MenuItem*) { showPage(PAGE_FRIEND); });
    auto toMain =
        MenuItemImage_createWithSpriteFrameName("btn_home_off.pvr.ccz", [this](mp::MenuItem*) { showPage(PAGE_MAIN); });
    // Both buttons share one place; showPage makes exactly one of them visible.
    for (mp::MenuItemSprite* item : {toFriends.get(), toMain.get()}) item->setPosition(62, 990);
    m_pTabFriend = toFriends.get();
    m_pTabMain = toMain.get();
    auto gift =
        MenuItemImage_createWithSpriteFrameName("btn_topmenu02_off.pvr.ccz", [this](mp::MenuItem*) { openGiftBox(); });
    gift->setPosition(176, 990);
    auto giftNew = mp::Sprite::create("gift_new.pvr.ccz");
    // The marker is a child of the gift button, so its place is measured from the button's own
    // size and lands near the top right corner.
    giftNew->setPosition(gift->getContentSize().width - 8, gift->getContentSize().height - 6);
    giftNew->setVisible(false);
    giftNew->runAction(mp::RepeatForever::create(
                           mp::Sequence::create({mp::ScaleTo::create(0.3, 1.2f), mp::ScaleTo::create(0.3, 1.0f)}).get())
                           .get());
    gift->addChild(giftNew.get());
    m_pGiftNew = giftNew.get();
    auto ranking = MenuItemImage_createWithSpriteFrameName("btn_topmenu03_off.pvr.ccz", [this](mp::MenuItem*) {
        CNotify::setLoading(true);
        setTouchEnabled(false);
        // One time-out covers the whole run of four ranking requests, not each request on its own.
        scheduleOnce(
            kTimeOut, [this](float) { TimeOut(); }, RANKING_TIMEOUT);
        // Set before the first request: onRanking sends the following requests and opens the popup
        // only while this flag stands.
        m_bRankingChain = true;
        sendRankingRequest(FN_CS_REQ_RANK_MONEY, kRankingTotal);
    });
    ranking->setPosition(290, 990);
    auto options = MenuItemImage_createWithSpriteFrameName("btn_topmenu04_off.pvr.ccz", [this](mp::MenuItem*) {
        // Built at the first tap and kept, so later taps reopen the same popup.
        if (!m_pOptions) {
            auto popup = CPopupOption::create([this](mp::MenuItem*) { closePopupAndTouch(m_pOptions); });
            popup->setPosition(-288, -512);
            addChild(popup.get(), 20);
            m_pOptions = popup.get();
        }
        setTouchEnabled(false);
        static_cast<CPopupLayer*>(m_pOptions)->openPopup();
    });
    options->setPosition(404, 990);
    auto myPage = MenuItemImage_createWithSpriteFrameName("btn_myhompy_off.pvr.ccz", [this](mp::MenuItem*) {
        // A record made up for the player's own page. openHomePage sends nothing of it but the id;
        // the fields not set here stay zero.
        _tagNewUserListInfo self{};
        self.m_llUserID = g_STR_MyInfo.m_llUserID;
        self.m_llMoney = g_STR_MyInfo.m_llMoney;
        CopyUtf8Field(self.m_szNickName, sizeof self.m_szNickName, g_STR_MyInfo.m_szNickName);
        openHomePage(self);
    });
    myPage->setPosition(100, 810);
    auto shop = MenuItemImage_createWithSpriteFrameName(
        "btn_shop_off.pvr.ccz", [this](mp::MenuItem*) { CallBackOpenShop(CPopupShop::TAB_HEART); });
    shop->setPosition(500, 810);
    auto heartBuy =
        MenuItemImage_createWithSpriteFrameName("btn_heartbuy_off.pvr.ccz", "btn_heartbuy_on.pvr.ccz",
                                                [this](mp::MenuItem*) { CallBackOpenShop(CPopupShop::TAB_HEART); });
    heartBuy->setPosition(530, 900);
    auto menu = mp::Menu::create({toFriends.get(), toMain.get(), gift.get(), ranking.get(), options.get(), myPage.get(),
                                  shop.get(), heartBuy.get()});
    menu->setPosition(0, 0);
    board->addChild(menu.get(), 1);
    buildSummary(board);
    // Called after the tab view and both toggle buttons exist, as it touches them all.
    showPage(PAGE_MAIN);
}

void CMainMenu::buildSummary(mp::Node* board) {
    const long long ownId = g_STR_MyInfo.m_llUserID;
    const std::string key = GetProfilePhotoName(ownId, 1);
    mp::Texture* cached = mp::TextureCache::instance().getTextureForKey(key);
    // A photo already in the cache is used directly; otherwise the default stands in and the
    // loader below replaces its texture.
    auto photo = cached ? mp::Sprite::createWithTexture(cached) : mp::Sprite::create("myphoto_default.pvr.ccz");
    popup::ScaleLargerSideTo(photo.get(), 101);
    photo->setPosition(70, 900);
    board->addChild(photo.get());
    if (!cached) {
        // The loader holds the lobby, not the photo: a late answer touches it only while it lives.
        NetUtil::LoadImage(
            GetProfilePhotoURL(ownId, 1), key, this,
            [shown = mp::WeakRef<mp::Sprite>(photo.get())](mp::Texture* texture) {
                mp::Sprite* target = shown.get();
                // A failed load leaves the default picture, and a photo destroyed in the meantime
                // gives a null target.
                if (!texture || !target) return;
                target->setTexture(texture);
                // The new texture can have other proportions than the default picture, so the
                // scale has to be worked out again.
                popup::ScaleLargerSideTo(target, 101);
            },
            false);
    }
    auto nickname = mp::Label::createWithTTF(g_STR_MyInfo.m_szNickName, kFontBold, 18);
    // Anchored at the middle of its left edge, so a longer name grows to the right and its start
    // stays in place.
    nickname->setAnchorPoint(mp::Vec2(0, 0.5f));
    nickname->setPosition(130, 935);
    board->addChild(nickname.get());

    RankLevelLayout rankLevel;
    rankLevel.rankIcon = mp::Vec2(145, 905);
    rankLevel.rankText = mp::Vec2(200, 905);
    rankLevel.level = mp::Vec2(250, 905);
    rankLevel.expBar = mp::Vec2(130, 878);
    rankLevel.percent = mp::Vec2(350, 878);
    rankLevel.percentSign = mp::Vec2(372, 878);
    rankLevel.expBarFrame = "main_expbar.pvr.ccz";
    m_tRankLevel.build(board, rankLevel);

    auto money = mp::Label::createWithTTF("", kFontBold, 18);
    money->setColor(mp::Color3B{222, 255, 0});
    money->setAnchorPoint(mp::Vec2(0, 0.5f));
    money->setPosition(130, 850);
    board->addChild(money.get());
    m_pMoney = money.get();
    auto gold = mp::Label::createWithTTF("", kFontBold, 18);
    gold->setAnchorPoint(mp::Vec2(0, 0.5f));
    gold->setPosition(330, 850);
    board->addChild(gold.get());
    m_pGold = gold.get();

    auto heartCount = mp::Label::createWithTTF("", kFontBold, 18);
    heartCount->setPosition(470, 915);
    board->addChild(heartCount.get());
    m_pHeartCount = heartCount.get();
    auto heartTimer = mp::Label::createWithTTF("", kFontBold, 14);
    heartTimer->setPosition(470, 890);
    board->addChild(heartTimer.get());
    m_pHeartTimer = heartTimer.get();
    // The counter may not have been created yet; then both labels stay empty.
    if (CHeart* hearts = CHeart::getInstance()) {
        hearts->AddCount(m_pHeartCount);
        hearts->AddTimer(m_pHeartTimer);
    }
    // Fills the labels made above and therefore has to follow the assignments of m_pMoney and
    // m_pGold.
    refreshSummary();
}

void CMainMenu::refreshSummary() {
    // Reads the global user record and asks no server, so that record has to be up to date before
    // the call.
    m_tRankLevel.show(g_STR_MyInfo.m_llMoney, g_STR_MyInfo.m_nExp);
    m_pMoney->setString(MoneyLine(g_STR_MyInfo.m_llMoney, "냥"));
    m_pGold->setString(MoneyLine(g_STR_MyInfo.m_iUserCash, "돈"));
}

void CMainMenu::buildPopups() {
    // The close actions read the member pointers when they run, not here, so the pointers can be
    // assigned further down. Depth also has an order: these popups lie at 20, the attendance board
    // at 21 and the high-low game at 30.
    auto channel = CPopupChannelSelect::create([this](mp::Node*) { closePopupAndTouch(m_pChannelSelect); },
                                               [this](int index) { CallBackChannelSelect(index); });
    auto shop = CPopupShop::create([this] { closePopupAndTouch(m_pShop); });
    CPopupHomePage::Actions homeActions;
    homeActions.close = [this] { closePopupAndTouch(m_pHomePage); };
    homeActions.invite = [this](int64_t userId, int64_t money, const std::string& nickname, int32_t allowInvite) {
        // Id, money and name are the three fields that the invitation steps read; the rest of the
        // record stays zero.
        _tagNewUserListInfo target{};
        target.m_llUserID = userId;
        target.m_llMoney = money;
        std::snprintf(target.m_szNickName, sizeof target.m_szNickName, "%s", nickname.c_str());
        InviteToPlay(target, allowInvite);
    };
    homeActions.openShop = [this] { CallBackOpenShop(CPopupShop::TAB_HEART); };
    homeActions.visit = [this](int64_t userId) {
        _tagNewUserListInfo target{};
        target.m_llUserID = userId;
        openHomePage(target);
    };
    auto homePage = CPopupHomePage::create(std::move(homeActions));
    // An invitation from a home page chooses its channel inside the page.
    auto homeInvite = CPopupChannelSelect::create(
        [this](mp::Node*) {
            // The page's content was silenced when this channel choice opened, so both ways out of
            // it give the touch back to the page, not to the lobby underneath.
            m_pHomeInvite->closePopup();
            m_pHomePage->setContentTouch(true);
        },
        [this](int index) {
            m_pHomeInvite->closePopup();
            m_pHomePage->setContentTouch(true);
            inviteWithChannel(index);
        });
    m_pHomeInvite = homeInvite.get();
    // This second channel popup is handed to the home page instead of being added to the lobby, so
    // it is not among the popups positioned below.
    homePage->setInvitationPopup(homeInvite.get());
    m_pChannelSelect = channel.get();
    m_pShop = shop.get();
    m_pHomePage = homePage.get();
    // The own page's bank button: the home page closes and the lobby's bank opens.
    homePage->profilePage()->setBankAction([this] {
        // The order matters: closing turns the lobby's touch on, and opening the bank then turns
        // it off again for the wait.
        closePopupAndTouch(m_pHomePage);
        CallBackOpenBank();
    });
    for (CPopupLayer* popup : std::initializer_list<CPopupLayer*>{channel.get(), shop.get(), homePage.get()}) {
        popup->setPosition(-288, -512);
        addChild(popup, 20);
    }
    auto giftBox = CPopupGiftBox::create([this] { closePopupAndTouch(m_pGiftBox); });
    auto charge = CPopupCharge::create([this] { closePopupAndTouch(m_pCharge); });
    auto luckyDip = CPopupLuckyDip::create([this] { closePopupAndTouch(m_pLuckyDip); });
    auto roulette = CPopupRoulette::create([this] { CallBackCloseRoulette(); },
                                           [this] { CallBackOpenShop(CPopupShop::TAB_HEART + 1); });
    auto bank = CPopupBank::create([this] { closePopupAndTouch(m_pBank); },
                                   [this] {
                                       // The bank can lie over the player's home page, so both are
                                       // closed before the shop opens. Each closing turns the
                                       // touch on; CallBackOpenShop comes last and leaves it off.
                                       closePopupAndTouch(m_pBank);
                                       if (m_pHomePage && m_pHomePage->isVisible()) closePopupAndTouch(m_pHomePage);
                                       CallBackOpenShop(CPopupShop::TAB_HEART + 1);
                                   });
    m_pGiftBox = giftBox.get();
    m_pCharge = charge.get();
    m_pLuckyDip = luckyDip.get();
    m_pRoulette = roulette.get();
    m_pBank = bank.get();
    for (CPopupLayer* popup :
         std::initializer_list<CPopupLayer*>{giftBox.get(), charge.get(), luckyDip.get(), roulette.get(), bank.get()}) {
        popup->setPosition(-288, -512);
        addChild(popup, 20);
    }
    // The board can close while another popup is up, so its action checks for that instead of
    // simply turning the touch on.
    auto attendance = CPresence::create([this] { touchUnlessPopupOpen(); });
    attendance->setPosition(-288, -512);
    addChild(attendance.get(), 21);
    m_pAttendance = attendance.get();
    // The high-low game hangs on the lobby itself, over the widgets whose touch goes off.
    m_pLowHigh = CreateLowHighLayer(*this, 30, [this](CLowHigh*) { CallBackLowHighClose(); });
}

void CMainMenu::closePopupAndTouch(mp::Node* popup) {
    // A null pointer or a node that is not a popup layer skips the closing, but the touch still
    // comes back.
    if (auto* layer = dynamic_cast<CPopupLayer*>(popup)) layer->closePopup();
    setTouchEnabled(true);
}

void CMainMenu::showPage(int page) {
    m_pTabs->SelectCallback(nullptr, page);
    // Each toggle leads to the other page, so the button shown is the one for the page that is not
    // up.
    m_pTabFriend->setVisible(page == PAGE_MAIN);
    m_pTabMain->setVisible(page == PAGE_FRIEND);
}

bool CMainMenu::friendPageShown() const { return m_pTabs && m_pTabs->getActiveLayer() == m_pFriendList; }

// --- channels -----------------------------------------------------------------------------

void CMainMenu::FN_CG_REQ_JOIN_CHANNEL(int index) {
    // Asking for the channel already held sends nothing; callers that want a fresh join set
    // m_nCurrentChannel to -1 first. Past this test an index above 7 falls back to 0 and a
    // negative one is dropped, which keeps the table lookup in range.
    if (index == m_nCurrentChannel) return;
    if (index > 7) index = 0;
    if (index < 0) return;
    // Remembered because the answer may not name a channel; onJoinChannel then takes this one as
    // confirmed.
    m_nRequestChannel = index;
    const int32_t channelId = g_nChannelID[index];
    // The leading :: picks the message number; inside the class the plain name means this method.
    SendToGameServer(::FN_CG_REQ_JOIN_CHANNEL, &channelId, sizeof channelId);
}

void CMainMenu::CallBackChannelSelect(int index) {
    // The mode is read before the popup closes. For an invitation the touch stays off, as
    // inviteWithChannel goes on with a question whose answers settle it.
    const bool invitation = m_pChannelSelect->mode() == 1;
    m_pChannelSelect->closePopup();
    if (invitation) {
        inviteWithChannel(index);
        return;
    }
    setTouchEnabled(true);
    FN_CG_REQ_JOIN_CHANNEL(index);
}

void CMainMenu::openChannelSelect() {
    setTouchEnabled(false);
    m_pChannelSelect->openPopup(g_STR_MyInfo.m_llMoney);
}

void CMainMenu::onJoinChannel(_TPacket* packet) {
    PacketReader reader(*packet);
    int32_t result = 0;
    // A refused or unreadable answer changes nothing: the player keeps the channel held so far.
    if (!reader.readInt32(result) || result != 1) return;
    // The server names the channel it confirms; an answer without it confirms the request.
    int index = m_nRequestChannel;
    int32_t channelId = 0;
    if (reader.readInt32(channelId)) {
        const int named = ChannelIndexOfID(channelId);
        // An id that is not in the channel table leaves the requested index in force.
        if (named >= 0) index = named;
    }
    if (index < 0 || index >= CHANNEL_COUNT) return;
    // The index is kept in three places: here for the screen's own requests, in the options as the
    // channel to join next time, and in the user record, which CallBackStart and onUserData read.
    m_nCurrentChannel = index;
    g_STR_Option.m_nLastChannel = index;
    g_STR_MyInfo.m_nChannel = index;
    m_pUserList->ChannelSelect(index);
    // Has to come after m_nCurrentChannel is set, because the request carries that index.
    requestLists();
    CSave::Option_Save();
    GetPlatformBridge().logEvent("LOGIN", "CHANNEL_SELECTION", mp::formatText("%d", index).c_str());
}

void CMainMenu::requestLists() {
    m_pUserList->ListRefresh();
    struct {
        int64_t ownId;
        int32_t channel;
    } request{g_STR_MyInfo.m_llUserID, m_nCurrentChannel};
    // Packed by hand to 12 bytes, id first and channel after it. Sending the struct itself would
    // normally include 4 bytes of padding.
    uint8_t body[12];
    std::memcpy(body, &request.ownId, 8);
    std::memcpy(body + 8, &request.channel, 4);
    // The body is captured by value, so the retry repeats the channel of this call after the
    // method has returned. The list's answer stops the timer.
    auto send = [body] {
        uint8_t copy[12];
        std::memcpy(copy, body, sizeof copy);
        SendToSocialServer(FN_CS_REQ_CHANNEL_USER_LIST, copy, sizeof copy);
    };
    send();
    schedule(
        kJoinableRetry, [send](float) { send(); }, RETRY_SECONDS);
}

// --- user data ----------------------------------------------------------------------------

void CMainMenu::onUserData(_TPacket* packet) {
    // The root scene copied money, gold, experience and hearts into the user record already.
    const int64_t money = g_STR_MyInfo.m_llMoney;
    refreshSummary();
    const int channel = g_STR_MyInfo.m_nChannel;
    // The range test comes first, so a record without a valid channel is never looked up.
    const bool admitted = channel >= 0 && channel < CHANNEL_COUNT && CPopupChannelSelect::IsOpenFor(channel, money);
    if (!admitted) {
        // Goes from the last channel down and stops at the first one that admits this money. If
        // channels 0 to 3 are open, 3 is asked for; if none is, no request goes out.
        for (int i = CHANNEL_COUNT - 1; i >= 0; --i) {
            if (CPopupChannelSelect::IsOpenFor(i, money)) {
                // A different channel than the one the record names is asked for even when
                // this screen still holds it (the server may have dropped it).
                if (i == m_nCurrentChannel) m_nCurrentChannel = -1;
                FN_CG_REQ_JOIN_CHANNEL(i);
                break;
            }
        }
    }
    int32_t hearts = 0;
    PacketReader reader(*packet);
    // The heart count lies after the first 40 bytes. haveHearts tells a packet without that field
    // from a real 0, which would otherwise open the shop below.
    const bool haveHearts = reader.skip(40) && reader.readInt32(hearts);
    if (haveHearts) {
        if (CHeart* counter = CHeart::getInstance()) counter->setHeart(hearts);
    }
    if (m_pHomePage) m_pHomePage->setAsset(g_STR_MyInfo.m_llMoney, g_STR_MyInfo.m_iUserCash);
    // The visible page takes the new amount only if it is the player's own; on another player's
    // page the money line belongs to that player.
    if (m_pHomePage && m_pHomePage->isVisible() && m_pHomePage->permission() == HOMEPAGE_OWN)
        m_pHomePage->profilePage()->setMoney(g_STR_MyInfo.m_llMoney);
    if (m_pBank && m_pBank->isVisible()) m_pBank->refreshLines();
    // Both this condition and the next can hold for one answer; the charge popup then opens first
    // and the shop after it.
    if (money < LOW_MONEY) CallBackOpenCharge();
    if (haveHearts && hearts <= 0) CallBackOpenShop(CPopupShop::TAB_HEART);
}

// --- quick start, shop, small popups ------------------------------------------------------

void CMainMenu::CallBackStart() {
    // The tests run from money to channel to the channel's entry sum to hearts, and the first that
    // fails ends the start. The toast cases return before the touch is turned off, so the lobby
    // stays usable after them.
    const int64_t money = g_STR_MyInfo.m_llMoney;
    if (money < LOW_MONEY) {
        CNotify::ViewToast(TOAST_NO_MONEY, TOAST_SECONDS);
        return;
    }
    const int channel = g_STR_MyInfo.m_nChannel;
    // The index is used for the table of entry sums just below, so it has to be in range by then.
    if (channel < 0 || channel >= CHANNEL_COUNT) {
        CNotify::ViewToast(TOAST_NO_CHANNEL, TOAST_SECONDS);
        return;
    }
    if (money < g_llChannelTable[channel]) {
        CNotify::ViewToast(TOAST_NO_MONEY, TOAST_SECONDS);
        return;
    }
    setTouchEnabled(false);
    CHeart* hearts = CHeart::getInstance();
    // A missing counter is treated like no hearts: the player is asked to the shop instead of
    // starting a game.
    if (!hearts || hearts->getHeart() == 0) {
        CNotify::openMsgPopup(1, nullptr, nullptr, nullptr, [this] { CallBackOpenShop(CPopupShop::TAB_HEART); });
        return;
    }
    MainScene().ChangeGameMode(GAME_MODE_LOADING_QUICK_JOIN);
}

void CMainMenu::CallBackOpenShop(int tab) {
    setTouchEnabled(false);
    m_pShop->openPopup(tab);
}

void CMainMenu::CallBackLowHigh() {
    if (m_pLowHigh) OpenLowHigh(*m_pLowHigh, [this](bool enabled) { setTouchEnabled(enabled); });
}

void CMainMenu::CallBackLowHighClose() {
    if (m_pLowHigh) CloseLowHigh(*m_pLowHigh, [this](bool enabled) { setTouchEnabled(enabled); });
}

void CMainMenu::CallBackOpenRoulette() {
    setTouchEnabled(false);
    // Paused, not stopped, so that closing the roulette continues the same music. Both sides test
    // the same sound option.
    if (g_STR_Option.m_nSound) mp::Audio::instance().pauseBackgroundMusic();
    m_pRoulette->openPopup();
}

void CMainMenu::CallBackCloseRoulette() {
    if (g_STR_Option.m_nSound) mp::Audio::instance().resumeBackgroundMusic();
    closePopupAndTouch(m_pRoulette);
}

void CMainMenu::CallBackOpenCharge() {
    setTouchEnabled(false);
    m_pCharge->openPopup();
}

void CMainMenu::openGiftBox() {
    CNotify::setLoading(true);
    setTouchEnabled(false);
    // The repeated request ends here, with the first opening; from now on each opening asks for
    // the list itself.
    unschedule(kGiftRepeat);
    scheduleOnce(
        kTimeOut, [this](float) { TimeOut(); }, GIFT_TIMEOUT);
    // The box opens before its content is known. The answer to the request below fills it through
    // setGiftData and ends the wait.
    if (m_pGiftBox) m_pGiftBox->openPopup();
    SendOwnId(FN_CS_REQ_GIFT_LIST, true);
}

void CMainMenu::SendCheckAttend() {
    // The board comes first: nothing opens over the lobby until the answer says whether it
    // shows (or the wait runs out).
    setTouchEnabled(false);
    // Covers an answer that does not come. onAttendance stops this timer, and in both cases the
    // touch returns only if no popup is open.
    scheduleOnce(
        kAttendanceWait,
        [this](float) {
            mp::log("lobby: no attendance answer within %.0f s", static_cast<double>(ATTENDANCE_WAIT_SECONDS));
            touchUnlessPopupOpen();
        },
        ATTENDANCE_WAIT_SECONDS);
    SendOwnId(FN_CS_REQ_CHECK_ATTEND, true);
}

void CMainMenu::CallBackOpenLuckyDip() {
    // Saves a request that would be refused. The server still decides, and onLuckyDip shows the
    // same text for its refusal.
    if (g_STR_MyInfo.m_nLuckyDipGauge < kLuckyDipPrice) {
        CNotify::ViewToast("포인트가 부족합니다!\n친구를 초대해서 포인트를 모아보세요!", TOAST_SECONDS);
        return;
    }
    if (m_bLuckyDipLocked) return;
    // Locked for three seconds after a request, so quick repeated taps don't send, and pay for,
    // more than one dip in that time.
    m_bLuckyDipLocked = true;
    scheduleOnce(
        kLuckyDipUnlock, [this](float) { m_bLuckyDipLocked = false; }, 3.0f);
    SendOwnId(FN_CS_REQ_OPEN_LUCKYDIP, true);
}

void CMainMenu::onLuckyDip(_TPacket* packet) {
    _tagRetOpenGiftBox prize{};
    if (!ReadPacketRecord(*packet, prize)) return;
    if (prize.m_nResult != 1) {
        CNotify::ViewToast("포인트가 부족합니다!\n친구를 초대해서 포인트를 모아보세요!", TOAST_SECONDS);
        return;
    }
    // Deducted locally as soon as the server confirms, so the friend page's gauge follows at once.
    // The floor of 0 matters when the local gauge is already below the price.
    g_STR_MyInfo.m_nLuckyDipGauge = std::max(0, g_STR_MyInfo.m_nLuckyDipGauge - kLuckyDipPrice);
    m_pFriendList->setLuckyDipGauge(g_STR_MyInfo.m_nLuckyDipGauge);
    setTouchEnabled(false);
    // The prize is a local of this method; openPopup copies its kind and amount, so the pointer
    // need not outlive the call.
    m_pLuckyDip->openPopup(&prize);
}

void CMainMenu::onAttendance(_TPacket* packet) {
    PacketReader reader(*packet);
    int32_t days = 0;
    std::vector<_tagAttendItem> items;
    const bool read = reader.readInt32(days) && reader.readList(items, kAttendanceSlots);
    // Stopped even if the answer could not be read, since this method then settles the touch
    // itself.
    unschedule(kAttendanceWait);
    // A true result means that the board is going to show, so the touch stays off until the
    // board's own close action. The list is read with kAttendanceSlots as its limit.
    if (read && m_pAttendance->Apply(days, items.data(), static_cast<int>(items.size()))) {
        // A late answer finds the player on a home page: the page closes, the board shows.
        if (m_pHomePage && m_pHomePage->isVisible()) m_pHomePage->closePopup();
        setTouchEnabled(false);
        return;
    }
    touchUnlessPopupOpen();
}

bool CMainMenu::anyPopupOpen() const {
    // Popups made on first use can still be null and are skipped. The attendance board is used
    // without such a test, so this method needs buildPopups to have run.
    for (const CPopupLayer* popup : std::initializer_list<const CPopupLayer*>{
             static_cast<const CPopupLayer*>(m_pOptions), m_pCharge, m_pChannelSelect, m_pGiftBox, m_pRanking, m_pShop,
             m_pBank, m_pLuckyDip, m_pRoulette, m_pHomePage}) {
        if (popup && popup->isVisible()) return true;
    }
    return m_pAttendance->isVisible() || (m_pLowHigh && m_pLowHigh->IsOpen());
}

void CMainMenu::touchUnlessPopupOpen() {
    // With a popup open the touch is left as it is; that popup's closing turns it on later.
    if (!anyPopupOpen()) setTouchEnabled(true);
}

void CMainMenu::CallBackOpenBank() {
    CNotify::setLoading(true);
    setTouchEnabled(false);
    scheduleOnce(
        kTimeOut, [this](float) { TimeOut(); }, HOME_PAGE_TIMEOUT);
    // The bank popup itself opens when the balance arrives, in OnRecvPacket.
    SendOwnId(FN_CS_REQ_BANK_BALANCE, true);
}

void CMainMenu::sendRankingRequest(int32_t msgId, int32_t kind) {
    uint8_t body[12];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    // Own id in bytes 0 to 7 and the list's kind in 8 to 11. The money and the other ranking use
    // the same layout and differ in the message number.
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &kind, 4);
    SendToSocialServer(msgId, body, sizeof body);
}

void CMainMenu::onRanking(_TPacket* packet) {
    // Built with the first ranking answer and reused afterwards, so the lists that follow fill the
    // same popup.
    if (!m_pRanking) {
        auto ranking = CPopupRanking::create([this] { closePopupAndTouch(m_pRanking); },
                                             [this](int64_t userId) {
                                                 _tagNewUserListInfo target{};
                                                 target.m_llUserID = userId;
                                                 // Closed before the home page is asked for: the
                                                 // closing turns the touch on and openHomePage turns
                                                 // it off again.
                                                 closePopupAndTouch(m_pRanking);
                                                 openHomePage(target);
                                             });
        ranking->setPosition(-288, -512);
        addChild(ranking.get(), 20);
        m_pRanking = ranking.get();
    }
    const bool money = packet->m_nMsgID == FN_SC_ACK_RANK_MONEY;
    int32_t kind = 0;
    if (money) {
        auto list = std::make_unique<_tagRetCheckRankMoney>();
        if (!ReadPacketRecord(*packet, *list)) return;
        kind = list->m_nKind;
        if (kind == kRankingTotal)
            m_pRanking->setRankingTotal(*list);
        else
            m_pRanking->setRankingWeekly(*list);
    } else {
        auto list = std::make_unique<_tagRetCheckRankGood>();
        if (!ReadPacketRecord(*packet, *list)) return;
        kind = list->m_nKind;
        if (kind == kRankingTotal)
            m_pRanking->setRankingTotal(*list);
        else
            m_pRanking->setRankingWeekly(*list);
    }
    // Answers after the time-out fill their page only.
    if (!m_bRankingChain) return;
    // The answer just read selects the next request. The chain is money total, money weekly, the
    // other ranking's total, then its weekly list; that last answer passes both branches and opens
    // the popup.
    if (money) {
        sendRankingRequest(kind == kRankingTotal ? FN_CS_REQ_RANK_MONEY : FN_CS_REQ_RANK_GOOD,
                           kind == kRankingTotal ? kRankingWeekly : kRankingTotal);
        return;
    }
    if (kind == kRankingTotal) {
        sendRankingRequest(FN_CS_REQ_RANK_GOOD, kRankingWeekly);
        return;
    }
    // The chain is complete: the time-out has to stop before the popup opens, or it would later
    // show its toast and turn on the touch beneath.
    m_bRankingChain = false;
    unschedule(kTimeOut);
    CNotify::setLoading(false);
    m_pRanking->openPopup();
}

void CMainMenu::TimeOut() {
    // Ends the ranking chain, so late answers neither send further requests nor open the popup
    // over a lobby in use.
    m_bRankingChain = false;
    CNotify::ViewToast(TOAST_RETRY, TOAST_SECONDS);
    CNotify::setLoading(false);
    setTouchEnabled(true);
}

// --- home page and invitations --------------------------------------------------------------

void CMainMenu::openHomePage(const _tagNewUserListInfo& target) {
    // Opening a page takes two round trips. This request brings the profile to onVisitUser, which
    // asks for the player's state, and the state's answer opens the popup.
    CNotify::setLoading(true);
    setTouchEnabled(false);
    uint8_t body[16];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    // The visitor's id comes first, the visited player's second.
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &target.m_llUserID, 8);
    SendToSocialServer(FN_CS_REQ_VISIT_USER, body, sizeof body);
    scheduleOnce(
        kTimeOut, [this](float) { TimeOut(); }, HOME_PAGE_TIMEOUT);
}

void CMainMenu::onVisitUser(_TPacket* packet) {
    // The wait ends with the arrival itself, before the content is read, so an unreadable profile
    // just gives the touch back.
    unschedule(kTimeOut);
    CNotify::setLoading(false);
    _tagRetVisitUserInfo profile{};
    if (!ReadPacketRecord(*packet, profile)) {
        setTouchEnabled(true);
        return;
    }
    m_pHomePage->setProfileData(&profile);
    // Taken from the page after it received the profile, so the state is asked for the player the
    // page now shows.
    const int64_t visited = m_pHomePage->userId();
    SendToGameServer(FN_CG_REQ_USER_STATE, &visited, sizeof visited);
    if (visited == g_STR_MyInfo.m_llUserID) SendOwnId(FN_CG_REQ_EMOTICON_LIST, false);
}

void CMainMenu::InviteToPlay(const _tagNewUserListInfo& target, int32_t allowInvite) {
    // Three conditions in order: own gold, enough money on both sides, and the other player's
    // consent. Each refusal has its own popup, and nothing is stored until all three are met.
    if (g_STR_MyInfo.m_iUserCash <= 0) {
        CNotify::RequestPopup(2, [this] { CallBackOpenShop(CPopupShop::TAB_HEART); });
        return;
    }
    if (g_STR_MyInfo.m_llMoney < INVITE_MONEY || target.m_llMoney < INVITE_MONEY) {
        CNotify::openMsgPopup(19);
        return;
    }
    if (allowInvite == 0) {
        CNotify::openMsgPopup(18, target.m_szNickName);
        return;
    }
    // Kept for inviteWithChannel, which runs after a channel has been picked and gets nothing but
    // the index.
    m_tInviteTarget = target;
    // With a home page open, the page's own channel popup is used and the page's content goes
    // silent instead of the lobby's.
    if (m_pHomePage && m_pHomePage->isVisible()) {
        m_pHomePage->setContentTouch(false);
        m_pHomeInvite->openPopup(g_STR_MyInfo.m_llMoney, target.m_llMoney, target.m_szNickName, 0);
        return;
    }
    setTouchEnabled(false);
    m_pChannelSelect->openPopup(g_STR_MyInfo.m_llMoney, target.m_llMoney, target.m_szNickName, 0);
}

void CMainMenu::inviteWithChannel(int index) {
    // A copy, so the question below speaks of and acts on this player even if m_tInviteTarget
    // changes before it is answered.
    const _tagNewUserListInfo other = m_tInviteTarget;
    auto send = [this, other, index] {
        // Runs when the player confirms. It fills the global invitation and the other player's
        // seat before changing the mode, because the lobby is left with that change.
        g_tInviteGame = _tagInviteGame{};
        g_tInviteGame.m_llInviterID = g_STR_MyInfo.m_llUserID;
        g_tInviteGame.m_llInvitedID = other.m_llUserID;
        // The record to be sent holds the server's channel id, not the table index. onInvite turns
        // the id back into an index on the receiving side.
        g_tInviteGame.m_nChannel = g_nChannelID[index];
        // Nicknames travel as EUC-KR while the program works with UTF-8. The buffer starts zeroed
        // and has the field's size, so the full copy below carries no stray bytes.
        char euckr[sizeof g_tInviteGame.m_szNickName] = {};
        UTF8toEUCKR(g_STR_MyInfo.m_szNickName, euckr, static_cast<int>(sizeof euckr));
        std::memcpy(g_tInviteGame.m_szNickName, euckr, sizeof euckr);
        // Seat 1 is the invited player; onInvite fills seat 0 with the player's own data when the
        // game goes ahead.
        _STR_UserInRoom& seat = g_STR_UserInRoom[1];
        seat = _STR_UserInRoom{};
        seat.userId = other.m_llUserID;
        seat.money = other.m_llMoney;
        std::snprintf(seat.nickname, sizeof seat.nickname, "%s", other.m_szNickName);
        MainScene().ChangeGameMode(GAME_MODE_LOADING_INVITE);
    };
    // Back to the lobby's touch, unless the invitation came from a home page still open.
    auto touchBack = [this] { touchUnlessPopupOpen(); };
    // A player who refuses invitations is first asked to allow them (popup 15); agreeing leads to
    // the same question 13 with the same two actions.
    if (g_STR_MyInfo.m_bAllowInvite == 1) {
        CNotify::RequestPopup(13, send, touchBack, other.m_szNickName);
        return;
    }
    // Switching the own option on goes on exactly as with the option on.
    CNotify::RequestPopup(
        15,
        [send, touchBack, other] {
            // Set locally together with the request, without waiting for an answer, so a second
            // invitation goes straight to question 13.
            g_STR_MyInfo.m_bAllowInvite = 1;
            uint8_t body[12];
            const int64_t ownId = g_STR_MyInfo.m_llUserID;
            const int32_t on = 1;
            std::memcpy(body, &ownId, 8);
            std::memcpy(body + 8, &on, 4);
            SendToSocialServer(FN_CS_REQ_ALLOW_INVITE, body, sizeof body);
            CNotify::RequestPopup(13, send, touchBack, other.m_szNickName);
        },
        touchBack);
}

void CMainMenu::onInvite(_TPacket* packet) {
    _tagInviteGame invitation{};
    if (!ReadPacketRecord(*packet, invitation)) return;
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    // One message serves both sides, and the ids tell which: as invited player, a question opens;
    // as inviter, m_nChannel carries an answer code instead of a channel.
    if (invitation.m_llInvitedID == ownId) {
        const int index = ChannelIndexOfID(invitation.m_nChannel);
        // Replaced by the table index for the popup; an id that the table does not know stays as
        // it came.
        if (index >= 0) invitation.m_nChannel = index;
        // One byte longer than the field and zeroed, so a name that fills the field without a
        // terminator still ends before the conversion.
        char nickname[sizeof invitation.m_szNickName + 1] = {};
        std::memcpy(nickname, invitation.m_szNickName, sizeof invitation.m_szNickName);
        char utf8[sizeof invitation.m_szNickName] = {};
        EUCKRtoUTF8(nickname, utf8, static_cast<int>(sizeof utf8));
        std::memcpy(invitation.m_szNickName, utf8, sizeof utf8);
        // After conversion to UTF-8 the name may fill the field, so its last byte is forced to
        // zero.
        invitation.m_szNickName[sizeof invitation.m_szNickName - 1] = '\0';
        openInvitation(invitation);
        return;
    }
    if (invitation.m_llInviterID == ownId) {
        const int32_t code = invitation.m_nChannel;
        // Codes 1 and 3 go on to the game; with other codes the player stays in the lobby and gets
        // message 20.
        if (code == 1 || code == 3) {
            _STR_UserInRoom& seat = g_STR_UserInRoom[0];
            seat.userId = ownId;
            seat.money = g_STR_MyInfo.m_llMoney;
            std::snprintf(seat.nickname, sizeof seat.nickname, "%s", g_STR_MyInfo.m_szNickName);
            seat.status = 2;
            MainScene().ChangeGameMode(GAME_MODE_LOADING_INVITE);
        } else {
            CNotify::openMsgPopup(20);
        }
    }
}

void CMainMenu::refuseInvitation(int64_t inviterId) {
    // The answering player's id goes first and the inviter's second; 2 stands for a refusal, the
    // same value onInviteResult looks for.
    _tagInviteAnswer answer{g_STR_MyInfo.m_llUserID, inviterId, 2};
    SendToGameServer(FN_CG_REQ_INVITE_ANSWER, &answer, sizeof answer);
}

void CMainMenu::openInvitation(const _tagInviteGame& invitation) {
    // A newer invitation replaces the one on screen, which is refused.
    if (g_pInvitePopup) {
        // Read before the record is cleared. A repeated invitation from the same player replaces
        // the popup without a refusal, as that would turn down the new one too.
        const int64_t earlier = g_tInviteGame.m_llInviterID;
        g_pInvitePopup->removeFromParent();
        g_pInvitePopup = nullptr;
        if (earlier != 0 && earlier != invitation.m_llInviterID) refuseInvitation(earlier);
        g_tInviteGame = _tagInviteGame{};
    }
    // Stored before the popup opens: the popup gets the name from this global, and
    // answerInvitation later reads the inviter's id from it.
    g_tInviteGame = invitation;
    setTouchEnabled(false);
    const int channel = invitation.m_nChannel;
    // RequestPopup can hand back the popup's photo sprite through this pointer. If it stays null,
    // no picture is loaded.
    mp::Sprite* photo = nullptr;
    CNotify::RequestPopup(
        14, [this] { answerInvitation(true); }, [this] { answerInvitation(false); }, g_tInviteGame.m_szNickName,
        &channel, &photo);
    if (photo) {
        const std::string key = GetProfilePhotoName(invitation.m_llInviterID, 1);
        // This reference travels with the load's answer, so the sprite still exists if the popup
        // has closed by then.
        mp::RefPtr<mp::Sprite> held(photo);
        NetUtil::LoadImage(
            GetProfilePhotoURL(invitation.m_llInviterID, 1), key, photo,
            [held](mp::Texture* texture) {
                if (!texture) return;
                held->setTexture(texture);
                popup::ScaleLargerSideTo(held.get(), 106);
            },
            false);
    }
}

void CMainMenu::answerInvitation(bool accept) {
    setTouchEnabled(true);
    if (!accept) {
        // The refusal reads the inviter's id from the record, so the record is cleared after it.
        refuseInvitation(g_tInviteGame.m_llInviterID);
        g_tInviteGame = _tagInviteGame{};
        return;
    }
    CHeart* hearts = CHeart::getInstance();
    // Accepting costs nothing here but needs at least one heart. The global record is left filled
    // on this path, for the mode that follows.
    if (hearts && hearts->getHeart() > 0) {
        MainScene().ChangeGameMode(GAME_MODE_LOADING_INVITE_ACCEPT);
        return;
    }
    // Without hearts the acceptance turns into a refusal, so the inviter is told, and the player
    // is led to the shop.
    refuseInvitation(g_tInviteGame.m_llInviterID);
    CNotify::openMsgPopup(1, nullptr, nullptr, nullptr, [this] { CallBackOpenShop(CPopupShop::TAB_HEART); });
    g_tInviteGame = _tagInviteGame{};
}

void CMainMenu::onInviteResult(_TPacket* packet) {
    _tagInviteAnswer result{};
    if (!ReadPacketRecord(*packet, result) || result.m_nResult != 2) return;
    // The invitation on screen was withdrawn: its popup goes, and so does the record.
    if (g_pInvitePopup && g_tInviteGame.m_llInviterID == result.m_llFirstID) {
        g_pInvitePopup->removeFromParent();
        g_pInvitePopup = nullptr;
        g_tInviteGame = _tagInviteGame{};
        setTouchEnabled(true);
    }
    CNotify::openMsgPopup(17);
}

void CMainMenu::ReceivePushInvitation(int64_t inviterId, int64_t invitedId, int32_t channelId,
                                      const std::string& nickname) {
    // A push can be meant for another account used on this device; such an invitation is ignored
    // without an answer.
    if (invitedId != g_STR_MyInfo.m_llUserID) return;
    _tagInviteGame invitation{};
    invitation.m_llInviterID = inviterId;
    invitation.m_llInvitedID = invitedId;
    const int index = ChannelIndexOfID(channelId);
    invitation.m_nChannel = index >= 0 ? index : channelId;
    // This name is handled as UTF-8 already, so it is copied without the EUC-KR conversion that
    // onInvite makes.
    CopyUtf8Field(invitation.m_szNickName, sizeof invitation.m_szNickName, nickname.c_str());
    // From here a push invitation takes the same way as one from the game server, including the
    // refusal of an earlier one.
    openInvitation(invitation);
}

// --- messages -------------------------------------------------------------------------------

void CMainMenu::OnRecvPacket(_TPacket* packet) {
    // The mini-game's answers are taken out before the switch, so they don't reach the home page
    // through the default case. Without the layer they are dropped.
    if (CLowHigh::IsLowHighAnswer(packet->m_nMsgID)) {
        if (m_pLowHigh) m_pLowHigh->OnRecvPacket(packet);
        return;
    }
    switch (packet->m_nMsgID) {
        case FN_GC_ACK_JOIN_CHANNEL: onJoinChannel(packet); break;
        case FN_GC_ACK_USER_LIST: {
            PacketReader reader(*packet);
            std::vector<_tagNewUserListInfo> list;
            // An unreadable list leaves the one on screen as it is; 200 is the limit given to the
            // reader.
            if (!reader.readList(list, 200)) break;
            m_pUserList->setUserList(static_cast<int>(list.size()), list.data());
            break;
        }
        case FN_SC_ACK_CHANNEL_USER_LIST: {
            // The retry stops with the first answer, before it is read, so an unreadable list is
            // not asked for again by this timer.
            unschedule(kJoinableRetry);
            _tagRetChannelUserList list{};
            if (ReadPacketRecord(*packet, list)) m_pUserList->setJoinableUserList(&list);
            break;
        }
        case FN_SC_ACK_FRIEND_LIST: {
            unschedule(kFriendRetry);
            PacketReader reader(*packet);
            std::vector<_tagBuddyInfoNew> list;
            // On failure the page keeps what it shows, though the retry has already been stopped
            // above.
            if (reader.readList(list, 1000)) m_pFriendList->setUserList(static_cast<int>(list.size()), list.data());
            break;
        }
        case FN_GC_ACK_USER_DATA: onUserData(packet); break;
        case FN_GC_ACK_INVITE_GAME: onInvite(packet); break;
        case FN_GC_BROADCAST_INVITE_RESULT: onInviteResult(packet); break;
        case FN_SC_ACK_VISIT_USER: onVisitUser(packet); break;
        case FN_GC_ACK_USER_STATE: {
            int32_t state = 0;
            PacketReader reader(*packet);
            if (reader.readInt32(state)) {
                // Last step of openHomePage: the profile is already in the page, the state
                // completes it, and the page opens.
                m_pHomePage->setUserState(state);
                setTouchEnabled(false);
                m_pHomePage->openPopup();
            }
            break;
        }
        case FN_SC_ACK_BUY_ITEM: {
            int32_t result = 0;
            PacketReader reader(*packet);
            if (reader.readInt32(result)) {
                if (result == 1) CNotify::ViewToast("구매하였습니다.", TOAST_SECONDS);
                if (result == 2) CNotify::ViewToast("구입에 실패하였습니다.", TOAST_SECONDS);
                if (result == 3) CNotify::ViewToast("황금이 부족합니다.", TOAST_SECONDS);
            }
            // Asked for after refusals too, so money, gold and hearts on screen match the server
            // again.
            UserDataRefresh();
            break;
        }
        case FN_SC_ACK_GIFT_LIST: {
            unschedule(kTimeOut);
            CNotify::setLoading(false);
            int32_t count = 0;
            PacketReader reader(*packet);
            if (reader.readInt32(count)) m_pGiftNew->setVisible(count != 0);
            // The box gets the whole packet and not this reader, whose position has already moved
            // past the count.
            m_pGiftBox->setGiftData(packet);
            break;
        }
        case FN_SC_ACK_SEND_GIFT: {
            int32_t result = 0;
            PacketReader reader(*packet);
            if (!reader.readInt32(result)) break;
            // A refused purchase says so: the player confirmed it and waits for an answer.
            CNotify::ViewToast(result == 1 ? "선물을 발송하였습니다!" : "구입에 실패하였습니다.", TOAST_SECONDS);
            UserDataRefresh();
            break;
        }
        case FN_SC_ACK_REFRESH: UserDataRefresh(); break;
        case FN_SC_ACK_USE_GIFT:
        case FN_SC_ACK_RECV_GIFT: {
            // A present taken or used: the box shows what is left, the summary what it gave.
            int32_t result = 0;
            PacketReader reader(*packet);
            // A result of 2 or an unreadable answer leaves the box untouched. Otherwise
            // openGiftBox is used again, which also requests the shortened list.
            if (!reader.readInt32(result) || result == 2) break;
            openGiftBox();
            UserDataRefresh();
            break;
        }
        case FN_GC_ACK_EMOTICON_LIST: {
            PacketReader reader(*packet);
            std::vector<_tagHaveEmoticon> owned;
            if (reader.readList(owned, 1000)) SetHaveEmoticons(owned);
            break;
        }
        case FN_SC_ACK_SMS_INVITE: {
            _tagRetSmsInvite answer{};
            if (ReadPacketRecord(*packet, answer)) m_pFriendList->RecvSmsInvite(answer);
            break;
        }
        case FN_SC_ACK_REVIEW_DONE: {
            int32_t result = 0;
            PacketReader reader(*packet);
            if (reader.readInt32(result) && result == 1) UserDataRefresh();
            break;
        }
        case FN_SC_ACK_FAVORITE_ADD:
        case FN_SC_ACK_FAVORITE_DEL:
            // The home page handles the answer first; the gift list is then asked for again, which
            // updates the marker on the top bar.
            m_pHomePage->onRecvPacket(packet);
            SendOwnId(FN_CS_REQ_GIFT_LIST, true);
            break;
        case FN_SC_ACK_CHECK_ATTEND: onAttendance(packet); break;
        case FN_SC_ACK_RANK_MONEY:
        case FN_SC_ACK_RANK_GOOD: onRanking(packet); break;
        case FN_SC_ACK_BANK_BALANCE: {
            _tagRetCheckBalance state{};
            if (!ReadPacketRecord(*packet, state)) break;
            CNotify::setLoading(false);
            setTouchEnabled(false);
            m_pBank->openPopup(&state);
            break;
        }
        case FN_SC_ACK_BANK_DEPOSIT:
        case FN_SC_ACK_BANK_WITHDRAW: m_pBank->onRecvPacket(packet); break;
        case FN_SC_ACK_FREE_CHARGE: {
            _tagRetFreeCharge answer{};
            if (ReadPacketRecord(*packet, answer)) m_pCharge->RecvCharge(&answer);
            UserDataRefresh();
            break;
        }
        case FN_SC_ACK_OPEN_LUCKYDIP: onLuckyDip(packet); break;
        case FN_GC_ACK_ROULETTE: {
            _tagRetDoRoulette prize{};
            // A packet that cannot be read is treated like a refusal, so the roulette gets an
            // outcome for each answer.
            if (ReadPacketRecord(*packet, prize) && prize.m_nResult == 1)
                m_pRoulette->RecvPrize(&prize);
            else
                m_pRoulette->ErrorPrize();
            break;
        }
        case FN_GC_ACK_ROULETTE_TICKET_COUNT: {
            int32_t tickets = 0;
            PacketReader reader(*packet);
            if (reader.readInt32(tickets)) m_pRoulette->setTickets(tickets);
            break;
        }
        default:
            // The home page's own answers (album, guestbook, likes, the profile editor).
            if (m_pHomePage) m_pHomePage->onRecvPacket(packet);
            break;
    }
}

// --- leaving ----------------------------------------------------------------------------------

void CMainMenu::Disconnect() {
    g_GameServerSocket.Open();
    MainScene().ChangeGameMode(GAME_MODE_LOGIN);
    CNotify::openMsgPopup(13);
}

void CMainMenu::Resume() {
    // Stopped first, so that the music starts from its beginning; with the sound option off it
    // stays silent.
    mp::Audio::instance().stopBackgroundMusic();
    if (g_STR_Option.m_nSound) mp::Audio::instance().playBackgroundMusic(BGM, true);
}

bool CMainMenu::closeFirstOpenPopup() {
    // The order of this list decides which popup goes first, and one press closes at most one. The
    // home page is missing here because onKeyReleased deals with it earlier.
    for (CPopupLayer* popup :
         std::initializer_list<CPopupLayer*>{static_cast<CPopupLayer*>(m_pOptions), m_pCharge, m_pChannelSelect,
                                             m_pGiftBox, m_pRanking, m_pShop, m_pBank, m_pLuckyDip, m_pRoulette}) {
        if (popup && popup->isVisible()) {
            // A popup may close itself on the key, and then nothing is left to do. If it is still
            // visible it is closed from outside, except for the two named below.
            if (popup->onBackButton() && !popup->isVisible()) return true;
            if (popup == m_pLuckyDip || popup == m_pRoulette) return true;  // they finish what they show
            closePopupAndTouch(popup);
            return true;
        }
    }
    return false;
}

void CMainMenu::onKeyReleased(mp::KeyCode key) {
    if (key != mp::KeyCode::Back) return;
    // While the high-low game is open, this screen leaves the key alone.
    if (m_pLowHigh && m_pLowHigh->IsOpen()) return;
    // On a friend page the player opened, Back just returns to the main page. If Back itself
    // opened it, the flag is set and the same press goes on to the exit question.
    if (friendPageShown()) {
        showPage(PAGE_MAIN);
        if (!m_bBackMovedTab) return;
    }
    if (m_pHomePage && m_pHomePage->isVisible()) {
        // The page gets the key first, for whatever it has open inside; false means that it did
        // not use it, and the page closes.
        if (!m_pHomePage->clickBackButton()) closePopupAndTouch(m_pHomePage);
        return;
    }
    if (closeFirstOpenPopup()) return;
    // The exit question is already up, so a further press must not open a second one.
    if (m_bExitAsked) return;
    // With nothing open, leaving takes two presses: the first sets the flag and moves to the
    // friend page, the second clears it, returns to the main page and asks.
    if (m_bBackMovedTab) {
        m_bBackMovedTab = false;
        showPage(PAGE_MAIN);
        openExitQuestion();
    } else {
        m_bBackMovedTab = true;
        showPage(PAGE_FRIEND);
    }
}

void CMainMenu::openExitQuestion() {
    m_bExitAsked = true;
    CNotify::RequestPopup(
        1, [this] { exitWithAdvertisement(); },
        [this] {
            // Cleared when the player declines, or Back could not bring up the question again.
            m_bExitAsked = false;
            setTouchEnabled(true);
        });
}

void CMainMenu::exitWithAdvertisement() {
    GetPlatformBridge().logEvent("IN-GAME", "GAMEPLAY_COUNT", mp::formatText("%d", g_nPlayGame).c_str());
    if (g_bBeginner)
        GetPlatformBridge().logEvent("IN-GAME", "SIGN_UP_PLAYCOUNT", mp::formatText("%d", g_nPlayGame).c_str());
    setTouchEnabled(false);
    mp::Texture* image = mp::TextureCache::instance().getTextureForKey(ADVERTISE_KEY);
    // The picture is present only if RecvAdvertise's load succeeded; without it the program ends
    // at once.
    if (!image) {
        mp::Director::instance().end();
        return;
    }
    const mp::Size window = mp::Director::instance().getWinSize();
    auto picture = MenuItemImage_createWithSpriteFrameName(nullptr, [](mp::MenuItem*) {
        GetPlatformBridge().getStore();
        GetPlatformBridge().openURL(g_strAdvUrl);
        mp::Director::instance().end();
    });
    // The item is created without an image of its own and gets the loaded picture here.
    picture->setNormalImage(mp::Sprite::createWithTexture(image).get());
    const mp::Vec2 scale = mp::Director::designScale(window);
    picture->setScale(scale.x, scale.y);
    // Starts with its centre half a window left of the screen and slides to the middle in a
    // quarter of a second, running slightly past it before settling.
    picture->setPosition(-window.width / 2, window.height / 2);
    picture->runAction(
        mp::EaseBackOut(mp::MoveTo::create(0.25, mp::Vec2(window.width / 2, window.height / 2)).get()).get());
    auto close = MenuItemImage_createWithSpriteFrameName("popup_btn_close_off.pvr.ccz", "popup_btn_close_on.pvr.ccz",
                                                         [](mp::MenuItem*) { mp::Director::instance().end(); });
    // Anchored at its top right corner, so the button keeps 10 points from both window edges
    // whatever its size.
    close->setAnchorPoint(mp::Vec2(1, 1));
    close->setPosition(window.width - 10, window.height - 10);
    auto menu = mp::Menu::create({picture.get(), close.get()});
    menu->setPosition(0, 0);
    menu->setName("ExitAdvertisement");
    // Hung on the main scene because the positions above are window coordinates, while the lobby
    // counts from the middle of the screen.
    MainScene().addChild(menu.get(), 127);
}

// --- web answers ------------------------------------------------------------------------------

void CMainMenu::RecvInviteSwitch(mp::HttpClient*, mp::HttpResponse* response) {
    // An answer that arrives after the lobby has been left must not change the global switch.
    if (MainScene().GetCurLayer() != this) return;
    std::unique_ptr<char[]> text;
    if (!NetUtil::takeTextAnswer(response, text)) return;
    // A failed request returns above and keeps the old value; an answer without text turns the
    // switch off.
    g_bInviteEnable = text && IsSwitchOn(text.get()) ? 1 : 0;
}

void CMainMenu::RecvRouletteSwitch(mp::HttpClient*, mp::HttpResponse* response) {
    // Same rule as for the invitation switch: the answer counts while this lobby is the current
    // screen.
    if (MainScene().GetCurLayer() != this) return;
    std::unique_ptr<char[]> text;
    if (!NetUtil::takeTextAnswer(response, text)) return;
    g_bGoldRouletteEnable = text && IsSwitchOn(text.get()) ? 1 : 0;
}

void CMainMenu::RecvAdvertise(mp::HttpClient*, mp::HttpResponse* response) {
    // No test for the current screen here: the result goes into a global and the texture cache and
    // touches no widget.
    std::unique_ptr<char[]> text;
    if (!NetUtil::takeTextAnswer(response, text)) return;
    stNoticeData advertise;
    bool hasAdvertise = false;
    if (!text || !ParseAdvertise(text.get(), advertise, hasAdvertise) || !hasAdvertise) return;
    g_strAdvUrl = advertise.linkurl;
    // The callback has nothing to do, as the purpose is to have the picture in the cache under
    // ADVERTISE_KEY, where exitWithAdvertisement looks for it.
    NetUtil::LoadImage(
        advertise.imgurl, ADVERTISE_KEY, this, [](mp::Texture*) {}, true);
}
