/*
 * Keeps each key's event times in a queue, oldest first, so expiry pops from the front and stops
 * at the first live time; callers must therefore pass times that don't run backwards. An event
 * exactly one window old has expired.
 */
#include "server/RecentEvents.h"

namespace devserver {

size_t RecentEvents::count(const std::string& key, ServerClock::TimePoint now) {
    auto it = m_events.find(key);
    if (it == m_events.end()) return 0;
    std::deque<ServerClock::TimePoint>& times = it->second;
    while (!times.empty() && times.front() + m_window <= now) times.pop_front();
    if (times.empty()) {
        m_events.erase(it);
        return 0;
    }
    return times.size();
}

void RecentEvents::add(const std::string& key, ServerClock::TimePoint now) {
    // Now and then every key is looked at, so keys that are never asked about again go too.
    if (++m_nAddsSincePrune >= 1024) prune(now);
    m_events[key].push_back(now);
}

ServerClock::TimePoint RecentEvents::oldestExpiry(const std::string& key, ServerClock::TimePoint now) {
    // The call to count drops expired times first, so the front read below is live and the lookup
    // finds an existing entry.
    if (count(key, now) == 0) return now;
    return m_events[key].front() + m_window;
}

void RecentEvents::prune(ServerClock::TimePoint now) {
    m_nAddsSincePrune = 0;
    for (auto it = m_events.begin(); it != m_events.end();) {
        std::deque<ServerClock::TimePoint>& times = it->second;
        while (!times.empty() && times.front() + m_window <= now) times.pop_front();
        it = times.empty() ? m_events.erase(it) : std::next(it);
    }
}

}  // namespace devserver
