#pragma once
// The live game sessions: which account is logged in on which game connection, and from
// which address. The social server has no log-in of its own, so it asks here whether the
// "own id" of a request belongs to a live session, and binds its connection to that session:
// a session has at most one social connection speaking for it at a time (the first one that
// asks while none is open), and a new log-in of the account starts without one.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/Connection.h"

namespace devserver {

class SessionRegistry {
public:
    enum class Claim { Claimed, AlreadyConnected };
    enum class SocialBind { Bound, NoSession, OtherAddress, Taken };

    // Binds `userId` to `connection`. A user already bound to another connection that is
    // still open stays there (AlreadyConnected), unless `replace` is set: then the old
    // connection is shut down and the new one takes the account (the last log-in wins).
    // The same connection may claim again.
    Claim claim(int64_t userId, const std::shared_ptr<Connection>& connection, bool replace = false);
    // Unbinds `userId` when it is bound to connection `connectionId`.
    void release(int64_t userId, uint64_t connectionId);

    // Binds social connection `social` to the live session of `userId`: that session must
    // exist, come from the same address (when `sameAddress`), and have no other open social
    // connection bound to it. Asking again on the bound connection answers Bound.
    SocialBind bindSocial(int64_t userId, const std::shared_ptr<Connection>& social, bool sameAddress);
    // True when `userId` has a live session from `address` and no other live session is
    // from that address (nobody else there could have sent a request in its name).
    bool isOnlySessionFrom(int64_t userId, const std::string& address);

    // The one user with a live session from `address`; nullopt when none or several are there.
    std::optional<int64_t> onlyUserFrom(const std::string& address);

    bool isLive(int64_t userId);
    // The peer address of the user's live game connection.
    std::optional<std::string> peerOf(int64_t userId);
    size_t liveCount();
    // The user's live game connection, null when it has none (to tell a player something).
    std::shared_ptr<Connection> connectionOf(int64_t userId);
    // The users with a live game session.
    std::vector<int64_t> liveUsers();

private:
    struct Entry {
        std::weak_ptr<Connection> connection;
        uint64_t connectionId = 0;
        std::string peer;
        std::weak_ptr<Connection> social;  // the social connection bound to the session
        uint64_t socialId = 0;
    };
    // The entry of a user whose connection is still open; a stale one is dropped.
    const Entry* liveEntryLocked(int64_t userId);

    std::mutex m_mutex;
    std::unordered_map<int64_t, Entry> m_sessions;
};

}  // namespace devserver
