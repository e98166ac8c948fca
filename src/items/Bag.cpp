/*
 * Shows the owned emoticon sets as a grid, previews the one picked and stores its id as the
 * equipped set. Showing the page rebuilds the grid from g_vecHaveEmoticon and clicks one item in
 * code, so the first display and a tap take the same path: the item goes through the shared
 * selection slot, then its callback fills the preview. The use button reads that slot back instead
 * of keeping its own copy of the choice. g_STR_Option.m_nEmoticonSet decides both which item is
 * clicked first and whether the use button is enabled.
 */
#include "items/Bag.h"

#include <algorithm>

#include "app/NodeHelpers.h"
#include "app/Options.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "items/ItemFrame.h"
#include "items/ItemText.h"

namespace {

constexpr float kGridWidth = 484;
constexpr float kGridHeight = 247;
constexpr float kGap = 10;
constexpr int kColumns = 4;
constexpr float kPictureWidth = 75;
const mp::Color3B kYellow{255, 246, 0};

}  // namespace

// One slot for the whole class: each item hands it to its base by reference, so the items share a
// single selection. It is null until an item is selected.
items::CSelectableItem* CEmoticonBagItem::s_pSelected = nullptr;

mp::RefPtr<CEmoticonBagItem> CEmoticonBagItem::create(const stEmoticonData& data, SelectCallback onSelect) {
    return mp::createNode<CEmoticonBagItem>(data, std::move(onSelect));
}

// The record is copied, so the item stays usable after SetHaveEmoticons reassigns the global list.
CEmoticonBagItem::CEmoticonBagItem(const stEmoticonData& data, SelectCallback onSelect)
    : CSelectableItem(s_pSelected), m_tData(data), m_fnSelect(std::move(onSelect)) {}

bool CEmoticonBagItem::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(SIDE, SIDE));
    auto slot =
        MenuItemImage_createWithSpriteFrameName("bag_item_slot_have.pvr.ccz", nullptr, "bag_item_slot_empty.pvr.ccz",
                                                [this](mp::MenuItem*) { CallBackClick(this); });
    slot->setPosition(SIDE / 2, SIDE / 2);
    auto menu = mp::Menu::create({slot.get()});
    menu->setPosition(0, 0);
    addChild(menu.get());
    // The slot shows the set's picture 00: id 3001 gives emoticon300100.pvr.ccz, and id 0 gives
    // emoticon000000.pvr.ccz. It is the same file as the first picture of the preview.
    auto picture = mp::Sprite::create(mp::formatText("emoticon%04d00.pvr.ccz", m_tData.m_nID));
    picture->setPosition(SIDE / 2, SIDE / 2);
    addChild(picture.get(), 1);
    auto frame = mp::Sprite::create("item_select_on1.pvr.ccz");
    frame->setPosition(SIDE / 2, SIDE / 2);
    frame->setVisible(false);
    addChild(frame.get(), 2);
    m_pSelectFrame = frame.get();
    return true;
}

// The preview is refilled only when clickSelect reports true.
void CEmoticonBagItem::CallBackClick(mp::Node*) {
    if (clickSelect() && m_fnSelect) m_fnSelect(m_tData);
}

// The downcast holds because the slot is private and only this class's constructor passes it on.
CEmoticonBagItem* CEmoticonBagItem::getSelect() { return static_cast<CEmoticonBagItem*>(s_pSelected); }

void CEmoticonBagItem::Unselect() {
    if (s_pSelected) s_pSelected->setSelect(false);
}

mp::RefPtr<CEmoticonBag> CEmoticonBag::create() { return mp::createNode<CEmoticonBag>(); }

