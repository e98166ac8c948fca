/*
 * Shows a titled list of text rows in the middle of the screen and reports the index of the row
 * tapped. Because the rows lie in a scroll view, the same touch can be a tap or a drag; a watching
 * listener above the rows measures its movement and disables them once it counts as a drag.
 * m_nTouchId holds the finger being followed (-1 for none) and m_bDragging its verdict, which
 * CallBackSelect checks too. The rows come back in the frame after the drag ends, or earlier when
 * a new touch begins or the popup is opened.
 */
#include "account/PopupSelect.h"

#include <algorithm>
#include <cstdarg>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ScrollView.h"

namespace {

constexpr const char* kFont = "fonts/NanumGothicExtraBold.ttf";
constexpr const char* kRowOff = "Select/select_item_off.pvr.ccz";
constexpr const char* kRowOn = "Select/select_item_on.pvr.ccz";
constexpr float kTextSize = 22;
constexpr float kTextWidth = 272;
constexpr float kTitleBarInset = 2;
constexpr float kTitleBarHeight = 58;
// Rows re-enabled after the touch that dragged has been seen to its end by every listener.
constexpr const char* kRowsBackKey = "CPopupSelect.rowsBack";

}  // namespace

mp::RefPtr<CPopupSelect> CPopupSelect::create(SelectAction onSelect, const char* title,
                                              std::vector<std::string> items) {
    // A null title becomes an empty one, since a std::string cannot be built from null.
    return mp::createNode<CPopupSelect>(std::move(onSelect), title ? title : "", std::move(items));
}

// The arguments must end with a null const char*, which stops the loop; without it va_arg reads
// past the last argument. A null `first` gives an empty list.
mp::RefPtr<CPopupSelect> CPopupSelect::create(SelectAction onSelect, const char* title, const char* first, ...) {
    std::vector<std::string> items;
    va_list more;
    va_start(more, first);
    for (const char* item = first; item; item = va_arg(more, const char*)) items.emplace_back(item);
    va_end(more);
    return create(std::move(onSelect), title, std::move(items));
}

CPopupSelect::CPopupSelect(SelectAction onSelect, std::string title, std::vector<std::string> items)
    : m_fnSelect(std::move(onSelect)), m_strTitle(std::move(title)), m_vItems(std::move(items)) {}

// The panel grows with its rows up to kVisibleRows and then stays: with ten visible rows, 2 items
// give the title and two rows, 12 items the title and ten, the rest reached by scrolling.
float CPopupSelect::PanelHeight(int itemCount) {
    return kTitleHeight + kRowHeight * static_cast<float>(std::clamp(itemCount, 0, kVisibleRows));
}

bool CPopupSelect::init() {
    if (!CPopupLayer::init()) return false;
    // The popup's own touch catches what the rows do not take.
    setSwallowsTouches(true);

    mp::RefPtr<mp::LayerColor> dim = mp::LayerColor::create(mp::Color4B{0, 0, 0, 127}, mp::Director::kDesignSize);
    // The popup's origin is the screen's centre, so half the 576 x 1024 design size to the left
    // and down brings the dimming to the lower left corner.
    dim->setPosition(mp::Vec2(-288, -512));
    addChild(dim.get(), -1);

    const int count = getItemCount();
    const float height = PanelHeight(count);
    mp::RefPtr<mp::LayerColor> panel = mp::LayerColor::create(mp::Color4B{82, 82, 82, 255}, kPanelWidth, height);
    panel->setPosition(mp::Vec2(-kPanelWidth / 2, -height / 2));
    addChild(panel.get());
    m_pPanel = panel.get();

    mp::RefPtr<mp::LayerColor> titleBar =
        mp::LayerColor::create(mp::Color4B{0, 0, 0, 255}, kListWidth, kTitleBarHeight);
    // The bar's top lies 2 below the panel's top, and its lower edge 2 + 58 = 60 below it.
    titleBar->setPosition(mp::Vec2(kTitleBarInset, height - kTitleBarInset - kTitleBarHeight));
    m_pPanel->addChild(titleBar.get());
    mp::RefPtr<mp::Label> title =
        mp::Label::createWithTTF(m_strTitle, kFont, kTextSize, mp::Size(kTextWidth, kTitleBarHeight),
                                 mp::TextHAlign::Center, mp::TextVAlign::Center);
    title->setPosition(mp::Vec2(kListWidth / 2, kTitleBarHeight / 2));
    titleBar->addChild(title.get());

    // The list: at most ten rows show, stacked from the top of the container.
    const float viewHeight = height - kTitleHeight;
    // The container has room for all rows, the view only for the visible ones; up to kVisibleRows
    // items both are equally high and nothing needs to scroll.
    const float containerHeight = kRowHeight * static_cast<float>(count);
    mp::RefPtr<mp::ScrollView> list = mp::ScrollView::create(mp::Size(kListWidth, viewHeight));
    list->setDirection(mp::ScrollView::Direction::Vertical);
    list->setContainerSize(mp::Size(kListWidth, containerHeight));
    list->setPosition(mp::Vec2(kTitleBarInset, 0));
    m_pPanel->addChild(list.get());
    m_pScrollView = list.get();

    mp::RefPtr<mp::Menu> rows = mp::Menu::create();
    m_pScrollView->getContainer()->addChild(rows.get());
    m_pItemMenu = rows.get();
    for (int i = 0; i < count; ++i) {
        mp::RefPtr<mp::MenuItemImage> row =
            mp::MenuItemImage::create(kRowOff, kRowOn, [this](mp::MenuItem* sender) { CallBackSelect(sender); });
        row->setContentSize(mp::Size(kListWidth, kRowHeight));
        row->setAnchorPoint(mp::Vec2(0, 1));
        // Anchored at the upper left, row i hangs from its top edge: with three rows of height h
        // the tops are at 3h, 2h and h, so the last row ends exactly at 0.
        row->setPosition(mp::Vec2(0, containerHeight - kRowHeight * static_cast<float>(i)));
        // The tag is the index that CallBackSelect reads back and reports.
        row->setTag(i);
        mp::RefPtr<mp::Label> text =
            mp::Label::createWithTTF(m_vItems[static_cast<size_t>(i)], kFont, kTextSize,
                                     mp::Size(kTextWidth, kRowHeight), mp::TextHAlign::Center, mp::TextVAlign::Center);
        text->setColor(mp::Color3B{0, 0, 0});
        text->setPosition(mp::Vec2(kListWidth / 2, kRowHeight / 2));
        row->addChild(text.get());
        m_pItemMenu->addChild(row.get());
    }
    m_pScrollView->scrollToTop();

    // Drawn above everything of the popup, so it hears each touch before the rows; it never
    // takes a touch from them.
    mp::RefPtr<mp::Node> watch = mp::Node::create();
    mp::RefPtr<mp::TouchListener> listener = mp::TouchListener::create();
    listener->swallow = false;
    listener->onBegan = [this](const mp::Touch& touch) { return watchBegan(touch); };
    listener->onMoved = [this](const mp::Touch& touch) { watchMoved(touch); };
    listener->onEnded = [this](const mp::Touch& touch) { watchEnded(touch); };
    // A cancelled touch is handled as an ended one; otherwise m_nTouchId would keep its id and
    // watchBegan would turn down the touches that follow.
    listener->onCancelled = [this](const mp::Touch& touch) { watchEnded(touch); };
    watch->addTouchListener(listener.get());
    addChild(watch.get(), 1000);
    return true;
}

