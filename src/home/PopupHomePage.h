#pragma once
// A player's home page: the profile, photo album, guestbook and badge tabs, opened by the lobby
// (the own page, or another player's from a player icon). The lobby creates it on the first
// profile (2001), fills it with setProfileData, opens it on the presence state (20030) and hands
// it every answer of the home page.
#include <cstdint>
#include <functional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "home/HomeRecords.h"
#include "home/ProfilePage.h"
#include "net/Packet.h"

namespace mp {
class LayerColor;
class Sprite;
class Texture;
}  // namespace mp

class CTabView;
class CPhotoPage;
class CBoardPage;
class CPopupBoardMsgCompose;
class CPopupEdit;
class CPopupPhotoToolSelect;
class CPopupSelect;
class CBadgePage;
class CPopupBadgeShop;
class CPopupBag;

class CPopupHomePage : public CPopupLayer {
public:
    static constexpr float TOAST_SECONDS = 3.0f;
    static constexpr int TAB_PROFILE = 0;
    static constexpr int TAB_PHOTO = 1;
    static constexpr int TAB_BOARD = 2;
    static constexpr int TAB_BADGE = 3;

    // What the home page asks of the lobby.
    struct Actions {
        std::function<void()> close;
        // Invite the visited player through the lobby's invitation flow.
        std::function<void(int64_t userId, int64_t money, const std::string& nickname, int32_t allowInvite)> invite;
        // Close the home page and open the lobby's shop.
        std::function<void()> openShop;
        // Open another player's home page (a badge's giver).
        std::function<void(int64_t userId)> visit;
        // The own nickname changed (the lobby's label shows it).
        std::function<void(const std::string& nickname)> nicknameChanged;
    };

    static mp::RefPtr<CPopupHomePage> create(Actions actions);
    explicit CPopupHomePage(Actions actions);
    bool init() override;

    void setProfileData(const _tagRetVisitUserInfo* info);
    void setUserState(eUserState state);
    // The user data (20023): the badge shop's balances.
    void setAsset(long long money, int gold);
    void openPopup() override;
    // The answers the lobby passes on; false for a message that is not the home page's.
    bool onRecvPacket(_TPacket* packet);
    // Closes the first open popup of the home page; false when none was open.
    bool clickBackButton();
    bool onBackButton() override;
    mp::Sprite* getProfileSprite() const { return m_pTitle; }

    void CallBackOpenPopupBoardMsgCompose(mp::Node* sender, int kind);
    void CallBackClosePopupBoardMsgCompose();
    // The photo viewer over the home page.
    void showPhoto(mp::Texture* photo, int index, bool liked, int likes);
    // The lobby's channel choice in its invitation variant, held inside the page so that it
    // opens over the page and Back closes it first.
    void setInvitationPopup(CPopupLayer* popup);
    CPopupLayer* invitationPopup() const { return m_pInvite; }
    // The tabs and the close button take touches (off while a popup of the page is open).
    void setContentTouch(bool on);
    bool contentTouch() const { return m_bContentTouch; }

    int64_t userId() const { return m_llUserID; }
    E_HOMEPAGE_PERMISSIONS permission() const { return m_ePermission; }
    const std::string& nickname() const { return m_strNickname; }
    int32_t state() const { return m_nState; }
    // How many profiles (2001) the page was filled with.
    int32_t profileCount() const { return m_nProfiles; }
    int32_t stateCount() const { return m_nStates; }
    CProfilePage* profilePage() const { return m_pProfile; }
    CPhotoPage* photoPage() const { return m_pPhoto; }
    CBoardPage* boardPage() const { return m_pBoard; }
    CTabView* tabs() const { return m_pTabs; }
    CPopupEdit* editor() const { return m_pEdit; }
    CPopupBoardMsgCompose* composer() const { return m_pCompose; }
    CPopupSelect* reportSelect() const { return m_pReportSelect; }
    CPopupPhotoToolSelect* toolSelect() const { return m_pToolSelect; }
    CBadgePage* badgePage() const { return m_pBadges; }
    CPopupBadgeShop* badgeShop() const { return m_pBadgeShop; }
    CPopupBag* bag() const { return m_pBag; }
    mp::Node* photoViewer() const { return m_pViewer; }
    mp::Sprite* photoTabBadge() const { return m_pPhotoNew; }
    mp::Sprite* boardTabBadge() const { return m_pBoardNew; }

private:
    void closeHomePage();
    void openShop();
    void report(int reason);
    void openToolSelect(std::function<void(int tool)> onSelect);
    void closePopupAndTouch(CPopupLayer* popup);

    Actions m_actions;
    int64_t m_llUserID = 0;
    int64_t m_llMoney = 0;
    int32_t m_nAllowInvite = 0;
    int32_t m_nState = 0;
    int32_t m_nProfiles = 0;
    int32_t m_nStates = 0;
    int32_t m_nLocation = 0;
    E_HOMEPAGE_PERMISSIONS m_ePermission = HOMEPAGE_OTHER;
    std::string m_strNickname;
    std::string m_strGreeting;

    mp::Sprite* m_pTitle = nullptr;
    CTabView* m_pTabs = nullptr;
    CProfilePage* m_pProfile = nullptr;
    CPhotoPage* m_pPhoto = nullptr;
    CBoardPage* m_pBoard = nullptr;
    mp::Sprite* m_pPhotoNew = nullptr;
    mp::Sprite* m_pBoardNew = nullptr;
    CPopupSelect* m_pReportSelect = nullptr;
    CPopupBoardMsgCompose* m_pCompose = nullptr;
    CPopupEdit* m_pEdit = nullptr;
    CPopupPhotoToolSelect* m_pToolSelect = nullptr;
    CBadgePage* m_pBadges = nullptr;
    CPopupBadgeShop* m_pBadgeShop = nullptr;
    CPopupBag* m_pBag = nullptr;
    mp::Node* m_pViewer = nullptr;
    CPopupLayer* m_pInvite = nullptr;
    mp::Node* m_pCloseMenu = nullptr;
    bool m_bContentTouch = true;
};
