#pragma once
// The scene-graph node every visible thing derives from.
//
// Geometry. A node's position is in its parent's space; its own space has the origin at the
// lower-left corner of its content box (0,0)-(contentSize), y up. The anchor point (0..1 of
// the content size) is the point that sits at `position` and the pivot of rotation and scale.
// With ignoreAnchorPointForPosition (Layer and Scene set it) the anchor is not used at all:
// the origin sits at `position` and the node scales and rotates about its origin.
// Rotation is in degrees, positive clockwise on screen. rotationY (a turn about the vertical
// axis, seen without perspective: width times |cos|) and skew (degrees) only change how the
// node is drawn; hit tests and coordinate conversions ignore them.
//
// Tree. A parent owns its children (RefPtr). Children are kept sorted by local z-order; equal
// z keeps the order in which they were added (or last reordered).
//
// Life cycle, decided once for the whole engine:
// - onEnter runs, depth first (parent before children), at the moment a node joins the
//   running scene: inside addChild when the parent is running, so a screen added in the
//   middle of a frame is built before anything else in that frame sees it.
// - onExit runs when it leaves the running scene (children before parent).
// - Removal with clean-up (removeChild(c, true), removeFromParent(), removeAllChildren())
//   stops every action and timer of the node and its whole subtree at once, even in the
//   middle of the action or timer pass: nothing that was pending on them runs afterwards.
//   Removal without clean-up keeps them (a node moved to another parent keeps running).
// - Actions and timers run whether or not the node is in the running scene, and whether or
//   not it is visible. A destroyed node's actions and timers are dropped with it.
// - Hidden nodes (and everything under them) take no touches; a node whose touch is
//   disabled (setTouchEnabled(false)) silences every touch listener in its subtree.
// - WeakRef<Node> (engine/base/Ref.h) turns null when the node is destroyed: popup
//   callbacks that may outlive their screen test it before touching the screen.
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Transform.h"

namespace mp {

class Action;
class Renderer;
class SpriteFrame;
class TouchListener;
class KeyListener;

// Timer callbacks receive the time since their previous firing (or since they were
// scheduled), in seconds.
using TimerCallback = std::function<void(float dt)>;

class Node : public Ref {
public:
    static RefPtr<Node> create();

    Node();
    ~Node() override;

    // The second half of create(): kinds override it to build themselves. Returns false
    // when the node could not be built.
    [[nodiscard]] virtual bool init();

    // ---- geometry -----------------------------------------------------------------------
    void setPosition(Vec2 p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    Vec2 getPosition() const { return position_; }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }

    void setAnchorPoint(Vec2 anchor);
    Vec2 getAnchorPoint() const { return anchor_; }
    // Anchor in node-space points (anchor * content size); zero when the anchor is ignored.
    Vec2 getAnchorPointInPoints() const;

    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }

    void setScale(float s) { setScale(s, s); }
    void setScale(float sx, float sy);
    void setScaleX(float sx) { setScale(sx, scaleY_); }
    void setScaleY(float sy) { setScale(scaleX_, sy); }
    // The uniform scale; when x and y differ this is the x scale.
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    void setRotation(float degrees);
    float getRotation() const { return rotation_; }
    void setRotationY(float degrees) { rotationY_ = degrees; }
    float getRotationY() const { return rotationY_; }
    void setSkewX(float degrees) { skewX_ = degrees; }
    void setSkewY(float degrees) { skewY_ = degrees; }
    float getSkewX() const { return skewX_; }
    float getSkewY() const { return skewY_; }

    virtual void setContentSize(Size size);
    Size getContentSize() const { return contentSize_; }
    // The content box in the parent's space (axis-aligned around a rotated node).
    Rect getBoundingBox() const;

    // ---- appearance ---------------------------------------------------------------------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return opacity_; }
    // The opacity the node is drawn with: its own, times its parent's displayed opacity
    // when the parent cascades (setCascadeOpacityEnabled). Nodes do not cascade by default:
    // screens fade a parent and each child explicitly, and nothing may fade twice.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }

