/*
 * Answers the lobby requests of a logged-in game connection: joining a channel, listing its
 * players, quick match, leaving a room, invitations and a player's state. A request enters through
 * handle, which picks the method by message id; the methods read accounts from the account store,
 * liveness from the session registry, and channels and seats from the room registry, then send
 * their records. A player needs a channel before a quick match can seat them. When a connection
 * ends, connectionEnded clears the player's invitations first and the room state after them.
 */
#include "server/GameLobby.h"

#include <algorithm>
#include <cstring>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "rules/ChannelTable.h"
#include "server/HomeStore.h"
#include "server/KoreanText.h"
#include "server/LobbyRecords.h"

namespace devserver {

namespace {

// Reads the own id that starts a body; false when the body is too short (logged). A body
// whose own id is not the connection's account is refused with a log line: `own` is false.
bool ReadOwnId(const Connection& connection, int64_t userId, const _TPacket& packet, bool& own) {
    PacketReader reader(packet);
    int64_t ownId = 0;
    // The caller's `own` is not written on this path, so it means something only after a true
    // return.
    if (!reader.readInt64(ownId)) return false;
    own = ownId == userId;
    if (!own)
        mp::log("game connection %llu: %d %s for user %lld refused: the connection is logged in as %lld",
                LogId(connection), packet.m_nMsgID, MessageName(packet.m_nMsgID), static_cast<long long>(ownId),
                static_cast<long long>(userId));
    return true;
}

}  // namespace

GameLobby::GameLobby(AccountStore& accounts, SessionRegistry& sessions, RoomRegistry& rooms, EpochClock clock)
    : m_accounts(accounts), m_sessions(sessions), m_rooms(rooms), m_clock(OrWallClock(std::move(clock))) {}

// Must stay in step with the two switches of handle. An id listed only here would pass the own id
// check there and then be dropped without an answer.
bool GameLobby::Serves(int32_t msgId) {
    switch (msgId) {
        case FN_CG_REQ_JOIN_CHANNEL:
        case FN_CG_REQ_USER_LIST:
        case FN_CG_REQ_JOIN_ROOM:
        case FN_CG_REQ_EXIT_ROOM:
        case FN_CG_REQ_INVITE_GAME:
        case FN_CG_REQ_INVITE_ANSWER:
        case FN_CG_REQ_INVITE_CANCEL:
        case FN_CG_REQ_USER_STATE: return true;
        default: return false;
    }
}

// The first switch takes the messages that skip the common own id check; the rest must start with
// the sender's id and go through ReadOwnId before they are dispatched. A body too short for the id
// it must start with returns false, which ends the connection.
bool GameLobby::handle(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_CG_REQ_JOIN_CHANNEL: return onJoinChannel(connection, userId, packet);
        case FN_CG_REQ_INVITE_GAME: return onInvite(connection, userId, packet);
        case FN_CG_REQ_INVITE_ANSWER: return onInviteAnswer(connection, userId, packet);
        case FN_CG_REQ_INVITE_CANCEL: return onInviteCancel(connection, userId, packet);
        case FN_CG_REQ_USER_STATE: {
            // The body names the visited player, not the sender.
            PacketReader reader(packet);
            int64_t targetId = 0;
            if (!reader.readInt64(targetId)) return false;
            onUserState(connection, targetId);
            return true;
        }
        default: break;
    }
    bool own = false;
    if (!ReadOwnId(*connection, userId, packet, own)) {
        mp::log("game connection %llu: %d %s body of %u bytes is too short; connection closed", LogId(*connection),
                packet.m_nMsgID, MessageName(packet.m_nMsgID), packet.m_nBodySize);
        return false;
    }
    // A foreign id costs the sender only this request: it gets no answer, but the connection stays
    // open.
    if (!own) return true;
    switch (packet.m_nMsgID) {
        case FN_CG_REQ_USER_LIST: onUserList(connection, userId); break;
        case FN_CG_REQ_JOIN_ROOM: onQuickMatch(connection, userId); break;
        case FN_CG_REQ_EXIT_ROOM: onExitRoom(connection, userId); break;
        default: break;
    }
    return true;
}

bool GameLobby::onJoinChannel(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet) {
    PacketReader reader(packet);
    int32_t channelId = 0;
    if (!reader.readInt32(channelId)) {
        mp::log("game connection %llu: join-channel body of %u bytes is too short; connection closed",
                LogId(*connection), packet.m_nBodySize);
        return false;
    }
    // Starts as a refusal, result 0 with the requested id echoed, and turns to 1 only when the
    // join went through, so a refused client is answered too.
    JoinChannelAnswer answer{0, channelId};
    const int index = ChannelIndexOfID(channelId);
    const std::optional<Account> account = m_accounts.findById(userId);
    // An unknown channel id gives a negative index, which must be ruled out before ChannelAdmits
    // is asked. A refused join never reaches the room registry.
    if (index >= 0 && account && ChannelAdmits(index, account->money)) {
        m_rooms.joinChannel(userId, connection->id(), index);
        answer.m_nResult = 1;
    } else {
        mp::log("game connection %llu: user %lld may not join channel id %d", LogId(*connection),
                static_cast<long long>(userId), channelId);
    }
    return connection->sendRecord(FN_GC_ACK_JOIN_CHANNEL, answer);
}

