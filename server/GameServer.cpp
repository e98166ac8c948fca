/*
 * Runs a game connection from its opening to its clean-up. serve reads frames and passes each to
 * handle, which picks the service by message id; false from a handler ends the connection, while a
 * refused or unknown request is logged and returns true. The session's userId links it all: it is
 * 0 until onLogin succeeds, requests other than the heartbeat and the log-in need it, and it
 * decides what is cleaned up at the end.
 */
#include "server/GameServer.h"

#include <sodium.h>

#include <cstring>
#include <ctime>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "server/ChannelDeal.h"
#include "server/FrameServe.h"
#include "server/KoreanText.h"
#include "server/LoginAnswer.h"
#include "server/LowHighMessages.h"
#include "server/PasswordHash.h"
#include "server/ServerRecords.h"

namespace devserver {

namespace {

// Log-in answer results.
constexpr int32_t kLoginAlreadyConnected = 3;
// The answer tells an unknown e-mail from a wrong password, although both take the same checking
// work and the same delay.
constexpr int32_t kLoginUnknownEmail = 4;
constexpr int32_t kLoginWrongPassword = 5;
// Used both when the guard turns an attempt away and when the store cannot complete a log-in.
constexpr int32_t kLoginFailed = 6;

// The text of a fixed field: the bytes before the first zero, or the whole field.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // The length is bounded because a full field has no closing zero: 32 password characters in a
    // 32-byte field come out as all 32.
    return std::string(field, strnlen(field, N));
}

}  // namespace

// The dummy hash is made once, from a random password that is not kept, and serves the log-ins
// with an unknown e-mail.
GameServer::GameServer(const GameServerParts& parts, const GameServerSettings& settings)
    : m_accounts(parts.accounts),
      m_sessions(parts.sessions),
      m_guard(parts.guard),
      m_recovery(parts.recovery),
      m_clock(parts.clock),
      m_settings(settings),
      m_strDummyHash(HashPassword(GenerateTemporaryPassword(16)).value_or("")),
      m_lobby(parts.accounts, parts.sessions, parts.rooms, settings.epochClock),
      m_games(parts.games),
      m_lowHigh(parts.accounts, settings.lowHighDealer),
      m_economy(parts.accounts, settings.epochClock, settings.economy),
      m_items(parts.accounts, settings.epochClock, settings.economy.zoneOffsetSeconds) {}

// Blocks until the connection is over. The session lives on this call's stack and both callbacks
// refer to it, so a log-in made inside the loop is seen by the time-outs and by the clean-up
// below.
void GameServer::serve(const std::shared_ptr<Connection>& connection) {
    Session session{connection, 0, 0};
    mp::log("game connection %llu from %s opened", static_cast<unsigned long long>(connection->id()),
            connection->peerAddress().c_str());
    // The last entry is a question, not a value: it reads userId each time it is called, because
    // the log-in happens while the frames are being served.
    const FrameTimeouts timeouts{m_settings.idleTimeout, m_settings.loginTimeout,
                                 [&session] { return session.userId != 0; }};
    ServeFrames(*connection, "game", timeouts, [&](const _TPacket& packet) { return handle(session, packet); });
    // A high-low game this connection left open is lost, as if it had been given up.
    if (session.userId != 0) m_lowHigh.settleLeftOpen(session.userId, connection->id(), "its connection ended");
    connection->shutdown();
    if (session.userId != 0) {
        // The game first: a game that runs keeps the seat, a result waiting is settled.
        m_games.connectionClosed(session.userId, connection->id());
        // The lobby frees a room only between games, so it has to come after the game has dealt
        // with the lost connection. The session is released last.
        m_lobby.connectionEnded(session.userId, connection->id());
        m_sessions.release(session.userId, connection->id());
    }
    mp::log("game connection %llu closed", static_cast<unsigned long long>(connection->id()));
}

