/*
 * Runs several child actions, or one child many times, as a single action on one node. Finite
 * children get their local time through updateAt(), while a sequence's endless tail and the child
 * of RepeatForever are driven by step() with time deltas. A finite child is started, updated to
 * its exact duration, then stopped; currentStarted_, finished_ and innerStarted_ record which
 * child still needs a stop(). Child code can stop the parent in the middle of a call, so the loops
 * test target_ again before they go on.
 */
#include "engine/actions/CompositeActions.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Timing.h"

namespace mp {
namespace {

// The loops below call through each pointer unchecked, so nulls are taken out first.
std::vector<ActionPtr> withoutNulls(std::vector<ActionPtr> actions) {
    actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
    return actions;
}

std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& actions) {
    std::vector<ActionPtr> out;
    out.reserve(actions.size());
    for (const auto& a : actions) out.push_back(a->clone());
    return out;
}

}  // namespace

// ---- Sequence -------------------------------------------------------------------------

RefPtr<Sequence> Sequence::create(std::vector<ActionPtr> actions) {
    actions = withoutNulls(std::move(actions));
    ActionPtr tail;
    if (!actions.empty() && actions.back()->isEndless()) {
        tail = actions.back();
        actions.pop_back();
    }
    double duration = 0;
    for (const auto& a : actions) {
        if (a->isEndless()) {
            log("Sequence: an endless action can only come last");
            return nullptr;
        }
        duration += a->getDuration();
    }
    // Read `tail` before it is moved: the order in which a call's arguments are evaluated is
    // unspecified (GCC happens to go right to left, clang left to right).
    const double total = tail ? kEndless : duration;
    return RefPtr<Sequence>::adopt(new Sequence(std::move(actions), std::move(tail), total));
}

Sequence::Sequence(std::vector<ActionPtr> finite, ActionPtr tail, double duration)
    : Action(duration), items_(std::move(finite)), tail_(std::move(tail)) {
    double t = 0;
    for (const auto& a : items_) {
        // Durations 0.5, 1 and 0.25 give starts 0, 0.5 and 1.5, and a finiteDuration_ of 1.75.
        starts_.push_back(t);
        t += a->getDuration();
    }
    finiteDuration_ = t;
}

RefPtr<Action> Sequence::clone() const {
    std::vector<ActionPtr> all = cloneAll(items_);
    if (tail_) all.push_back(tail_->clone());
    return withTag(create(std::move(all)));
}

void Sequence::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Items are started in advanceTo() when their turn comes, so each sees the node as the ones
    // before left it.
    current_ = 0;
    currentStarted_ = false;
    tailStarted_ = false;
}

void Sequence::stop() {
    if (currentStarted_ && current_ < items_.size()) {
        // Cleared first, so a stop() that comes back into this sequence does not stop the item
        // twice.
        currentStarted_ = false;
        items_[current_]->stop();
    }
    if (tailStarted_) {
        tailStarted_ = false;
        tail_->stop();
    }
    Action::stop();
}

double Sequence::advanceTo(double time) {
    while (current_ < items_.size()) {
        if (!target_) return -1;
        Action* item = items_[current_].get();
        if (!currentStarted_) {
            item->startWithTarget(target_);
            currentStarted_ = true;
        }
        const double start = starts_[current_];
        const double end = start + item->getDuration();
        // Items of 0.5 s and 1 s at time 0.6: the first is updated to 0.5 and stopped, the second
        // starts and is updated to 0.1, and -1 comes back. One long frame can finish several items
        // in a single call.
        if (!timeReached(time, end)) {
            item->updateAt(time - start);
            return -1;
        }
        item->updateAt(item->getDuration());
        // The item may have removed the node with clean-up, which stopped this sequence.
        if (!target_) return -1;
        currentStarted_ = false;
        item->stop();
        ++current_;
    }
    // If timeReached() accepts a time just short of the end, the difference is below 0, which
    // step() would read as still running.
    return std::max(0.0, time - finiteDuration_);
}

double Sequence::step(double dt) {
    if (!tail_) return Action::step(dt);
    if (!target_) return 0;
    if (tailStarted_) {
        tail_->step(dt);
        return 0;
    }
    elapsed_ += dt;
    const double left = advanceTo(elapsed_);
    // target_ is tested too: the last item's stop() can end the sequence after advanceTo() made
    // its own checks.
    if (left < 0 || !target_) return 0;
    tail_->startWithTarget(target_);
    tailStarted_ = true;
    // With a finite part of 1 s and elapsed_ at 1.05, the tail gets 0.05 s in its first frame.
    tail_->step(left);
    return 0;
}

// Scaled by finiteDuration_, because the action's own duration is endless when there is a tail.
void Sequence::update(float t) { updateAt(t * finiteDuration_); }

