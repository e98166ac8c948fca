/*
 * Runs per-frame updates and keyed timers for their targets, updates first, each list in the order
 * of scheduling. Callbacks may schedule, unschedule or destroy targets during a pass, so removal
 * only marks an entry dead, and compact() erases it once passDepth_ is back to zero. Look-ups
 * ignore dead entries, so to callers a removal takes effect at once.
 */
#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Timing.h"

namespace mp {

void Scheduler::scheduleUpdate(Node* target) {
    if (!target || isUpdateScheduled(target)) return;
    // With frame_ at 10 the entry gets 11, so a pass still running at frame 10 skips it.
    updates_.push_back({target, frame_ + 1});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& e : updates_) {
        if (e.target == target && !e.dead) {
            e.dead = true;
            needsCompact_ = true;
        }
    }
    if (passDepth_ == 0) compact();
}

bool Scheduler::isUpdateScheduled(const Node* target) const {
    return std::any_of(updates_.begin(), updates_.end(),
                       [&](const UpdateEntry& e) { return e.target == target && !e.dead; });
}

Scheduler::Timer* Scheduler::findTimer(const Ref* target, const std::string& key) const {
    for (const auto& t : timers_) {
        if (!t->dead && t->target == target && t->key == key) return t.get();
    }
    return nullptr;
}

void Scheduler::addTimer(Ref* target, const std::string& key, TimerCallback fn, double interval, bool once) {
    if (!target || !fn) return;
    // The old timer may be the one whose callback is running now, so it is only marked dead. The
    // replacement starts at the end of the list with its time counted afresh.
    if (Timer* old = findTimer(target, key)) {
        old->dead = true;
        needsCompact_ = true;
    }
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    // A negative interval becomes 0, which means every frame.
    t->interval = std::max(0.0, interval);
    t->once = once;
    t->firstFrame = frame_ + 1;
    timers_.push_back(std::move(t));
    if (passDepth_ == 0 && needsCompact_) compact();
}

void Scheduler::schedule(Ref* target, const std::string& key, TimerCallback fn, float interval) {
    addTimer(target, key, std::move(fn), interval, false);
}

void Scheduler::scheduleOnce(Ref* target, const std::string& key, TimerCallback fn, float delay) {
    addTimer(target, key, std::move(fn), delay, true);
}

void Scheduler::unschedule(Ref* target, const std::string& key) {
    if (Timer* t = findTimer(target, key)) {
        t->dead = true;
        needsCompact_ = true;
        if (passDepth_ == 0) compact();
    }
}

void Scheduler::unscheduleAll(Ref* target) {
    bool any = false;
    for (auto& t : timers_) {
        if (t->target == target && !t->dead) {
            t->dead = true;
            any = true;
        }
    }
    for (auto& e : updates_) {
        if (e.target == target && !e.dead) {
            e.dead = true;
            any = true;
        }
    }
    // Done even when nothing was scheduled: pauses are keyed by address, and a later object at the
    // same address must not start out paused.
    paused_.erase(target);
    if (!any) return;
    needsCompact_ = true;
    if (passDepth_ == 0) compact();
}

bool Scheduler::isScheduled(const Ref* target, const std::string& key) const {
    return findTimer(target, key) != nullptr;
}

// Paused timers gather no time, so after resuming they carry on from the phase they had.
void Scheduler::pauseTarget(Ref* target) {
    if (target) paused_.insert(target);
}

void Scheduler::resumeTarget(Ref* target) { paused_.erase(target); }

bool Scheduler::isTargetPaused(const Ref* target) const { return paused_.count(target) != 0; }

void Scheduler::update(float dt) {
    ++passDepth_;
    // Entries added during the pass land at the end with firstFrame > frame_ and are
    // skipped; entries are never erased during the pass, so indices stay valid.
    for (size_t i = 0; i < updates_.size(); ++i) {
        if (updates_[i].dead || updates_[i].firstFrame > frame_ || isTargetPaused(updates_[i].target)) continue;
        // Holds the node through its own update, which may drop the last other reference to it.
        RefPtr<Node> keep(updates_[i].target);
        keep->update(dt);
    }
    for (size_t i = 0; i < timers_.size(); ++i) {
        // Each Timer is a separate heap object, so this pointer stays valid when a callback adds
        // timers and the vector reallocates.
        Timer* t = timers_[i].get();
        if (t->dead || t->firstFrame > frame_ || isTargetPaused(t->target)) continue;
        t->phase += dt;
        // phase decides when to fire and keeps the remainder; sinceFired is the real time passed
        // to the callback.
        t->sinceFired += dt;
        if (t->interval > 0 && !timeReached(t->phase, t->interval)) continue;
        const float elapsed = static_cast<float>(t->sinceFired);
        t->sinceFired = 0;
        if (t->once) {
            // Marked before the call, so the callback can schedule the same key again without its
            // new timer being affected.
            t->dead = true;
            needsCompact_ = true;
        } else if (t->interval > 0) {
            t->phase -= t->interval;
            // A long frame fires once, not once per missed interval. With interval 0.5 and dt 1.75
            // the callback gets 1.75, and phase goes to 1.25, then 0.25. The next line removes
            // tiny or negative leftovers.
            if (t->phase > 0) t->phase = std::fmod(t->phase, t->interval);
            if (t->phase < kTimeEpsilon) t->phase = 0;
        }
        // The callback may destroy the target or unschedule this timer: keep both alive
        // for the call (timers are only erased once the pass is over).
        RefPtr<Ref> keep(t->target);
        t->fn(elapsed);
    }
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) compact();
}

// Call only with passDepth_ at zero: erasing shifts the indices and frees the timers that update()
// is using.
void Scheduler::compact() {
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), [](const UpdateEntry& e) { return e.dead; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](const auto& t) { return t->dead; }), timers_.end());
    needsCompact_ = false;
}

// Inside a pass the remaining entries are skipped as dead, and the erasing waits for the end of
// the pass.
void Scheduler::clear() {
    for (auto& t : timers_) t->dead = true;
    for (auto& e : updates_) e.dead = true;
    paused_.clear();
    needsCompact_ = true;
    if (passDepth_ == 0) compact();
}

// Counts live keyed timers only; per-frame updates are not included.
size_t Scheduler::timerCount() const {
    return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const auto& t) { return !t->dead; }));
}

}  // namespace mp
