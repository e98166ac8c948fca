#pragma once
// A window onto a larger container that the player drags: lists of items, help pages,
// catalogues.
//
// Sizes. The scroll view's own content size is its view size (the visible rectangle,
// from its origin). The container is a child whose size is set with setContainerSize;
// the screen adds its items to getContainer(), laid out from the container's lower-left
// corner.
//
// Offset. The content offset is the container's position in the view: (0, 0) puts the
// container's lower-left corner at the view's lower-left corner. "Scroll to top" is
// (0, viewHeight - containerHeight): with a container taller than the view the offset is
// negative at the top and rises toward 0 as the player scrolls down to the end. Screens
// page on by watching it ("the offset rises above -230").
//
// Dragging. A touch that begins inside the view is followed (it is not swallowed, so the
// buttons under the finger see it too). Once it has moved kDragThreshold from where it
// began, the content follows the finger along the scroll direction, held between the top
// and the end (a container that fits the view does not move), and every press that began
// inside is cancelled (Menu asks through TouchClip). A finger that lifts while still
// moving flings the content: it glides on at the finger's last speed (measured over the
// last kFlingWindow seconds of the clock), slowing down by kFlingDecay per second, and
// stops at an end or when a new touch begins. A finger that rested before lifting does not
// fling. The glide runs on the frame step (virtual time in tests).
//
// The did-scroll callback runs after every change of the offset, dragged or set.
//
// Touch: setTouchEnabled(false) stops dragging and silences everything in the container
// (the Node rule). Drawing: everything under the scroll view is clipped to the view
// rectangle through the renderer's clip stack.
//
// Anchor (0, 0), position from the lower-left corner of the view.
#include <functional>
#include <vector>

#include "engine/core/Node.h"
#include "engine/nodes/TouchClip.h"

namespace mp {

class TouchListener;
struct Touch;

class ScrollView : public Node, public TouchClip {
public:
    enum class Direction { Vertical, Horizontal, Both };
    static constexpr float kDragThreshold = 10;
    static constexpr double kFlingWindow = 0.1;  // seconds of movement that set the speed
    static constexpr float kFlingDecay = 4;      // speed falls by e^-4 each second
    static constexpr float kMinFlingSpeed = 20;  // points per second; slower stops

    // A new empty container of the view's size when none is given.
    static RefPtr<ScrollView> create(Size viewSize, Node* container = nullptr);

    ScrollView();
    ~ScrollView() override;

    void setViewSize(Size size) { setContentSize(size); }
    Size getViewSize() const { return getContentSize(); }

    // Replaces the container (the old one is removed with clean-up).
    void setContainer(Node* container);
    Node* getContainer() const { return container_.get(); }
    void setContainerSize(Size size);
    Size getContainerSize() const;

    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }

    void setContentOffset(Vec2 offset);
    Vec2 getContentOffset() const;
    // The offsets of the top and of the end of the content along y, and of the left and
    // right ends along x: (min, max) pairs of what dragging allows.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    void scrollToTop();

    void setOnScroll(std::function<void(ScrollView*)> onScroll) { onScroll_ = std::move(onScroll); }

    void setClippingToBounds(bool clip) { clipping_ = clip; }
    bool isClippingToBounds() const { return clipping_; }

    // True while (and after, until the next touch) a touch has dragged the content.
    bool isDragging() const { return dragged_; }
    // True while the content glides after a fling.
    bool isGliding() const;
    // Stops a glide where it is.
    void stopGliding();

    // TouchClip
    bool showsWorldPoint(Vec2 worldPoint) const override;
    bool isDraggingContent() const override { return dragged_; }

    void onExit() override;

private:
    class ClipEdge;
    bool touchBegan(const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void moveBy(Vec2 delta);  // held between the ends; returns through setContentOffset
    void glide(float dt);
    struct Sample {
        double time;
        Vec2 offset;
    };

    RefPtr<Node> container_;
    // First and last children: push and pop the clip around everything drawn under the
    // view. The last one also carries the touch listener, so the view hears a touch before
    // the buttons in its container do.
    RefPtr<ClipEdge> clipBegin_, clipEnd_;
    RefPtr<TouchListener> listener_;
    Direction direction_ = Direction::Vertical;
    bool clipping_ = true;
    std::function<void(ScrollView*)> onScroll_;

    int touchId_ = -1;
    Vec2 touchStart_;  // in the view's space
    Vec2 offsetStart_;
    bool dragged_ = false;
    std::vector<Sample> samples_;  // offsets of the current drag, within the fling window
    Vec2 glideSpeed_;              // points per second
};

}  // namespace mp
