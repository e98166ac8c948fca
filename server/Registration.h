#pragma once
// The social server's side of registration and the first profile.
//
// Before any log-in (no binding needed): 1034 -> 2034 (is the e-mail free and well formed),
// 1035 -> 2035 (is the nickname free and allowed), 1046 -> 2046 (is the phone number free) and
// 1060 -> 2060 (register: the log-in answer's record on success, a result code otherwise). A
// registration binds the connection to the new account, so that the client's next requests on
// it (options, the first profile) are taken before its game log-in.
//
// From the bound account: 1061 (gender and birth year), 1036 (greeting) and 1043 (region), with
// no answer; values outside their range are refused (logged, nothing stored).
//
// The password arrives in clear inside 1060 (as in the log-in): it is only ever hashed, never
// logged or stored.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/LoginGuard.h"

namespace devserver {

// The profile a player gave (the home page shows it later).
struct Profile {
    int32_t gender = 0;     // 0 not given, 1 male, 2 female
    int32_t birthYear = 0;  // 0 not given
    int32_t region = 0;     // 1..11, 0 not given
    std::string greeting;   // UTF-8, at most 40 characters
    std::string deviceModel;
};

// The stored profile of `userId`; nullopt when it gave none.
std::optional<Profile> ProfileOf(AccountStore& accounts, int64_t userId);

class Registration {
public:
    // A repeated 1060 within this time of the account's creation is answered again.
    static constexpr int64_t kRepeatSeconds = 600;
    static constexpr int kGreetingCharacters = 40;
    static constexpr int kBirthYearSpan = 120;

    // `guard` counts the password checks of repeated registrations like failed log-ins, so the
    // repeat cannot be used to guess the password of an account younger than ten minutes.
    Registration(AccountStore& accounts, LoginGuard& guard);

    // Whether `msgId` is served before any binding (1034, 1035, 1046, 1060).
    static bool IsServedUnbound(int32_t msgId);
    // Answers one of those; returns the account the connection is now bound to (a successful
    // 1060), or 0.
    int64_t serveUnbound(Connection& connection, const _TPacket& packet);

    // 1061, 1036, 1043 of `userId` (the connection's bound account).
    void onRegistProfile(int64_t userId, const _TPacket& packet);
    void onSaveProfile(int64_t userId, const _TPacket& packet);
    void onLocation(int64_t userId, const _TPacket& packet);

    // 2034: 1 free, 0 taken, 2 malformed.
    int32_t checkEmail(const std::string& email);
    // 2035: 1 free and allowed, 0 taken, 2 not allowed.
    int32_t checkNickname(const std::string& nickname);
    // 2046: 1 when `phone` is 0 or no account has it.
    int32_t checkPhone(int64_t phone);

private:
    int64_t onJoin(Connection& connection, const _TPacket& packet);
    bool storeProfileField(int64_t userId, const char* column, const std::string* text, int64_t number);
    bool nicknameTaken(const std::string& nickname);

    AccountStore& m_accounts;
    LoginGuard& m_guard;
    // One registration at a time: two connections with one e-mail cannot both create it.
    std::mutex m_joinMutex;
};

}  // namespace devserver
