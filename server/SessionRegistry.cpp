#include "server/SessionRegistry.h"

namespace devserver {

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

SessionRegistry::Claim SessionRegistry::claim(int64_t userId, const std::shared_ptr<Connection>& connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const Entry* entry = liveEntryLocked(userId); entry && entry->connectionId != connection->id())
        return Claim::AlreadyConnected;
    m_sessions[userId] = Entry{connection, connection->id(), connection->peerAddress()};
    return Claim::Claimed;
}

void SessionRegistry::release(int64_t userId, uint64_t connectionId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_sessions.find(userId);
    if (it != m_sessions.end() && it->second.connectionId == connectionId) m_sessions.erase(it);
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
            it = m_sessions.erase(it);
        } else {
            ++count;
            ++it;
        }
    }
    return count;
}

}  // namespace devserver
