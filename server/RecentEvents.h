#pragma once
// Events per key (an e-mail address, a peer address, a phone number) within a sliding
// window of time: the counts behind the server's limits. Keys whose events all aged out are
// forgotten, so the table stays as small as the recent activity. Not locked: the owner locks.
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>

#include "server/ServerClock.h"

namespace devserver {

class RecentEvents {
public:
    explicit RecentEvents(std::chrono::milliseconds window) : m_window(window) {}

    // The events of `key` younger than the window at `now`.
    size_t count(const std::string& key, ServerClock::TimePoint now);
    void add(const std::string& key, ServerClock::TimePoint now);
    void clear(const std::string& key) { m_events.erase(key); }
    // When the oldest counted event of `key` ages out (`now` when it has none).
    ServerClock::TimePoint oldestExpiry(const std::string& key, ServerClock::TimePoint now);

private:
    void prune(ServerClock::TimePoint now);

    std::chrono::milliseconds m_window;
    std::unordered_map<std::string, std::deque<ServerClock::TimePoint>> m_events;
    size_t m_nAddsSincePrune = 0;
};

}  // namespace devserver
