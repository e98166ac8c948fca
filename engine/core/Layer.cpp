/*
 * Turns a layer's touch and keyboard switches into listeners registered on the node. A touch
 * listener is built for one mode, so a change of mode or of the on/off state goes through
 * rebuildTouchListener(), while the swallow flag is altered on the live listener. The listeners
 * forward to virtual callbacks, whose defaults here do nothing and claim no touch.
 */
#include "engine/core/Layer.h"

#include "engine/core/Director.h"

namespace mp {

RefPtr<Layer> Layer::create() { return createNode<Layer>(); }

Layer::Layer() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    setContentSize(Director::instance().getWinSize());
}

void Layer::setTouchEnabled(bool enabled) {
    // Must come before the early return: a new layer already has ownTouch_ false, yet
    // setTouchEnabled(false) still has to silence its subtree.
    Node::setTouchEnabled(enabled);
    if (ownTouch_ == enabled) return;
    ownTouch_ = enabled;
    rebuildTouchListener();
}

void Layer::setTouchMode(TouchListener::Mode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    // With touch off this only leaves the mode stored, to be used when the layer is enabled.
    rebuildTouchListener();
}

void Layer::setSwallowsTouches(bool swallow) {
    // Kept in the layer as well, so that a value set before enabling, or before a change of mode,
    // reaches the next listener built.
    swallow_ = swallow;
    if (touchListener_) touchListener_->swallow = swallow;
}

void Layer::rebuildTouchListener() {
    if (touchListener_) {
        // A touch this listener claimed gets no more events from it.
        touchListener_->enabled = false;
        removeTouchListener(touchListener_);
        touchListener_ = nullptr;
    }
    if (!ownTouch_) return;
    touchListener_ = TouchListener::create(touchMode_);
    touchListener_->swallow = swallow_;
    // The listener belongs to this layer, which outlives it in its own list: `this` is safe.
    if (touchMode_ == TouchListener::Mode::OneByOne) {
        touchListener_->onBegan = [this](const Touch& t) { return onTouchBegan(t); };
        touchListener_->onMoved = [this](const Touch& t) { onTouchMoved(t); };
        touchListener_->onEnded = [this](const Touch& t) { onTouchEnded(t); };
        touchListener_->onCancelled = [this](const Touch& t) { onTouchCancelled(t); };
    } else {
        touchListener_->onTouchesBegan = [this](const std::vector<const Touch*>& t) { onTouchesBegan(t); };
        touchListener_->onTouchesMoved = [this](const std::vector<const Touch*>& t) { onTouchesMoved(t); };
        touchListener_->onTouchesEnded = [this](const std::vector<const Touch*>& t) { onTouchesEnded(t); };
        touchListener_->onTouchesCancelled = [this](const std::vector<const Touch*>& t) { onTouchesCancelled(t); };
    }
    addTouchListener(touchListener_);
}

void Layer::setKeyboardEnabled(bool enabled) {
    // Past this check a request to disable implies that keyListener_ is set, so the branch below
    // can use it without a null test.
    if (enabled == isKeyboardEnabled()) return;
    if (!enabled) {
        keyListener_->enabled = false;
        removeKeyListener(keyListener_);
        keyListener_ = nullptr;
        return;
    }
    keyListener_ = KeyListener::create();
    keyListener_->onKeyPressed = [this](KeyCode k) { onKeyPressed(k); };
    keyListener_->onKeyReleased = [this](KeyCode k) { onKeyReleased(k); };
    addKeyListener(keyListener_);
}

bool Layer::onTouchBegan(const Touch&) { return false; }
void Layer::onTouchMoved(const Touch&) {}
void Layer::onTouchEnded(const Touch&) {}
void Layer::onTouchCancelled(const Touch&) {}
void Layer::onTouchesBegan(const std::vector<const Touch*>&) {}
void Layer::onTouchesMoved(const std::vector<const Touch*>&) {}
void Layer::onTouchesEnded(const std::vector<const Touch*>&) {}
void Layer::onTouchesCancelled(const std::vector<const Touch*>&) {}
void Layer::onKeyPressed(KeyCode) {}
void Layer::onKeyReleased(KeyCode) {}

}  // namespace mp
