#pragma once
// Actions: things that change a node over time (or at once), run by Node::runAction.
//
// Timing, decided once for every action:
// - An action started at virtual time T first advances in the next frame step, so after
//   k frames of dt its elapsed time is k * dt.
// - An action of d seconds finishes in the frame where its elapsed time reaches d; it then
//   shows its end state exactly (a fade to 255 ends at 255).
// - Inside a Sequence the next item starts in the same frame with the time left over, so a
//   CallFunc after a d-second action runs in the frame where the action finished, and one
//   large dt carries through several items in order.
// - Instant actions (CallFunc, Show, Hide, Place, RemoveSelf) have duration 0: run alone,
//   they act in the next frame step, never inside runAction.
// - Endless actions (RepeatForever, a Sequence ending in one) never finish; they may only
//   stand last in a Sequence.
// - An action object runs on one node at a time; run a clone() to run it on another.
//   Animations and prepared actions kept in tables are cloned for each use.
#include <cmath>
#include <limits>

#include "engine/base/Ref.h"

namespace mp {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;
    static constexpr double kEndless = std::numeric_limits<double>::infinity();

    // A fresh copy, not started, with the same parameters (and tag).
    virtual RefPtr<Action> clone() const = 0;

    // Binds the action to its node and resets its progress.
    virtual void startWithTarget(Node* target);
    // Called once when the action finishes or is removed; the action lets go of the node.
    virtual void stop();
    // Advances by dt seconds. Returns the part of dt left over after the action finished,
    // 0 while it is still running. The default drives update() from the elapsed time.
    virtual double step(double dt);
    // Shows the state at fraction t of the duration (0 = start, 1 = end). Easings may pass
    // values slightly outside 0..1.
    virtual void update(float t);
    // Shows the state `elapsed` seconds after the start (exactly the end state once the
    // duration is reached). Containers drive their items through this, in double
    // precision; the default maps it onto update().
    virtual void updateAt(double elapsed);

    bool isDone() const { return done_; }
    double getDuration() const { return duration_; }
    bool isEndless() const { return std::isinf(duration_); }
    double getElapsed() const { return elapsed_; }
    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    explicit Action(double duration) : duration_(duration < 0 ? 0 : duration) {}
    // Copies the tag into a clone (none when the clone could not be made).
    template <class T>
    RefPtr<Action> withTag(RefPtr<T> copy) const {
        if (copy) copy->setTag(tag_);
        return copy;
    }

    Node* target_ = nullptr;
    double duration_;
    double elapsed_ = 0;
    bool done_ = false;
    int tag_ = kInvalidTag;
};

// Convenience for nesting: any RefPtr of an action kind converts to this.
using ActionPtr = RefPtr<Action>;

}  // namespace mp