void Sequence::updateAt(double elapsed) { advanceTo(elapsed); }

// ---- Spawn ----------------------------------------------------------------------------

RefPtr<Spawn> Spawn::create(std::vector<ActionPtr> actions) {
    actions = withoutNulls(std::move(actions));
    double duration = 0;
    for (const auto& a : actions) {
        if (a->isEndless()) {
            log("Spawn: endless actions cannot be spawned; run them on their own");
            return nullptr;
        }
        duration = std::max(duration, a->getDuration());
    }
    return RefPtr<Spawn>::adopt(new Spawn(std::move(actions), duration));
}

// items_ is declared before finished_ and so is filled when its size is read; the parameter is
// already moved from by then.
Spawn::Spawn(std::vector<ActionPtr> items, double duration)
    : Action(duration), items_(std::move(items)), finished_(items_.size(), false) {}

RefPtr<Action> Spawn::clone() const { return withTag(create(cloneAll(items_))); }

void Spawn::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    std::fill(finished_.begin(), finished_.end(), false);
    for (auto& a : items_) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!finished_[i]) {
            finished_[i] = true;
            items_[i]->stop();
        }
    }
    Action::stop();
}

void Spawn::updateAt(double elapsed) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (!target_) return;
        if (finished_[i]) continue;
        Action* item = items_[i].get();
        // Items of 0.5 s and 2 s at 0.6: the first ends at exactly 0.5, the second goes to 0.6.
        if (timeReached(elapsed, item->getDuration())) {
            item->updateAt(item->getDuration());
            if (!target_) return;
            finished_[i] = true;
            item->stop();
        } else {
            item->updateAt(elapsed);
        }
    }
}

void Spawn::update(float t) { updateAt(t * duration_); }

// ---- Repeat ---------------------------------------------------------------------------

RefPtr<Repeat> Repeat::create(Action* action, unsigned times) {
    if (!action) return nullptr;
    if (action->isEndless()) {
        log("Repeat: an endless action cannot be repeated a number of times");
        return nullptr;
    }
    return RefPtr<Repeat>::adopt(new Repeat(ActionPtr(action), times));
}

// The base is initialised first, so the duration is read before `inner` is moved. Zero times gives
// duration 0, and updateAt() then never starts the inner action.
Repeat::Repeat(ActionPtr inner, unsigned times)
    : Action(inner->getDuration() * times), inner_(std::move(inner)), times_(times) {}

RefPtr<Action> Repeat::clone() const { return withTag(create(inner_->clone(), times_)); }

void Repeat::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    count_ = 0;
    innerStarted_ = false;
}

void Repeat::stop() {
    if (innerStarted_) {
        innerStarted_ = false;
        inner_->stop();
    }
    Action::stop();
}

void Repeat::updateAt(double elapsed) {
    const double d = inner_->getDuration();
    while (count_ < times_) {
        if (!target_) return;
        if (!innerStarted_) {
            inner_->startWithTarget(target_);
            innerStarted_ = true;
        }
        // A product, not a running sum, so rounding does not build up over the rounds. With d 0.5
        // and three rounds, elapsed 1.2 ends rounds 0 and 1 and leaves 0.2 s for round 2.
        const double start = d * count_;
        if (!timeReached(elapsed, start + d)) {
            inner_->updateAt(elapsed - start);
            return;
        }
        inner_->updateAt(d);
        if (!target_) return;
        innerStarted_ = false;
        inner_->stop();
        ++count_;
    }
}

void Repeat::update(float t) { updateAt(t * duration_); }

// ---- RepeatForever --------------------------------------------------------------------

RefPtr<RepeatForever> RepeatForever::create(Action* action) {
    if (!action) return nullptr;
    return RefPtr<RepeatForever>::adopt(new RepeatForever(ActionPtr(action)));
}

RefPtr<Action> RepeatForever::clone() const { return withTag(create(inner_->clone())); }

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    // The inner action is started together with this one, so target_ serves as its started flag.
    if (target_) inner_->stop();
    Action::stop();
}

double RepeatForever::step(double dt) {
    double left = dt;
    for (;;) {
        if (!target_) return 0;
        // Inner length 0.5 s, dt 1.2 s at the start of a round: two rounds end, the time left goes
        // from 1.2 to 0.7 to 0.2, and the third round stays in progress.
        left = inner_->step(left);
        if (!target_ || !inner_->isDone()) return 0;
        // Another round, with the time left over. A round that takes no time runs once
        // per frame, so an instant action cannot spin here.
        inner_->stop();
        inner_->startWithTarget(target_);
        if (inner_->isEndless() || inner_->getDuration() <= 0 || left <= 0) return 0;
    }
}

}  // namespace mp
