/*
 * Counts recent log-in attempts per account and per address and turns the counts into a refusal or
 * a delay. admit() comes before the password check, then failed() or succeeded() reports its
 * outcome. One mutex covers both counters.
 */
#include "server/LoginGuard.h"

#include <algorithm>
#include <cctype>

namespace devserver {

LoginGuard::LoginGuard(ServerClock& clock, LoginLimits limits)
    : m_clock(clock), m_limits(limits), m_accountFailures(limits.window), m_addressFailures(limits.window) {}

std::string LoginGuard::accountKey(const std::string& email) {
    std::string key = email;
    // tolower is undefined for negative values, hence the unsigned char.
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

LoginGuard::Admission LoginGuard::admit(const std::string& email, const std::string& address) {
    const std::string key = accountKey(email);
    std::lock_guard<std::mutex> lock(m_mutex);
    const ServerClock::TimePoint now = m_clock.now();
    const size_t accountCount = m_accountFailures.count(key, now);
    const size_t addressCount = m_addressFailures.count(address, now);
    Admission admission;
    if (accountCount >= m_limits.refuseAccountAfter || addressCount >= m_limits.refuseAddressAfter) {
        // Returns before add(), so refused attempts do not prolong the refusal.
        admission.refused = true;
        return admission;
    }
    m_accountFailures.add(key, now);
    const size_t overAccount =
        accountCount >= m_limits.freeAccountFailures ? accountCount - m_limits.freeAccountFailures + 1 : 0;
    const size_t overAddress =
        addressCount >= m_limits.freeAddressFailures ? addressCount - m_limits.freeAddressFailures + 1 : 0;
    // The stricter count sets the delay. With the defaults, three earlier account failures give
    // one step and 250 ms, four give 500 ms, and seven would give 4000 ms, cut to 3000.
    const size_t steps = std::max(overAccount, overAddress);
    if (steps > 0) {
        std::chrono::milliseconds delay = m_limits.firstDelay;
        for (size_t i = 1; i < steps && delay < m_limits.maxDelay; ++i) delay *= 2;
        admission.failureDelay = std::min(delay, m_limits.maxDelay);
    }
    return admission;
}

void LoginGuard::failed(const std::string& address) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_addressFailures.add(address, m_clock.now());
}

void LoginGuard::succeeded(const std::string& email) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_accountFailures.clear(accountKey(email));
}

}  // namespace devserver
