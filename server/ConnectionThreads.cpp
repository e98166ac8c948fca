/*
 * Gives each accepted connection a thread of its own and keeps a list of them, so that limits can
 * be counted and the threads joined. spawn first reaps finished threads, then tests the total
 * limit and the port's share, and only then starts the thread. A thread cannot join itself: it
 * sets its done flag at the end, and a later spawn, liveCount or stopAll joins it. Once stopAll
 * has run, spawn refuses for good.
 */
#include "server/ConnectionThreads.h"

#include <system_error>

#include "engine/base/Log.h"

namespace devserver {

void ConnectionThreads::setMaxConnections(size_t maxConnections) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nMaxConnections = maxConnections;
}

// Counts by walking the list, so the caller must hold m_mutex and have reaped first, or ended
// connections would still take up room. A limit of 0 means none; with 64 per address, the 65th
// connection from one peer is refused.
bool ConnectionThreads::withinShareLocked(const Connection& connection, const PortShare& share) const {
    size_t onPort = 0;
    size_t fromPeer = 0;
    for (const Entry& entry : m_entries) {
        if (entry.port != share.name) continue;
        ++onPort;
        if (entry.peer == connection.peerAddress()) ++fromPeer;
    }
    const auto id = static_cast<unsigned long long>(connection.id());
    if (share.maxConnections != 0 && onPort >= share.maxConnections) {
        mp::log("%s connection %llu from %s refused: %zu %s connections are open already", share.name, id,
                connection.peerAddress().c_str(), onPort, share.name);
        return false;
    }
    if (share.maxPerAddress != 0 && fromPeer >= share.maxPerAddress) {
        mp::log("%s connection %llu from %s refused: %zu %s connections from that address are open already", share.name,
                id, connection.peerAddress().c_str(), fromPeer, share.name);
        return false;
    }
    return true;
}

bool ConnectionThreads::spawn(const std::shared_ptr<Connection>& connection, const PortShare& share,
                              std::function<void()> serve) {
    // Held until the entry is in the list, so stopAll either finds the entry there or has set
    // m_bStopping before the test below; no thread slips between the two.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bStopping) {
        connection->shutdown();
        return false;
    }
    reapLocked();
    if (m_entries.size() >= m_nMaxConnections) {
        mp::log("connection %llu from %s refused: %zu connections are open already",
                static_cast<unsigned long long>(connection->id()), connection->peerAddress().c_str(), m_entries.size());
        connection->shutdown();
        return false;
    }
    if (!withinShareLocked(*connection, share)) {
        connection->shutdown();
        return false;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
    try {
        thread = std::thread([serve = std::move(serve), done]() mutable {
            serve();
            serve = nullptr;  // drops the connection the function holds
            // Set last, so the join in reapLocked, which runs under the mutex, has next to nothing
            // left to wait for.
            done->store(true);
        });
    } catch (const std::system_error& failure) {
        mp::log("connection %llu refused: no thread for it (%s)", static_cast<unsigned long long>(connection->id()),
                failure.what());
        connection->shutdown();
        return false;
    }
    m_entries.push_back({connection, std::move(thread), std::move(done), share.name, connection->peerAddress()});
    return true;
}

void ConnectionThreads::reapLocked() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ConnectionThreads::stopAll() {
    std::list<Entry> entries;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStopping = true;
        // Taking the list out lets the joins run without the mutex; a serving thread that called
        // liveCount meanwhile would otherwise deadlock with them.
        entries.swap(m_entries);
    }
    // Connections are all shut down before the first join, so the threads wind down side by side
    // and not one after another.
    for (Entry& entry : entries)
        if (std::shared_ptr<Connection> connection = entry.connection.lock()) connection->shutdown();
    for (Entry& entry : entries)
        if (entry.thread.joinable()) entry.thread.join();
}

size_t ConnectionThreads::liveCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    reapLocked();
    return m_entries.size();
}

}  // namespace devserver
