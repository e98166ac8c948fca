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
#include <thread>

#include "server/Connection.h"

namespace devserver {

class ConnectionThreads {
public:
    ~ConnectionThreads() { stopAll(); }

    // Runs `serve` on a new thread for `connection`. After stopAll the connection is shut
    // down at once instead.
    void spawn(std::shared_ptr<Connection> connection, std::function<void()> serve);
    // Shuts every connection down and waits for every thread. No thread runs afterwards.
    void stopAll();
    size_t liveCount();

private:
    struct Entry {
        std::shared_ptr<Connection> connection;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reapLocked();

    std::mutex m_mutex;
    std::list<Entry> m_entries;
    bool m_bStopping = false;
};

}  // namespace devserver
