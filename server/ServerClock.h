#pragma once
// The time the server's limits are counted in (log-in failures, forgotten-account lookups),
// and the pause a refused log-in waits. One clock object is shared by the whole server; the
// tests give it a manual clock so that an hour passes without anyone waiting for it.
#include <chrono>
#include <thread>

namespace devserver {

class ServerClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ServerClock() = default;
    virtual TimePoint now() { return std::chrono::steady_clock::now(); }
    // Holds the calling connection's thread for `duration`.
    virtual void pause(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }
};

}  // namespace devserver
