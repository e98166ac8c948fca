#include "lobby/LobbyPopups.h"

#include <cstdio>
#include <cstring>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";

// A dark full-screen shade with a board in the middle: what every lobby popup starts with.
mp::Sprite* AddBoard(mp::Node* popup, const char* board) {
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, mp::Director::kDesignSize);
    popup->addChild(shade.get());
    auto sprite = mp::Sprite::create(board);
    sprite->setPosition(288, 512);
    popup->addChild(sprite.get());
    return sprite.get();
}

mp::Menu* AddCloseButton(mp::Node* popup, std::function<void()> onClose, mp::Vec2 at = mp::Vec2(530, 900)) {
    auto close = MenuItemImage_createWithSpriteFrameName("btn_close_off.pvr.ccz", "btn_close_on.pvr.ccz",
                                                         [onClose = std::move(onClose)](mp::MenuItem*) {
                                                             if (onClose) onClose();
                                                         });
    close->setPosition(at);
    auto menu = mp::Menu::create({close.get()});
    menu->setPosition(0, 0);
    popup->addChild(menu.get(), 5);
    return menu.get();
}

}  // namespace

// --- stand-ins --------------------------------------------------------------------------------

mp::RefPtr<CStandInPopup> CStandInPopup::create(std::string what, CloseCallback onClose) {
    return mp::createNode<CStandInPopup>(std::move(what), std::move(onClose));
}

CStandInPopup::CStandInPopup(std::string what, CloseCallback onClose)
    : m_strWhat(std::move(what)), m_fnClose(std::move(onClose)) {}

bool CStandInPopup::init() {
    if (!CPopupLayer::init()) return false;
    AddBoard(this, "Popup_Board_L.pvr.ccz");
    auto caption = mp::Label::createWithTTF(m_strWhat + "\n준비 중입니다", kFontBold, 24, mp::Size(360, 0),
                                            mp::TextHAlign::Center);
    caption->setPosition(288, 530);
    addChild(caption.get(), 1);
    AddCloseButton(
        this,
        [this] {
            if (m_fnClose) m_fnClose();
        },
        mp::Vec2(460, 700));
    return true;
}

bool CStandInPopup::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}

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
    std::vector<mp::RefPtr<mp::MenuItemSprite>> held;
    for (int i = 0; i < 6; ++i) {
        const mp::Vec2 at(125 + static_cast<float>(i % 3) * 163, 620 - static_cast<float>(i / 3) * 287);
        char picture[32];
        std::snprintf(picture, sizeof picture, "item_heart%02d.pvr.ccz", i + 1);
        auto sprite = mp::Sprite::create(picture);
        sprite->setPosition(at);
        addChild(sprite.get());
        auto button = MenuItemImage_createWithSpriteFrameName("item_off.pvr.ccz", "item_on.pvr.ccz",
                                                              [this, i](mp::MenuItem*) { CallBackBuy(i); });
        button->setPosition(at);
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
    if (productIndex < 0 || productIndex >= 6) return;
    const Product product = m_tHeartData[productIndex];
    if (m_fnSetShopTouch) m_fnSetShopTouch(false);
    CNotify::RequestPopup(
        3,
        [this, product] {
            if (m_fnSetShopTouch) m_fnSetShopTouch(true);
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
    AddBoard(this, "hompy_popup_bg.pvr.ccz");
    auto hearts = CHeartShop::create([this](bool on) { setTouchEnabled(on); });
    addChild(hearts.get(), 1);
    m_pHeartPage = hearts.get();
    auto others = mp::Label::createWithTTF("아이템 상점은 준비 중입니다", kFontBold, 20);
    others->setPosition(288, 512);
    others->setVisible(false);
    addChild(others.get(), 1);
    m_pOtherTabs = others.get();
    AddCloseButton(this, [this] {
        if (m_fnClose) m_fnClose();
    });
    return true;
}

void CPopupShop::openPopup(int tab) {
    m_nTab = tab;
    m_pHeartPage->setVisible(tab == TAB_HEART);
    m_pOtherTabs->setVisible(tab != TAB_HEART);
    CPopupLayer::openPopup();
}

bool CPopupShop::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
