/*
 * Runs the shop in which a player buys a badge as a present for another player. The popup holds
 * two tab pages, premium badges paid in gold and common ones paid in money, and hands both the
 * receiver and the balances when it opens. A click on a grid item records it as the selection of
 * its class and fills the page's description panel. The present button reads that selection,
 * checks the balance the page holds, asks for confirmation and then sends the request. Balances
 * are not reduced here; new values come in through setAsset.
 */
#include "items/BadgeShop.h"

#include <cstdio>
#include <cstring>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "items/ItemCatalogue.h"
#include "items/ItemFrame.h"
#include "items/ItemText.h"
#include "net/MessageCatalogue.h"

namespace {

constexpr float kGridWidth = 482;
constexpr float kGridHeight = 453;
constexpr float kGap = 10;
constexpr int kColumns = 4;
const mp::Color3B kYellow{255, 246, 0};

}  // namespace

// --- items -------------------------------------------------------------------------------------

CBadgeShopItem::CBadgeShopItem(const stBadgeData& data, SelectCallback onSelect, CSelectableItem*& selectedSlot)
    : CSelectableItem(selectedSlot), m_tData(data), m_fnSelect(std::move(onSelect)) {}

// The children are stacked by z order: the clickable background at 0, the picture at 1, the kind
// icon at 2 and the selection frame at 3, so the frame lies over the rest once it is shown. Badge
// 3 of kind 2 uses badge0003.pvr.ccz and ico_badge_kind02.pvr.ccz.
bool CBadgeShopItem::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(WIDTH, HEIGHT));
    auto background = MenuItemImage_createWithSpriteFrameName("item_badge_bg.pvr.ccz",
                                                              [this](mp::MenuItem*) { CallBackClick(this); });
    background->setPosition(WIDTH / 2, HEIGHT / 2);
    auto menu = mp::Menu::create({background.get()});
    menu->setPosition(0, 0);
    addChild(menu.get());
    auto picture = mp::Sprite::create(mp::formatText("badge%04d.pvr.ccz", m_tData.m_nBadgeID));
    picture->setAnchorPoint(mp::Vec2(0, 0));
    picture->setPosition(11, 17);
    addChild(picture.get(), 1);
    auto kind = mp::Sprite::create(mp::formatText("ico_badge_kind%02d.pvr.ccz", m_tData.m_nKind));
    kind->setPosition(97, 17);
    addChild(kind.get(), 2);
    auto frame = mp::Sprite::create("badge_select_on.pvr.ccz");
    frame->setPosition(WIDTH / 2, HEIGHT / 2);
    frame->setVisible(false);
    addChild(frame.get(), 3);
    m_pSelectFrame = frame.get();
    return true;
}

void CBadgeShopItem::CallBackClick(mp::Node*) {
    // The page hears of a click only if clickSelect reports true, so a click that leaves the
    // selection as it was does not fill the panel again.
    if (clickSelect() && m_fnSelect) m_fnSelect(m_tData);
}

// Each item class has a slot of its own, which its constructor passes by reference to the base
// class. Selecting a premium badge therefore leaves the selected common badge alone, and each tab
// keeps its choice.
items::CSelectableItem* CBadgeShopPremiumItem::s_pSelected = nullptr;
items::CSelectableItem* CBadgeShopCommonItem::s_pSelected = nullptr;

CBadgeShopPremiumItem::CBadgeShopPremiumItem(const stBadgeData& data, SelectCallback onSelect)
    : CBadgeShopItem(data, std::move(onSelect), s_pSelected) {}

mp::RefPtr<CBadgeShopPremiumItem> CBadgeShopPremiumItem::create(const stBadgeData& data, SelectCallback onSelect) {
    return mp::createNode<CBadgeShopPremiumItem>(data, std::move(onSelect));
}

// The cast holds because this slot is handed out by the constructor of this very class. Null comes
// back while nothing is selected.
CBadgeShopPremiumItem* CBadgeShopPremiumItem::getSelect() { return static_cast<CBadgeShopPremiumItem*>(s_pSelected); }

void CBadgeShopPremiumItem::Unselect() {
    if (s_pSelected) s_pSelected->setSelect(false);
}

CBadgeShopCommonItem::CBadgeShopCommonItem(const stBadgeData& data, SelectCallback onSelect)
    : CBadgeShopItem(data, std::move(onSelect), s_pSelected) {}

mp::RefPtr<CBadgeShopCommonItem> CBadgeShopCommonItem::create(const stBadgeData& data, SelectCallback onSelect) {
    return mp::createNode<CBadgeShopCommonItem>(data, std::move(onSelect));
}

