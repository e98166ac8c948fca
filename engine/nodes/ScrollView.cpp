/*
 * Moves a container node behind a clipped rectangle as the player drags. Touches run from the
 * listener through touchBegan, touchMoved and touchEnded; drags and glides both go through moveBy,
 * which clamps, and then setContentOffset, which stores the position and notifies. The offset has
 * no copy of its own: it is the container's position. Offsets sampled during a drag give
 * touchEnded the speed it leaves for the glide timer.
 */
#include "engine/nodes/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Director.h"
#include "engine/input/TouchListener.h"
#include "engine/render/Renderer.h"

namespace mp {
namespace {
// Whether this timer is scheduled is the whole record of a glide: isGliding and stopGliding look
// it up by this key.
constexpr const char* kGlideTimer = "ScrollView.glide";
}  // namespace

// Drawn first and last among the scroll view's children: opens and closes the clip.
class ScrollView::ClipEdge : public Node {
public:
    explicit ClipEdge(bool opens) : opens_(opens) {}
    void draw(Renderer& renderer, const Transform& world) override {
        auto* view = dynamic_cast<ScrollView*>(getParent());
        if (!view) return;
        if (opens_) {
            // Pushed and popped in the same walk: a hidden view skips both.
            pushed_ = view->clipping_;
            if (pushed_) {
                const Size size = view->getViewSize();
                renderer.pushClip(Rect(0, 0, size.width, size.height), world);
            }
        } else if (view->clipBegin_ && view->clipBegin_->pushed_) {
            // Pops only what clipBegin_ really pushed, so a change of clipping_ between the two
            // draws cannot unbalance the renderer's clip stack.
            view->clipBegin_->pushed_ = false;
            renderer.popClip();
        }
    }

private:
    bool opens_;
    bool pushed_ = false;
};

RefPtr<ScrollView> ScrollView::create(Size viewSize, Node* container) {
    RefPtr<ScrollView> view = createNode<ScrollView>();
    view->setViewSize(viewSize);
    if (container) {
        view->setContainer(container);
    } else {
        // At the view's own size both offset limits are 0, so nothing moves until setContainerSize
        // makes it larger.
        view->container_->setContentSize(viewSize);
    }
    return view;
}

ScrollView::ScrollView()
    : container_(Node::create()),
      clipBegin_(makeRef<ClipEdge>(true)),
      clipEnd_(makeRef<ClipEdge>(false)),
      listener_(TouchListener::create()) {
    addChild(clipBegin_, std::numeric_limits<int>::min());
    addChild(container_, 0);
    addChild(clipEnd_, std::numeric_limits<int>::max());
    // Not swallowing: the buttons under the finger take the same touch.
    listener_->swallow = false;
    // The view owns the listener, so a strong reference in these callbacks would be a cycle that
    // keeps the view alive for good.
    WeakRef<ScrollView> self(this);
    listener_->onBegan = [self](const Touch& t) {
        ScrollView* v = self.get();
        return v && v->touchBegan(t);
    };
    listener_->onMoved = [self](const Touch& t) {
        if (ScrollView* v = self.get()) v->touchMoved(t);
    };
    listener_->onEnded = [self](const Touch& t) {
        if (ScrollView* v = self.get()) v->touchEnded(t);
    };
    // A cancelled touch ends like a lifted one, and can therefore still start a glide.
    listener_->onCancelled = [self](const Touch& t) {
        if (ScrollView* v = self.get()) v->touchEnded(t);
    };
    clipEnd_->addTouchListener(listener_);
}

ScrollView::~ScrollView() = default;

void ScrollView::setContainer(Node* container) {
    if (!container || container == container_.get()) return;
    // Read before the swap, so the new container takes over the old one's scroll position.
    const Vec2 offset = getContentOffset();
    if (container_) container_->removeFromParent(true);
    // The reference is taken before the container leaves its former parent, which may have held
    // the only other one.
    container_ = container;
    if (container->getParent()) container->removeFromParent(false);
    container->setIgnoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0, 0));
    container->setPosition(offset);
    addChild(container, 0);
}

void ScrollView::setContainerSize(Size size) { container_->setContentSize(size); }

Size ScrollView::getContainerSize() const { return container_->getContentSize(); }

Vec2 ScrollView::getContentOffset() const { return container_ ? container_->getPosition() : Vec2(); }

// Does not clamp: only moveBy holds the offset between the ends. Setting the present offset again
// returns early, without a callback.
void ScrollView::setContentOffset(Vec2 offset) {
    if (offset == getContentOffset()) return;
    container_->setPosition(offset);
    if (onScroll_) {
        RefPtr<ScrollView> keepAlive(this);
        auto onScroll = onScroll_;  // the callback may replace itself
        onScroll(this);
    }
}

// A container 1000 high in a view 300 high gives y = -700. One that is only 200 high gives +100,
// and a minimum above the maximum of 0 is how moveBy knows that the content fits.
Vec2 ScrollView::minContainerOffset() const {
    const Size view = getViewSize();
    const Size content = getContainerSize();
    return Vec2(view.width - content.width * container_->getScaleX(),
                view.height - content.height * container_->getScaleY());
}

Vec2 ScrollView::maxContainerOffset() const { return Vec2(0, 0); }

// Also resets x to 0. Content shorter than the view gets a positive y here, 100 for 200 in 300,
// which lines its top edge up with the view's.
void ScrollView::scrollToTop() { setContentOffset(Vec2(0, minContainerOffset().y)); }

