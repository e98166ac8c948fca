#pragma once
// The lobby's shop with its heart page.
#include <functional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "lobby/LobbyRecords.h"

namespace mp {
class Label;
class MenuItemSprite;
}  // namespace mp

// A popup that says what it stands for and closes with its button or Back.
class CTabView;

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

// The shop: the frame of the item popups around the heart page, its one tab.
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
    CTabView* m_pTabs = nullptr;
    int m_nTab = TAB_HEART;
};
