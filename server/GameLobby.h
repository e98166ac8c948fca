#pragma once
// The lobby on the game port: channels (10002 -> 20002), the channel list (10003 -> 20003),
// quick match into a room (10004 -> 20004, refused with 20028 result 5), leaving a room
// between games (10015 -> 20015), invitations (10027, 10028, 10029 -> 20027, 20028, 20004),
// a player's presence (10030 -> 20030), the empty emoticon answer (10031) and the end of a
// game connection. The game server hands every one of these
// messages of a logged-in connection here.
#include <cstdint>
#include <memory>

#include "net/Packet.h"
#include "rules/GameRecords.h"
#include "server/AccountStore.h"
#include "server/Connection.h"
#include "server/EpochClock.h"
#include "server/InvitationBook.h"
#include "server/RoomRegistry.h"
#include "server/SessionRegistry.h"

namespace devserver {

class GameLobby {
public:
    GameLobby(AccountStore& accounts, SessionRegistry& sessions, RoomRegistry& rooms, EpochClock clock);

    // Whether `msgId` is a lobby message served here.
    static bool Serves(int32_t msgId);
    // Serves one lobby message of logged-in user `userId`; false ends the connection (a body
    // too short for its message).
    bool handle(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet);
    // The game connection of `userId` ended: it leaves its channel and, between games, its room.
    void connectionEnded(int64_t userId, uint64_t connectionId);
    // Withdraws every invitation left unanswered for longer than `kInvitationLifetime`.
    void expireInvitations();

    // The inviter's table waits 180 s; the server gives the answer 30 s more on top.
    static constexpr int64_t kInvitationLifetime = 180 + 30;
    // Both players of an invitation need at least this much money.
    static constexpr int64_t kInvitationMinimumMoney = 200000;

    // The seat entry of 20004 for `userId` (id, money now, nickname in EUC-KR); false when
    // the account is gone.
    bool seatEntry(int64_t userId, _tagJoinSeat& entry);
    // Sends 20004 for `room` to every seated player (kind 10 alone, 12 with two seated, the
    // entry of `joinerId` first).
    void sendJoinRecords(const RoomView& room, int64_t joinerId);
    // Sends 20015 {leaver, kind} to `seat` when it is occupied and connected.
    static void SendExit(const Seat& seat, int64_t leaverId, int32_t kind);
    // Tells whoever stayed in a room that `leaverId` left it (a player who moves to another
    // room or whose invitation ended).
    static void ReportLeave(const LeaveOutcome& outcome, int64_t leaverId, int32_t kind);

private:
    bool onJoinChannel(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet);
    void onUserList(const std::shared_ptr<Connection>& connection, int64_t userId);
    void onQuickMatch(const std::shared_ptr<Connection>& connection, int64_t userId);
    void onExitRoom(const std::shared_ptr<Connection>& connection, int64_t userId);
    bool onInvite(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet);
    bool onInviteAnswer(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet);
    bool onInviteCancel(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet);
    void onUserState(const std::shared_ptr<Connection>& connection, int64_t targetId);
    // Why `invitation` cannot be delivered now, or null when it can.
    const char* invitationRefusal(const Invitation& invitation);
    // Drops `invitation` and its room; the invitee, when in the lobby, hears 20028 result 2.
    void withdraw(const Invitation& invitation);
    // Sends 20028 {first, second, result} to `userId`'s game connection.
    void sendInviteResult(int64_t userId, int64_t first, int64_t second, int32_t result);

    AccountStore& m_accounts;
    SessionRegistry& m_sessions;
    RoomRegistry& m_rooms;
    EpochClock m_clock;
    InvitationBook m_invitations;
};

}  // namespace devserver
