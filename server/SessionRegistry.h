#pragma once
// The live game sessions: which account is logged in on which game connection, and from
// which address. The social server has no log-in of its own, so it asks here whether the
// "own id" of a request belongs to a live session.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/Connection.h"

namespace devserver {

class SessionRegistry {
public:
    enum class Claim { Claimed, AlreadyConnected };

    // Binds `userId` to `connection`. A user already bound to another connection that is
    // still open stays there (AlreadyConnected); the same connection may claim again.
    Claim claim(int64_t userId, const std::shared_ptr<Connection>& connection);
    // Unbinds `userId` when it is bound to connection `connectionId`.
    void release(int64_t userId, uint64_t connectionId);

    bool isLive(int64_t userId);
    // The peer address of the user's live game connection.
    std::optional<std::string> peerOf(int64_t userId);
    size_t liveCount();

private:
    struct Entry {
        std::weak_ptr<Connection> connection;
        uint64_t connectionId = 0;
        std::string peer;
    };
    // The entry of a user whose connection is still open; a stale one is dropped.
    const Entry* liveEntryLocked(int64_t userId);

    std::mutex m_mutex;
    std::unordered_map<int64_t, Entry> m_sessions;
};

}  // namespace devserver
