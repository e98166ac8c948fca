#pragma once
// The development server as one object: the game server, the social server and the web
// services, each on its own port, over one account store. The program moonpine-server runs
// it; the desktop program and the end-to-end tests embed it in-process (ports 0 choose free
// ports; ports() says which were bound).
//
// Threads: one accept thread per port and one thread per connection (see ConnectionThreads).
// stop() stops accepting, ends every connection and joins every thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "server/AccountRecovery.h"
#include "server/AccountStore.h"
#include "server/ConnectionThreads.h"
#include "server/EpochClock.h"
#include "server/GameRooms.h"
#include "server/GameServer.h"
#include "server/GameStore.h"
#include "server/LoginGuard.h"
#include "server/PeriodicTask.h"
#include "server/PhotoUpload.h"
#include "server/RoomRegistry.h"
#include "server/ServerClock.h"
#include "server/ServerRecords.h"
#include "server/SessionRegistry.h"
#include "server/SocialServer.h"
#include "server/TcpListener.h"
#include "server/WebServices.h"

namespace devserver {

struct ServerSettings {
    std::string databasePath = "moonpine-server.db";
    std::string host = "127.0.0.1";  // loopback unless asked otherwise
    int gamePort = 18132;
    int socialPort = 19131;
    int httpPort = 8088;
    // Uploaded profile photos; "" means "<databasePath>.photos".
    std::string photoFolder;
    int32_t serverVersion = kServerClientVersion;
    std::chrono::milliseconds gameIdleTimeout{std::chrono::seconds(60)};
    std::chrono::milliseconds socialIdleTimeout{std::chrono::seconds(60)};
    // A game connection that has not logged in this long after it opened is closed. The client
    // opens it at start-up and logs in only when the player has typed the credentials or
    // filled in the registration form, so this leaves time for that; the per-address shares
    // are what keeps idle sockets from shutting others out.
    std::chrono::milliseconds gameLoginTimeout{std::chrono::minutes(5)};
    // A social connection not bound to a game session this long after it opened is closed
    // (the client sends its request as soon as it has opened one).
    std::chrono::milliseconds socialBindTimeout{std::chrono::seconds(10)};
    bool socialRequiresSameAddress = true;
    // The online games: the server's time-outs, and result 3 for a second log-in.
    GameTimeouts gameTimeouts;
    // Every commit waits for the disk; false: a killed server loses nothing committed, a
    // power cut may lose the last commits (AccountStore::relaxCommitSync).
    bool syncEachCommit = true;
    bool strictLogin = false;
    // Connections served at once over all three ports; more are closed as they arrive. Each
    // port has its own share of them, in all and per peer address.
    size_t maxConnections = 1000;
    PortShare gameShare{"game", 600, 64};
    PortShare socialShare{"social", 300, 64};
    PortShare webShare{"web", 100, 16};
    // Password hashes run at once (0: one per processor, 2 to 8).
    size_t passwordHashSlots = 0;
    LoginLimits loginLimits;
    RecoveryLimits recoveryLimits;
    // Where clients reach the web port, for absolute picture addresses; "" means
    // "http://<host>:<web port>".
    std::string webBaseAddress;
    // The clock of the limits; null means the real one.
    std::shared_ptr<ServerClock> clock;
    // The clock of hearts, seats and invitations, in epoch seconds; empty: the wall clock.
    EpochClock epochClock;
    // How often unanswered invitations are looked for.
    std::chrono::milliseconds lobbySweepInterval{std::chrono::seconds(1)};
    // The demo account made on first start (no demo account when the e-mail is empty). The
    // password is a setting of the program, shown when it starts.
    std::string demoEmail = "demo@moonpine.local";
    std::string demoPassword = "moonpine";
    std::string demoNickname = "맞고초보";
    // No phone number unless one is configured: a well-known number would let anyone use the
    // forgotten-account lookup on the demo account.
    int64_t demoPhone = 0;
    // The high-low deals (null: shuffled, seeded once per start from the system).
    std::shared_ptr<LowHighDealer> lowHighDealer;
    // The economy: the server day's zone, the free charge, the roulette's and the lucky dip's
    // weights.
    EconomySettings economy;
};

struct ServerPorts {
    int game = 0;
    int social = 0;
    int http = 0;
};

struct DemoAccountStatus {
    bool exists = false;
    bool createdNow = false;      // made by this start
    bool passwordIsDemo = false;  // the stored hash still matches the demo password
    int64_t userId = 0;
};

class DevServer {
public:
    explicit DevServer(ServerSettings settings = {});
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Opens the database, makes the demo account when missing, binds the three ports and
    // starts serving. False with `error` set when any of it fails (nothing keeps running).
    bool start(std::string& error);
    void stop();
    bool running() const { return m_bRunning; }

    ServerPorts ports() const { return m_ports; }
    const ServerSettings& settings() const { return m_settings; }
    const DemoAccountStatus& demoAccount() const { return m_demo; }
    AccountStore& accounts() { return m_accounts; }
    SessionRegistry& sessions() { return m_sessions; }
    RoomRegistry& rooms() { return m_rooms; }
    GameRooms& games() { return *m_pGames; }
    GameStore& gameStore() { return m_gameStore; }
    AccountRecovery& recovery() { return *m_pRecovery; }

private:
    bool ensureDemoAccount(std::string& error);
    uint64_t nextConnectionId() { return ++m_nConnectionIds; }

    ServerSettings m_settings;
    AccountStore m_accounts;
    SessionRegistry m_sessions;
    RoomRegistry m_rooms;
    GameStore m_gameStore{m_accounts};
    std::unique_ptr<GameRooms> m_pGames;
    std::unique_ptr<LoginGuard> m_pGuard;
    std::unique_ptr<AccountRecovery> m_pRecovery;
    std::unique_ptr<GameServer> m_pGame;
    std::unique_ptr<SocialServer> m_pSocial;
    std::unique_ptr<WebServices> m_pWeb;
    std::unique_ptr<PhotoUpload> m_pUpload;
    TcpListener m_gameListener;
    TcpListener m_socialListener;
    TcpListener m_httpListener;
    ConnectionThreads m_threads;
    PeriodicTask m_lobbySweep;
    ServerPorts m_ports;
    DemoAccountStatus m_demo;
    std::atomic<uint64_t> m_nConnectionIds{0};
    bool m_bRunning = false;
};

}  // namespace devserver