bool CEmoticonBag::init() {
    if (!CTabLayer::init()) return false;
    auto scroll = mp::ScrollView::create(mp::Size(kGridWidth, kGridHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(46, 536);
    addChild(scroll.get(), 1);
    m_pScroll = scroll.get();

    auto panel = mp::Sprite::create("bag_emoticon_preview.pvr.ccz");
    panel->setAnchorPoint(mp::Vec2(0, 0));
    panel->setPosition(46, 270);
    addChild(panel.get(), 1);
    m_pName = items::AddLabel(panel.get(), "", 24, mp::Vec2(16, 222), mp::Vec2(0, 0.5f));
    m_pName->setColor(kYellow);
    m_pDescription = items::AddLabel(panel.get(), "", 16, mp::Vec2(16, 192), mp::Vec2(0, 0.5f));
    auto icon = mp::Sprite::create("ico_use_time.pvr.ccz");
    icon->setPosition(28, 162);
    panel->addChild(icon.get(), 1);
    m_pDaysIcon = icon.get();
    m_pDays = items::AddLabel(panel.get(), "", 16, mp::Vec2(46, 162), mp::Vec2(0, 0.5f));
    // Holds only the preview pictures, so they can be cleared for the next set without touching
    // the labels and the icon of the panel.
    auto pictures = mp::Node::create();
    pictures->setPosition(0, 108);
    panel->addChild(pictures.get(), 1);
    m_pPictures = pictures.get();

    auto use =
        MenuItemImage_createWithSpriteFrameName("btn_use_off.pvr.ccz", "btn_use_on.pvr.ccz", "btn_use_disable.pvr.ccz",
                                                [this](mp::MenuItem*) { CallBackItemEquip(this); });
    use->setPosition(440, 310);
    // Stays off until a selection shows that the set is not the equipped one.
    use->setEnabled(false);
    m_pUse = use.get();
    auto menu = mp::Menu::create({use.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 3);
    items::AddLabel(this, "사용할 이모티콘을 장착하세요!", 16, mp::Vec2(288, 110), mp::Vec2(0.5f, 0.5f));
    return true;
}

void CEmoticonBag::SelectCallback() {
    // The vector holds plain pointers, so the items leave the scroll container and the vector
    // together.
    for (CEmoticonBagItem* item : m_vItems) item->removeFromParent();
    m_vItems.clear();
    const int count = static_cast<int>(g_vecHaveEmoticon.size());
    // Rounds up to whole rows: 5 sets give (5 + 3) / 4 = 2 rows.
    const int rows = (count + kColumns - 1) / kColumns;
    // The last row has no gap below it, so 3 rows need 3 * 120 - 10 = 350. Two rows need only 230
    // and take the visible height of 247, which keeps a short list at the top; the same minimum
    // covers an empty list.
    const float height = std::max(kGridHeight, static_cast<float>(rows) * (CEmoticonBagItem::SIDE + kGap) - kGap);
    m_pScroll->setContainerSize(mp::Size(kGridWidth, height));
    CEmoticonBagItem* equipped = nullptr;
    for (int i = 0; i < count; ++i) {
        const stEmoticonData& set = g_vecHaveEmoticon[static_cast<size_t>(i)];
        auto item = CEmoticonBagItem::create(set, [this](const stEmoticonData& chosen) { CallBackItemSelect(chosen); });
        const int column = i % kColumns;
        const int row = i / kColumns;
        // y grows upwards, so rows are counted down from the container's top. With 5 sets and
        // height 247, the fifth item (i = 4) is in column 0, row 1, at x = 0 and y = 247 - 220 -
        // 10 = 17.
        item->setPosition(
            static_cast<float>(column) * (CEmoticonBagItem::SIDE + kGap),
            height - static_cast<float>(row + 1) * CEmoticonBagItem::SIDE - static_cast<float>(row) * kGap);
        m_pScroll->getContainer()->addChild(item.get());
        m_vItems.push_back(item.get());
        if (set.m_nID == g_STR_Option.m_nEmoticonSet) equipped = item.get();
    }
    m_pScroll->scrollToTop();
    // Without an equipped match the first set is clicked, so the preview is still filled.
    if (!equipped && !m_vItems.empty()) equipped = m_vItems.front();
    if (equipped) equipped->CallBackClick(equipped);
}

void CEmoticonBag::CallBackItemSelect(const stEmoticonData& set) {
    m_pName->setString(set.m_szName);
    m_pDescription->setString(set.m_szDescription);
    // An empty text hides the label and its icon together, so no icon stands without a text.
    const std::string days = items::DaysLeftText(set.m_nDays);
    m_pDays->setString(days);
    m_pDays->setVisible(!days.empty());
    m_pDaysIcon->setVisible(!days.empty());
    // The set already equipped cannot be equipped again.
    m_pUse->setEnabled(set.m_nID != g_STR_Option.m_nEmoticonSet);
    NodeChildrenClear(m_pPictures);
    const int count = std::max(0, set.m_nCount);
    const float panelWidth = kGridWidth;
    // Centres the row of pictures in the panel: 5 pictures start at 242 - 187.5 = 54.5, with
    // centres from 92 to 392. Six take 450 of the 484 units; a seventh would reach past both
    // edges.
    const float left = panelWidth / 2 - static_cast<float>(count) * kPictureWidth / 2;
    for (int i = 0; i < count; ++i) {
        auto picture = mp::Sprite::create(mp::formatText("emoticon%04d%02d.pvr.ccz", set.m_nID, i));
        const float width = picture->getContentSize().width;
        // Each picture is scaled to the width of its cell; the check avoids a division by zero for
        // a picture without a width.
        if (width > 0) picture->setScale(kPictureWidth / width);
        picture->setPosition(left + (static_cast<float>(i) + 0.5f) * kPictureWidth, 0);
        m_pPictures->addChild(picture.get());
    }
}

// Works on the selected item, whatever node is passed in. The id is set before the options are
// saved, so the save includes it, and the button then goes off as it does for any equipped set.
void CEmoticonBag::CallBackItemEquip(mp::Node*) {
    CEmoticonBagItem* selected = CEmoticonBagItem::getSelect();
    if (!selected) return;
    g_STR_Option.m_nEmoticonSet = selected->data().m_nID;
    CSave::Option_Save();
    m_pUse->setEnabled(false);
}

mp::RefPtr<CPopupBag> CPopupBag::create(CloseCallback onClose) { return mp::createNode<CPopupBag>(std::move(onClose)); }

CPopupBag::CPopupBag(CloseCallback onClose) : m_fnClose(std::move(onClose)) {}

bool CPopupBag::init() {
    if (!CPopupLayer::init()) return false;
    // The popup does not close itself: the close button and the back button both leave that to the
    // owner's callback.
    items::AddStoreFrame(this, "mybag_ttl.pvr.ccz", "mybag_tip_bg.pvr.ccz", [this] {
        if (m_fnClose) m_fnClose();
    });
    auto bag = CEmoticonBag::create();
    m_pEmoticon = bag.get();
    auto tabs = CTabView::create(bag.get());
    tabs->setButtonImages(PAGE_EMOTICON, "store_tab03_off.pvr.ccz", "store_tab03_on.pvr.ccz");
    items::PlaceTabs(tabs.get(), mp::Vec2(46, 814));
    addChild(tabs.get(), 2);
    m_pTabs = tabs.get();
    return true;
}

// Selecting the page on each opening is what brings the grid up to date with the sets owned by
// then.
void CPopupBag::openPopup(int page) {
    CPopupLayer::openPopup();
    m_pTabs->SelectCallback(nullptr, page);
}

// A hidden bag leaves the key to others; a visible one consumes it even without a close callback.
bool CPopupBag::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
