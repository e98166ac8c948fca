#pragma once
// A server clock the test moves by hand: an hour passes in a call. A pause is recorded and
// moves the clock on by its length at once, so a held-back answer costs the test nothing.
#include <chrono>
#include <mutex>
#include <vector>

#include "server/ServerClock.h"

namespace servertest {

class ManualClock : public devserver::ServerClock {
public:
    TimePoint now() override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_now;
    }
    void pause(std::chrono::milliseconds duration) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pauses.push_back(duration);
        m_now += duration;
    }
    void advance(std::chrono::milliseconds duration) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_now += duration;
    }
    std::vector<std::chrono::milliseconds> pauses() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pauses;
    }

private:
    std::mutex m_mutex;
    TimePoint m_now{std::chrono::hours(1000)};
    std::vector<std::chrono::milliseconds> m_pauses;
};

}  // namespace servertest
