#pragma once
// The server runs one thread per connection (plus one accept thread per listening port):
// every connection reads with blocking calls on its own thread, and shared state (sessions,
// the database) is guarded by locks. This keeps each handler a straight sequence; the
// slow password hash of a log-in holds up only that connection.
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/Connection.h"

namespace devserver {

// The share of the connections one port may have: in all, and from one peer address (so that
// one address holding sockets open shuts out neither the other ports nor the other addresses).
struct PortShare {
    const char* name = "";
    size_t maxConnections = 0;
    size_t maxPerAddress = 0;
};

class ConnectionThreads {
public:
    // At most `maxConnections` connections are served at once; one more is closed at once
    // (so a flood of connections cannot exhaust the threads of the process).
    explicit ConnectionThreads(size_t maxConnections = 1000) : m_nMaxConnections(maxConnections) {}
    ~ConnectionThreads() { stopAll(); }

    void setMaxConnections(size_t maxConnections);
    // Runs `serve` on a new thread for `connection`; false (the connection shut down) when
    // the server is stopping, at its connection limit or the port's share of it, or no
    // thread can be started.
    bool spawn(const std::shared_ptr<Connection>& connection, const PortShare& share, std::function<void()> serve);
    // Shuts every connection down and waits for every thread. No thread runs afterwards.
    void stopAll();
    size_t liveCount();

private:
    struct Entry {
        // Weak: the serving thread holds the connection, so its descriptor is closed as soon
        // as the thread is done, not when the entry is reaped (a server out of descriptors
        // accepts nothing, and so would reap nothing).
        std::weak_ptr<Connection> connection;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
        std::string port;
        std::string peer;
    };
    void reapLocked();
    // Whether `share` leaves room for one more connection from `peer` (logs a refusal).
    bool withinShareLocked(const Connection& connection, const PortShare& share) const;

    std::mutex m_mutex;
    std::list<Entry> m_entries;
    size_t m_nMaxConnections;
    bool m_bStopping = false;
};

}  // namespace devserver