void GameLobby::onUserList(const std::shared_ptr<Connection>& connection, int64_t userId) {
    struct Listed {
        _tagNewUserListInfo info;
        bool atTable;
    };
    std::vector<Listed> listed;
    // A player without a channel still gets an answer: a body of 4 bytes with count 0.
    if (const std::optional<int> channel = m_rooms.channelOf(userId)) {
        for (const ChannelMember& member : m_rooms.channelMembers(*channel, userId)) {
            const std::optional<Account> account = m_accounts.findById(member.userId);
            // Members whose account is missing or whose session is no longer live are left out of
            // the list.
            if (!account || !m_sessions.isLive(member.userId)) continue;
            Listed entry{};
            entry.info.m_llUserID = account->userId;
            entry.info.m_nInChannel = 1;
            entry.info.m_llMoney = account->money;
            const NewContentCounts recent = RecentContent(m_accounts, account->userId, m_clock());
            entry.info.m_nNewPhoto = recent.photos;
            entry.info.m_nNewReply = recent.memos;
            std::strncpy(entry.info.m_szNickName, account->nickname.c_str(), sizeof entry.info.m_szNickName - 1);
            entry.atTable = member.atTable;
            listed.push_back(entry);
        }
    }
    // Players in the lobby first (they can be invited), then those at tables; richer first.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.atTable != b.atTable) return !a.atTable;
        if (a.info.m_llMoney != b.info.m_llMoney) return a.info.m_llMoney > b.info.m_llMoney;
        // The id settles equal money, so the order does not change from one request to the next
        // although std::sort is not stable.
        return a.info.m_llUserID < b.info.m_llUserID;
    });
    // Cut only after sorting, so players at tables are dropped first, starting with the poorest.
    if (listed.size() > static_cast<size_t>(kChannelListLimit)) listed.resize(kChannelListLimit);
    // A 4-byte count, then the records back to back: the third one (i = 2) starts at 4 + 2 *
    // sizeof(_tagNewUserListInfo). atTable only serves the sorting and is not sent.
    std::vector<uint8_t> body(4 + listed.size() * sizeof(_tagNewUserListInfo));
    const auto count = static_cast<int32_t>(listed.size());
    std::memcpy(body.data(), &count, sizeof count);
    for (size_t i = 0; i < listed.size(); ++i)
        std::memcpy(body.data() + 4 + i * sizeof(_tagNewUserListInfo), &listed[i].info, sizeof(_tagNewUserListInfo));
    connection->send(FN_GC_ACK_USER_LIST, body.data(), static_cast<uint32_t>(body.size()));
}

// Fills one seat of the join record from the account. Only a missing account fails; a nickname
// that cannot be converted to EUC-KR leaves the field as the reset made it, and the seat is still
// reported.
bool GameLobby::seatEntry(int64_t userId, _tagJoinSeat& entry) {
    entry = _tagJoinSeat{};
    const std::optional<Account> account = m_accounts.findById(userId);
    if (!account) return false;
    entry.userId = account->userId;
    entry.money = account->money;
    const std::optional<std::string> nickname = Utf8ToEucKr(account->nickname);
    if (nickname) CopyEucKrField(*nickname, entry.nickname, sizeof entry.nickname);
    return true;
}

void GameLobby::sendJoinRecords(const RoomView& room, int64_t joinerId) {
    _tagJoinRoomUser record{};
    // The joiner's entry first; both players get the same record.
    const int joinerSeat = std::max(room.seatOf(joinerId), 0);
    // A joiner in seat 1 gives the order 1, 0. The count moves on only after a successful fill, so
    // the entry of a seat whose account is missing is reused by the next one and the record has no
    // gap.
    for (int seat : {joinerSeat, 1 - joinerSeat})
        if (room.seats[seat].occupied() && seatEntry(room.seats[seat].userId, record.seats[record.count]))
            ++record.count;
    // Follows the entries written, not the seats taken: 12 for two, 10 otherwise.
    record.kind = record.count == 2 ? 12 : 10;
    for (const Seat& seat : room.seats) {
        if (!seat.occupied()) continue;
        if (std::shared_ptr<Connection> connection = seat.connection.lock())
            connection->sendRecord(FN_GC_BROADCAST_JOIN_ROOM_USER, record);
    }
}

