#pragma once
// The game server's side of a connection, for the first slice: log-in (10001 -> 20001),
// user data (10023 -> 20023) and the heartbeat (15000). Every request other than the
// log-in and the heartbeat needs a logged-in connection, and an "own id" in a body must be
// the connection's own account; anything else is refused with a log line and no answer.
// A connection that has not logged in within the log-in time-out is closed (heartbeats
// before the log-in do not keep it open).
//
// Log-in: guessing is limited per account and per address (LoginGuard); an unknown e-mail
// is checked against a dummy hash, so it costs the same work as a wrong password; the
// forgotten-account lookup's temporary password (AccountRecovery) is accepted once.
#include <chrono>
#include <functional>
#include <memory>

#include "net/Packet.h"
#include "server/AccountRecovery.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/EconomyService.h"
#include "server/EpochClock.h"
#include "server/GameLobby.h"
#include "server/GameRooms.h"
#include "server/ItemService.h"
#include "server/LoginGuard.h"
#include "server/LowHighService.h"
#include "server/RoomRegistry.h"
#include "server/ServerClock.h"
#include "server/SessionRegistry.h"

namespace devserver {

struct GameServerSettings {
    // The client beats every 20 s, also in the background; three missed beats end it.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    // Until the log-in: the player may still be typing (see ServerSettings::gameLoginTimeout).
    std::chrono::milliseconds loginTimeout{std::chrono::minutes(5)};
    // Hearts, seats and invitations are counted on this clock; empty: the wall clock.
    EpochClock epochClock;
    // Where the high-low deals come from; null shuffles with a seed from the system.
    std::shared_ptr<LowHighDealer> lowHighDealer;
    // A log-in of an account that is connected elsewhere: the last log-in wins (the old
    // connection is closed and its seat counts as dropped), unless strict: then result 3.
    bool strictLogin = false;
    // The roulette's weights and the server day's zone.
    EconomySettings economy;
};

// What the game server shares with the rest of the server.
struct GameServerParts {
    AccountStore& accounts;
    SessionRegistry& sessions;
    LoginGuard& guard;
    AccountRecovery& recovery;
    ServerClock& clock;
    RoomRegistry& rooms;
    GameRooms& games;  // the games played in the rooms
};

class GameServer {
public:
    GameServer(const GameServerParts& parts, const GameServerSettings& settings = {});

    // Serves one connection until it ends; the account's session ends with it.
    void serve(const std::shared_ptr<Connection>& connection);
    // The periodic duties: invitations never answered are withdrawn.
    void sweep() { m_lobby.expireInvitations(); }

    LowHighService& lowHigh() { return m_lowHigh; }

private:
    struct Session {
        std::shared_ptr<Connection> connection;
        int64_t userId = 0;  // 0 before a successful log-in
        int failedLogins = 0;
    };

    bool handle(Session& session, const _TPacket& packet);
    bool onLogin(Session& session, const _TPacket& packet);
    bool onUserData(Session& session, const _TPacket& packet);
    // The economy's requests (roulette tickets, claims and spins) after the own-id check.
    // A request whose body starts with the own id: served by `serve` when the id is the
    // session's and the body has `minimumBody` bytes.
    bool serveOwnRequest(Session& session, const _TPacket& packet, uint32_t minimumBody,
                         const std::function<void(Connection&, int64_t, const _TPacket&)>& serve);
    bool sendLoginResult(Session& session, int32_t result);
    // Answers a failed or refused log-in; false when the connection has had its share.
    bool answerFailedLogin(Session& session, int32_t result);
    // Stores the hash again with the current limits when it was made with others.
    void refreshHash(int64_t userId, const std::string& stored, const std::string& password);

    AccountStore& m_accounts;
    SessionRegistry& m_sessions;
    LoginGuard& m_guard;
    AccountRecovery& m_recovery;
    ServerClock& m_clock;
    GameServerSettings m_settings;
    // What an unknown e-mail's password is checked against.
    std::string m_strDummyHash;
    GameLobby m_lobby;
    GameRooms& m_games;
    LowHighService m_lowHigh;
    EconomyService m_economy;
    ItemService m_items;
};

}  // namespace devserver
