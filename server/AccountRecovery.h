#pragma once
// The forgotten-account lookup's side of the accounts. The protocol gives the server nothing
// that proves the caller holds the phone, so the lookup must not let the caller change what
// the owner has: it never touches the account's password. It issues a temporary password
// instead, a second credential that logs in once, expires after a set time (15 minutes) and
// dies when either password is used. Lookups are limited per number and per address (a few
// an hour); past the limit the lookup gives the "no account" answer.
//
// Temporary passwords are kept as hashes in memory only: a restart of the server ends them,
// and the player asks again.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "server/RecentEvents.h"
#include "server/ServerClock.h"

namespace devserver {

struct RecoveryLimits {
    std::chrono::milliseconds temporaryLifetime{std::chrono::minutes(15)};
    std::chrono::milliseconds window{std::chrono::hours(1)};
    size_t lookupsPerNumber = 3;
    size_t lookupsPerAddress = 10;
};

class AccountRecovery {
public:
    AccountRecovery(ServerClock& clock, RecoveryLimits limits);

    // Counts a lookup of `phone` from `address`; false (nothing counted) when either is over
    // its limit for the window.
    bool admitLookup(int64_t phone, const std::string& address);

    // Makes a temporary password for `userId` (replacing one it had); nullopt when hashing failed.
    std::optional<std::string> issue(int64_t userId);
    // True when `password` is the live temporary password of `userId`; it is used up then.
    bool consume(int64_t userId, const std::string& password);
    // Ends the temporary password of `userId` (the account's own password was used).
    void discard(int64_t userId);
    bool hasLive(int64_t userId);

private:
    struct Temporary {
        std::string hash;
        ServerClock::TimePoint expiresAt;
    };
    // The live entry's hash, dropping an expired one.
    std::optional<std::string> liveHashLocked(int64_t userId);

    ServerClock& m_clock;
    RecoveryLimits m_limits;
    std::mutex m_mutex;
    RecentEvents m_lookupsPerNumber;
    RecentEvents m_lookupsPerAddress;
    std::unordered_map<int64_t, Temporary> m_temporary;
};

}  // namespace devserver