// Does nothing for an empty seat or a connection that is already gone, so callers can pass the
// remaining seat without checking it.
void GameLobby::SendExit(const Seat& seat, int64_t leaverId, int32_t kind) {
    if (!seat.occupied()) return;
    std::shared_ptr<Connection> connection = seat.connection.lock();
    if (!connection) return;
    _tagExitRoomUser record{};
    record.userId = leaverId;
    record.kind = kind;
    connection->sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, record);
}

void GameLobby::ReportLeave(const LeaveOutcome& outcome, int64_t leaverId, int32_t kind) {
    SendExit(outcome.remaining, leaverId, kind);
}

// Checks the channel, the money and the hearts in that order and reports the first that fails.
// Hearts are caught up to the present before they are judged, so those regained since the last
// look count. One heart is required here but none is taken.
void GameLobby::onQuickMatch(const std::shared_ptr<Connection>& connection, int64_t userId) {
    const int64_t now = m_clock();
    const std::optional<int> channel = m_rooms.channelOf(userId);
    const std::optional<HeartState> hearts = m_accounts.catchUpHearts(userId, now);
    const std::optional<Account> account = m_accounts.findById(userId);
    const char* refusal = nullptr;
    if (!channel)
        refusal = "holds no channel";
    else if (!account || !ChannelAdmits(*channel, account->money))
        refusal = "has money the channel does not admit";
    else if (!hearts || hearts->hearts < 1)
        refusal = "has no heart left";
    // The refusal travels as an invitation result, with kInviteNotAdmitted as its reason.
    if (refusal) {
        mp::log("game connection %llu: quick match of user %lld refused: the player %s", LogId(*connection),
                static_cast<long long>(userId), refusal);
        const InviteAnswerRecord answer{userId, 0, kInviteNotAdmitted};
        connection->sendRecord(FN_GC_BROADCAST_INVITE_RESULT, answer);
        return;
    }
    const int channelIndex = *channel;
    // Judges a player already in a room by the present state: the account must exist, its money
    // must still suit the joiner's channel and its session must be live.
    RoomRegistry::QuickMatch match = m_rooms.quickMatch(userId, connection, [&](int64_t occupantId) {
        const std::optional<Account> occupant = m_accounts.findById(occupantId);
        return occupant && ChannelAdmits(channelIndex, occupant->money) && m_sessions.isLive(occupantId);
    });
    // The match may have taken the player out of an earlier room. Whoever stayed there is told
    // first, even when no new seat was found.
    if (match.left) ReportLeave(*match.left, userId, kExitLeft);
    if (!match.seated) return;
    mp::log("game connection %llu: user %lld seated in room %lld (%d seated)", LogId(*connection),
            static_cast<long long>(userId), static_cast<long long>(match.room.room->id()), match.room.seatedCount());
    sendJoinRecords(match.room, userId);
}

void GameLobby::onExitRoom(const std::shared_ptr<Connection>& connection, int64_t userId) {
    const std::optional<RoomView> room = m_rooms.roomOf(userId);
    // No 20015 is sent in this case, so the client gets no answer from the lobby while the game
    // runs.
    if (room && room->phase != RoomPhase::Waiting) {
        // A game runs: leaving it is the game's business.
        mp::log("game connection %llu: user %lld asks to leave room %lld while its game runs; left to the game",
                LogId(*connection), static_cast<long long>(userId), static_cast<long long>(room->room->id()));
        return;
    }
    // Empty when the player sat in no room; then only the leaver's own record goes out and nobody
    // else is told.
    const std::optional<LeaveOutcome> left = m_rooms.leaveRoom(userId);
    _tagExitRoomUser record{};
    record.userId = userId;
    record.kind = kExitLeft;
    // The leaver waits for its own 20015 before it goes back to the lobby, in a room or not.
    connection->sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, record);
    if (left) ReportLeave(*left, userId, kExitLeft);
}

// Cleans up after a closed connection. It goes ahead when the session registry holds no connection
// for the player or still holds this one; with another one live, neither the invitations nor the
// room registry are touched.
void GameLobby::connectionEnded(int64_t userId, uint64_t connectionId) {
    // A newer connection of the same player keeps its invitations.
    if (const std::shared_ptr<Connection> live = m_sessions.connectionOf(userId); live && live->id() != connectionId)
        return;
    if (const std::optional<Invitation> sent = m_invitations.take(userId)) withdraw(*sent);
    // Each inviter still waiting for this player has the room closed and is told the invitation
    // was refused. With invitations from two players, both rooms close and both inviters hear of
    // it.
    for (const Invitation& received : m_invitations.takeFor(userId)) {
        m_rooms.closeRoom(received.roomId);
        sendInviteResult(received.inviterId, received.inviterId, userId, kInviteRefused);
    }
    const RoomRegistry::ConnectionEnd end = m_rooms.connectionEnded(userId, connectionId);
    // The player left in the room gets kExitDropped here, which tells a lost connection from a
    // leave by request (kExitLeft).
    if (end.left) ReportLeave(*end.left, userId, kExitDropped);
}

}  // namespace devserver
