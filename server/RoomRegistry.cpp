/*
 * Seats players at two-seat rooms by keeping three containers in step under one mutex: m_players
 * (channel, connection and room of a player), m_rooms (seats and phase) and m_roomOrder (search
 * order for quick match). Public methods take the lock and combine the Locked helpers, which
 * expect it to be held already. A change of room runs leaveLocked() before seatLocked(), so a
 * player's roomId names one room at a time. Results are copies, which lets the caller act on them
 * after the lock is released.
 */
#include "server/RoomRegistry.h"

#include <utility>

namespace devserver {

namespace {
// Has static lifetime because otherThan() returns a reference to it; a local empty seat would
// dangle.
const Seat kNoSeat{};
}

int RoomView::seatOf(int64_t userId) const {
    // Empty seats hold userId 0, so a search for 0 would otherwise match the first free seat.
    if (userId == 0) return -1;
    for (int i = 0; i < 2; ++i)
        if (seats[i].userId == userId) return i;
    return -1;
}

// The other index is 1 minus one's own: seat 0 gives 1, seat 1 gives 0. The reference may point
// into this view, so it must not outlive it.
const Seat& RoomView::otherThan(int64_t userId) const {
    const int mine = seatOf(userId);
    if (mine < 0) return kNoSeat;
    return seats[1 - mine];
}

RoomRegistry::RoomRegistry(EpochClock clock) : m_clock(OrWallClock(std::move(clock))) {}

// Leaves roomId alone, so a player whose seat was kept when its connection ended is still in that
// room after joining again. The new connectionId makes a late connectionEnded() for the old
// connection do nothing.
void RoomRegistry::joinChannel(int64_t userId, uint64_t connectionId, int channelIndex) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Presence& presence = m_players[userId];
    presence.channelIndex = channelIndex;
    presence.connectionId = connectionId;
}

std::optional<int> RoomRegistry::channelOf(int64_t userId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_players.find(userId);
    if (it == m_players.end() || it->second.channelIndex < 0) return std::nullopt;
    return it->second.channelIndex;
}

// The channelIndex >= 0 test keeps a request for -1 from matching players without a channel, who
// store that same value.
std::vector<ChannelMember> RoomRegistry::channelMembers(int channelIndex, int64_t exceptUserId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<ChannelMember> members;
    for (const auto& [userId, presence] : m_players)
        if (userId != exceptUserId && presence.channelIndex == channelIndex && channelIndex >= 0)
            members.push_back({userId, presence.roomId != 0});
    return members;
}

bool RoomRegistry::inLobby(int64_t userId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_players.find(userId);
    return it != m_players.end() && it->second.channelIndex >= 0 && it->second.roomId == 0;
}

// Copies the seats but shares the Room pointer, so a view keeps its Room object alive after the
// entry is erased.
RoomView RoomRegistry::viewLocked(const RoomEntry& entry) const {
    RoomView view;
    view.room = entry.room;
    view.phase = entry.phase;
    view.seats[0] = entry.seats[0];
    view.seats[1] = entry.seats[1];
    return view;
}

// Adds the id to m_rooms and m_roomOrder together, since quickMatch() looks up listed ids with
// at(), which throws on a missing one. Ids start at 1, leaving 0 to mean no room. The returned
// reference survives growth of the map, until this entry is erased.
RoomRegistry::RoomEntry& RoomRegistry::newRoomLocked(int channelIndex, bool inviteOnly) {
    const int64_t id = m_nNextRoomId++;
    RoomEntry& entry = m_rooms[id];
    entry.room = std::make_shared<Room>(id, channelIndex, inviteOnly);
    m_roomOrder.push_back(id);
    return entry;
}

void RoomRegistry::seatLocked(RoomEntry& entry, int seat, int64_t userId,
                              const std::shared_ptr<Connection>& connection) {
    entry.seats[seat] = Seat{userId, m_clock(), connection};
    Presence& presence = m_players[userId];
    presence.roomId = entry.room->id();
    // Without a connection the last known id stays, since connectionEnded() compares against it.
    presence.connectionId = connection ? connection->id() : presence.connectionId;
}

std::optional<LeaveOutcome> RoomRegistry::leaveLocked(int64_t userId) {
    auto player = m_players.find(userId);
    if (player == m_players.end() || player->second.roomId == 0) return std::nullopt;
    const int64_t roomId = player->second.roomId;
    player->second.roomId = 0;
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end()) return std::nullopt;
    RoomEntry& entry = it->second;
    LeaveOutcome outcome;
    // The copy is taken before the seat is cleared, so `before` still shows the leaver and
    // otherThan() can find the remaining seat from the leaver's index.
    outcome.before = viewLocked(entry);
    const int mine = outcome.before.seatOf(userId);
    if (mine >= 0) entry.seats[mine] = Seat{};
    outcome.remaining = outcome.before.otherThan(userId);
    // With two players seated, the first leave keeps the room and puts it back to Waiting; the
    // second finds both seats empty and removes it from both containers.
    if (!entry.seats[0].occupied() && !entry.seats[1].occupied()) {
        outcome.roomClosed = true;
        m_rooms.erase(it);
        std::erase(m_roomOrder, roomId);
    } else {
        // Whoever stays waits for the next player; a game cannot go on with one seat.
        entry.phase = RoomPhase::Waiting;
    }
    return outcome;
}

