#include "lobby/LobbyPopups.h"

#include <cstdio>
#include <cstring>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";

// A dark full-screen shade with a board in the middle: what every lobby popup starts with.
mp::Sprite* AddBoard(mp::Node* popup, const char* board) {
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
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

// --- home page ----------------------------------------------------------------------------------

mp::RefPtr<CPopupHomePage> CPopupHomePage::create(CloseCallback onClose, InviteCallback onInvite) {
    return mp::createNode<CPopupHomePage>(std::move(onClose), std::move(onInvite));
}

CPopupHomePage::CPopupHomePage(CloseCallback onClose, InviteCallback onInvite)
    : m_fnClose(std::move(onClose)), m_fnInvite(std::move(onInvite)) {}

bool CPopupHomePage::init() {
    if (!CPopupLayer::init()) return false;
    AddBoard(this, "hompy_popup_bg.pvr.ccz");
    auto title = mp::Sprite::create("minihompy_ttl.pvr.ccz");
    title->setPosition(288, 905);
    addChild(title.get(), 1);
    auto nickname = mp::Label::createWithTTF("", kFontBold, 22);
    nickname->setPosition(288, 700);
    addChild(nickname.get(), 1);
    m_pNickname = nickname.get();
    auto money = mp::Label::createWithTTF("", kFontBold, 18);
    money->setPosition(288, 650);
    addChild(money.get(), 1);
    m_pMoney = money.get();
    auto invite = MenuItemImage_createWithSpriteFrameName("btn_match01_off.pvr.ccz", nullptr, "btn_match02_off.pvr.ccz",
                                                          [this](mp::MenuItem*) {
                                                              if (m_fnInvite) m_fnInvite(m_tTarget, m_nAllowInvite);
                                                          });
    invite->setPosition(288, 500);
    auto match = MenuItemImage_createWithSpriteFrameName("btn_match00_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnInvite) m_fnInvite(m_tTarget, m_nAllowInvite);
    });
    match->setPosition(288, 500);
    match->setVisible(false);
    auto menu = mp::Menu::create({invite.get(), match.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    m_pInvite = invite.get();
    m_pMatch = match.get();
    AddCloseButton(this, [this] {
        if (m_fnClose) m_fnClose();
    });
    return true;
}

void CPopupHomePage::setProfile(const uint8_t* body, size_t size) {
    if (!body || size < 240) return;
    m_tTarget = _tagNewUserListInfo{};
    std::memcpy(&m_tTarget.m_llUserID, body, 8);
    std::memcpy(&m_tTarget.m_llMoney, body + 8, 8);
    char euckr[33] = {};
    std::memcpy(euckr, body + 60, 32);
    char utf8[sizeof m_tTarget.m_szNickName] = {};
    EUCKRtoUTF8(euckr, utf8, static_cast<int>(sizeof utf8));
    std::memcpy(m_tTarget.m_szNickName, utf8, sizeof utf8);
    m_tTarget.m_szNickName[sizeof m_tTarget.m_szNickName - 1] = '\0';
    std::memcpy(&m_nAllowInvite, body + 228, 4);
    m_pNickname->setString(m_tTarget.m_szNickName);
    m_pMoney->setString(popup::MoneyText(m_tTarget.m_llMoney) + "냥");
}

void CPopupHomePage::setState(int32_t state) {
    m_nState = state;
    const bool own = m_tTarget.m_llUserID == g_STR_MyInfo.m_llUserID;
    m_pMatch->setVisible(!own && state == 5);
    m_pInvite->setVisible(!own && state != 5);
    m_pInvite->setEnabled(state == 1);
}

bool CPopupHomePage::inviteEnabled() const {
    return (m_pInvite->isVisible() && m_pInvite->isEnabled()) || m_pMatch->isVisible();
}

bool CPopupHomePage::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
