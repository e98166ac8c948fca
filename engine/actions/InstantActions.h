#pragma once
// Actions that act at once (duration 0). Run alone they act in the next frame step; inside
// a Sequence they act the moment the sequence reaches them.
#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

namespace mp {

// A closure. Capture copies of what it needs: it may run long after the code that made it.
class CallFunc : public Action {
public:
    static RefPtr<CallFunc> create(std::function<void()> fn);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    explicit CallFunc(std::function<void()> fn) : Action(0), fn_(std::move(fn)) {}
    std::function<void()> fn_;
};

// A closure that receives the node the action runs on.
class CallFuncN : public Action {
public:
    static RefPtr<CallFuncN> create(std::function<void(Node*)> fn);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    explicit CallFuncN(std::function<void(Node*)> fn) : Action(0), fn_(std::move(fn)) {}
    std::function<void(Node*)> fn_;
};

class Show : public Action {
public:
    static RefPtr<Show> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    Show() : Action(0) {}
};

class Hide : public Action {
public:
    static RefPtr<Hide> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    Hide() : Action(0) {}
};

// Sets the position.
class Place : public Action {
public:
    static RefPtr<Place> create(Vec2 position);
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    explicit Place(Vec2 p) : Action(0), position_(p) {}
    Vec2 position_;
};

// Removes the node from its parent, with clean-up (its other actions and timers stop).
class RemoveSelf : public Action {
public:
    static RefPtr<RemoveSelf> create();
    RefPtr<Action> clone() const override;
    void update(float t) override;

private:
    RemoveSelf() : Action(0) {}
};

}  // namespace mp
