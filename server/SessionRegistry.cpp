/*
 * Maps each logged-in user to one game connection and, optionally, one social connection, under a
 * single mutex. Connections are held weakly, so an entry can outlast its connection; a session
 * counts as live only while the connection exists and is not shut down. Stale entries are dropped
 * lazily, by liveEntryLocked() and by the two full listings, and are skipped by the address
 * searches. claim() starts a session, bindSocial() attaches to it and release() ends it.
 */
#include "server/SessionRegistry.h"

namespace devserver {

// Needs m_mutex held, and the returned pointer is good only while it stays held and the entry is
// not erased.
const SessionRegistry::Entry* SessionRegistry::liveEntryLocked(int64_t userId) {
    auto it = m_sessions.find(userId);
    if (it == m_sessions.end()) return nullptr;
    std::shared_ptr<Connection> connection = it->second.connection.lock();
    if (!connection || connection->isShutDown()) {
        m_sessions.erase(it);
        return nullptr;
    }
    return &it->second;
}

SessionRegistry::Claim SessionRegistry::claim(int64_t userId, const std::shared_ptr<Connection>& connection,
                                              bool replace) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const Entry* entry = liveEntryLocked(userId); entry && entry->connectionId != connection->id()) {
        if (!replace) return Claim::AlreadyConnected;
        // The old connection's later release() carries its own id, so it cannot remove the entry
        // written below.
        if (std::shared_ptr<Connection> old = entry->connection.lock()) old->shutdown();
    }
    // Replaces the whole entry, so the social binding is cleared even when the same connection
    // claims again.
    m_sessions[userId] = Entry{connection, connection->id(), connection->peerAddress(), {}, 0};
    return Claim::Claimed;
}

void SessionRegistry::release(int64_t userId, uint64_t connectionId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(userId);
    if (it != m_sessions.end() && it->second.connectionId == connectionId) m_sessions.erase(it);
}

SessionRegistry::SocialBind SessionRegistry::bindSocial(int64_t userId, const std::shared_ptr<Connection>& social,
                                                        bool sameAddress) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!liveEntryLocked(userId)) return SocialBind::NoSession;
    // Looked up again because liveEntryLocked() returns a const entry; the key exists, so nothing
    // is inserted.
    Entry& entry = m_sessions[userId];
    if (sameAddress && entry.peer != social->peerAddress()) return SocialBind::OtherAddress;
    // Must come before the Taken test, which would otherwise turn away the connection that is
    // already bound.
    if (entry.socialId == social->id()) return SocialBind::Bound;
    const std::shared_ptr<Connection> bound = entry.social.lock();
    // A social connection that is gone or shut down gives up its place, and the next one to ask
    // takes it.
    if (bound && !bound->isShutDown()) return SocialBind::Taken;
    entry.social = social;
    entry.socialId = social->id();
    return SocialBind::Bound;
}

bool SessionRegistry::isOnlySessionFrom(int64_t userId, const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* own = liveEntryLocked(userId);
    if (!own || own->peer != address) return false;
    for (const auto& [otherId, entry] : m_sessions) {
        if (otherId == userId || entry.peer != address) continue;
        // A stale entry from the same address does not count as another session.
        const std::shared_ptr<Connection> connection = entry.connection.lock();
        if (connection && !connection->isShutDown()) return false;
    }
    return true;
}

std::optional<int64_t> SessionRegistry::onlyUserFrom(const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<int64_t> found;
    for (const auto& [userId, entry] : m_sessions) {
        if (entry.peer != address) continue;
        const std::shared_ptr<Connection> connection = entry.connection.lock();
        if (!connection || connection->isShutDown()) continue;
        // A second live user makes the address ambiguous, so the answer is none rather than the
        // first one found.
        if (found) return std::nullopt;
        found = userId;
    }
    return found;
}

bool SessionRegistry::isLive(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return liveEntryLocked(userId) != nullptr;
}

std::optional<std::string> SessionRegistry::peerOf(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* entry = liveEntryLocked(userId);
    if (!entry) return std::nullopt;
    return entry->peer;
}

size_t SessionRegistry::liveCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        auto connection = it->second.connection.lock();
        if (!connection || connection->isShutDown()) {
            // erase() returns the next iterator, so the loop advances itself in the other branch
            // only.
            it = m_sessions.erase(it);
        } else {
            ++count;
            ++it;
        }
    }
    return count;
}

std::shared_ptr<Connection> SessionRegistry::connectionOf(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const Entry* entry = liveEntryLocked(userId);
    // Can still be null if the last owner lets go after the check, so callers must test the
    // result.
    return entry ? entry->connection.lock() : nullptr;
}

std::vector<int64_t> SessionRegistry::liveUsers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int64_t> users;
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        auto connection = it->second.connection.lock();
        if (!connection || connection->isShutDown()) {
            it = m_sessions.erase(it);
        } else {
            users.push_back(it->first);
            ++it;
        }
    }
    return users;
}

}  // namespace devserver
