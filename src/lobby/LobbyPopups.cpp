/*
 * Builds the shop popup around a single page of heart products and turns a confirmed purchase into
 * a message to the social server. CPopupShop hands the page a function that switches the popup's
 * touch; the page turns it off while its question is open and on again with either answer. The
 * purchase's result is not awaited here, and closing is left to the callback given by the shop's
 * creator.
 */
#include "lobby/LobbyPopups.h"

#include <cstdio>
#include <cstring>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "app/popup/TabView.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "items/ItemFrame.h"
#include "net/MessageCatalogue.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";

}  // namespace

// --- heart shop -------------------------------------------------------------------------------

const CHeartShop::Product CHeartShop::m_tHeartData[6] = {
    {5101, 5, 5}, {5102, 11, 10}, {5103, 24, 20}, {5104, 39, 30}, {5105, 70, 50}, {5106, 150, 100},
};

mp::RefPtr<CHeartShop> CHeartShop::create(std::function<void(bool)> setShopTouch) {
    return mp::createNode<CHeartShop>(std::move(setShopTouch));
}

CHeartShop::CHeartShop(std::function<void(bool)> setShopTouch) : m_fnSetShopTouch(std::move(setShopTouch)) {}

bool CHeartShop::init() {
    if (!mp::Node::init()) return false;
    auto headline = mp::Label::createWithTTF("솔방이가 드리는 하트 대박세일찬스!!", kFontBold, 18);
    headline->setPosition(288, 800);
    addChild(headline.get());
    std::vector<mp::MenuItem*> items;
    // The items vector holds bare pointers, so these references keep the buttons alive until the
    // menu made below has taken them as children.
    std::vector<mp::RefPtr<mp::MenuItemSprite>> held;
    for (int i = 0; i < 6; ++i) {
        // Three columns by two rows, filled from the top left. Product 4 has column 1 and row 1,
        // which puts it at x = 125 + 163 = 288 and y = 620 - 287 = 333.
        const mp::Vec2 at(125 + static_cast<float>(i % 3) * 163, 620 - static_cast<float>(i / 3) * 287);
        char picture[32];
        std::snprintf(picture, sizeof picture, "item_heart%02d.pvr.ccz", i + 1);
        auto sprite = mp::Sprite::create(picture);
        sprite->setPosition(at);
        addChild(sprite.get());
        auto button = MenuItemImage_createWithSpriteFrameName("item_off.pvr.ccz", "item_on.pvr.ccz",
                                                              [this, i](mp::MenuItem*) { CallBackBuy(i); });
        button->setPosition(at);
        // The button's art is transparent, so the heart picture beneath stays visible while the
        // button takes the tap.
        button->setOpacity(0);
        items.push_back(button.get());
        held.push_back(button);
    }
    auto menu = mp::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu.get(), 1);
    return true;
}

void CHeartShop::CallBackBuy(int productIndex) {
    // Checked before the index reaches the six-entry table.
    if (productIndex < 0 || productIndex >= 6) return;
    // Copied by value, as the confirm action runs after this method has returned.
    const Product product = m_tHeartData[productIndex];
    if (m_fnSetShopTouch) m_fnSetShopTouch(false);
    // Hearts and gold are passed as pointers into the static table, which outlives the popup.
    // Product index 2, for example, asks about 24 hearts for 20 gold.
    CNotify::RequestPopup(
        3,
        [this, product] {
            if (m_fnSetShopTouch) m_fnSetShopTouch(true);
            // The message is packed by hand: own id in bytes 0 to 7, product id in 8 to 11. A
            // plain struct of the two would normally be padded to 16 bytes.
            uint8_t body[12];
            const int64_t ownId = g_STR_MyInfo.m_llUserID;
            std::memcpy(body, &ownId, 8);
            std::memcpy(body + 8, &product.productId, 4);
            SendToSocialServer(FN_CS_REQ_BUY_ITEM, body, sizeof body);
            char label[32];
            std::snprintf(label, sizeof label, "하트구매(%u)", static_cast<unsigned>(product.productId));
            GetPlatformBridge().logEvent("MENU", "GOLD_USE", label);
        },
        [this] {
            if (m_fnSetShopTouch) m_fnSetShopTouch(true);
        },
        &m_tHeartData[productIndex].hearts, &m_tHeartData[productIndex].gold);
}

mp::RefPtr<CPopupShop> CPopupShop::create(CloseCallback onClose) {
    return mp::createNode<CPopupShop>(std::move(onClose));
}

CPopupShop::CPopupShop(CloseCallback onClose) : m_fnClose(std::move(onClose)) {}

bool CPopupShop::init() {
    if (!CPopupLayer::init()) return false;
    items::AddStoreFrame(this, "store_ttl.pvr.ccz", "store_tip_bg.pvr.ccz", [this] {
        if (m_fnClose) m_fnClose();
    });
    // The heart shop is the shop's one tab.
    auto page = mp::createNode<CTabLayer>();
    // The page cannot reach the popup's touch itself; this function lets it silence the whole shop
    // while the purchase question is up.
    auto hearts = CHeartShop::create([this](bool on) { setTouchEnabled(on); });
    page->addChild(hearts.get());
    m_pHeartPage = hearts.get();
    auto tabs = CTabView::create(page.get());
    tabs->setButtonImages(TAB_HEART, "store_tab02_off.pvr.ccz", "store_tab02_on.pvr.ccz");
    items::PlaceTabs(tabs.get(), mp::Vec2(46, 814));
    addChild(tabs.get(), 1);
    m_pTabs = tabs.get();
    return true;
}

void CPopupShop::openPopup(int) {
    // Every caller's tab is the heart shop: the shop holds no other.
    m_nTab = TAB_HEART;
    // The tab is selected before the popup opens, so the page is in place when it appears.
    m_pTabs->SelectCallback(nullptr, TAB_HEART);
    CPopupLayer::openPopup();
}

bool CPopupShop::onBackButton() {
    // A hidden shop refuses the key, leaving it to whatever else is on screen. A visible one takes
    // it and relies on m_fnClose for the closing.
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