bool GameServer::handle(Session& session, const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_CG_HEARTBEAT: return true;  // any frame keeps the connection alive
        case FN_CG_REQ_LOGIN: return onLogin(session, packet);
        case FN_CG_REQ_USER_DATA: return onUserData(session, packet);
        case FN_CG_REQ_CHANNEL_DEAL:
            if (session.userId == 0) return true;  // before a log-in: refused like every request
            // The table is built: the room's game counts the seat as ready before the answer
            // goes out (a 10006 may follow the answer at once).
            m_games.handle(session.userId, session.connection, packet);
            return ServeChannelDeal(session.connection, session.userId, packet);
        // The order of these tests matters. The game is asked first and may decline a 10015 when
        // no game is busy; the same packet then falls through to the lobby, which leaves the room.
        // Each test needs a logged-in user, so a request before the log-in drops to the log lines
        // at the end.
        default:
            // A game running, a result waiting or a take-over report due: 10015 is the game's.
            if (session.userId != 0 && GameRooms::IsGameRequest(packet.m_nMsgID) &&
                m_games.handle(session.userId, session.connection, packet))
                return true;
            // Economy and item requests begin with the sender's own user id; serveOwnRequest
            // checks the length and that id before the service sees the packet.
            if (session.userId != 0 && EconomyService::IsGameRequest(packet.m_nMsgID))
                return serveOwnRequest(session, packet, EconomyService::MinimumBody(packet.m_nMsgID),
                                       [this](Connection& connection, int64_t userId, const _TPacket& request) {
                                           m_economy.handle(connection, userId, request);
                                       });
            if (session.userId != 0 && ItemService::IsGameRequest(packet.m_nMsgID))
                return serveOwnRequest(session, packet, ItemService::MinimumBody(packet.m_nMsgID),
                                       [this](Connection& connection, int64_t userId, const _TPacket& request) {
                                           m_items.handle(connection, userId, request);
                                       });
            if (session.userId != 0 && GameLobby::Serves(packet.m_nMsgID))
                return m_lobby.handle(session.connection, session.userId, packet);
            if (session.userId != 0 && IsLowHighRequest(packet.m_nMsgID))
                return ServeLowHighRequest(m_lowHigh, *session.connection, session.userId, packet);
            if (session.userId == 0)
                mp::log("game connection %llu: %d %s before a log-in; refused",
                        static_cast<unsigned long long>(session.connection->id()), packet.m_nMsgID,
                        MessageName(packet.m_nMsgID));
            else
                mp::log("game connection %llu: %d %s is not served by this server yet; ignored",
                        static_cast<unsigned long long>(session.connection->id()), packet.m_nMsgID,
                        MessageName(packet.m_nMsgID));
            // Neither case closes the connection, so a client that sends an unserved message can
            // carry on.
            return true;
    }
}

// Everything but the result stays zero. The return value is that of the send, so a failed send
// ends the connection.
bool GameServer::sendLoginResult(Session& session, int32_t result) {
    _tagRetRegistUser answer{};
    answer.m_nResult = result;
    return session.connection->sendRecord(FN_GC_ACK_LOGIN, answer);
}

// Answers before it checks the limit, so the last failure is still reported to the client. With a
// limit of 3, the first two failures keep the connection open and the third is answered and then
// closes it. Attempts turned away by the guard count too.
bool GameServer::answerFailedLogin(Session& session, int32_t result) {
    ++session.failedLogins;
    if (!sendLoginResult(session, result)) return false;
    if (session.failedLogins < m_guard.limits().failuresPerConnection) return true;
    mp::log("game connection %llu: %d failed log-ins; closed",
            static_cast<unsigned long long>(session.connection->id()), session.failedLogins);
    return false;
}

// Renewing a hash needs the plain password, which is at hand only during a log-in. A failure is
// just logged: the old hash stays and the log-in goes on.
void GameServer::refreshHash(int64_t userId, const std::string& stored, const std::string& password) {
    if (!NeedsRehash(stored)) return;
    const std::optional<std::string> hash = HashPassword(password);
    if (!hash || !m_accounts.setPasswordHash(userId, *hash))
        mp::log("password hash of user %lld could not be stored with the current limits",
                static_cast<long long>(userId));
}

