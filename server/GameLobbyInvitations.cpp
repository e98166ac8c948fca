// The invitations of the game port's lobby (10027, 10028, 10029) and the presence answer
// (10030) that decides whether a home page offers the invitation.
#include <cstring>

#include "app/InviteRecord.h"
#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "rules/ChannelTable.h"
#include "server/GameLobby.h"
#include "server/KoreanText.h"
#include "server/LobbyRecords.h"

namespace devserver {

namespace {

// 20027 answer codes to the inviter.
constexpr int32_t kInviteDelivered = 1;
// The inviter gets this code followed by a separate 20028 record that carries the refusal, both
// sent from onInvite.
constexpr int32_t kInviteNotDeliverable = 2;

// 20030 states.
constexpr int32_t kStateLobbyInvitable = 1;
constexpr int32_t kStateAloneAtTable = 2;
// Chosen for exactly two seated players; a room with another count reads as kStateAloneAtTable.
constexpr int32_t kStateTableFull = 3;
constexpr int32_t kStateLobbyNoInvites = 4;
constexpr int32_t kStateOffline = 5;

// Builds the 20027 record for the inviter, in which m_nChannel carries the answer code instead of
// a channel id. The copy takes the whole nickname field, so `nickname` must point to a buffer of
// at least that size, not to a shorter string.
_tagInviteGame AnswerToInviter(const Invitation& invitation, int32_t code, const char* nickname) {
    _tagInviteGame record{};
    record.m_llInviterID = invitation.inviterId;
    record.m_llInvitedID = invitation.inviteeId;
    record.m_nChannel = code;
    std::memcpy(record.m_szNickName, nickname, sizeof record.m_szNickName);
    return record;
}

}  // namespace

// Sends nothing when the user has no connection. Callers finish their changes to the book and the
// rooms without depending on delivery.
void GameLobby::sendInviteResult(int64_t userId, int64_t first, int64_t second, int32_t result) {
    const std::shared_ptr<Connection> connection = m_sessions.connectionOf(userId);
    if (!connection) return;
    const InviteAnswerRecord record{first, second, result};
    connection->sendRecord(FN_GC_BROADCAST_INVITE_RESULT, record);
}

// Runs the checks from cheap to dependent: the index is proved non-negative before ChannelAdmits
// uses it, and both accounts are proved present before their money is read. The first failing
// check gives the text, which goes to the log; the inviter hears just a code.
const char* GameLobby::invitationRefusal(const Invitation& invitation) {
    if (invitation.channelIndex < 0) return "the channel id is unknown";
    if (invitation.inviteeId == invitation.inviterId) return "a player cannot invite itself";
    const std::optional<Account> inviter = m_accounts.findById(invitation.inviterId);
    const std::optional<Account> invitee = m_accounts.findById(invitation.inviteeId);
    if (!inviter || !invitee) return "the invitee is no account";
    // The minimum itself is enough: 200000 on both sides passes, 199999 on either side is refused.
    if (inviter->money < kInvitationMinimumMoney || invitee->money < kInvitationMinimumMoney)
        return "a player has less than 200 000";
    // Both are tested because an accepted invitation puts the two of them into this channel.
    if (!ChannelAdmits(invitation.channelIndex, inviter->money) ||
        !ChannelAdmits(invitation.channelIndex, invitee->money))
        return "the channel does not admit both players";
    if (!m_sessions.isLive(invitation.inviteeId)) return "the invitee is not logged in";
    if (!m_rooms.inLobby(invitation.inviteeId)) return "the invitee is not in the lobby";
    // Read from the account as stored now, so a change of the setting counts from the next
    // invitation on.
    if (invitee->allowInvite != 1) return "the invitee turned invitations off";
    return nullptr;
}

// Expects an invitation already taken out of m_invitations, as its callers here do; it does not
// touch the book itself. The room is closed before the invitee is told, and an invitee who sits at
// a table by then is not disturbed.
void GameLobby::withdraw(const Invitation& invitation) {
    m_rooms.closeRoom(invitation.roomId);
    if (m_rooms.inLobby(invitation.inviteeId))
        sendInviteResult(invitation.inviteeId, invitation.inviterId, invitation.inviteeId, kInviteGone);
    mp::log("invitation of user %lld to %lld withdrawn", static_cast<long long>(invitation.inviterId),
            static_cast<long long>(invitation.inviteeId));
}

// Opens an invitation: the inviter is seated in a fresh room, the book remembers the pair, and
// both sides get a 20027. Just a short body returns false; a refused invitation is answered or
// logged and the connection stays open.
bool GameLobby::onInvite(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet) {
    _tagInviteGame request{};
    PacketReader reader(packet);
    if (!reader.readRecord(request)) {
        mp::log("game connection %llu: invitation body of %u bytes is too short; connection closed", LogId(*connection),
                packet.m_nBodySize);
        return false;
    }
    // The id in the body must be the logged-in user, otherwise one player could send invitations
    // in the name of another.
    if (request.m_llInviterID != userId) {
        mp::log("game connection %llu: invitation from user %lld refused: the connection is logged in as %lld",
                LogId(*connection), static_cast<long long>(request.m_llInviterID), static_cast<long long>(userId));
        return true;
    }
    // The channel is kept in two forms: the id as it was sent, which is passed on to the invitee,
    // and the index, which the checks and the registry use. An unknown id shows as a negative
    // index and is turned down by invitationRefusal.
    Invitation invitation;
    invitation.inviterId = userId;
    invitation.inviteeId = request.m_llInvitedID;
    invitation.channelId = request.m_nChannel;
    invitation.channelIndex = ChannelIndexOfID(request.m_nChannel);
    invitation.sentAt = m_clock();

    // The inviter's nickname as the server knows it, not as the body claims it.
    char nickname[sizeof request.m_szNickName] = {};
    // When the account is missing or its name cannot be converted, the field stays filled with
    // zeros and the invitation still proceeds to the checks.
    if (const std::optional<Account> inviter = m_accounts.findById(userId))
        if (const std::optional<std::string> euckr = Utf8ToEucKr(inviter->nickname))
            CopyEucKrField(*euckr, nickname, sizeof nickname);

    // A repeated invitation of the same pair while the first is open: answer the inviter only.
    if (const std::optional<Invitation> open = m_invitations.ofInviter(userId);
        open && open->inviteeId == invitation.inviteeId && m_rooms.room(open->roomId)) {
        // No second room is opened and the invitee is not asked again. The open invitation keeps
        // its sentAt, so repeating it does not lengthen its lifetime. If its room has closed
        // meanwhile, this branch is skipped and a new invitation is made.
        connection->sendRecord(FN_GC_ACK_INVITE_GAME, AnswerToInviter(*open, kInviteDelivered, nickname));
        return true;
    }
    // Checked before the earlier invitation is withdrawn, so a failed attempt to invite somebody
    // else leaves the earlier one standing.
    if (const char* refusal = invitationRefusal(invitation)) {
        mp::log("game connection %llu: invitation of user %lld to %lld not deliverable: %s", LogId(*connection),
                static_cast<long long>(userId), static_cast<long long>(invitation.inviteeId), refusal);
        connection->sendRecord(FN_GC_ACK_INVITE_GAME, AnswerToInviter(invitation, kInviteNotDeliverable, nickname));
        const InviteAnswerRecord refused{userId, invitation.inviteeId, kInviteRefused};
        connection->sendRecord(FN_GC_BROADCAST_INVITE_RESULT, refused);
        return true;
    }
    // An inviter has one open invitation at a time. The earlier one goes first, so that its room
    // is closed and its invitee told before the new room takes the inviter.
    if (const std::optional<Invitation> earlier = m_invitations.take(userId)) withdraw(*earlier);
    RoomRegistry::InviteRoom room = m_rooms.openInviteRoom(userId, connection, invitation.channelIndex);
    if (room.left) ReportLeave(*room.left, userId, kExitLeft);
    m_rooms.joinChannel(userId, connection->id(), invitation.channelIndex);
    // The room id exists only after the room was opened, and it must be in the record before
    // open() gets it: accepting, refusing and withdrawing all reach the room through this id.
    invitation.roomId = room.room.room->id();
    m_invitations.open(invitation);

    connection->sendRecord(FN_GC_ACK_INVITE_GAME, AnswerToInviter(invitation, kInviteDelivered, nickname));
    // The invitee's connection can have ended since the check above. Then nothing is sent, but the
    // invitation is already in the book.
    if (const std::shared_ptr<Connection> invitee = m_sessions.connectionOf(invitation.inviteeId)) {
        _tagInviteGame delivered{};
        delivered.m_llInviterID = userId;
        delivered.m_llInvitedID = invitation.inviteeId;
        delivered.m_nChannel = invitation.channelId;
        std::memcpy(delivered.m_szNickName, nickname, sizeof delivered.m_szNickName);
        invitee->sendRecord(FN_GC_ACK_INVITE_GAME, delivered);
    }
    mp::log("game connection %llu: user %lld invites %lld to channel %d (room %lld)", LogId(*connection),
            static_cast<long long>(userId), static_cast<long long>(invitation.inviteeId), invitation.channelIndex,
            static_cast<long long>(invitation.roomId));
    return true;
}

// Handles the invitee's answer, where the first id is the answering player and the second the
// inviter; result 1 accepts and 2 refuses. Accepting checks the room, the invitee's money and its
// hearts again, because they can have changed since the invitation was sent.
bool GameLobby::onInviteAnswer(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet) {
    InviteAnswerRecord request{};
    PacketReader reader(packet);
    if (!reader.readRecord(request)) {
        mp::log("game connection %llu: invitation answer of %u bytes is too short; connection closed",
                LogId(*connection), packet.m_nBodySize);
        return false;
    }
    if (request.m_llFirstID != userId) {
        mp::log("game connection %llu: invitation answer of user %lld refused: the connection is logged in as %lld",
                LogId(*connection), static_cast<long long>(request.m_llFirstID), static_cast<long long>(userId));
        return true;
    }
    const int64_t inviterId = request.m_llSecondID;
    std::optional<Invitation> invitation = m_invitations.ofInviter(inviterId);
    // An invitation meant for another player counts as none, so nobody can accept or refuse it in
    // that player's place.
    if (invitation && invitation->inviteeId != userId) invitation.reset();

    if (request.m_nResult == 2) {
        if (!invitation) return true;  // withdrawn meanwhile: nobody waits for this refusal
        mp::log("game connection %llu: user %lld refuses the invitation of %lld", LogId(*connection),
                static_cast<long long>(userId), static_cast<long long>(inviterId));
        m_invitations.take(inviterId);
        m_rooms.closeRoom(invitation->roomId);
        // The inviter's record names the inviter first, the reverse of the records the answering
        // player gets below.
        sendInviteResult(inviterId, inviterId, userId, kInviteRefused);
        return true;
    }
    if (request.m_nResult != 1) {
        mp::log("game connection %llu: invitation answer %d refused", LogId(*connection), request.m_nResult);
        return true;
    }
    // Answers just the accepting player; telling the inviter is a separate step where it is
    // needed.
    auto refuse = [&](int32_t result) {
        const InviteAnswerRecord answer{userId, inviterId, result};
        connection->sendRecord(FN_GC_BROADCAST_INVITE_RESULT, answer);
    };
    const std::optional<RoomView> room = invitation ? m_rooms.room(invitation->roomId) : std::nullopt;
    // The inviter must still sit there alone. With nobody seated there is no one to play, and with
    // two the table is full.
    if (!invitation || !room || room->seatedCount() != 1) {
        mp::log("game connection %llu: user %lld accepts an invitation of %lld that is gone", LogId(*connection),
                static_cast<long long>(userId), static_cast<long long>(inviterId));
        refuse(kInviteGone);
        return true;
    }
    const std::optional<Account> invitee = m_accounts.findById(userId);
    // Hearts are brought up to the present time before they are counted, so the check does not go
    // by an old number.
    const std::optional<HeartState> hearts = m_accounts.catchUpHearts(userId, m_clock());
    // Zero means no refusal. The channel is tested first, so a player who fails both tests hears
    // kInviteNotAdmitted.
    int32_t refusal = 0;
    if (!invitee || !ChannelAdmits(invitation->channelIndex, invitee->money))
        refusal = kInviteNotAdmitted;
    else if (!hearts || hearts->hearts < 1)
        refusal = kInviteNoHeart;
    if (refusal != 0) {
        // The invitation ends here: the inviter's table stops waiting.
        m_invitations.take(inviterId);
        m_rooms.closeRoom(invitation->roomId);
        // The invitee learns the actual reason, while the inviter just hears that the invitation
        // was refused.
        refuse(refusal);
        sendInviteResult(inviterId, inviterId, userId, kInviteRefused);
        return true;
    }
    // Taken out of the book before the seating, so that a second answer or the expiry no longer
    // finds it.
    m_invitations.take(inviterId);
    const std::optional<RoomRegistry::Seating> seating = m_rooms.seatInRoom(invitation->roomId, userId, connection);
    if (!seating) {
        refuse(kInviteGone);
        return true;
    }
    // The accepting player may have come from another table; whoever stayed there is told.
    if (seating->left) ReportLeave(*seating->left, userId, kExitLeft);
    m_rooms.joinChannel(userId, connection->id(), invitation->channelIndex);
    mp::log("game connection %llu: user %lld accepts the invitation of %lld (room %lld)", LogId(*connection),
            static_cast<long long>(userId), static_cast<long long>(inviterId),
            static_cast<long long>(invitation->roomId));
    const InviteAnswerRecord accepted{userId, inviterId, kInviteAccepted};
    connection->sendRecord(FN_GC_BROADCAST_INVITE_RESULT, accepted);
    // Follows the acceptance, so the invitee has its result before the 20004 that seats both
    // players.
    sendJoinRecords(seating->room, userId);
    return true;
}

// Takes the inviter's open invitation out of the book and withdraws it. With none open nothing
// happens, and the inviter gets no reply in either case.
bool GameLobby::onInviteCancel(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet) {
    _tagInviteGame request{};
    PacketReader reader(packet);
    if (!reader.readRecord(request)) {
        mp::log("game connection %llu: invitation cancel of %u bytes is too short; connection closed",
                LogId(*connection), packet.m_nBodySize);
        return false;
    }
    if (request.m_llInviterID != userId) {
        mp::log("game connection %llu: invitation cancel of user %lld refused: the connection is logged in as %lld",
                LogId(*connection), static_cast<long long>(request.m_llInviterID), static_cast<long long>(userId));
        return true;
    }
    // The channel field carries an index here and is not needed: the open invitation says it all.
    if (const std::optional<Invitation> invitation = m_invitations.take(userId)) withdraw(*invitation);
    return true;
}

void GameLobby::expireInvitations() {
    // The lifetime is 180 + 30 = 210, so at clock 1000 the cut-off is 790. The invitations come
    // out of the book in the same call, as withdraw expects.
    for (const Invitation& invitation : m_invitations.takeSentBy(m_clock() - kInvitationLifetime)) withdraw(invitation);
}

// Starts from offline and refines it: a seated player is described by its table, and the
// invitation setting matters only for one without a room. A live user whose account cannot be
// found is reported as kStateLobbyNoInvites.
void GameLobby::onUserState(const std::shared_ptr<Connection>& connection, int64_t targetId) {
    int32_t state = kStateOffline;
    if (m_sessions.isLive(targetId)) {
        if (const std::optional<RoomView> room = m_rooms.roomOf(targetId)) {
            state = room->seatedCount() == 2 ? kStateTableFull : kStateAloneAtTable;
        } else {
            const std::optional<Account> account = m_accounts.findById(targetId);
            state = account && account->allowInvite == 1 ? kStateLobbyInvitable : kStateLobbyNoInvites;
        }
    }
    connection->sendRecord(FN_GC_ACK_USER_STATE, state);
}

}  // namespace devserver
