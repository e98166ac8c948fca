#pragma once
// Bounded waits for HTTP tests: step the main-thread queue until a condition holds.
#include <chrono>
#include <functional>
#include <thread>

#include "engine/base/MainThreadQueue.h"

namespace httptest {

// Drains the main-thread queue (as the frame step does) until `done` holds or `limit` passes.
inline bool drainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        mp::MainThreadQueue::instance().drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

inline double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace httptest