// Goes through the guard, the password check, the session claim and the store, in that order, and
// sets session.userId only when all have succeeded. An attempt that fails on the way gives its
// result code and undoes what it had claimed.
bool GameServer::onLogin(Session& session, const _TPacket& packet) {
    const auto connectionId = static_cast<unsigned long long>(session.connection->id());
    // Mirrors the body byte for byte: 64 + 32 + 4 = 100 bytes without padding. The assertion below
    // stops the build if a changed field breaks that layout.
    struct LoginRequest {
        char email[64];
        char password[32];
        int32_t storeKind;
    } request{};
    static_assert(sizeof(LoginRequest) == kLoginRequestSize);
    PacketReader reader(packet);
    if (!reader.readRecord(request)) {
        mp::log("game connection %llu: log-in body of %u bytes is too short; connection closed", connectionId,
                packet.m_nBodySize);
        return false;
    }
    const std::string email = FieldText(request.email);
    std::string password = FieldText(request.password);
    // The password now lives in the string, so the copy in the record is wiped. Each way out below
    // wipes the string as well; a new early return must do the same.
    sodium_memzero(request.password, sizeof request.password);

    // Asked before any hashing, so a refused attempt costs no password work. The admission also
    // brings the delay that is used if the check fails.
    const LoginGuard::Admission admission = m_guard.admit(email, session.connection->peerAddress());
    if (admission.refused) {
        sodium_memzero(password.data(), password.size());
        mp::log("game connection %llu: too many failed log-ins for this e-mail or from %s; refused for now (6)",
                connectionId, session.connection->peerAddress().c_str());
        return answerFailedLogin(session, kLoginFailed);
    }
    std::optional<Account> account = email.empty() ? std::nullopt : m_accounts.findByEmail(email);
    // An unknown e-mail is checked against the dummy hash: the answer takes the same work.
    const std::string stored = account ? m_accounts.passwordHash(account->userId) : m_strDummyHash;
    // The verification stands first on purpose: with the account test in front, && would skip the
    // hashing for an unknown e-mail and the answer would come sooner.
    bool matches = VerifyPassword(stored, password) && account.has_value();
    bool temporary = false;
    // The temporary password is tried only after the regular one failed, so a normal log-in does
    // not use it up.
    if (account && !matches) temporary = matches = m_recovery.consume(account->userId, password);
    if (!matches) {
        sodium_memzero(password.data(), password.size());
        m_guard.failed(session.connection->peerAddress());
        // The pause precedes both failure answers, so its length does not depend on whether the
        // account exists.
        m_clock.pause(admission.failureDelay);
        if (!account) {
            mp::log("game connection %llu: log-in for an unknown e-mail refused (4)", connectionId);
            return answerFailedLogin(session, kLoginUnknownEmail);
        }
        mp::log("game connection %llu: wrong password for user %lld (5)", connectionId,
                static_cast<long long>(account->userId));
        return answerFailedLogin(session, kLoginWrongPassword);
    }
    m_guard.succeeded(email);
    if (temporary) {
        mp::log("game connection %llu: user %lld used its temporary password (now void)", connectionId,
                static_cast<long long>(account->userId));
    } else {
        // A log-in with the regular password makes an outstanding temporary one pointless, so it
        // is dropped. The hash is refreshed just in this branch: after a temporary log-in,
        // `password` holds the temporary text, and hashing it would make it the permanent
        // password.
        m_recovery.discard(account->userId);
        refreshHash(account->userId, stored, password);
    }
    sodium_memzero(password.data(), password.size());
    // The connection switches accounts. The old user is released before the new claim, and userId
    // returns to 0 so that a failure below leaves the connection logged out instead of acting for
    // the old user.
    if (session.userId != 0 && session.userId != account->userId) {
        m_sessions.release(session.userId, session.connection->id());
        session.userId = 0;
    }
    if (m_sessions.claim(account->userId, session.connection, !m_settings.strictLogin) ==
        SessionRegistry::Claim::AlreadyConnected) {
        mp::log("game connection %llu: user %lld is connected elsewhere (3)", connectionId,
                static_cast<long long>(account->userId));
        // Not counted as a failed log-in, since the password was right; the client may try again
        // on this connection.
        return sendLoginResult(session, kLoginAlreadyConnected);
    }
    std::optional<_tagRetRegistUser> answer = LoginAnswerFor(*account);
    if (answer) answer->m_nFreeChargeCount = m_economy.freeChargesToday(account->userId);
    if (!answer || !m_accounts.recordLogin(account->userId, request.storeKind, OrWallClock(m_settings.epochClock)())) {
        // On a first log-in userId is still 0 here, and the clean-up in serve would skip the
        // release, so the claim is given back at once.
        m_sessions.release(account->userId, session.connection->id());
        mp::log("game connection %llu: log-in of user %lld failed in the store (6)", connectionId,
                static_cast<long long>(account->userId));
        return sendLoginResult(session, kLoginFailed);
    }
    // From here on the connection may send requests for this user, and serve cleans up after it.
    session.userId = account->userId;
    m_lowHigh.settleLeftOpen(account->userId, 0, "the account logged in again");

    mp::log("game connection %llu: user %lld logged in", connectionId, static_cast<long long>(account->userId));
    return session.connection->sendRecord(FN_GC_ACK_LOGIN, *answer);
}

