/*
 * Keeps one game per registry room, made when the first game request for that room arrives and
 * dropped by a tick once the room is gone and the game is idle. Requests, closed connections and
 * ticks follow the same path: fetch the room's current view, sync the game with it, then let the
 * game act. A timer thread started by start() drives the ticks until stop() joins it. The map and
 * the seed source have separate mutexes, so a game can draw a seed without touching the map lock.
 */
#include "server/GameRooms.h"

#include <random>
#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "rules/ChannelTable.h"
#include "server/GameWire.h"

namespace devserver {

GameRooms::GameRooms(GameStore& store, RoomRegistry& registry, GameTimeouts timeouts)
    : m_store(store), m_registry(registry), m_timeouts(timeouts) {
    std::random_device device;
    // Two draws make one 64-bit seed, one shifted into the upper half and the other filling the
    // lower.
    m_seeds.srand48((static_cast<int64_t>(device()) << 32) ^ device());
}

// The timer thread uses this object, so it must be joined before the members go.
GameRooms::~GameRooms() { stop(); }

void GameRooms::start(std::chrono::milliseconds tick) {
    if (m_timer.joinable()) return;
    m_bStopping = false;
    m_timer = std::thread([this, tick] {
        std::unique_lock<std::mutex> lock(m_timerMutex);
        while (!m_bStopping) {
            // The wait doubles as the tick interval. An early wake just ticks sooner, and the flag
            // is tested again so that stop() does not cause one more round.
            m_timerWake.wait_for(lock, tick);
            if (m_bStopping) break;
            // Released during the tick so that stop() can set the flag meanwhile; its join still
            // waits for the running tick to end.
            lock.unlock();
            tickAll(GameClock::now());
            lock.lock();
        }
    });
}

void GameRooms::stop() {
    {
        std::lock_guard<std::mutex> lock(m_timerMutex);
        // Set under the mutex, so the thread cannot test the flag and then begin its wait in
        // between, missing the notification.
        m_bStopping = true;
    }
    m_timerWake.notify_all();
    if (m_timer.joinable()) m_timer.join();
}

void GameRooms::setSeedSource(std::function<int64_t()> seeds) {
    std::lock_guard<std::mutex> lock(m_seedMutex);
    m_seedSource = std::move(seeds);
}

int64_t GameRooms::nextSeed() {
    std::lock_guard<std::mutex> lock(m_seedMutex);
    // Called with m_seedMutex held, so a seed source must not call setSeedSource or anything that
    // draws a seed.
    if (m_seedSource) return m_seedSource();
    return (static_cast<int64_t>(m_seeds.lrand48()) << 31) | m_seeds.lrand48();
}

std::shared_ptr<GameTable> GameRooms::game(int64_t roomId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_games.find(roomId);
    return it == m_games.end() ? nullptr : it->second;
}

// Looks up and creates under one lock, so two requests arriving together share one game. An index
// outside the table leaves the channel as built by default.
std::shared_ptr<GameTable> GameRooms::gameFor(const RoomView& view) {
    const int64_t roomId = view.room->id();
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_games.find(roomId);
    if (it != m_games.end()) return it->second;
    const int index = view.room->channelIndex();
    GameChannel channel;
    if (index >= 0 && index < CHANNEL_COUNT) {
        channel.id = g_nChannelID[index];
        channel.minMoney = g_llChannelTable[index];
        channel.stake = g_nChannelStakeTable[index];
        channel.feePercent = kChannelDealRatePercent;
    }
    // The callbacks keep a reference to the registry and a pointer to this object, so both must
    // outlive the game.
    RoomRegistry& registry = m_registry;
    auto game = std::make_shared<GameTable>(
        roomId, channel, m_store, m_timeouts, [this] { return nextSeed(); },
        GameTable::RegistryHooks{[&registry](int64_t room, int64_t userId) {
                                     (void)room;
                                     registry.leaveRoom(userId);
                                 },
                                 [&registry](int64_t room, RoomPhase phase) { registry.setPhase(room, phase); }});
    m_games[roomId] = game;
    return game;
}

bool GameRooms::IsGameRequest(int32_t msgId) {
    switch (msgId) {
        case FN_CG_REQ_GAME_READY:
        case FN_CG_REQ_USER_CARD_SELECT:
        case FN_CG_REQ_SUN_SELECT_CARD_CHOICE:
        case FN_CG_REQ_9_SSANG_PI_CHOICE:
        case FN_CG_REQ_USER_GO_STOP_CHOICE:
        case FN_CG_REQ_USER_PRESIDENT_CHOICE:
        case FN_CG_REQ_SHAKE_CHOICE:
        case FN_CG_REQ_USER_SAME_CARD_CHOICE:
        case FN_CG_REQ_RESULT_CHOICE:
        case FN_CG_REQ_EXIT_ROOM:
        case FN_CG_REQ_EXPIRE_WAIT:
        case FN_CG_REQ_SOLO_RESULT:
        case FN_CG_REQ_EMOTICON:
        case FN_CG_REQ_REJOIN_GAME:
        case FN_CG_REQ_SCORE_REPORT:
        case FN_CG_REQ_CHANNEL_DEAL:
        case FN_CG_REQ_BADGE_ITEM: return true;
        default: return false;
    }
}

// False passes the packet back to the caller, which happens just for leaving a room with no game
// busy; refused requests count as handled.
bool GameRooms::handle(int64_t userId, const std::shared_ptr<Connection>& connection, const _TPacket& packet) {
    const std::optional<RoomView> view = m_registry.roomOf(userId);
    if (!view) {
        if (packet.m_nMsgID == FN_CG_REQ_EXIT_ROOM) return false;
        if (packet.m_nMsgID == FN_CG_REQ_REJOIN_GAME) {
            RejoinRecord noGame{};
            noGame.result = 3;  // there is no game to rejoin
            connection->sendRecord(FN_GC_ACK_REJOIN_GAME, noGame);
            return true;
        }
        mp::log("game: %d %s from user %lld, who sits in no room; refused", packet.m_nMsgID,
                MessageName(packet.m_nMsgID), static_cast<long long>(userId));
        return true;
    }
    std::shared_ptr<GameTable> game = gameFor(*view);
    // Must come before busy() is asked, so that the answer reflects the present seats.
    game->sync(*view);
    if (packet.m_nMsgID == FN_CG_REQ_EXIT_ROOM && !game->busy()) return false;
    game->handle(userId, connection, packet);
    return true;
}

void GameRooms::connectionClosed(int64_t userId, uint64_t connectionId) {
    const std::optional<RoomView> view = m_registry.roomOf(userId);
    if (!view) return;
    // Uses the plain lookup: a closing connection does not create a game.
    if (std::shared_ptr<GameTable> found = game(view->room->id())) {
        found->sync(*view);
        found->connectionClosed(userId, connectionId);
    }
}

// Works on a copy of the list, so the map lock is free while games run and erasing does not
// disturb the loop. The copied pointers also keep an erased game alive until the round ends.
void GameRooms::tickAll(GameClock::time_point now) {
    std::vector<std::shared_ptr<GameTable>> games;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        games.reserve(m_games.size());
        for (auto& [id, game] : m_games) games.push_back(game);
    }
    for (auto& game : games) {
        const std::optional<RoomView> view = m_registry.room(game->roomId());
        if (!view) {
            // The room closed: its game goes (a running game cannot: its seats are kept).
            if (!game->busy()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_games.erase(game->roomId());
            }
            continue;
        }
        game->sync(*view);
        game->tick(now);
    }
}

}  // namespace devserver
