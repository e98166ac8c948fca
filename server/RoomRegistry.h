#pragma once
// Where every logged-in player of the game server is: the channel its session holds, and the
// room (two seats) it sits in, if any. Quick match pairs players of one channel; an
// invitation makes an invite-only room that only the invitee may join.
//
// The registry only keeps state and says who must be told what; the game server sends the
// messages (20004, 20015) after the call returns, so no send ever happens under its lock.
//
// Locks. The registry has one lock for its maps and every room's seats and phase; it is a
// leaf lock: no registry call takes another lock, except that quickMatch() calls its
// `admits` predicate (which may read the account store). Each room also has a lock of its
// own (Room::mutex) for the game that is played in it; code that holds a room lock may call
// the registry, the registry never takes a room lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "server/Connection.h"
#include "server/EpochClock.h"

namespace devserver {

// The game played in a room; defined by the game server's table code. The room only holds it.
struct RoomGame;

enum class RoomPhase {
    Waiting,           // between games: quick match may seat a second player
    Playing,           // a game runs: seats are kept when a connection ends
    AwaitingTakeOver,  // the game ended server-side and the remaining player's report is due
};

struct Seat {
    int64_t userId = 0;  // 0 when the seat is empty
    int64_t seatedSince = 0;
    std::weak_ptr<Connection> connection;

    bool occupied() const { return userId != 0; }
};

class Room {
public:
    Room(int64_t id, int channelIndex, bool inviteOnly)
        : m_nId(id), m_nChannelIndex(channelIndex), m_bInviteOnly(inviteOnly) {}
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    int64_t id() const { return m_nId; }
    int channelIndex() const { return m_nChannelIndex; }
    bool inviteOnly() const { return m_bInviteOnly; }

    // The room's own lock, for `game` and the game's timers.
    std::mutex& mutex() { return m_mutex; }
    // Guarded by mutex(). Set and read by the game server's table code; null between games.
    std::shared_ptr<RoomGame> game;

private:
    const int64_t m_nId;
    const int m_nChannelIndex;
    const bool m_bInviteOnly;
    std::mutex m_mutex;
};

// A copy of a room's seats and phase, taken under the registry lock.
struct RoomView {
    std::shared_ptr<Room> room;
    RoomPhase phase = RoomPhase::Waiting;
    Seat seats[2];

    int seatedCount() const { return (seats[0].occupied() ? 1 : 0) + (seats[1].occupied() ? 1 : 0); }
    // The seat index of `userId`, -1 when it does not sit here.
    int seatOf(int64_t userId) const;
    // The other seat than `userId`'s (an empty seat when there is none).
    const Seat& otherThan(int64_t userId) const;
};

// What a leave did: the room it left, whether that room closed, and who stayed behind.
struct LeaveOutcome {
    RoomView before;  // the room as it was before the leave
    bool roomClosed = false;
    Seat remaining;  // the other seat (empty when nobody stayed)
};

// A player as the channel list sees it.
struct ChannelMember {
    int64_t userId = 0;
    bool atTable = false;
};

class RoomRegistry {
public:
    // Seats record when they were taken on `clock`.
    explicit RoomRegistry(EpochClock clock);

    // --- channels ---------------------------------------------------------------------
    // The session of `userId` on game connection `connectionId` holds channel `channelIndex`
    // (replacing any other).
    void joinChannel(int64_t userId, uint64_t connectionId, int channelIndex);
    std::optional<int> channelOf(int64_t userId) const;
    // Every player whose session holds `channelIndex`, except `exceptUserId`.
    std::vector<ChannelMember> channelMembers(int channelIndex, int64_t exceptUserId) const;
    // Whether the player holds a channel and sits in no room.
    bool inLobby(int64_t userId) const;

    // --- rooms ------------------------------------------------------------------------
    struct QuickMatch {
        bool seated = false;               // false: the player holds no channel
        RoomView room;                     // the room after the seating (the joiner's seat included)
        std::optional<LeaveOutcome> left;  // the room the player sat in before, if any
    };
    // Seats the player in the first room of its channel with exactly one seated player,
    // not invite-only, between games, whose occupant `admits` says may still play there
    // (rooms in the order they were made); else in a new room of its own. A player who sits
    // in a room leaves it first and is not seated in that room again.
    QuickMatch quickMatch(int64_t userId, const std::shared_ptr<Connection>& connection,
                          const std::function<bool(int64_t occupantId)>& admits);

    struct InviteRoom {
        RoomView room;
        std::optional<LeaveOutcome> left;
    };
    // A new invite-only room of `channelIndex` with the inviter in seat 0 (leaving any room
    // it sat in).
    InviteRoom openInviteRoom(int64_t inviterId, const std::shared_ptr<Connection>& connection, int channelIndex);
    // Seats `userId` in the free seat of room `roomId`; nullopt when the room is gone, full
    // or not waiting. A player who sits in another room leaves it first (`left`).
    struct Seating {
        RoomView room;
        std::optional<LeaveOutcome> left;
    };
    std::optional<Seating> seatInRoom(int64_t roomId, int64_t userId, const std::shared_ptr<Connection>& connection);

    // Leaves the player's room; nullopt when it sits in none. The room closes when empty.
    std::optional<LeaveOutcome> leaveRoom(int64_t userId);
    // Closes the room whatever its seats (an invitation withdrawn); the seats as they were.
    std::optional<RoomView> closeRoom(int64_t roomId);

    struct ConnectionEnd {
        std::optional<LeaveOutcome> left;  // the room was left (no game running)
        std::optional<RoomView> keptSeat;  // a game runs: the seat is kept for the game server
    };
    // The game connection `connectionId` of `userId` ended: the player leaves its channel and,
    // unless a game runs in its room, the room. Nothing happens when the player's seat and
    // channel belong to a newer connection.
    ConnectionEnd connectionEnded(int64_t userId, uint64_t connectionId);

    std::optional<RoomView> roomOf(int64_t userId) const;
    std::optional<RoomView> room(int64_t roomId) const;
    // Sets the phase of a room (the game server's table code); false when the room is gone.
    bool setPhase(int64_t roomId, RoomPhase phase);
    size_t roomCount() const;

private:
    struct RoomEntry {
        std::shared_ptr<Room> room;
        RoomPhase phase = RoomPhase::Waiting;
        Seat seats[2];
    };
    struct Presence {
        int channelIndex = -1;  // -1: no channel
        uint64_t connectionId = 0;
        int64_t roomId = 0;  // 0: in no room
    };

    RoomView viewLocked(const RoomEntry& entry) const;
    RoomEntry& newRoomLocked(int channelIndex, bool inviteOnly);
    void seatLocked(RoomEntry& entry, int seat, int64_t userId, const std::shared_ptr<Connection>& connection);
    std::optional<LeaveOutcome> leaveLocked(int64_t userId);

    EpochClock m_clock;
    mutable std::mutex m_mutex;
    int64_t m_nNextRoomId = 1;
    std::vector<int64_t> m_roomOrder;  // room ids in the order the rooms were made
    std::unordered_map<int64_t, RoomEntry> m_rooms;
    std::unordered_map<int64_t, Presence> m_players;
};

}  // namespace devserver
