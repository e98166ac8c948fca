/*
 * Assembles the three services over one account store and controls their lifetime. start works
 * from the bottom up: database and tables, demo account, game and social servers, bound ports, web
 * services, and only then the accept threads, because an accepted connection may use any of the
 * parts at once. Each accepted descriptor becomes a Connection that m_threads serves on its own
 * thread, within the share of its port. stop ends the activity in roughly the opposite order but
 * keeps the objects, and one DevServer is run only once.
 */
#include "server/DevServer.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "engine/base/Log.h"
#include "server/EconomyStore.h"
#include "server/HomeStore.h"
#include "server/HttpServer.h"
#include "server/ItemStore.h"
#include "server/LobbyStore.h"
#include "server/PasswordHash.h"

namespace devserver {

// m_rooms reads m_settings and not the moved-from parameter, which works because m_settings is
// declared, and so initialised, before it.
DevServer::DevServer(ServerSettings settings)
    : m_settings(std::move(settings)), m_rooms(OrWallClock(m_settings.epochClock)) {
    if (m_settings.photoFolder.empty()) m_settings.photoFolder = m_settings.databasePath + ".photos";
    if (!m_settings.clock) m_settings.clock = std::make_shared<ServerClock>();
    // The guard and the recovery are built on the same clock, so the default clock has to be
    // filled in before this dereference.
    m_pGuard = std::make_unique<LoginGuard>(*m_settings.clock, m_settings.loginLimits);
    m_pRecovery = std::make_unique<AccountRecovery>(*m_settings.clock, m_settings.recoveryLimits);
}

DevServer::~DevServer() { stop(); }

// Needs the account store open. An empty demo e-mail counts as success and leaves m_demo at its
// defaults; an account that exists already is reported but not altered.
bool DevServer::ensureDemoAccount(std::string& error) {
    if (m_settings.demoEmail.empty()) return true;
    if (std::optional<Account> existing = m_accounts.findByEmail(m_settings.demoEmail)) {
        m_demo.exists = true;
        m_demo.userId = existing->userId;
        // The password may have been changed since the account was made, so the stored hash is
        // tested instead of assuming a match.
        m_demo.passwordIsDemo = VerifyPassword(m_accounts.passwordHash(existing->userId), m_settings.demoPassword);
        return true;
    }
    NewAccount demo{m_settings.demoEmail, m_settings.demoPassword, m_settings.demoNickname, m_settings.demoPhone};
    int64_t userId = 0;
    AddAccountResult result = m_accounts.addAccount(demo, &userId);
    if (result == AddAccountResult::PhoneTaken) {
        // Another account holds the number: the demo account goes without one.
        demo.phone = 0;
        result = m_accounts.addAccount(demo, &userId);
    }
    if (result != AddAccountResult::Added) {
        error = std::string("cannot create the demo account: ") + Describe(result);
        return false;
    }
    m_demo = DemoAccountStatus{true, true, true, userId};
    mp::log("demo account %s created as user %lld", m_settings.demoEmail.c_str(), static_cast<long long>(userId));
    return true;
}

bool DevServer::start(std::string& error) {
    if (m_bRunning) return true;
    // m_pGame stays set after stop(), so it marks an object that has been used. Starting again
    // would gain nothing, as m_threads refuses every connection once stopAll has run.
    if (m_pGame) {
        error = "a stopped server is not started again; make a new one";
        return false;
    }
    if (!InitPasswordHashing()) {
        error = "libsodium cannot be initialised";
        return false;
    }
    if (!m_accounts.open(m_settings.databasePath, error)) return false;
    if (!m_accounts.transact([](SqliteDatabase& db) { return CreateLobbyTables(db); })) {
        error = "cannot create the lobby tables in " + m_settings.databasePath;
        return false;
    }
    if (!m_accounts.transact([](SqliteDatabase& db) { return CreateHomeTables(db); })) {
        error = "cannot create the home page tables in " + m_settings.databasePath;
        return false;
    }
    if (!m_accounts.transact([](SqliteDatabase& db) { return CreateEconomyTables(db); })) {
        error = "cannot create the economy tables in " + m_settings.databasePath;
        return false;
    }
    if (!m_accounts.transact([](SqliteDatabase& db) { return CreateItemTables(db); })) {
        error = "cannot create the item tables in " + m_settings.databasePath;
        return false;
    }
    if (!m_settings.syncEachCommit) m_accounts.relaxCommitSync();
    if (!ensureDemoAccount(error)) return false;
    if (!m_gameStore.open(m_settings.epochClock ? m_settings.epochClock() : static_cast<int64_t>(std::time(nullptr)),
                          error))
        return false;
    ::mkdir(m_settings.photoFolder.c_str(), 0700);
    // Set before a listener starts, so the first accepted connection already meets the configured
    // limit.
    m_threads.setMaxConnections(m_settings.maxConnections);
    if (m_settings.passwordHashSlots != 0) SetPasswordHashSlots(m_settings.passwordHashSlots);

    // Construction follows the references: GameServer is handed *m_pGames, so the rooms must exist
    // before it.
    m_pGames = std::make_unique<GameRooms>(m_gameStore, m_rooms, m_settings.gameTimeouts);
    m_pGames->start();
    m_pGame = std::make_unique<GameServer>(
        GameServerParts{m_accounts, m_sessions, *m_pGuard, *m_pRecovery, *m_settings.clock, m_rooms, *m_pGames},
        GameServerSettings{m_settings.gameIdleTimeout, m_settings.gameLoginTimeout, m_settings.epochClock,
                           m_settings.lowHighDealer, m_settings.strictLogin, m_settings.economy});
    if (!m_pGame->lowHigh().open(error)) return false;
    m_pSocial = std::make_unique<SocialServer>(
        m_accounts, m_gameStore, m_sessions, m_rooms, *m_pGuard,
        SocialServerSettings{m_settings.socialIdleTimeout, m_settings.socialBindTimeout, m_settings.serverVersion,
                             m_settings.socialRequiresSameAddress, m_settings.epochClock, m_settings.economy});

    // Room in the listen queues for every connection the server may serve: a burst of
    // connections waits to be accepted instead of being dropped by the kernel.
    const int backlog = static_cast<int>(std::min<size_t>(m_settings.maxConnections, 65535));
    // All three ports are bound before any of them accepts. If one cannot be bound, the listeners
    // are stopped together, so that a port bound earlier in the chain is not left held.
    if (!m_gameListener.listen(m_settings.host, m_settings.gamePort, error, backlog) ||
        !m_socialListener.listen(m_settings.host, m_settings.socialPort, error, backlog) ||
        !m_httpListener.listen(m_settings.host, m_settings.httpPort, error, backlog)) {
        m_gameListener.stop();
        m_socialListener.stop();
        m_httpListener.stop();
        return false;
    }
    m_ports = {m_gameListener.port(), m_socialListener.port(), m_httpListener.port()};
    const std::string webBase = !m_settings.webBaseAddress.empty()
                                    ? m_settings.webBaseAddress
                                    : "http://" + m_settings.host + ":" + std::to_string(m_ports.http);
    m_pWeb = std::make_unique<WebServices>(m_accounts, *m_pRecovery, WebSettings{m_settings.photoFolder, webBase});
    m_pUpload = std::make_unique<PhotoUpload>(m_sessions, m_accounts, m_settings.photoFolder, m_settings.epochClock);

    // The descriptor is wrapped at once, so a refused spawn needs no clean-up here: the last
    // shared pointer goes and the destructor closes it. The serving function holds its own
    // pointer, which keeps the connection alive for as long as it is served. It also captures
    // this, so the threads must be joined before the server's members are destroyed.
    m_gameListener.start([this](int fd, std::string peer) {
        auto connection = std::make_shared<Connection>(fd, std::move(peer), nextConnectionId());
        m_threads.spawn(connection, m_settings.gameShare, [this, connection] { m_pGame->serve(connection); });
    });
    m_socialListener.start([this](int fd, std::string peer) {
        auto connection = std::make_shared<Connection>(fd, std::move(peer), nextConnectionId());
        m_threads.spawn(connection, m_settings.socialShare, [this, connection] { m_pSocial->serve(connection); });
    });
    m_httpListener.start([this](int fd, std::string peer) {
        auto connection = std::make_shared<Connection>(fd, std::move(peer), nextConnectionId());
        m_threads.spawn(connection, m_settings.webShare, [this, connection] {
            ServeHttp(*connection, [this](const HttpRequest& request) {
                // Both web services share one port; an upload is picked out by the request itself,
                // and everything else goes to m_pWeb.
                return PhotoUpload::Handles(request) ? m_pUpload->handle(request) : m_pWeb->handle(request);
            });
            connection->shutdown();
        });
    });
    // Started last, since the sweep calls into m_pGame from outside the connection threads.
    m_lobbySweep.start(m_settings.lobbySweepInterval, [this] { m_pGame->sweep(); });
    m_bRunning = true;
    mp::log("development server on %s: game %d, social %d, web %d", m_settings.host.c_str(), m_ports.game,
            m_ports.social, m_ports.http);
    return true;
}

// Does nothing unless start succeeded, so the destructor may call it again after an explicit stop.
void DevServer::stop() {
    if (!m_bRunning) return;
    // Listeners go first so that no new connections arrive while the existing ones are being
    // ended.
    m_gameListener.stop();
    m_socialListener.stop();
    m_httpListener.stop();
    m_lobbySweep.stop();
    m_threads.stopAll();
    // The rooms stop after the connection threads are joined, because those threads reach them
    // through the game server.
    if (m_pGames) m_pGames->stop();
    m_bRunning = false;
    mp::log("development server stopped");
}

}  // namespace devserver
