#pragma once
// A layer: the base of every screen and popup.
//
// Geometry: a layer ignores its anchor for position: its origin sits at its position and
// it scales and rotates about its origin. A screen placed at the window centre with scale
// (w / 576, h / 1024) therefore has its origin at the centre and lays out its content in
// design units from (-288, -512) to (288, 512). Content size: the window size in points when
// created.
//
// Touch, decided once for the whole engine:
// - setTouchEnabled(false) silences every touch listener in the layer's whole subtree
//   (menus, scroll views, edit boxes, nested layers), as well as the layer's own callbacks.
// - setTouchEnabled(true) opens the subtree again and turns the layer's own callbacks on.
// - A new layer's subtree is open, but its own callbacks are off until it is enabled:
//   isTouchEnabled() reports whether its own callbacks are on.
// Own callbacks: one-by-one (onTouchBegan returns whether the layer claims the touch;
// with setSwallowsTouches(true) a claimed touch reaches nothing below) or all at once
// (setTouchMode(AllAtOnce): onTouchesBegan/Moved/Ended/Cancelled, never swallowing).
//
// Keyboard: setKeyboardEnabled(true) delivers key presses and releases (the Back key
// included) to onKeyPressed / onKeyReleased.
#include <vector>

#include "engine/core/Node.h"
#include "engine/input/KeyListener.h"
#include "engine/input/TouchListener.h"

namespace mp {

class Layer : public Node {
public:
    static RefPtr<Layer> create();

    Layer();

    void setTouchEnabled(bool enabled) override;
    bool isTouchEnabled() const override { return ownTouch_; }
    void setTouchMode(TouchListener::Mode mode);
    TouchListener::Mode getTouchMode() const { return touchMode_; }
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallow_; }

    void setKeyboardEnabled(bool enabled);
    bool isKeyboardEnabled() const { return keyListener_ != nullptr; }

    // One-by-one callbacks.
    virtual bool onTouchBegan(const Touch& touch);
    virtual void onTouchMoved(const Touch& touch);
    virtual void onTouchEnded(const Touch& touch);
    virtual void onTouchCancelled(const Touch& touch);
    // All-at-once callbacks.
    virtual void onTouchesBegan(const std::vector<const Touch*>& touches);
    virtual void onTouchesMoved(const std::vector<const Touch*>& touches);
    virtual void onTouchesEnded(const std::vector<const Touch*>& touches);
    virtual void onTouchesCancelled(const std::vector<const Touch*>& touches);

    virtual void onKeyPressed(KeyCode key);
    virtual void onKeyReleased(KeyCode key);

private:
    void rebuildTouchListener();

    bool ownTouch_ = false;
    bool swallow_ = false;
    TouchListener::Mode touchMode_ = TouchListener::Mode::OneByOne;
    RefPtr<TouchListener> touchListener_;
    RefPtr<KeyListener> keyListener_;
};

}  // namespace mp
