#pragma once
// A set of buttons (MenuItem children) that share one touch listener.
//
// Pressing, decided once for every screen:
// - A touch that begins on an enabled, visible item of an enabled menu is claimed and
//   swallowed: nothing below the menu sees it. A touch that begins elsewhere (between the
//   buttons, on a hidden or disabled item) is not claimed and falls through.
// - While the finger stays on the item it shows as selected; moving off unselects it and
//   moving back selects it again. Other items never take over a touch.
// - The item is activated (its callback runs) when the touch ends still inside it, and
//   only if the item and the menu are still enabled and visible. Ending outside, a
//   cancelled touch, or a scroll view above the menu that scrolled during the touch
//   cancels the press.
// - Hit tests see the item through every parent's position, scale and rotation (a popup
//   board scaled by the window factors, a menu inside a scroll view); inside a scroll
//   view, only the part of an item within the view can be hit. Overlapping items: the
//   one drawn on top wins.
// - setEnabled(false) makes every item of the menu ignore touches; setTouchEnabled(false)
//   (the Node rule) silences the menu and everything under it; so does disabling the
//   touch of any node above it, such as the owning layer.
//
// Geometry: a menu ignores its anchor for position and sits at (0, 0) of its parent, so
// item positions are in the parent's space.
#include <initializer_list>
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/MenuItem.h"

namespace mp {

class TouchListener;
struct Touch;

class Menu : public Node {
public:
    static RefPtr<Menu> create();
    static RefPtr<Menu> create(std::initializer_list<MenuItem*> items);
    static RefPtr<Menu> createWithArray(const std::vector<MenuItem*>& items);

    Menu();
    ~Menu() override;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    // The item that would take a touch beginning at this world point (window points), or
    // null: the topmost enabled, visible item under it.
    MenuItem* itemForTouch(Vec2 worldPoint) const;
    // The item a finger is on now (null between touches).
    MenuItem* getSelectedItem() const { return tracked_.get(); }

    void onExit() override;

private:
    bool touchBegan(const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled(const Touch& touch);
    bool canStillPress(const MenuItem* item) const;
    void dropTracked();

    bool enabled_ = true;
    RefPtr<TouchListener> listener_;
    RefPtr<MenuItem> tracked_;
    int trackedTouchId_ = -1;
};

}  // namespace mp
