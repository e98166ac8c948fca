#pragma once
// The lobby (screen modes 3 and 4): the player's summary, the top bar, the main page with the
// channel's players and the quick start, the friend page, and every popup of the lobby. It
// takes every message that arrives while it is the current screen and leaves only by asking
// the root scene for another mode: quick start (8), an accepted invitation (10), the own
// invitation accepted (9), a lost connection (2).
#include <cstdint>
#include <string>

#include "app/InviteRecord.h"
#include "app/ParentLayer.h"
#include "app/RankLevelView.h"
#include "lobby/LobbyRecords.h"

namespace mp {
class HttpClient;
class HttpResponse;
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace mp

class CTabView;
class CUserListPage;
class CFriendListPage;
class CPopupChannelSelect;
class CPopupShop;
class CPopupHomePage;
class CPopupGiftBox;
class CLowHigh;
class CPopupBank;
class CPopupCharge;
class CPopupLuckyDip;
class CPopupRoulette;
class CPopupRanking;
class CPresence;

class CMainMenu : public CParentLayer {
public:
    static constexpr float RETRY_SECONDS = 3.0f;
    static constexpr float TOAST_SECONDS = 3.0f;
    static constexpr float HOME_PAGE_TIMEOUT = 3.0f;
    static constexpr float GIFT_TIMEOUT = 5.0f;
    static constexpr float RANKING_TIMEOUT = 15.0f;
    static constexpr float NOTICE_WATCH_SECONDS = 0.25f;
    // The lobby waits this long for the attendance answer before it takes touches again.
    static constexpr float ATTENDANCE_WAIT_SECONDS = 10.0f;
    static constexpr int64_t LOW_MONEY = 7000;
    static constexpr int64_t LOW_HIGH_MONEY = 1000000;
    static constexpr int64_t INVITE_MONEY = 200000;
    static constexpr const char* BGM = "Effect/Effect_Bg_Main.ogg";
    static constexpr const char* TOAST_NO_MONEY = "게임을 진행하기 위한 금액이 부족합니다!\n충전소를 이용해 주세요!";
    static constexpr const char* TOAST_NO_CHANNEL = "먼저 채널에 입장해 주세요!";
    static constexpr const char* TOAST_RETRY = "다시 시도해 주세요.";
    static constexpr const char* ADVERTISE_KEY = "_ADVERTISE_IMAGE";

    CMainMenu();
    ~CMainMenu() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    void OnRecvPacket(_TPacket* packet) override;
    void Disconnect() override;
    void Resume() override;
    void onKeyReleased(mp::KeyCode key) override;
    void setTouchEnabled(bool enabled) override;
    // Whether the screen under the popups takes touches now.
    bool isScreenTouchable() const;

    // Lobby operations.
    void CallBackStart();
    void FN_CG_REQ_JOIN_CHANNEL(int index);
    void CallBackChannelSelect(int index);
    void openChannelSelect();
    void openHomePage(const _tagNewUserListInfo& target);
    void CallBackOpenShop(int tab);
    void CallBackLowHigh();
    void CallBackLowHighClose();
    void CallBackOpenRoulette();
    void CallBackCloseRoulette();
    void CallBackOpenCharge();
    // The gift button: the gift box with a fresh list (5-s time-out); the 3-s repeat ends.
    void openGiftBox();
    void SendCheckAttend();
    // The friend page's gift box: 1042 with at least 5 points (at most once in 3 s).
    void CallBackOpenLuckyDip();
    // The own home page's bank button: asks for the bank state; 2023 opens the bank.
    void CallBackOpenBank();
    void TimeOut();
    // Sends an invitation to the player whose home page is open (the home page's button).
    void InviteToPlay(const _tagNewUserListInfo& target, int32_t allowInvite);
    // A push invitation for this player (the shell's entry point calls it through the lobby).
    void ReceivePushInvitation(int64_t inviterId, int64_t invitedId, int32_t channelId, const std::string& nickname);

