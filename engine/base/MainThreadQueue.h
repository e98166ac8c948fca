#pragma once
// Work handed to the main thread by other threads (socket receive, heartbeat, HTTP worker,
// background watch, sound preload). Any thread may post; the director drains it once per
// frame on the main thread, in posting order. Functions posted while draining run in the
// next frame.
#include <deque>
#include <functional>
#include <mutex>

namespace mp {

class MainThreadQueue {
public:
    void post(std::function<void()> fn);
    // Runs everything posted before the call; returns how many ran.
    size_t drain();
    size_t pending() const;
    void clear();

    static MainThreadQueue& instance();

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> items_;
};

// Shorthand for MainThreadQueue::instance().post(fn).
inline void runOnMainThread(std::function<void()> fn) { MainThreadQueue::instance().post(std::move(fn)); }

}  // namespace mp