bool GameServer::onUserData(Session& session, const _TPacket& packet) {
    const auto connectionId = static_cast<unsigned long long>(session.connection->id());
    PacketReader reader(packet);
    int64_t ownId = 0;
    if (!reader.readInt64(ownId)) {
        mp::log("game connection %llu: user-data body of %u bytes is too short; connection closed", connectionId,
                packet.m_nBodySize);
        return false;
    }
    // Zero is tested separately because a body with id 0 would otherwise equal the userId of a
    // connection that has not logged in.
    if (session.userId == 0 || ownId != session.userId) {
        mp::log("game connection %llu: user data for user %lld refused: the connection is logged in as %lld",
                connectionId, static_cast<long long>(ownId), static_cast<long long>(session.userId));
        return true;
    }
    // Comes before the account is read, so that the answer carries the hearts as they stand now.
    m_accounts.catchUpHearts(ownId, OrWallClock(m_settings.epochClock)());
    const std::optional<Account> account = m_accounts.findById(ownId);
    if (!account) {
        mp::log("game connection %llu: user %lld has no account any more", connectionId, static_cast<long long>(ownId));
        return true;
    }
    UserDataRecord answer{};
    answer.m_llUserID = account->userId;
    answer.m_llMoney = account->money;
    // The account's gold travels in the record's cash field.
    answer.m_iUserCash = account->gold;
    answer.m_nExp = account->exp;
    answer.m_nHeart = account->hearts;
    answer.m_nFreeChargeCount = m_economy.freeChargesToday(ownId);
    return session.connection->sendRecord(FN_GC_ACK_USER_DATA, answer);
}

// Common entrance for requests whose body starts with the sender's user id. `minimumBody` must be
// at least 8, because the id is copied out with no other length check.
bool GameServer::serveOwnRequest(Session& session, const _TPacket& packet, uint32_t minimumBody,
                                 const std::function<void(Connection&, int64_t, const _TPacket&)>& serve) {
    const auto connectionId = static_cast<unsigned long long>(session.connection->id());
    if (packet.m_nBodySize < minimumBody) {
        mp::log("game connection %llu: %d %s body of %u bytes is too short; connection closed", connectionId,
                packet.m_nMsgID, MessageName(packet.m_nMsgID), packet.m_nBodySize);
        return false;
    }
    int64_t ownId = 0;
    // Copied instead of read through a cast pointer, since the body need not be aligned for a
    // 64-bit integer.
    std::memcpy(&ownId, packet.m_pBody, sizeof ownId);
    if (ownId != session.userId) {
        mp::log("game connection %llu: %d %s for user %lld refused: the connection is logged in as %lld", connectionId,
                packet.m_nMsgID, MessageName(packet.m_nMsgID), static_cast<long long>(ownId),
                static_cast<long long>(session.userId));
        return true;
    }
    // The service gets the session's id, already proved equal to the one in the body. It returns
    // nothing, so its outcome does not close the connection.
    serve(*session.connection, session.userId, packet);
    return true;
}

}  // namespace devserver