    virtual void setColor(Color3B color);
    Color3B getColor() const { return color_; }

    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }

    // ---- identity -----------------------------------------------------------------------
    static constexpr int kInvalidTag = -1;
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }

    // Sets the z-order among siblings (re-sorts the parent's children when attached).
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return zOrder_; }

    // ---- tree ---------------------------------------------------------------------------
    // A child that already has a parent is refused (one log line); so is adding a node to
    // itself or to its own descendant.
    void addChild(Node* child);
    void addChild(Node* child, int z);
    void addChild(Node* child, int z, int tag);
    void addChild(Node* child, int z, const std::string& name);

    // cleanup = true stops all actions and timers of the child's subtree (see the top).
    void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeFromParent(bool cleanup = true);
    void removeAllChildren(bool cleanup = true);

    // The first child (in z order) with that tag or name; tags may repeat.
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<RefPtr<Node>>& getChildren() const { return children_; }
    size_t getChildrenCount() const { return children_.size(); }
    // Moves the child to z-order `z`, after any sibling that already has that z.
    void reorderChild(Node* child, int z);
    Node* getParent() const { return parent_; }

    // ---- coordinates --------------------------------------------------------------------
    // Node space -> parent space (position, rotation, scale, anchor; not skew or rotationY).
    Transform getNodeToParentTransform() const;
    // Node space -> world space (the space of the topmost ancestor: for the running scene,
    // window points).
    Transform getNodeToWorldTransform() const;
    Transform getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(Vec2 worldPoint) const;
    Vec2 convertToWorldSpace(Vec2 nodePoint) const;
    // The same, measured from the anchor point instead of the lower-left corner.
    Vec2 convertToNodeSpaceAR(Vec2 worldPoint) const;
    Vec2 convertToWorldSpaceAR(Vec2 nodePoint) const;
    // The transform the node is drawn with: getNodeToParentTransform plus skew and
    // rotationY.
    Transform getDrawTransform() const;

    // ---- life cycle ---------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    // Stops every action and timer of this node and its subtree. Called by removal with
    // clean-up; kinds that override it call the base.
    virtual void cleanup();
    // The per-frame update, called when scheduled with scheduleUpdate.
    virtual void update(float dt);
    // True between onEnter and onExit: the node is part of the running scene.
    bool isRunning() const { return running_; }

    // ---- actions (engine/actions/) ------------------------------------------------------
    // Starts the action on this node; it first advances in the next frame step (see
    // ActionManager). Returns the action.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    int getNumberOfRunningActions() const;

    // ---- timers (engine/core/Scheduler.h) -----------------------------------------------
    // Calls update(dt) every frame from the next frame on.
    virtual void scheduleUpdate();
    virtual void unscheduleUpdate();
    virtual bool isUpdateScheduled() const;
    // Calls fn every `interval` seconds (0 = every frame). Scheduling a key that is already
    // scheduled on this node replaces it.
    void schedule(const std::string& key, TimerCallback fn, float interval = 0);
    // Calls fn once, `delay` seconds from now (0 = the next frame, never inside the caller).
    void scheduleOnce(const std::string& key, TimerCallback fn, float delay);
    void unschedule(const std::string& key);
    // Every timer of this node, the per-frame update included.
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;

    // Freezes this node's actions and timers (not its children's), also those started
    // while it is paused, until resume() or a clean-up.
    void pause();
    void resume();

    // ---- input (engine/input/) ----------------------------------------------------------
    // Listeners attached to a node take events while the node is in the running scene.
    // Touch listeners are asked in scene-graph order: the topmost drawn node first.
    void addTouchListener(TouchListener* listener);
    void removeTouchListener(TouchListener* listener);
    const std::vector<RefPtr<TouchListener>>& getTouchListeners() const { return touchListeners_; }
    void addKeyListener(KeyListener* listener);
    void removeKeyListener(KeyListener* listener);
    const std::vector<RefPtr<KeyListener>>& getKeyListeners() const { return keyListeners_; }

    // false silences every touch listener of this node and its whole subtree. Layer
    // overrides it to switch its own touch callbacks as well.
    virtual void setTouchEnabled(bool enabled);
    virtual bool isTouchEnabled() const { return !touchBlocked_; }
    // True when setTouchEnabled(false) closed this node's subtree to touches.
    bool blocksTouchesOfSubtree() const { return touchBlocked_; }
    // True when the node can take touches now: in the running scene, visible all the way
    // up, and no node on the way up blocks touches.
    bool canReceiveTouches() const;

    // ---- drawing ------------------------------------------------------------------------
    // Walks the subtree in drawing order: children with z < 0, the node itself, then the
    // other children. Invisible nodes are skipped with their subtree.
    void visit(Renderer& renderer, const Transform& parentWorld, uint8_t parentDisplayedOpacity, bool parentCascades);
    // Draws the node itself (not its children). Plain nodes draw nothing. `world` is the
    // drawing transform from node space to window points.
    virtual void draw(Renderer& renderer, const Transform& world);
    // The opacity computed by the last visit (what draw() should use).
    uint8_t drawOpacity() const { return drawOpacity_; }

    // ---- frame animation hook -----------------------------------------------------------
    // Animate shows its frames through these. Plain nodes ignore frames; sprites override
    // both.
    virtual void setDisplayFrame(SpriteFrame* frame);
    virtual SpriteFrame* getDisplayFrame() const;

private:
    void insertChildSorted(Node* child);
    void detachChild(size_t index, bool cleanup);
    size_t indexOfChild(const Node* child) const;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0, rotationY_ = 0;
    float skewX_ = 0, skewY_ = 0;
    bool ignoreAnchor_ = false;

    uint8_t opacity_ = 255;
    uint8_t drawOpacity_ = 255;
    bool cascadeOpacity_ = false;
    Color3B color_;
    bool visible_ = true;

    int tag_ = kInvalidTag;
    std::string name_;
    int zOrder_ = 0;
    uint64_t arrival_ = 0;  // tie-break among equal z

    Node* parent_ = nullptr;
    std::vector<RefPtr<Node>> children_;
    bool running_ = false;

    // Set once the node used the scheduler / action manager: lets the many nodes that never
    // do skip the look-ups on destruction and clean-up.
    bool hasTimers_ = false;
    bool hasActions_ = false;

    bool touchBlocked_ = false;
    std::vector<RefPtr<TouchListener>> touchListeners_;
    std::vector<RefPtr<KeyListener>> keyListeners_;
};
// A copied node would share its parent's child list entry, its actions and its listeners.
static_assert(!std::is_copy_constructible_v<Node> && !std::is_copy_assignable_v<Node>);

// create() helper for kinds: makes the node, runs init(), returns null when init fails.
template <class T, class... Args>
RefPtr<T> createNode(Args&&... args) {
    RefPtr<T> node = makeRef<T>(std::forward<Args>(args)...);
    if (!node->init()) return nullptr;
    return node;
}

}  // namespace mp