bool ScrollView::showsWorldPoint(Vec2 worldPoint) const {
    const Size view = getViewSize();
    return Rect(0, 0, view.width, view.height).contains(convertToNodeSpace(worldPoint));
}

// ---- touches ----------------------------------------------------------------------------

bool ScrollView::touchBegan(const Touch& touch) {
    // One finger at a time: -1 means that none is followed, and a second touch is refused until
    // the first ends.
    if (touchId_ != -1 || !showsWorldPoint(touch.location)) return false;
    stopGliding();  // a finger on a gliding list holds it
    touchId_ = touch.id;
    touchStart_ = convertToNodeSpace(touch.location);
    offsetStart_ = getContentOffset();
    dragged_ = false;
    samples_.assign(1, Sample{Director::instance().getTotalTime(), offsetStart_});
    return true;
}

void ScrollView::touchMoved(const Touch& touch) {
    if (touch.id != touchId_) return;
    const bool alongX = direction_ != Direction::Vertical, alongY = direction_ != Direction::Horizontal;
    const Vec2 moved = convertToNodeSpace(touch.location) - touchStart_;
    const Vec2 delta(alongX ? moved.x : 0, alongY ? moved.y : 0);
    // Only travel along the scroll direction counts: in a vertical list a move of 30 sideways and
    // 4 up is a delta of (0, 4), no drag yet. Once past the threshold the full travel applies, not
    // just the part beyond it.
    if (!dragged_ && delta.length() < kDragThreshold) return;
    dragged_ = true;
    RefPtr<ScrollView> keepAlive(this);  // the scroll callback may close the list
    // The target comes from the start of the touch, so overshoot is not lost. From offset -100, a
    // travel of 150 is held at 0, and the content leaves the end only when the travel falls below
    // 100 again.
    moveBy(offsetStart_ + delta - getContentOffset());
    const double now = Director::instance().getTotalTime();
    samples_.push_back(Sample{now, getContentOffset()});
    std::erase_if(samples_, [now](const Sample& s) { return s.time < now - kFlingWindow; });
}

void ScrollView::touchEnded(const Touch& touch) {
    if (touch.id != touchId_) return;
    // `dragged_` stays set until the next touch: the buttons hear this touch end after
    // the view does, and must still see that it scrolled.
    touchId_ = -1;
    if (!dragged_) return;
    const double now = Director::instance().getTotalTime();
    // Trimmed again at the lift, since a resting finger sends no moves: after a pause longer than
    // the window no sample is left and no glide starts.
    std::erase_if(samples_, [now](const Sample& s) { return s.time < now - kFlingWindow; });
    if (samples_.size() < 2 || samples_.back().time <= samples_.front().time) return;  // rested, or no time passed
    const float span = static_cast<float>(samples_.back().time - samples_.front().time);
    // From -200 to -170 in 0.1 s is 300 points per second. The samples hold clamped offsets, so
    // pulling against an end adds no speed.
    glideSpeed_ = (samples_.back().offset - samples_.front().offset) * (1 / span);
    samples_.clear();
    if (glideSpeed_.length() < kMinFlingSpeed) return;
    WeakRef<ScrollView> self(this);
    schedule(kGlideTimer, [self](float dt) {
        if (ScrollView* v = self.get()) v->glide(dt);
    });
}

void ScrollView::moveBy(Vec2 delta) {
    // Along each axis the content moves between its two ends; content that fits the view
    // stays where it is.
    const bool alongX = direction_ != Direction::Vertical, alongY = direction_ != Direction::Horizontal;
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    Vec2 offset = getContentOffset();
    // The lo < hi test skips content that fits and also meets std::clamp's precondition that the
    // lower bound is not above the upper.
    if (alongX && lo.x < hi.x) offset.x = std::clamp(offset.x + delta.x, lo.x, hi.x);
    if (alongY && lo.y < hi.y) offset.y = std::clamp(offset.y + delta.y, lo.y, hi.y);
    setContentOffset(offset);
}

void ScrollView::glide(float dt) {
    RefPtr<ScrollView> keepAlive(this);
    const Vec2 before = getContentOffset();
    const Vec2 step = glideSpeed_ * dt;
    moveBy(step);
    if (!isGliding()) return;  // the scroll callback stopped it
    const Vec2 after = getContentOffset();
    // An axis that reached its end stops there.
    if (std::fabs(after.x - before.x) < std::fabs(step.x) * 0.5f) glideSpeed_.x = 0;
    // Moving less than half the step means that moveBy clamped it: 3 out of 10 stops this axis
    // while the other may go on. A clamped 6 out of 10 passes, and the next frame, which moves 0,
    // stops it.
    if (std::fabs(after.y - before.y) < std::fabs(step.y) * 0.5f) glideSpeed_.y = 0;
    // The exponential of dt makes the slowdown independent of the frame rate. A fling of 1000
    // points per second falls below 20 after about one second.
    glideSpeed_ = glideSpeed_ * std::exp(-kFlingDecay * dt);
    if (glideSpeed_.length() < kMinFlingSpeed) stopGliding();
}

bool ScrollView::isGliding() const { return isScheduled(kGlideTimer); }

void ScrollView::stopGliding() {
    glideSpeed_ = Vec2();
    if (isScheduled(kGlideTimer)) unschedule(kGlideTimer);
}

void ScrollView::onExit() {
    // The end of this touch may not arrive once the view has left the scene, and a stale id would
    // make touchBegan refuse every later touch.
    touchId_ = -1;
    stopGliding();
    Node::onExit();
}

}  // namespace mp
