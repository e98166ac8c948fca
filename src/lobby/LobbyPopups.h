#pragma once
// The lobby's popups that are not the channel choice: the shop with its heart page, the
// stand-in layers of the popups later parts of the lobby bring (gift box, free charge, lucky
// dip, roulette, attendance, ranking, the shop's other tabs, the high-low game), and a small
// home page (nickname, money, and the invitation button as the player's presence allows).
#include <functional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "lobby/LobbyRecords.h"

namespace mp {
class Label;
class MenuItemSprite;
}  // namespace mp

// A popup that says what it stands for and closes with its button or Back.
class CStandInPopup : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    static mp::RefPtr<CStandInPopup> create(std::string what, CloseCallback onClose);
    CStandInPopup(std::string what, CloseCallback onClose);
    bool init() override;
    bool onBackButton() override;
    const std::string& what() const { return m_strWhat; }

private:
    std::string m_strWhat;
    CloseCallback m_fnClose;
};

// The shop's heart page: six products bought with gold (request popup 3, then 1016).
class CHeartShop : public mp::Node {
public:
    struct Product {
        int32_t productId;
        int32_t hearts;
        int32_t gold;
    };
    static const Product m_tHeartData[6];

    static mp::RefPtr<CHeartShop> create(std::function<void(bool)> setShopTouch);
    explicit CHeartShop(std::function<void(bool)> setShopTouch);
    bool init() override;
    void CallBackBuy(int productIndex);

private:
    std::function<void(bool)> m_fnSetShopTouch;
};

// The shop: the heart page (tab 0); the other tabs are a stand-in until the item shop lands.
class CPopupShop : public CPopupLayer {
public:
    static constexpr int TAB_HEART = 0;
    using CloseCallback = std::function<void()>;
    static mp::RefPtr<CPopupShop> create(CloseCallback onClose);
    explicit CPopupShop(CloseCallback onClose);
    bool init() override;
    using CPopupLayer::openPopup;
    void openPopup(int tab);
    bool onBackButton() override;
    int tab() const { return m_nTab; }

private:
    CloseCallback m_fnClose;
    mp::Node* m_pHeartPage = nullptr;
    mp::Label* m_pOtherTabs = nullptr;
    int m_nTab = TAB_HEART;
};

// The home page of a player, as far as the lobby needs it now: nickname, money, and the
// invitation button (enabled when 20030 says the player is in the lobby with invitations on).
class CPopupHomePage : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    using InviteCallback = std::function<void(const _tagNewUserListInfo& target, int32_t allowInvite)>;
    static mp::RefPtr<CPopupHomePage> create(CloseCallback onClose, InviteCallback onInvite);
    CPopupHomePage(CloseCallback onClose, InviteCallback onInvite);
    bool init() override;

    // 2001: the profile (id at 0, money at 8, nickname EUC-KR at 60, invitation option at 228).
    void setProfile(const uint8_t* body, size_t size);
    // 20030: the player's state 1..5.
    void setState(int32_t state);
    bool onBackButton() override;

    int64_t userId() const { return m_tTarget.m_llUserID; }
    int32_t state() const { return m_nState; }
    bool inviteEnabled() const;

private:
    CloseCallback m_fnClose;
    InviteCallback m_fnInvite;
    _tagNewUserListInfo m_tTarget{};
    int32_t m_nAllowInvite = 0;
    int32_t m_nState = 0;
    mp::Label* m_pNickname = nullptr;
    mp::Label* m_pMoney = nullptr;
    mp::MenuItemSprite* m_pInvite = nullptr;
    mp::MenuItemSprite* m_pMatch = nullptr;
};