// Clears what the last showing may have left behind: a pending re-enabling, a finger still
// followed, or rows disabled by a drag.
void CPopupSelect::openPopup() {
    unschedule(kRowsBackKey);
    m_nTouchId = -1;
    m_bDragging = false;
    m_pItemMenu->setEnabled(true);
    m_pScrollView->scrollToTop();
    CPopupLayer::openPopup();
}

// While shown, the popup claims touches the rows leave, so they do not reach what lies below;
// hidden, it lets them pass.
bool CPopupSelect::onTouchBegan(const mp::Touch&) { return isVisible(); }

bool CPopupSelect::watchBegan(const mp::Touch& touch) {
    if (m_nTouchId != -1) return false;  // one finger at a time decides
    // A new touch can begin before the rows were brought back after the last drag. The pending
    // call would then fire in the middle of this touch and wipe out its drag state, so it is
    // cancelled and its work done here at once.
    unschedule(kRowsBackKey);
    m_nTouchId = touch.id;
    m_vTouchStart = convertToNodeSpace(touch.getLocation());
    m_bDragging = false;
    m_pItemMenu->setEnabled(true);
    return true;
}

void CPopupSelect::watchMoved(const mp::Touch& touch) {
    if (touch.id != m_nTouchId || m_bDragging) return;
    const mp::Vec2 now = convertToNodeSpace(touch.getLocation());
    const float dx = now.x - m_vTouchStart.x;
    const float dy = now.y - m_vTouchStart.y;
    // Compares squares, which spares the root: a move of (3, 4) gives 25, a distance of 5.
    // Reaching the limit exactly already counts as a drag, and moving back to the start does not
    // undo it.
    if (dx * dx + dy * dy < kDragDistance * kDragDistance) return;
    m_bDragging = true;
    m_pItemMenu->setEnabled(false);
}

void CPopupSelect::watchEnded(const mp::Touch& touch) {
    if (touch.id != m_nTouchId) return;
    // Released before the early return, so a plain tap also frees the place for the next finger.
    m_nTouchId = -1;
    if (!m_bDragging) return;
    // This listener hears the end before the rows do: they take touches again only once the
    // dragging touch is over for them too (the next frame).
    scheduleOnce(
        kRowsBackKey,
        [this](float) {
            m_bDragging = false;
            m_pItemMenu->setEnabled(true);
        },
        0);
}

void CPopupSelect::CallBackSelect(mp::MenuItem* sender) {
    // The drag flag is checked here as well as through the disabled menu, so a row does not count
    // as chosen at the end of a scroll.
    if (!sender || m_bDragging) return;
    const int index = sender->getTag();
    if (index < 0 || index >= getItemCount()) return;
    // Closed before the action runs: an action that opens this list again would otherwise have it
    // closed right afterwards.
    closePopup();
    if (m_fnSelect) m_fnSelect(index);
}
