#pragma once
// The games played in the rooms of the room registry, and the one timer thread that runs
// their time-outs. The lobby seats players (quick match, invitations) in the registry; a
// room's game (GameTable) follows the registry's seats whenever it serves a request or a
// tick, tells the registry its phase (a running game keeps its seats), and leaves the
// registry's room for a player it removes itself. The game server hands every game
// request of a logged-in connection here and tells when a game connection ends.
//
// Locks: the map lock here is held only to look a game up or change the map; a game's own
// lock is never taken while it is held. The registry's lock is a leaf (a game calls the
// registry while it holds its own lock, never the other way round).
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "server/GameTable.h"
#include "server/RoomRegistry.h"

namespace devserver {

class GameRooms {
public:
    GameRooms(GameStore& store, RoomRegistry& registry, GameTimeouts timeouts);
    ~GameRooms();
    GameRooms(const GameRooms&) = delete;
    GameRooms& operator=(const GameRooms&) = delete;

    // Starts the timer thread (ticks every `tick`).
    void start(std::chrono::milliseconds tick = std::chrono::milliseconds(10));
    void stop();

    // Where the deck seeds of new games come from (a random generator seeded from the
    // system unless set; tests replay games from chosen seeds).
    void setSeedSource(std::function<int64_t()> seeds);

    // The requests a game serves (10006..10017, 10021, 10025, 10026, 10034, 10035).
    static bool IsGameRequest(int32_t msgId);
    // Serves a game request; false when it is not the game's (10015 between games: the
    // lobby's to serve).
    bool handle(int64_t userId, const std::shared_ptr<Connection>& connection, const _TPacket& packet);
    void connectionClosed(int64_t userId, uint64_t connectionId);

    // Ticks every game once at `now` (the timer thread does this).
    void tickAll(GameClock::time_point now);
    // The game of a room (null when it has none yet).
    std::shared_ptr<GameTable> game(int64_t roomId);

private:
    std::shared_ptr<GameTable> gameFor(const RoomView& view);
    int64_t nextSeed();

    GameStore& m_store;
    RoomRegistry& m_registry;
    GameTimeouts m_timeouts;
    std::mutex m_mutex;
    std::map<int64_t, std::shared_ptr<GameTable>> m_games;
    std::mutex m_seedMutex;
    CDrand48 m_seeds;
    std::function<int64_t()> m_seedSource;

    std::thread m_timer;
    std::mutex m_timerMutex;
    std::condition_variable m_timerWake;
    bool m_bStopping = false;
};

}  // namespace devserver
