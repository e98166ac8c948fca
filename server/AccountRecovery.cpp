/*
 * Rations account lookups and issues temporary passwords, each checked against a hash held in a
 * map by user id. One mutex guards the counters and the map, and expired entries are dropped when
 * they are next looked up.
 */
#include "server/AccountRecovery.h"

#include <sodium.h>

#include "server/PasswordHash.h"

namespace devserver {

AccountRecovery::AccountRecovery(ServerClock& clock, RecoveryLimits limits)
    : m_clock(clock), m_limits(limits), m_lookupsPerNumber(limits.window), m_lookupsPerAddress(limits.window) {}

bool AccountRecovery::admitLookup(int64_t phone, const std::string& address) {
    const std::string number = std::to_string(phone);
    std::lock_guard<std::mutex> lock(m_mutex);
    const ServerClock::TimePoint now = m_clock.now();
    // Both limits are tested before either is counted. With 3 per number, lookups pass at counts
    // 0, 1 and 2 and stop at 3.
    if (m_lookupsPerNumber.count(number, now) >= m_limits.lookupsPerNumber ||
        m_lookupsPerAddress.count(address, now) >= m_limits.lookupsPerAddress)
        return false;
    m_lookupsPerNumber.add(number, now);
    m_lookupsPerAddress.add(address, now);
    return true;
}

std::optional<std::string> AccountRecovery::issue(int64_t userId) {
    std::string password = GenerateTemporaryPassword();
    const std::optional<std::string> hash = HashPassword(password);
    if (!hash) {
        // Nobody receives this password, so its bytes are wiped; sodium_memzero is not optimized
        // away as a plain memset may be.
        sodium_memzero(password.data(), password.size());
        return std::nullopt;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_temporary[userId] = Temporary{*hash, m_clock.now() + m_limits.temporaryLifetime};
    return password;
}

// The caller holds m_mutex. A password is already dead at the exact instant of expiresAt. The hash
// is returned as a copy, so consume() can use it after unlocking.
std::optional<std::string> AccountRecovery::liveHashLocked(int64_t userId) {
    auto it = m_temporary.find(userId);
    if (it == m_temporary.end()) return std::nullopt;
    if (m_clock.now() >= it->second.expiresAt) {
        m_temporary.erase(it);
        return std::nullopt;
    }
    return it->second.hash;
}

bool AccountRecovery::consume(int64_t userId, const std::string& password) {
    std::optional<std::string> hash;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hash = liveHashLocked(userId);
    }
    // The slow check runs outside the lock; the entry must still be the same one afterwards,
    // so that two log-ins racing with one temporary password cannot both use it.
    if (!hash || !VerifyPassword(*hash, password)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Comparing hashes also catches an issue() that replaced the entry during the check: the old
    // password fails and the new one stays.
    const std::optional<std::string> still = liveHashLocked(userId);
    if (!still || *still != *hash) return false;
    m_temporary.erase(userId);
    return true;
}

void AccountRecovery::discard(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_temporary.erase(userId);
}

bool AccountRecovery::hasLive(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return liveHashLocked(userId).has_value();
}

}  // namespace devserver
