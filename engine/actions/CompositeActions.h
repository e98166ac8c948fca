#pragma once
// Actions made of actions: Sequence, Spawn, Repeat, RepeatForever.
//
// Sequence runs its items one after the other; an item starts in the frame where the one
// before it ended, with the time left over (see Action.h). Its last item may be endless
// (a RepeatForever, or a sequence ending in one): the sequence then never ends, and runs
// that item for ever once it gets there ("frames 0..6 once, then 7..10 for ever"). An endless
// item anywhere else is refused at creation (one log line, the sequence is null).
//
// Spawn runs its items together and lasts as long as the longest; each item ends at its
// own time. Items must be finite.
//
// Repeat runs a finite action n times back to back; RepeatForever for ever. A zero-length
// action under RepeatForever runs once per frame.
#include <vector>

#include "engine/actions/Action.h"

namespace mp {

class Sequence : public Action {
public:
    static RefPtr<Sequence> create(std::vector<ActionPtr> actions);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    double step(double dt) override;
    void update(float t) override;
    void updateAt(double elapsed) override;

private:
    Sequence(std::vector<ActionPtr> finite, ActionPtr tail, double duration);
    // Runs the finite items up to `time` seconds from the start. Returns the time past
    // their end once all have ended, or a negative value while one is still running (or
    // the sequence was stopped meanwhile).
    double advanceTo(double time);

    std::vector<ActionPtr> items_;  // finite items
    std::vector<double> starts_;    // start time of each finite item
    double finiteDuration_ = 0;
    ActionPtr tail_;  // endless last item, or null
    size_t current_ = 0;
    bool currentStarted_ = false;
    bool tailStarted_ = false;
};

class Spawn : public Action {
public:
    static RefPtr<Spawn> create(std::vector<ActionPtr> actions);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void updateAt(double elapsed) override;

private:
    Spawn(std::vector<ActionPtr> items, double duration);
    std::vector<ActionPtr> items_;
    std::vector<bool> finished_;
};

class Repeat : public Action {
public:
    static RefPtr<Repeat> create(Action* action, unsigned times);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void updateAt(double elapsed) override;

private:
    Repeat(ActionPtr inner, unsigned times);
    ActionPtr inner_;
    unsigned times_;
    unsigned count_ = 0;
    bool innerStarted_ = false;
};

class RepeatForever : public Action {
public:
    static RefPtr<RepeatForever> create(Action* action);
    RefPtr<Action> clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    double step(double dt) override;

private:
    explicit RepeatForever(ActionPtr inner) : Action(kEndless), inner_(std::move(inner)) {}
    ActionPtr inner_;
};

}  // namespace mp