    // What the lobby holds, for its tests.
    int currentChannel() const { return m_nCurrentChannel; }
    int requestedChannel() const { return m_nRequestChannel; }
    bool exitAsked() const { return m_bExitAsked; }
    bool friendPageShown() const;
    CUserListPage* userListPage() const { return m_pUserList; }
    CFriendListPage* friendListPage() const { return m_pFriendList; }
    CPopupChannelSelect* channelPopup() const { return m_pChannelSelect; }
    CPopupShop* shopPopup() const { return m_pShop; }
    CPopupHomePage* homePage() const { return m_pHomePage; }
    CPopupCharge* chargePopup() const { return m_pCharge; }
    CPopupBank* bankPopup() const { return m_pBank; }
    CPopupRoulette* roulettePopup() const { return m_pRoulette; }
    CPopupLuckyDip* luckyDipPopup() const { return m_pLuckyDip; }
    CPresence* attendanceBoard() const { return m_pAttendance; }
    CPopupRanking* rankingPopup() const { return m_pRanking; }
    CPopupGiftBox* giftBox() const { return m_pGiftBox; }
    CLowHigh* lowHighLayer() const { return m_pLowHigh; }

private:
    void buildScreen();
    void buildSummary(mp::Node* board);
    void buildPopups();
    void refreshSummary();
    void showPage(int page);
    void closePopupAndTouch(mp::Node* popup);
    bool closeFirstOpenPopup();
    // A popup of the lobby (its home page included) is open over the screen.
    bool anyPopupOpen() const;
    // The screen takes touches again unless a popup is still open over it.
    void touchUnlessPopupOpen();
    void openExitQuestion();
    void exitWithAdvertisement();
    void requestLists();
    // The first entry's notices: once none is left, touch comes back and attendance is asked.
    void noticesClosed();

    void onJoinChannel(_TPacket* packet);
    void onUserData(_TPacket* packet);
    void onInvite(_TPacket* packet);
    void onInviteResult(_TPacket* packet);
    void openInvitation(const _tagInviteGame& invitation);
    void answerInvitation(bool accept);
    void refuseInvitation(int64_t inviterId);
    void onVisitUser(_TPacket* packet);
    void onRanking(_TPacket* packet);
    void sendRankingRequest(int32_t msgId, int32_t kind);
    void onLuckyDip(_TPacket* packet);
    void onAttendance(_TPacket* packet);
    // The invitation variant of the channel choice chose `index` for m_tInviteTarget.
    void inviteWithChannel(int index);

    void RecvInviteSwitch(mp::HttpClient* client, mp::HttpResponse* response);
    void RecvRouletteSwitch(mp::HttpClient* client, mp::HttpResponse* response);
    void RecvAdvertise(mp::HttpClient* client, mp::HttpResponse* response);

    int m_nCurrentChannel = -1;
    int m_nRequestChannel = -1;
    bool m_bExitAsked = false;
    bool m_bBackMovedTab = false;
    bool m_bBuilt = false;
    bool m_bNoticesClosed = false;                 // the first entry's notices are gone and attendance was asked
    _tagNewUserListInfo m_tInviteTarget{};         // the player being invited
    CPopupChannelSelect* m_pHomeInvite = nullptr;  // the invitation's channel choice on a home page

    mp::Node* m_pContent = nullptr;  // everything but the popups
    CTabView* m_pTabs = nullptr;
    CUserListPage* m_pUserList = nullptr;
    CFriendListPage* m_pFriendList = nullptr;
    mp::MenuItemSprite* m_pTabMain = nullptr;
    mp::MenuItemSprite* m_pTabFriend = nullptr;
    mp::Sprite* m_pGiftNew = nullptr;
    mp::Label* m_pMoney = nullptr;
    mp::Label* m_pGold = nullptr;
    RankLevelView m_tRankLevel;
    mp::Label* m_pHeartCount = nullptr;
    mp::Label* m_pHeartTimer = nullptr;

    CPopupChannelSelect* m_pChannelSelect = nullptr;
    CPopupShop* m_pShop = nullptr;
    CPopupHomePage* m_pHomePage = nullptr;
    CPopupGiftBox* m_pGiftBox = nullptr;
    CPopupCharge* m_pCharge = nullptr;
    CPopupLuckyDip* m_pLuckyDip = nullptr;
    CPopupRoulette* m_pRoulette = nullptr;
    CPresence* m_pAttendance = nullptr;
    CLowHigh* m_pLowHigh = nullptr;
    CPopupRanking* m_pRanking = nullptr;
    CPopupBank* m_pBank = nullptr;
    // The ranking's fetch chain is followed until its time-out.
    bool m_bRankingChain = false;
    bool m_bLuckyDipLocked = false;
    mp::Node* m_pOptions = nullptr;
};
