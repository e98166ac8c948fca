#pragma once
// The lobby's popups that are not the channel choice: the shop with its heart page, the
// stand-in layers of the popups later parts of the lobby bring (gift box, free charge, lucky
// dip, roulette, attendance, ranking, the shop's other tabs, the high-low game).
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
