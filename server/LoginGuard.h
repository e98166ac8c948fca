#pragma once
// Limits on password guessing, per account and per peer address. Every log-in attempt that
// is let through counts as a failure of its account until it succeeds (so attempts on one
// account made in parallel count at once, not after their slow hashes); for the address a
// failure counts when it is known (many players behind one address log in at once, and the
// address's share of the connections bounds what is in flight). Beyond a few free failures each further failure
// is answered after a growing delay; beyond the refusal limit the attempts are refused
// without a password check until enough failures have aged out of the window. A success
// clears the account's failures. Nothing is permanent: when the guessing stops, the owner
// gets in again on a fresh connection at the latest one window later.
//
// The account key is the e-mail address as typed (lower case), so an e-mail without an
// account is limited in the same way and looks the same from outside.
#include <chrono>
#include <mutex>
#include <string>

#include "server/RecentEvents.h"
#include "server/ServerClock.h"

namespace devserver {

struct LoginLimits {
    // Failures counted within this window.
    std::chrono::milliseconds window{std::chrono::minutes(15)};
    // Failures of one account, and from one address, answered without delay.
    size_t freeAccountFailures = 3;
    size_t freeAddressFailures = 10;
    // The delay of the first delayed failure; it doubles with each further one up to the
    // maximum, which leaves room for the answer inside the client's five-second guard.
    std::chrono::milliseconds firstDelay{250};
    std::chrono::milliseconds maxDelay{3000};
    // From this many failures on the attempts are refused.
    size_t refuseAccountAfter = 10;
    size_t refuseAddressAfter = 40;
    // A connection is closed after this many failures on it.
    int failuresPerConnection = 5;
};

class LoginGuard {
public:
    LoginGuard(ServerClock& clock, LoginLimits limits);

    struct Admission {
        bool refused = false;
        // How long a failed attempt waits before its answer.
        std::chrono::milliseconds failureDelay{0};
    };
    // Decides on an attempt for `email` from `address`; an admitted attempt counts as a
    // failure of the account until succeeded() takes it back.
    Admission admit(const std::string& email, const std::string& address);
    void failed(const std::string& address);
    void succeeded(const std::string& email);

    const LoginLimits& limits() const { return m_limits; }

private:
    static std::string accountKey(const std::string& email);

    ServerClock& m_clock;
    LoginLimits m_limits;
    std::mutex m_mutex;
    RecentEvents m_accountFailures;
    RecentEvents m_addressFailures;
};

}  // namespace devserver
