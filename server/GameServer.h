#pragma once
// The game server's side of a connection, for the first slice: log-in (10001 -> 20001),
// user data (10023 -> 20023) and the heartbeat (15000). Every request other than the
// log-in and the heartbeat needs a logged-in connection, and an "own id" in a body must be
// the connection's own account; anything else is refused with a log line and no answer.
#include <chrono>
#include <memory>

#include "net/Packet.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/SessionRegistry.h"

namespace devserver {

struct GameServerSettings {
    // The client beats every 20 s, also in the background; three missed beats end it.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
};

class GameServer {
public:
    GameServer(AccountStore& accounts, SessionRegistry& sessions, GameServerSettings settings = {});

    // Serves one connection until it ends; the account's session ends with it.
    void serve(const std::shared_ptr<Connection>& connection);

private:
    struct Session {
        std::shared_ptr<Connection> connection;
        int64_t userId = 0;  // 0 before a successful log-in
    };

    bool handle(Session& session, const _TPacket& packet);
    bool onLogin(Session& session, const _TPacket& packet);
    bool onUserData(Session& session, const _TPacket& packet);
    bool sendLoginResult(Session& session, int32_t result);

    AccountStore& m_accounts;
    SessionRegistry& m_sessions;
    GameServerSettings m_settings;
};

}  // namespace devserver