CBadgeShopCommonItem* CBadgeShopCommonItem::getSelect() { return static_cast<CBadgeShopCommonItem*>(s_pSelected); }

void CBadgeShopCommonItem::Unselect() {
    if (s_pSelected) s_pSelected->setSelect(false);
}

// --- pages -------------------------------------------------------------------------------------

CBadgeShopPage::CBadgeShopPage(bool premium, BadgeShopActions actions)
    : m_bPremium(premium), m_actions(std::move(actions)) {}

bool CBadgeShopPage::init() {
    if (!CTabLayer::init()) return false;
    auto scroll = mp::ScrollView::create(mp::Size(kGridWidth, kGridHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(47, 330);
    addChild(scroll.get(), 1);
    m_pScroll = scroll.get();
    const stBadgeData* catalogue = m_bPremium ? g_tPremiumBadgeData : g_tCommonBadgeData;
    const int count = m_bPremium ? PREMIUM_BADGE_COUNT : COMMON_BADGE_COUNT;
    // Rounds up, so that a partly filled last row counts: 9 badges in 4 columns give (9 + 3) / 4 =
    // 3 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    // There is one gap fewer than there are rows, hence the gap taken off at the end. The height
    // never falls below that of the view, which keeps a short grid at the top; an empty catalogue
    // gives 453 as well.
    const float height = std::max(kGridHeight, static_cast<float>(rows) * (CBadgeShopItem::HEIGHT + kGap) - kGap);
    scroll->setContainerSize(mp::Size(kGridWidth, height));
    auto select = [this](const stBadgeData& badge) { CallBackItemSelect(badge); };
    for (int i = 0; i < count; ++i) {
        mp::RefPtr<CBadgeShopItem> item;
        if (m_bPremium)
            item = CBadgeShopPremiumItem::create(catalogue[i], select);
        else
            item = CBadgeShopCommonItem::create(catalogue[i], select);
        const int column = i % kColumns;
        const int row = i / kColumns;
        // Rows are counted from the top while y grows upwards, so the offset is taken from the
        // full height. Index 6 is column 2, row 1: x is two widths plus 20, y is the height less
        // two item heights and one gap of 10. In a grid taller than the view the last row ends at
        // y 0.
        item->setPosition(
            static_cast<float>(column) * (CBadgeShopItem::WIDTH + kGap),
            height - static_cast<float>(row + 1) * CBadgeShopItem::HEIGHT - static_cast<float>(row) * kGap);
        scroll->getContainer()->addChild(item.get());
        m_vItems.push_back(item.get());
    }
    // Stays null for an empty catalogue, which SelectCallback tests for before it clicks the first
    // item.
    m_pFirstItem = m_vItems.empty() ? nullptr : m_vItems.front();

    auto panel = mp::Sprite::create("item_description_bg.pvr.ccz");
    panel->setAnchorPoint(mp::Vec2(0, 0));
    panel->setPosition(50, 205);
    addChild(panel.get(), 1);
    m_pName = items::AddLabel(panel.get(), "", 24, mp::Vec2(16, 108), mp::Vec2(0, 0.5f));
    m_pName->setColor(kYellow);
    m_pDescription = items::AddLabel(panel.get(), "", 16, mp::Vec2(16, 78), mp::Vec2(0, 0.5f));
    m_pExtra = items::AddLabel(panel.get(), "", 16, mp::Vec2(16, 54), mp::Vec2(0, 0.5f));
    m_pExtra->setVisible(m_bPremium);
    auto icon = mp::Sprite::create("ico_use_time.pvr.ccz");
    icon->setPosition(28, 24);
    panel->addChild(icon.get(), 1);
    m_pUseTimeIcon = icon.get();
    m_pUseTime = items::AddLabel(panel.get(), "", 16, mp::Vec2(46, 24), mp::Vec2(0, 0.5f));
    m_pPrice = items::AddLabel(panel.get(), "", 20, mp::Vec2(464, 24), mp::Vec2(1, 0.5f));

    auto board = mp::Sprite::create(m_bPremium ? "cash_count_bg.pvr.ccz" : "money_count_bg.pvr.ccz");
    board->setPosition(170, 168);
    addChild(board.get(), 1);
    m_pBalance = items::AddLabel(board.get(), "", 18, mp::Vec2(200, 22), mp::Vec2(1, 0.5f));
    auto present =
        MenuItemImage_createWithSpriteFrameName(m_bPremium ? "cash_gift_off.pvr.ccz" : "money_gift_off.pvr.ccz",
                                                m_bPremium ? "cash_gift_on.pvr.ccz" : "money_gift_on.pvr.ccz",
                                                [this](mp::MenuItem*) { CallBackItemBuy(this); });
    present->setPosition(419, 168);
    auto menu = mp::Menu::create({present.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    items::AddLabel(this, m_bPremium ? "캐쉬뱃지로 대박을 선물하세요!" : "소지금으로 친구에게 하트를 선물하세요.", 16,
                    mp::Vec2(288, 110), mp::Vec2(0.5f, 0.5f));
    return true;
}

void CBadgeShopPage::setUser(long long receiverId, const char* nickname) {
    m_llReceiverID = receiverId;
    // A null nickname becomes an empty text, because assigning a null pointer to a std::string is
    // undefined.
    m_strNickname = nickname ? nickname : "";
}

CBadgeShopItem* CBadgeShopPage::selected() const {
    if (m_bPremium) return CBadgeShopPremiumItem::getSelect();
    return CBadgeShopCommonItem::getSelect();
}

// Selecting the page goes through the first item's own click, so the selection and the panel
// change together just as they do for a tap. Touch is switched on again here because
// UnselectCallback turns it off.
void CBadgeShopPage::SelectCallback() {
    // The class's selection is kept; clicking the first item changes nothing when it is the selected one.
    if (m_pFirstItem) m_pFirstItem->CallBackClick(m_pFirstItem);
    m_pScroll->scrollToTop();
    m_pScroll->setTouchEnabled(true);
}

void CBadgeShopPage::UnselectCallback() { m_pScroll->setTouchEnabled(false); }

// Fills the panel from the clicked badge. The price text depends on the kind of page, and the
// extra line stays empty on the common page, where its label is hidden anyway.
void CBadgeShopPage::CallBackItemSelect(const stBadgeData& badge) {
    m_pName->setString(badge.m_szName);
    m_pDescription->setString(badge.m_szDescription);
    m_pPrice->setString(items::PriceText(badge, m_bPremium));
    m_pExtra->setString(m_bPremium ? items::ExtraLineText(badge.m_nBadgeID) : "");
    const std::string useTime = items::UseTimeText(badge.m_nUseMinutes);
    m_pUseTime->setString(useTime);
    // The clock icon and its text are shown or hidden together, so a badge with no use time text
    // does not leave a lone icon.
    m_pUseTime->setVisible(!useTime.empty());
    m_pUseTimeIcon->setVisible(!useTime.empty());
}

// Does nothing without a selection. Otherwise the page is closed to touch while a popup with
// callbacks is open, and each answer must open it again or the page would stay dead.
void CBadgeShopPage::CallBackItemBuy(mp::Node*) {
    CBadgeShopItem* item = selected();
    if (!item) return;
    const stBadgeData badge = item->data();
    if (m_bPremium) {
        setTouchEnabled(false);
        // The premium price is compared in gold as it stands: with a price of 30, 29 gold leads to
        // the popup that offers the shop, while 30 goes on to the confirmation.
        if (m_nGold < badge.m_nPrice) {
            CNotify::RequestPopup(
                2,
                [this] {
                    setTouchEnabled(true);
                    if (m_actions.openShop) m_actions.openShop();
                },
                [this] { setTouchEnabled(true); });
            return;
        }
        confirmPresent(badge);
        return;
    }
    // The common price is stored in units and must be multiplied before it is compared. The cast
    // comes first so that the product is formed in long long and cannot overflow 32 bits.
    if (m_llMoney < static_cast<long long>(badge.m_nPrice) * COMMON_BADGE_PRICE_UNIT) {
        // This branch returns before touch is switched off, as the message popup is given no
        // callback that could switch it on again.
        CNotify::openMsgPopup(10);
        return;
    }
    setTouchEnabled(false);
    confirmPresent(badge);
}

// Expects touch to be off already; both answers turn it on. The receiver and the badge id are
// captured by value, so a later setUser or another selection cannot change what the open question
// will send.
void CBadgeShopPage::confirmPresent(const stBadgeData& badge) {
    const long long receiver = m_llReceiverID;
    const int32_t badgeId = badge.m_nBadgeID;
    CNotify::RequestPopup(
        7,
        [this, receiver, badgeId] {
            setTouchEnabled(true);
            // The body is 20 bytes in host byte order: own id at 0, receiver at 8, badge id at 16.
            // It carries no price.
            uint8_t body[20];
            const int64_t ownId = g_STR_MyInfo.m_llUserID;
            const int64_t receiverId = receiver;
            std::memcpy(body, &ownId, 8);
            std::memcpy(body + 8, &receiverId, 8);
            std::memcpy(body + 16, &badgeId, 4);
            SendToSocialServer(FN_CS_REQ_GIFT_BADGE, body, sizeof body);
            // Room enough for the longest label: four Korean letters take 12 bytes in UTF-8, the
            // brackets 2, a 32-bit number up to 10 and the final zero 1, 25 in all. Badge 12 gives
            // 뱃지선물(12).
            char label[32];
            std::snprintf(label, sizeof label, "뱃지선물(%u)", static_cast<unsigned>(badgeId));
            GetPlatformBridge().logEvent("MENU", "GOLD_USE", label);
        },
        [this] { setTouchEnabled(true); }, m_strNickname.c_str(), badge.m_szName);
}

mp::RefPtr<CBadgeShopPremium> CBadgeShopPremium::create(BadgeShopActions actions) {
    return mp::createNode<CBadgeShopPremium>(std::move(actions));
}

// The number and the label are set together, because CallBackItemBuy checks m_nGold and the player
// should see the same amount.
void CBadgeShopPremium::setCash(int gold) {
    m_nGold = gold;
    m_pBalance->setString(mp::formatText("%d", gold));
}

mp::RefPtr<CBadgeShopCommon> CBadgeShopCommon::create(BadgeShopActions actions) {
    return mp::createNode<CBadgeShopCommon>(std::move(actions));
}

void CBadgeShopCommon::setMoney(long long money) {
    m_llMoney = money;
    m_pBalance->setString(items::MoneyText(money));
}

// --- popup -------------------------------------------------------------------------------------

mp::RefPtr<CPopupBadgeShop> CPopupBadgeShop::create(CloseCallback onClose, std::function<void()> openShop) {
    return mp::createNode<CPopupBadgeShop>(std::move(onClose), std::move(openShop));
}

CPopupBadgeShop::CPopupBadgeShop(CloseCallback onClose, std::function<void()> openShop)
    : m_fnClose(std::move(onClose)), m_fnOpenShop(std::move(openShop)) {}

// The frame's close button only calls m_fnClose; hiding the popup is left to whoever supplied it.
// The pages get their actions as lambdas that look at m_fnOpenShop when called, so an empty one is
// simply skipped.
bool CPopupBadgeShop::init() {
    if (!CPopupLayer::init()) return false;
    items::AddStoreFrame(this, "store_ttl.pvr.ccz", "store_tip_bg.pvr.ccz", [this] {
        if (m_fnClose) m_fnClose();
    });
    BadgeShopActions actions;
    actions.openShop = [this] {
        if (m_fnOpenShop) m_fnOpenShop();
    };
    auto premium = CBadgeShopPremium::create(actions);
    auto common = CBadgeShopCommon::create(actions);
    m_pPremium = premium.get();
    m_pCommon = common.get();
    // The order of the pages must agree with TAB_PREMIUM and TAB_COMMON, which address the buttons
    // here and the page chosen in openPopup.
    auto tabs = CTabView::create(premium.get(), common.get());
    tabs->setButtonImages(TAB_PREMIUM, "badge_tab01_off.pvr.ccz", "badge_tab01_on.pvr.ccz");
    tabs->setButtonImages(TAB_COMMON, "badge_tab02_off.pvr.ccz", "badge_tab02_on.pvr.ccz");
    items::PlaceTabs(tabs.get(), mp::Vec2(46, 814));
    addChild(tabs.get(), 2);
    m_pTabs = tabs.get();
    return true;
}

// Both pages get the balance and the receiver, since the player can switch tabs and send from
// either. The premium tab is selected last, when its page already holds the values for this
// opening.
void CPopupBadgeShop::openPopup(long long receiverId, const char* nickname) {
    CPopupLayer::openPopup();
    m_pCommon->setMoney(g_STR_MyInfo.m_llMoney);
    m_pPremium->setCash(g_STR_MyInfo.m_iUserCash);
    m_pPremium->setUser(receiverId, nickname);
    m_pCommon->setUser(receiverId, nickname);
    m_pTabs->SelectCallback(nullptr, TAB_PREMIUM);
}

void CPopupBadgeShop::setAsset(long long money, int gold) {
    m_pCommon->setMoney(money);
    m_pPremium->setCash(gold);
}

// A hidden popup returns false and leaves the key alone. A visible one returns true even when
// there is no close callback to run.
bool CPopupBadgeShop::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