RoomRegistry::QuickMatch RoomRegistry::quickMatch(int64_t userId, const std::shared_ptr<Connection>& connection,
                                                  const std::function<bool(int64_t occupantId)>& admits) {
    std::lock_guard<std::mutex> lock(m_mutex);
    QuickMatch result;
    auto player = m_players.find(userId);
    // Checked before leaveLocked(), so a player without a channel keeps its present seat and gets
    // seated = false.
    if (player == m_players.end() || player->second.channelIndex < 0) return result;
    const int channelIndex = player->second.channelIndex;
    result.left = leaveLocked(userId);
    // A player who asks again wants another table than the one it just left.
    const int64_t leftRoomId = result.left ? result.left->before.room->id() : 0;

    for (int64_t roomId : m_roomOrder) {
        // If a partner stayed behind, leaveLocked() has just made that room Waiting with one seat
        // taken, so it would pass the tests below and could seat the player there again.
        if (roomId == leftRoomId) continue;
        RoomEntry& entry = m_rooms.at(roomId);
        if (entry.room->channelIndex() != channelIndex || entry.room->inviteOnly()) continue;
        if (entry.phase != RoomPhase::Waiting) continue;
        const int seated = (entry.seats[0].occupied() ? 1 : 0) + (entry.seats[1].occupied() ? 1 : 0);
        if (seated != 1) continue;
        // With seat 0 taken, free is 1 and the occupant is in seat 0; with seat 1 taken, it is the
        // reverse.
        const int free = entry.seats[0].occupied() ? 1 : 0;
        const int64_t occupant = entry.seats[1 - free].userId;
        // Runs with m_mutex held, so the predicate must not call the registry: the mutex is not
        // recursive. An empty predicate admits everybody.
        if (admits && !admits(occupant)) continue;
        seatLocked(entry, free, userId, connection);
        result.seated = true;
        result.room = viewLocked(entry);
        return result;
    }
    RoomEntry& entry = newRoomLocked(channelIndex, false);
    seatLocked(entry, 0, userId, connection);
    result.seated = true;
    result.room = viewLocked(entry);
    return result;
}

RoomRegistry::InviteRoom RoomRegistry::openInviteRoom(int64_t inviterId, const std::shared_ptr<Connection>& connection,
                                                      int channelIndex) {
    std::lock_guard<std::mutex> lock(m_mutex);
    InviteRoom result;
    result.left = leaveLocked(inviterId);
    RoomEntry& entry = newRoomLocked(channelIndex, true);
    seatLocked(entry, 0, inviterId, connection);
    result.room = viewLocked(entry);
    return result;
}

std::optional<RoomRegistry::Seating> RoomRegistry::seatInRoom(int64_t roomId, int64_t userId,
                                                              const std::shared_ptr<Connection>& connection) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end() || it->second.phase != RoomPhase::Waiting) return std::nullopt;
    // Refusing a player already seated here also protects the at() below: were it alone in this
    // room, leaveLocked() would erase the entry.
    if (it->second.seats[0].userId == userId || it->second.seats[1].userId == userId) return std::nullopt;
    // The free seat is found before the old room is left, so a refusal costs the player nothing.
    int free = -1;
    for (int i = 0; i < 2 && free < 0; ++i)
        if (!it->second.seats[i].occupied()) free = i;
    if (free < 0) return std::nullopt;
    Seating result;
    result.left = leaveLocked(userId);
    // Leaving cannot close this room (the player did not sit in it), so the entry stays.
    RoomEntry& entry = m_rooms.at(roomId);
    seatLocked(entry, free, userId, connection);
    result.room = viewLocked(entry);
    return result;
}

std::optional<LeaveOutcome> RoomRegistry::leaveRoom(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return leaveLocked(userId);
}

std::optional<RoomView> RoomRegistry::closeRoom(int64_t roomId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end()) return std::nullopt;
    RoomView view = viewLocked(it->second);
    for (const Seat& seat : view.seats) {
        auto player = m_players.find(seat.userId);
        // Clears roomId only where it still names this room. The channel is untouched, so a player
        // who holds one is in the lobby again.
        if (seat.occupied() && player != m_players.end() && player->second.roomId == roomId) player->second.roomId = 0;
    }
    m_rooms.erase(it);
    std::erase(m_roomOrder, roomId);
    return view;
}

RoomRegistry::ConnectionEnd RoomRegistry::connectionEnded(int64_t userId, uint64_t connectionId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    ConnectionEnd result;
    auto player = m_players.find(userId);
    // A player who has since joined or sat down on a newer connection has another id recorded
    // here, and the late end of the old one is ignored.
    if (player == m_players.end() || player->second.connectionId != connectionId) return result;
    player->second.channelIndex = -1;
    const int64_t roomId = player->second.roomId;
    auto room = m_rooms.find(roomId);
    // Outside Waiting the presence keeps its roomId, so roomOf() still finds the seat, while the
    // channel is already gone.
    if (roomId != 0 && room != m_rooms.end() && room->second.phase != RoomPhase::Waiting) {
        result.keptSeat = viewLocked(room->second);
        return result;
    }
    // Must precede the erase: leaveLocked() finds the room through the player's entry.
    result.left = leaveLocked(userId);
    m_players.erase(userId);
    return result;
}

std::optional<RoomView> RoomRegistry::roomOf(int64_t userId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto player = m_players.find(userId);
    if (player == m_players.end() || player->second.roomId == 0) return std::nullopt;
    auto it = m_rooms.find(player->second.roomId);
    if (it == m_rooms.end()) return std::nullopt;
    return viewLocked(it->second);
}

std::optional<RoomView> RoomRegistry::room(int64_t roomId) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end()) return std::nullopt;
    return viewLocked(it->second);
}

// Leaving Waiting closes the room to quickMatch() and seatInRoom() and makes connectionEnded()
// keep seats; the seats themselves do not change here.
bool RoomRegistry::setPhase(int64_t roomId, RoomPhase phase) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_rooms.find(roomId);
    if (it == m_rooms.end()) return false;
    it->second.phase = phase;
    return true;
}

size_t RoomRegistry::roomCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_rooms.size();
}

}  // namespace devserver
