#pragma once
// The badge shop: a present for the player whose home page is open, a premium badge paid in
// gold or a common badge paid in game money. The client shows the catalogue, checks the price
// against its own funds and asks (1008); the server takes the funds and delivers the present.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/popup/BadgeData.h"
#include "app/popup/PopupLayer.h"
#include "app/popup/TabView.h"
#include "items/ItemWidgets.h"

namespace mp {
class Label;
class Menu;
class MenuItemSprite;
class ScrollView;
class Sprite;
}  // namespace mp

class CTabView;

// A badge of a shop page: its picture and kind icon, the selection frame while selected.
class CBadgeShopItem : public items::CSelectableItem {
public:
    using SelectCallback = std::function<void(const stBadgeData&)>;
    static constexpr float WIDTH = 112;
    static constexpr float HEIGHT = 117;
    CBadgeShopItem(const stBadgeData& data, SelectCallback onSelect, CSelectableItem*& selectedSlot);
    bool init() override;
    // Selects the item (nothing when it is selected already) and fills the page's panel.
    void CallBackClick(mp::Node* sender);
    const stBadgeData& data() const { return m_tData; }

private:
    stBadgeData m_tData;
    SelectCallback m_fnSelect;
};

class CBadgeShopPremiumItem : public CBadgeShopItem {
public:
    static mp::RefPtr<CBadgeShopPremiumItem> create(const stBadgeData& data, SelectCallback onSelect);
    CBadgeShopPremiumItem(const stBadgeData& data, SelectCallback onSelect);
    static CBadgeShopPremiumItem* getSelect();
    static void Unselect();

private:
    static CSelectableItem* s_pSelected;
};

class CBadgeShopCommonItem : public CBadgeShopItem {
public:
    static mp::RefPtr<CBadgeShopCommonItem> create(const stBadgeData& data, SelectCallback onSelect);
    CBadgeShopCommonItem(const stBadgeData& data, SelectCallback onSelect);
    static CBadgeShopCommonItem* getSelect();
    static void Unselect();

private:
    static CSelectableItem* s_pSelected;
};

// What a shop page asks of its popup.
struct BadgeShopActions {
    // Close the badge shop and the home page, open the lobby's shop.
    std::function<void()> openShop;
};

// The part both pages share: the grid, the description panel, the balance and the present button.
class CBadgeShopPage : public CTabLayer {
public:
    CBadgeShopPage(bool premium, BadgeShopActions actions);
    bool init() override;
    void setUser(long long receiverId, const char* nickname);
    // The tab view shows the page: its first item is clicked, the grid scrolls to the top.
    void SelectCallback() override;
    void UnselectCallback() override;
    void CallBackItemSelect(const stBadgeData& badge);
    void CallBackItemBuy(mp::Node* sender);

    long long receiverId() const { return m_llReceiverID; }
    const std::string& nickname() const { return m_strNickname; }
    CBadgeShopItem* item(size_t index) const { return index < m_vItems.size() ? m_vItems[index] : nullptr; }
    size_t itemCount() const { return m_vItems.size(); }
    mp::Label* nameLabel() const { return m_pName; }
    mp::Label* descriptionLabel() const { return m_pDescription; }
    mp::Label* extraLabel() const { return m_pExtra; }
    mp::Label* useTimeLabel() const { return m_pUseTime; }
    mp::Sprite* useTimeIcon() const { return m_pUseTimeIcon; }
    mp::Label* priceLabel() const { return m_pPrice; }
    mp::Label* balanceLabel() const { return m_pBalance; }
    mp::ScrollView* scrollView() const { return m_pScroll; }

protected:
    CBadgeShopItem* selected() const;
    // Asks for the present with request popup 7; the page's touch comes back with either answer.
    void confirmPresent(const stBadgeData& badge);

    bool m_bPremium;
    BadgeShopActions m_actions;
    long long m_llReceiverID = 0;
    std::string m_strNickname;
    long long m_llMoney = 0;
    int m_nGold = 0;
    mp::ScrollView* m_pScroll = nullptr;
    std::vector<CBadgeShopItem*> m_vItems;
    CBadgeShopItem* m_pFirstItem = nullptr;
    mp::Label* m_pName = nullptr;
    mp::Label* m_pDescription = nullptr;
    mp::Label* m_pExtra = nullptr;
    mp::Sprite* m_pUseTimeIcon = nullptr;
    mp::Label* m_pUseTime = nullptr;
    mp::Label* m_pPrice = nullptr;
    mp::Label* m_pBalance = nullptr;
};

class CBadgeShopPremium : public CBadgeShopPage {
public:
    static mp::RefPtr<CBadgeShopPremium> create(BadgeShopActions actions);
    explicit CBadgeShopPremium(BadgeShopActions actions) : CBadgeShopPage(true, std::move(actions)) {}
    void setCash(int gold);
};

class CBadgeShopCommon : public CBadgeShopPage {
public:
    static mp::RefPtr<CBadgeShopCommon> create(BadgeShopActions actions);
    explicit CBadgeShopCommon(BadgeShopActions actions) : CBadgeShopPage(false, std::move(actions)) {}
    void setMoney(long long money);
};

class CPopupBadgeShop : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    static constexpr int TAB_PREMIUM = 0;
    static constexpr int TAB_COMMON = 1;
    // `onClose` closes the shop (the home page's touch comes back); `openShop` closes the shop
    // and the home page and opens the lobby's shop (too little gold).
    static mp::RefPtr<CPopupBadgeShop> create(CloseCallback onClose, std::function<void()> openShop);
    CPopupBadgeShop(CloseCallback onClose, std::function<void()> openShop);
    bool init() override;
    using CPopupLayer::openPopup;
    // Re-targets both pages at the visited player and shows the premium tab.
    void openPopup(long long receiverId, const char* nickname);
    // The balances of the pages (the user data the home page passes on).
    void setAsset(long long money, int gold);
    bool onBackButton() override;

    CBadgeShopPremium* premiumPage() const { return m_pPremium; }
    CBadgeShopCommon* commonPage() const { return m_pCommon; }
    CTabView* tabs() const { return m_pTabs; }

private:
    CloseCallback m_fnClose;
    std::function<void()> m_fnOpenShop;
    CTabView* m_pTabs = nullptr;
    CBadgeShopPremium* m_pPremium = nullptr;
    CBadgeShopCommon* m_pCommon = nullptr;
};
