/*
 * Keeps a tree of nodes and, from it, works out transforms, drawing order, opacity and touch
 * access. Each parent holds counted references to its children, while parent_ is a plain back
 * pointer that attach, detach and destruction keep in step. Entering, leaving and clean-up walk
 * down the tree; coordinate conversion and touch checks walk up it. Actions and timers live in the
 * director's action manager and scheduler, and the node only remembers in hasActions_ and
 * hasTimers_ that it may have entries there. Callbacks can change the tree during a walk, so the
 * life-cycle walks work on copies of the child list.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/input/KeyListener.h"
#include "engine/input/TouchListener.h"
#include "engine/render/Renderer.h"

namespace mp {
namespace {

uint64_t nextArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

// Skew and rotationY are stored in degrees, but std::tan and std::cos take radians.
float toRadians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// Nodes may outlive the director at program exit (static nodes); then there is nothing
// left to unregister from.
Director* director() { return Director::aliveInstance(); }

}  // namespace

RefPtr<Node> Node::create() { return createNode<Node>(); }

Node::Node() : arrival_(nextArrival()) {}

// A child can outlive its parent when someone else holds a reference, so its back pointer is
// cleared first. The flags then limit the unregistering to what this node has used.
Node::~Node() {
    for (auto& child : children_) child->parent_ = nullptr;
    if (Director* d = director()) {
        if (running_) d->forgetDestroyedScene(this);
        if (hasTimers_) d->getScheduler().unscheduleAll(this);
        if (hasActions_) d->getActionManager().removeAllActionsFromTarget(this);
    }
}

bool Node::init() { return true; }

// ---- geometry -------------------------------------------------------------------------

void Node::setPosition(Vec2 p) { position_ = p; }

void Node::setAnchorPoint(Vec2 anchor) { anchor_ = anchor; }

Vec2 Node::getAnchorPointInPoints() const {
    if (ignoreAnchor_) return {};
    return {anchor_.x * contentSize_.width, anchor_.y * contentSize_.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) { ignoreAnchor_ = ignore; }

void Node::setScale(float sx, float sy) {
    scaleX_ = sx;
    scaleY_ = sy;
}

void Node::setRotation(float degrees) { rotation_ = degrees; }

void Node::setContentSize(Size size) { contentSize_ = size; }

// Maps the untransformed content box through the parent transform, so skew and rotationY leave the
// result unchanged.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

// ---- appearance -----------------------------------------------------------------------

void Node::setOpacity(uint8_t opacity) { opacity_ = opacity; }

// Climbs only as long as each parent cascades; the first one that does not ends the chain. Adding
// 127 before dividing by 255 rounds to nearest: 128 under a displayed 127 gives (16256 + 127) /
// 255 = 64, where plain division would give 63.
uint8_t Node::getDisplayedOpacity() const {
    if (parent_ && parent_->cascadeOpacity_) {
        return static_cast<uint8_t>((opacity_ * parent_->getDisplayedOpacity() + 127) / 255);
    }
    return opacity_;
}

void Node::setColor(Color3B color) { color_ = color; }

void Node::setVisible(bool visible) { visible_ = visible; }

// ---- tree -----------------------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    if (parent_) {
        // An attached node must go through its parent: writing zOrder_ alone would leave the
        // sibling list unsorted, and insertChildSorted relies on that order.
        parent_->reorderChild(this, z);
    } else {
        zOrder_ = z;
    }
}

// The child is read here, before the last overload makes its own null check, hence the test in the
// argument. The node keeps the z-order and tag it already has.
void Node::addChild(Node* child) { addChild(child, child ? child->zOrder_ : 0); }

void Node::addChild(Node* child, int z) { addChild(child, z, child ? child->tag_ : kInvalidTag); }

void Node::addChild(Node* child, int z, const std::string& name) {
    if (!child) return;
    child->name_ = name;
    addChild(child, z, child->tag_);
}

void Node::addChild(Node* child, int z, int tag) {
    if (!child) return;
    if (child->parent_) {
        log("Node: addChild refused, the child already has a parent");
        return;
    }
    // Walks from this node to the root. Finding the child on the way means it is this node or an
    // ancestor, and attaching it would close a loop that the upward walks never leave.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) {
            log("Node: addChild refused, a node cannot contain itself");
            return;
        }
    }
    child->zOrder_ = z;
    child->tag_ = tag;
    child->arrival_ = nextArrival();
    insertChildSorted(child);
    // The child is in the list and knows its parent before onEnter runs, so an override can
    // already use getParent() and its siblings. If this node is not running, the child enters
    // later, through this node's own onEnter.
    child->parent_ = this;
    if (running_) child->onEnter();
}

// Needs zOrder_ to be set already and the list to be sorted. With siblings at z 0, 0 and 5, a new
// child with z 0 goes to index 2, just before the 5.
void Node::insertChildSorted(Node* child) {
    // After every sibling with z <= child's z: equal z keeps arrival order.
    auto pos = std::upper_bound(children_.begin(), children_.end(), child->zOrder_,
                                [](int z, const RefPtr<Node>& n) { return z < n->zOrder_; });
    children_.insert(pos, RefPtr<Node>(child));
}

// Returns children_.size() when the child is absent, so callers compare against the size before
// using the result.
size_t Node::indexOfChild(const Node* child) const {
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].get() == child) return i;
    }
    return children_.size();
}

// Leaves the running scene first, then cleans up, then unlinks. parent_ stays set during both
// callbacks, so they can still reach the parent.
void Node::detachChild(size_t index, bool cleanup) {
    RefPtr<Node> child = children_[index];  // alive until the end of this call
    if (child->running_) child->onExit();
    if (cleanup) child->cleanup();
    // onExit / cleanup may have changed the list: look the child up again.
    const size_t at = indexOfChild(child.get());
    // A callback may already have removed this same child, in which case there is nothing left to
    // erase.
    if (at < children_.size()) children_.erase(children_.begin() + static_cast<long>(at));
    child->parent_ = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    const size_t at = indexOfChild(child);
    if (at < children_.size()) detachChild(at, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

// The parent may hold the last reference, so this node can be destroyed by the time the call
// returns. Callers that go on using it need a RefPtr of their own.
void Node::removeFromParent(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    // Detach from the back so that a callback removing siblings cannot skip any.
    while (!children_.empty()) detachChild(children_.size() - 1, cleanup);
}

// Looks at direct children only. Untagged nodes carry kInvalidTag, so searching for that value
// finds the first untagged child.
Node* Node::getChildByTag(int tag) const {
    for (const auto& c : children_) {
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

// Only the list position changes; onExit and onEnter do not run. Passing the current z still moves
// the child behind its equals: A, B, C all at z 0 become B, C, A after reordering A to 0.
void Node::reorderChild(Node* child, int z) {
    if (!child || child->parent_ != this) return;
    // Erasing drops the list's reference, which may be the last one; this one keeps the child
    // alive until it is inserted again.
    RefPtr<Node> keep(child);
    children_.erase(children_.begin() + static_cast<long>(indexOfChild(child)));
    child->zOrder_ = z;
    child->arrival_ = nextArrival();
    insertChildSorted(child);
}

// ---- coordinates ----------------------------------------------------------------------

Transform Node::getNodeToParentTransform() const {
    const Vec2 anchor = getAnchorPointInPoints();
    Transform t = Transform::translation(position_.x, position_.y);
    if (rotation_ != 0) t = t * Transform::rotation(rotation_);
    t = t * Transform::scaling(scaleX_, scaleY_);
    if (anchor.x != 0 || anchor.y != 0) t = t * Transform::translation(-anchor.x, -anchor.y);
    return t;
}

// Repeats the parent transform with skew placed between rotation and scale. Changes to the shared
// steps belong in both methods, or a node would be drawn away from where conversions place it.
Transform Node::getDrawTransform() const {
    if (skewX_ == 0 && skewY_ == 0 && rotationY_ == 0) return getNodeToParentTransform();
    const Vec2 anchor = getAnchorPointInPoints();
    Transform t = Transform::translation(position_.x, position_.y);
    if (rotation_ != 0) t = t * Transform::rotation(rotation_);
    if (skewX_ != 0 || skewY_ != 0) {
        t = t * Transform{1, std::tan(toRadians(skewY_)), std::tan(toRadians(skewX_)), 1, 0, 0};
    }
    // A turn about the vertical axis seen head-on: the width shrinks by |cos|.
    const float turn = std::fabs(std::cos(toRadians(rotationY_)));
    t = t * Transform::scaling(scaleX_ * turn, scaleY_);
    if (anchor.x != 0 || anchor.y != 0) t = t * Transform::translation(-anchor.x, -anchor.y);
    return t;
}

Transform Node::getNodeToWorldTransform() const {
    Transform t = getNodeToParentTransform();
    // Each ancestor is multiplied on the left, so the node's own transform acts first and the
    // root's last.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform() * t;
    return t;
}

Transform Node::getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }

Vec2 Node::convertToNodeSpace(Vec2 worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(Vec2 nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(Vec2 worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(Vec2 nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// ---- life cycle -----------------------------------------------------------------------

void Node::onEnter() {
    // Set before the children enter, so a child added by one of these callbacks is entered by
    // addChild at once. The checks below skip snapshot entries that have since moved away or
    // already entered.
    running_ = true;
    // A snapshot: an onEnter may add or remove siblings.
    const std::vector<RefPtr<Node>> snapshot = children_;
    for (const auto& c : snapshot) {
        if (c->parent_ == this && !c->running_) c->onEnter();
    }
}

void Node::onExit() {
    const std::vector<RefPtr<Node>> snapshot = children_;
    for (const auto& c : snapshot) {
        if (c->parent_ == this && c->running_) c->onExit();
    }
    // Cleared after the children, so this node still counts as running while their onExit runs.
    running_ = false;
}

// Virtual on every level, so overrides deeper in the subtree run too. It does not touch running_
// or the tree itself.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    const std::vector<RefPtr<Node>> snapshot = children_;
    for (const auto& c : snapshot) c->cleanup();
}

void Node::update(float) {}

// ---- actions --------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // Stays set even after the actions end; it means there may be entries, not that there are
    // some.
    hasActions_ = true;
    Director::instance().getActionManager().addAction(action, this);
    return action;
}

void Node::stopAllActions() {
    if (!hasActions_) return;
    // Clean-up can happen after the director is gone, so a missing one is accepted here.
    if (Director* d = director()) d->getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // An action that belongs to another target is left alone.
    if (!hasActions_ || !action || action->getTarget() != this) return;
    Director::instance().getActionManager().removeAction(action);
}

void Node::stopActionByTag(int tag) {
    if (hasActions_) Director::instance().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return hasActions_ ? Director::instance().getActionManager().getActionByTag(tag, this) : nullptr;
}

int Node::getNumberOfRunningActions() const {
    return hasActions_ ? Director::instance().getActionManager().numberOfRunningActions(this) : 0;
}

// ---- timers ---------------------------------------------------------------------------

void Node::scheduleUpdate() {
    hasTimers_ = true;
    Director::instance().getScheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    if (hasTimers_) Director::instance().getScheduler().unscheduleUpdate(this);
}

bool Node::isUpdateScheduled() const {
    return hasTimers_ && Director::instance().getScheduler().isUpdateScheduled(this);
}

void Node::schedule(const std::string& key, TimerCallback fn, float interval) {
    hasTimers_ = true;
    Director::instance().getScheduler().schedule(this, key, std::move(fn), interval);
}

void Node::scheduleOnce(const std::string& key, TimerCallback fn, float delay) {
    hasTimers_ = true;
    Director::instance().getScheduler().scheduleOnce(this, key, std::move(fn), delay);
}

void Node::unschedule(const std::string& key) {
    if (hasTimers_) Director::instance().getScheduler().unschedule(this, key);
}

void Node::unscheduleAllCallbacks() {
    if (!hasTimers_) return;
    if (Director* d = director()) d->getScheduler().unscheduleAll(this);
}

bool Node::isScheduled(const std::string& key) const {
    return hasTimers_ && Director::instance().getScheduler().isScheduled(this, key);
}

void Node::pause() {
    // Pausing registers the node itself with both managers, even if it has no timers or actions.
    // Setting both flags lets resume() pass its early return and makes the destructor remove the
    // pause entries.
    hasTimers_ = true;
    hasActions_ = true;
    Director::instance().getScheduler().pauseTarget(this);
    Director::instance().getActionManager().pauseTarget(this);
}

void Node::resume() {
    if (!hasTimers_ && !hasActions_) return;
    Director::instance().getScheduler().resumeTarget(this);
    Director::instance().getActionManager().resumeTarget(this);
}

// ---- input ----------------------------------------------------------------------------

void Node::addTouchListener(TouchListener* listener) {
    if (!listener) return;
    // A listener is stored once however often it is added, so one removal is enough.
    if (std::find(touchListeners_.begin(), touchListeners_.end(), listener) == touchListeners_.end()) {
        touchListeners_.emplace_back(listener);
    }
}

void Node::removeTouchListener(TouchListener* listener) {
    touchListeners_.erase(std::remove(touchListeners_.begin(), touchListeners_.end(), listener), touchListeners_.end());
}

void Node::addKeyListener(KeyListener* listener) {
    if (!listener) return;
    if (std::find(keyListeners_.begin(), keyListeners_.end(), listener) == keyListeners_.end()) {
        keyListeners_.emplace_back(listener);
    }
}

void Node::removeKeyListener(KeyListener* listener) {
    keyListeners_.erase(std::remove(keyListeners_.begin(), keyListeners_.end(), listener), keyListeners_.end());
}

void Node::setTouchEnabled(bool enabled) { touchBlocked_ = !enabled; }

// One hidden or blocking node anywhere up to the root is enough to refuse touches.
bool Node::canReceiveTouches() const {
    if (!running_) return false;
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_ || n->touchBlocked_) return false;
    }
    return true;
}

// ---- drawing --------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Transform& parentWorld, uint8_t parentDisplayedOpacity,
                 bool parentCascades) {
    if (!visible_) return;
    // Same rounding as getDisplayedOpacity, but the parent's value is handed down, so the walk
    // does not climb again for each node. It is stored before draw() so that draw() can read it.
    drawOpacity_ = parentCascades ? static_cast<uint8_t>((opacity_ * parentDisplayedOpacity + 127) / 255) : opacity_;
    const Transform world = parentWorld * getDrawTransform();
    size_t i = 0;
    // The list is sorted by z, so this loop stops at the first child with z >= 0 and the later
    // loop continues from the same index. Children at -1, 0 and 3 give the order -1, this node, 0,
    // 3.
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) {
        children_[i]->visit(renderer, world, drawOpacity_, cascadeOpacity_);
    }
    draw(renderer, world);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, drawOpacity_, cascadeOpacity_);
}

void Node::draw(Renderer&, const Transform&) {}

void Node::setDisplayFrame(SpriteFrame*) {}

SpriteFrame* Node::getDisplayFrame() const { return nullptr; }

}  // namespace mp
