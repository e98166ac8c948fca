#pragma once
// Per-frame updates and timers, keyed by (target, key).
//
// One pass per frame (Director::step calls beginFrame, then update(dt)):
//   1. per-frame updates (Node::update) of every target that scheduled one, in the order
//      they were scheduled;
//   2. timers, in the order they were scheduled.
// Anything scheduled during a frame starts counting in the next frame: a timer with a delay
// of 0 fires in the next frame, never inside the code that scheduled it.
//
// Timers:
// - A repeating timer with interval i fires in the frame where the time since its previous
//   firing phase reaches i, and receives the real time since its previous firing (or since
//   it was scheduled). A frame longer than the interval fires it once; the extra whole
//   periods are dropped, so the sum of the dt values it receives is the time that passed.
//   Interval 0 fires every frame with the frame's dt.
// - A one-shot timer fires once when its delay has passed, with the elapsed time, then is
//   gone (it may schedule itself again from inside the callback).
// - Scheduling a key that the target already has replaces the old timer.
//
// Changes during the pass are safe: a callback may unschedule itself or others, schedule
// new timers, or destroy targets. A timer unscheduled (or whose target was cleaned up or
// destroyed) before its turn in the pass does not fire. Paused targets are skipped and
// their time does not advance.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"

namespace mp {

class Scheduler {
public:
    Scheduler() = default;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void scheduleUpdate(Node* target);
    void unscheduleUpdate(Node* target);
    bool isUpdateScheduled(const Node* target) const;

    // interval: seconds between firings, 0 = every frame.
    void schedule(Ref* target, const std::string& key, TimerCallback fn, float interval);
    void scheduleOnce(Ref* target, const std::string& key, TimerCallback fn, float delay);
    void unschedule(Ref* target, const std::string& key);
    // Every timer and the per-frame update of the target.
    void unscheduleAll(Ref* target);
    bool isScheduled(const Ref* target, const std::string& key) const;

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Marks the start of a frame: what is scheduled from now on waits for the next one.
    void beginFrame() { ++frame_; }
    void update(float dt);

    // Drops everything (the director's reset).
    void clear();
    size_t timerCount() const;

private:
    struct UpdateEntry {
        Node* target;
        uint64_t firstFrame;
        bool dead = false;
    };
    struct Timer {
        Ref* target;
        std::string key;
        TimerCallback fn;
        double interval;  // repeating: period; one-shot: delay
        bool once;
        double phase = 0;       // progress toward the next firing
        double sinceFired = 0;  // what the callback receives
        uint64_t firstFrame;
        bool dead = false;
    };

    Timer* findTimer(const Ref* target, const std::string& key) const;
    void addTimer(Ref* target, const std::string& key, TimerCallback fn, double interval, bool once);
    void compact();

    std::vector<UpdateEntry> updates_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::unordered_set<const Ref*> paused_;
    uint64_t frame_ = 0;
    int passDepth_ = 0;  // >0 while update() runs: entries are only marked dead
    bool needsCompact_ = false;
};

}  // namespace mp
