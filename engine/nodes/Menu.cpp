/*
 * Turns touches into presses of the menu's child items, following one finger at a time. A touch
 * that begins on a usable item stores that item and the touch id; later events with another id are
 * ignored. Moves switch the item's selected state, and the end of the touch decides whether to
 * activate it. Ending, cancelling or leaving the scene clears the tracking, which lets the next
 * touch be claimed.
 */
#include "engine/nodes/Menu.h"

#include "engine/core/Director.h"
#include "engine/input/TouchListener.h"
#include "engine/nodes/TouchClip.h"

namespace mp {

RefPtr<Menu> Menu::create() { return createNode<Menu>(); }

RefPtr<Menu> Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

RefPtr<Menu> Menu::createWithArray(const std::vector<MenuItem*>& items) {
    RefPtr<Menu> menu = create();
    for (MenuItem* item : items) {
        // Null entries are skipped, so a list may contain optional buttons.
        if (item) menu->addChild(item);
    }
    return menu;
}

Menu::Menu() : listener_(TouchListener::create()) {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::instance().getWinSize());
    listener_->swallow = true;
    // The listener lives as long as the menu; it must not keep the menu alive.
    WeakRef<Menu> self(this);
    listener_->onBegan = [self](const Touch& t) {
        Menu* m = self.get();
        return m && m->touchBegan(t);
    };
    listener_->onMoved = [self](const Touch& t) {
        if (Menu* m = self.get()) m->touchMoved(t);
    };
    listener_->onEnded = [self](const Touch& t) {
        if (Menu* m = self.get()) m->touchEnded(t);
    };
    listener_->onCancelled = [self](const Touch& t) {
        if (Menu* m = self.get()) m->touchCancelled(t);
    };
    addTouchListener(listener_);
}

Menu::~Menu() = default;

MenuItem* Menu::itemForTouch(Vec2 worldPoint) const {
    if (!enabled_) return nullptr;
    const auto& children = getChildren();
    // Topmost first: the last child in drawing order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(it->get());
        // Children that cannot be pressed are passed over rather than ending the search, so a
        // usable item beneath a disabled one still gets the touch.
        if (!item || !item->isVisible() || !item->isEnabled() || item->blocksTouchesOfSubtree()) continue;
        if (item->containsWorldPoint(worldPoint) && shownThroughClips(item, worldPoint)) return item;
    }
    return nullptr;
}

// Asked again on every move and at the end, because the item may have been hidden, disabled or
// moved to another parent since the touch began.
bool Menu::canStillPress(const MenuItem* item) const {
    return enabled_ && item->getParent() == this && item->isVisible() && item->isEnabled() &&
           !item->blocksTouchesOfSubtree() && canReceiveTouches();
}

bool Menu::touchBegan(const Touch& touch) {
    if (tracked_) return false;  // one finger per menu
    MenuItem* item = itemForTouch(touch.location);
    if (!item) return false;
    // The strong reference keeps the item valid for the rest of the touch even if it is removed
    // from the menu.
    tracked_ = item;
    trackedTouchId_ = touch.id;
    item->selected();
    return true;
}

void Menu::touchMoved(const Touch& touch) {
    if (!tracked_ || touch.id != trackedTouchId_) return;
    const bool inside = canStillPress(tracked_) && !insideDraggedClip(this) &&
                        tracked_->containsWorldPoint(touch.location) && shownThroughClips(tracked_, touch.location);
    if (inside && !tracked_->isSelected()) tracked_->selected();
    if (!inside && tracked_->isSelected()) tracked_->unselected();
}

void Menu::touchEnded(const Touch& touch) {
    if (!tracked_ || touch.id != trackedTouchId_) return;
    // The callback may drop the last outside references to the menu or the item, so both are held
    // locally until this function returns.
    RefPtr<Menu> keepAlive(this);
    RefPtr<MenuItem> item = std::move(tracked_);
    trackedTouchId_ = -1;
    // Decided before unselected() and the callback run, while the item is still in the state the
    // finger left it in.
    const bool press = canStillPress(item) && !insideDraggedClip(this) && item->containsWorldPoint(touch.location) &&
                       shownThroughClips(item, touch.location);
    item->unselected();
    if (press) item->activate();
}

void Menu::touchCancelled(const Touch& touch) {
    if (!tracked_ || touch.id != trackedTouchId_) return;
    dropTracked();
}

void Menu::dropTracked() {
    if (tracked_) tracked_->unselected();
    tracked_ = nullptr;
    trackedTouchId_ = -1;
}

void Menu::onExit() {
    // Without this, an item could stay selected after the menu leaves, and a leftover tracked_
    // would make touchBegan() refuse new touches.
    dropTracked();
    Node::onExit();
}

}  // namespace mp
