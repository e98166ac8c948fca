/*
 * Serves one social connection: it finds who handles each message id, checks the body length and
 * settles which player the connection speaks for before acting in that player's name. The player
 * is kept in a Binding local to serve(), filled by a registration, an authorised own id or the
 * address of a game session; once set, it never changes to another player. The length check must
 * stay ahead of the handlers, which copy fields from fixed offsets without checking. A body that
 * is too short ends the connection, while unknown and refused requests are dropped and the
 * connection goes on.
 */
#include "server/SocialServer.h"

#include <cstring>
#include <ctime>

#include "account/RegistrationRecords.h"
#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "server/FrameServe.h"
#include "server/ServerRecords.h"

namespace devserver {

namespace {

// The requests served here and the body each must at least have; all start with the own id.
struct SocialRequest {
    int32_t id;
    uint32_t minimumBody;
};
constexpr SocialRequest kServed[] = {
    {FN_CS_REQ_SAVE_OPTION, kSaveOptionRequestSize},
    {FN_CS_REQ_LOAD_OPTION, kOwnIdRequestSize},
    {FN_CG_REQ_NOTI, kOwnIdRequestSize},
    {FN_CS_REQ_UPDATE_DONE, kUpdateDoneRequestSize},
    {FN_CS_REQ_DEVICE_INFO, kDeviceInfoRequestSize},
    {FN_CS_REQ_REGIST_PROFILE, sizeof(_tagReqRegistProfile)},
    {FN_CS_REQ_SAVE_PROFILE, sizeof(_tagReqSaveProfile)},
    {FN_CS_REQ_LOCATION, sizeof(_tagReqLocation)},
    {FN_CS_REQ_OFFERWALL_REWARD, 16},
    {FN_CS_REQ_LEVEL_UP, 12},
};

// Served before any binding; no own id.
constexpr SocialRequest kServedUnbound[] = {
    {FN_CS_REQ_CHECK_EMAIL, 64},
    {FN_CS_REQ_CHECK_NICK, 32},
    {FN_CS_REQ_CHECK_PHONE, 4},
    {FN_CG_REQ_JOIN, sizeof(_tagRegistUserNew2)},
};

// Searches the two tables of this file only; nullptr means the lobby, home, economy and item
// services still have to be asked. The result points into a constant table and stays valid.
const SocialRequest* FindServed(int32_t id) {
    for (const SocialRequest& request : kServed)
        if (request.id == id) return &request;
    for (const SocialRequest& request : kServedUnbound)
        if (request.id == id) return &request;
    return nullptr;
}

}  // namespace

// The lobby and home services keep references to what they are given, so accounts, sessions and
// rooms must outlive this server.
SocialServer::SocialServer(AccountStore& accounts, GameStore& games, SessionRegistry& sessions, RoomRegistry& rooms,
                           LoginGuard& guard, const SocialServerSettings& settings)
    : m_accounts(accounts),
      m_games(games),
      m_sessions(sessions),
      m_settings(settings),
      m_registration(accounts, guard),
      m_offerWall(accounts),
      m_lobby(accounts, sessions, rooms, settings.epochClock),
      m_home(accounts, settings.epochClock),
      m_economy(accounts, settings.epochClock, settings.economy),
      m_items(accounts, settings.epochClock, settings.economy.zoneOffsetSeconds) {}

void SocialServer::serve(const std::shared_ptr<Connection>& connection) {
    // User id 0 stands for a connection that speaks for nobody yet.
    Binding binding{connection, 0, false};
    // The predicate reads the binding by reference, so it turns true as soon as a request binds
    // the connection to a player.
    const FrameTimeouts timeouts{m_settings.idleTimeout, m_settings.loginTimeout,
                                 [&binding] { return binding.userId != 0; }};
    ServeFrames(*connection, "social", timeouts, [&](const _TPacket& packet) { return handle(binding, packet); });
    connection->shutdown();
}

// The first owner of a message id wins, in the order own tables, lobby, home, economy, items.
// Returning false closes the connection; true keeps it open, also for a request that was ignored
// or refused.
bool SocialServer::handle(Binding& binding, const _TPacket& packet) {
    const SocialRequest* served = FindServed(packet.m_nMsgID);
    // This and the other candidates below are locals of the whole function because served may
    // point at one of them until the length check. For lobby and home a minimum of 0 means the id
    // is not theirs.
    const SocialRequest lobby{packet.m_nMsgID, SocialLobby::MinimumBody(packet.m_nMsgID)};
    if (!served && lobby.minimumBody != 0) served = &lobby;
    const SocialRequest home{packet.m_nMsgID, SocialHome::MinimumBody(packet.m_nMsgID)};
    if (!served && home.minimumBody != 0) served = &home;
    const SocialRequest economy{packet.m_nMsgID, EconomyService::MinimumBody(packet.m_nMsgID)};
    // Economy and items are asked through IsSocialRequest, not by a nonzero minimum. Both flags
    // are kept because the default branch of the switch routes by them.
    const bool isEconomy = !served && EconomyService::IsSocialRequest(packet.m_nMsgID);
    if (isEconomy) served = &economy;
    const SocialRequest items{packet.m_nMsgID, ItemService::MinimumBody(packet.m_nMsgID)};
    const bool isItems = !served && ItemService::IsSocialRequest(packet.m_nMsgID);
    if (isItems) served = &items;
    if (!served) {
        mp::log("social connection %llu: %d %s is not served by this server yet; ignored", LogId(*binding.connection),
                packet.m_nMsgID, MessageName(packet.m_nMsgID));
        return true;
    }
    // Only a short body is refused: with a minimum of 12, 11 bytes close the connection and 20 are
    // served.
    if (packet.m_nBodySize < served->minimumBody) {
        mp::log("social connection %llu: %d %s body of %u bytes is shorter than %u; connection closed",
                LogId(*binding.connection), packet.m_nMsgID, MessageName(packet.m_nMsgID), packet.m_nBodySize,
                served->minimumBody);
        return false;
    }
    // Must come before the own id is read: these bodies do not start with one, so their first 8
    // bytes would be taken for a user id.
    if (Registration::IsServedUnbound(packet.m_nMsgID)) {
        const int64_t registered = m_registration.serveUnbound(*binding.connection, packet);
        // A nonzero id is a newly registered account. An unbound connection takes it over and is
        // marked as registered, which lets authorise() accept it without a game session. A
        // connection already bound to someone else keeps its player.
        if (registered != 0 && binding.userId == 0) {
            binding.userId = registered;
            binding.registered = true;
        } else if (registered != 0 && registered != binding.userId) {
            mp::log("social connection %llu: speaks for user %lld; the registration of user %lld does not rebind it",
                    LogId(*binding.connection), static_cast<long long>(binding.userId),
                    static_cast<long long>(registered));
        }
        return true;
    }
    // Home requests leave here because their sender is not always the id at offset 0.
    if (home.minimumBody != 0) return handleHome(binding, packet);
    PacketReader reader(packet);
    int64_t ownId = 0;
    reader.readInt64(ownId);
    // A badge list is public: the body names whose list it is, not who asks.
    if (isItems && ItemService::IsPublicRequest(packet.m_nMsgID)) {
        m_items.handle(*binding.connection, ownId, packet);
        return true;
    }
    // A refused request is dropped without an answer, but the connection stays open. Past this
    // point binding.userId equals ownId, which is why the handlers below take the id from the
    // binding.
    if (!authorise(binding, packet.m_nMsgID, ownId)) return true;

    switch (packet.m_nMsgID) {
        case FN_CS_REQ_SAVE_OPTION: onSaveOption(binding, packet); break;
        case FN_CS_REQ_LOAD_OPTION: onLoadOption(binding); break;
        case FN_CG_REQ_NOTI: onNoti(binding); break;
        case FN_CS_REQ_UPDATE_DONE: onUpdateDone(binding, packet); break;
        case FN_CS_REQ_DEVICE_INFO: onDeviceInfo(binding, packet); break;
        case FN_CS_REQ_REGIST_PROFILE: m_registration.onRegistProfile(binding.userId, packet); break;
        case FN_CS_REQ_SAVE_PROFILE: m_registration.onSaveProfile(binding.userId, packet); break;
        case FN_CS_REQ_LOCATION: m_registration.onLocation(binding.userId, packet); break;
        case FN_CS_REQ_OFFERWALL_REWARD: m_offerWall.onReward(*binding.connection, binding.userId, packet); break;
        case FN_CS_REQ_LEVEL_UP: onLevelUp(binding); break;
        // What reaches this branch is in neither local table nor home, so an id that is not
        // economy or items belongs to the lobby.
        default:
            if (isEconomy)
                m_economy.handle(*binding.connection, binding.userId, packet);
            else if (isItems)
                m_items.handle(*binding.connection, binding.userId, packet);
            else
                m_lobby.handle(*binding.connection, binding.userId, packet);
            break;
    }
    return true;
}

// Settles the sender by the rule SocialHome gives for the message id, then hands the request over.
// Only a Viewer request can arrive there with sender 0.
bool SocialServer::handleHome(Binding& binding, const _TPacket& packet) {
    int64_t sender = 0;
    switch (SocialHome::SenderOf(packet.m_nMsgID)) {
        case SocialHome::Sender::OwnIdAt0:
        case SocialHome::Sender::OwnIdAt12: {
            const size_t at = SocialHome::SenderOf(packet.m_nMsgID) == SocialHome::Sender::OwnIdAt12 ? 12 : 0;
            // Copied instead of read through a pointer, since offset 12 is not a multiple of 8.
            std::memcpy(&sender, packet.m_pBody + at, sizeof sender);
            if (!authorise(binding, packet.m_nMsgID, sender)) return true;
            break;
        }
        case SocialHome::Sender::Viewer: sender = viewerOf(binding); break;
        // The connection's player comes first: one bound to user 7 acts as 7 even if the body
        // names 9. Only when nobody can be identified is the id at offset 0 used, and it must then
        // pass authorise().
        case SocialHome::Sender::ViewerOrOwner: {
            sender = viewerOf(binding);
            if (sender == 0) {
                std::memcpy(&sender, packet.m_pBody, sizeof sender);
                if (!authorise(binding, packet.m_nMsgID, sender)) return true;
            }
            break;
        }
    }
    m_home.handle(*binding.connection, sender, packet);
    return true;
}

// Returns the player behind the connection, or 0 when the address gives no single player or the
// registry refuses the bind. Success has a lasting effect: the connection is bound, so later
// requests carrying an own id must name this player.
int64_t SocialServer::viewerOf(Binding& binding) {
    if (binding.userId != 0) return binding.userId;
    // The client's idle social connection closes, so a page is often asked for first on a
    // new connection: the one player whose game session shares its address is the viewer.
    const std::optional<int64_t> only = m_sessions.onlyUserFrom(binding.connection->peerAddress());
    if (!only || m_sessions.bindSocial(*only, binding.connection, m_settings.requireSameAddress) !=
                     SessionRegistry::SocialBind::Bound)
        return 0;
    binding.userId = *only;
    return binding.userId;
}

// Decides whether the connection may act as ownId, and binds it on first success. The checks run
// in order: a bound connection accepts only its own player, a registering connection then passes
// without a game session, and everything else is put to the session registry. A refusal leaves the
// binding as it was.
bool SocialServer::authorise(Binding& binding, int32_t msgId, int64_t ownId) {
    const Connection& connection = *binding.connection;
    if (binding.userId != 0 && ownId != binding.userId) {
        mp::log("social connection %llu: %d %s for user %lld refused: the connection speaks for user %lld",
                LogId(connection), msgId, MessageName(msgId), static_cast<long long>(ownId),
                static_cast<long long>(binding.userId));
        return false;
    }
    // The connection that registered the account speaks for it before its game log-in.
    if (binding.registered && ownId == binding.userId) return true;
    const char* refusal = nullptr;
    // Asked on each request, even when already bound, so a player whose game session has ended is
    // refused from then on although binding.userId stays set.
    switch (m_sessions.bindSocial(ownId, binding.connection, m_settings.requireSameAddress)) {
        case SessionRegistry::SocialBind::Bound: break;
        case SessionRegistry::SocialBind::NoSession: refusal = "no live game session"; break;
        case SessionRegistry::SocialBind::OtherAddress: refusal = "the game session is from another address"; break;
        case SessionRegistry::SocialBind::Taken: refusal = "another social connection speaks for that user"; break;
    }
    if (refusal) {
        mp::log("social connection %llu: %d %s for user %lld refused: %s", LogId(connection), msgId, MessageName(msgId),
                static_cast<long long>(ownId), refusal);
        return false;
    }
    binding.userId = ownId;
    return true;
}

// Copies a whole OptionsRecord from behind the 8-byte id, so kSaveOptionRequestSize must cover 8
// bytes plus the record. The client gets no answer, and a failed save shows only in the log.
void SocialServer::onSaveOption(Binding& binding, const _TPacket& packet) {
    OptionsRecord record{};
    std::memcpy(record.data(), packet.m_pBody + 8, record.size());
    if (!m_accounts.saveOptions(binding.userId, record))
        mp::log("social connection %llu: options of user %lld could not be stored", LogId(*binding.connection),
                static_cast<long long>(binding.userId));
}

// The length sent is the full size of the record, and m_byOption must be at least that large.
void SocialServer::onLoadOption(Binding& binding) {
    const OptionsRecord record = m_accounts.loadOptions(binding.userId);
    LoadOptionAnswer answer{};
    answer.m_nLength = static_cast<int32_t>(record.size());
    std::memcpy(answer.m_byOption, record.data(), record.size());
    binding.connection->sendRecord(FN_SC_ACK_LOAD_OPTION, answer);
}

void SocialServer::onNoti(Binding& binding) {
    // One reading serves both the catch-up and the countdown, so the heart count and the seconds
    // to the next heart describe the same moment.
    const int64_t now = std::time(nullptr);
    const std::optional<HeartState> hearts = m_accounts.catchUpHearts(binding.userId, now);
    if (!hearts) {
        mp::log("social connection %llu: user %lld has no account any more", LogId(*binding.connection),
                static_cast<long long>(binding.userId));
        return;
    }
    _tagRetCheckNoti answer{};
    answer.m_llUserID = binding.userId;
    answer.m_iVersion = m_settings.serverVersion;
    // The field is unsigned: without the floor at 0, a count of -1 would go out as 4294967295.
    answer.m_nHeart = static_cast<uint32_t>(hearts->hearts < 0 ? 0 : hearts->hearts);
    answer.m_nHeartSeconds = SecondsToNextHeart(*hearts, now);
    binding.connection->sendRecord(FN_GC_ACK_NOTI, answer);
}

void SocialServer::onUpdateDone(Binding& binding, const _TPacket& packet) {
    int32_t version = 0;
    std::memcpy(&version, packet.m_pBody + 8, sizeof version);
    m_accounts.setClientVersion(binding.userId, version);
    mp::log("social connection %llu: user %lld runs client version %d", LogId(*binding.connection),
            static_cast<long long>(binding.userId), version);
}

// Takes the phone number at offset 8 and the push id from offset 12. The two are judged apart: a
// refused phone number does not stop the push id from being stored.
void SocialServer::onDeviceInfo(Binding& binding, const _TPacket& packet) {
    int32_t phone = 0;
    std::memcpy(&phone, packet.m_pBody + 8, sizeof phone);
    const char* pushField = packet.m_pBody + 12;
    // The text ends at the first zero or after 512 bytes, so a field filled to its end needs no
    // terminator.
    const std::string pushId(pushField, strnlen(pushField, 512));
    // Negative numbers become 0, the value that leaves the stored number as it is and skips the
    // check below.
    int64_t number = phone < 0 ? 0 : phone;
    if (number != 0) {
        const std::optional<Account> account = m_accounts.findById(binding.userId);
        // A first number is accepted from any bound connection. Replacing one requires that the
        // player's game session is the only one from this address: with a number stored and two
        // sessions sharing the address, the old number stays. A missing account also refuses the
        // change.
        const bool mayChange =
            account &&
            (account->phone == 0 || m_sessions.isOnlySessionFrom(binding.userId, binding.connection->peerAddress()));
        if (!mayChange) {
            mp::log(
                "social connection %llu: the phone number of user %lld is kept: other game sessions share its "
                "address",
                LogId(*binding.connection), static_cast<long long>(binding.userId));
            number = 0;  // keeps the stored number
        }
    }
    m_accounts.setDevice(binding.userId, number, pushId);
}

// Sends 1 when a level was rewarded and 0 when none was due, so repeating the request after a
// reward yields 0. If the level cannot be read, nothing is sent.
void SocialServer::onLevelUp(Binding& binding) {
    // The level the client claims is not taken: the reward goes by the server's own count
    // of the experience, once per level.
    const std::optional<int32_t> rewarded = m_games.rewardLevelUp(binding.userId, OrWallClock(m_settings.epochClock)());
    if (!rewarded) {
        mp::log("social connection %llu: the level of user %lld could not be read", LogId(*binding.connection),
                static_cast<long long>(binding.userId));
        return;
    }
    if (*rewarded > 0)
        mp::log("user %lld reached level %d: hearts filled", static_cast<long long>(binding.userId), *rewarded);
    const int32_t levelUp = *rewarded > 0 ? 1 : 0;
    binding.connection->sendRecord(FN_SC_ACK_LEVEL_UP, levelUp);
}

}  // namespace devserver
