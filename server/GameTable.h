#pragma once
// The game of one room on the development server: two seats, the referee of src/rules
// (the server deals, resolves and scores with it and keeps its own copy of both hands,
// the field and the piles with the table's play-out functions), the questions of a
// game, its time-outs, the settlement through GameStore, drops and rejoins.
//
// Every request is checked against the game's state (own id, seat, turn, pending
// question, the cards in the hand); one that does not fit is refused with a log line,
// no answer and nothing changed. Every broadcast goes to both seats in one order.
//
// Concurrency: one lock per room, taken by the connections' threads and by the timer
// thread (tick). Sends never block under the lock (the seats' connections queue).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "net/Packet.h"
#include "rules/CardState.h"
#include "rules/GameReferee.h"
#include "rules/Random.h"
#include "rules/Settlement.h"
#include "server/Connection.h"
#include "server/GameChannels.h"
#include "server/GameStore.h"
#include "server/RoomRegistry.h"

namespace devserver {

using GameClock = std::chrono::steady_clock;

// The server's time-outs for a client that does not act; tests shorten them.
struct GameTimeouts {
    std::chrono::milliseconds play{std::chrono::seconds(30)};
    std::chrono::milliseconds question{std::chrono::seconds(30)};  // same card, double pi, go/stop, president, shake
    std::chrono::milliseconds result{std::chrono::seconds(20)};
    std::chrono::milliseconds firstTurn{std::chrono::seconds(20)};
    std::chrono::milliseconds readyFallback{std::chrono::seconds(8)};
    std::chrono::milliseconds reservedExit{std::chrono::seconds(20)};
    std::chrono::milliseconds dropKeep{std::chrono::seconds(60)};
    std::chrono::milliseconds expireWait{std::chrono::seconds(25)};
    std::chrono::milliseconds takeOverReport{std::chrono::minutes(10)};
    std::chrono::milliseconds sendStall{std::chrono::seconds(5)};
};

class GameTable {
public:
    using SeedSource = std::function<int64_t()>;
    // What the game tells the room registry: a player it removed left the room, and the
    // room's phase (a running game keeps its seats, a take-over report is awaited).
    struct RegistryHooks {
        std::function<void(int64_t roomId, int64_t userId)> left;
        std::function<void(int64_t roomId, RoomPhase phase)> phase;
    };

    GameTable(int64_t roomId, GameChannel channel, GameStore& store, GameTimeouts timeouts, SeedSource seeds,
              RegistryHooks hooks);

    int64_t roomId() const { return m_nRoomId; }
    const GameChannel& channel() const { return m_channel; }

    // Follows the registry's seats: between games a seat takes the registry's player (a new
    // pairing: its first game has the first-turn selection); a game keeps its own seats.
    void sync(const RoomView& view);
    int seatedCount();
    bool hasSeat(int64_t userId);
    // A game is running, or its result waits, or a take-over report is awaited: the room
    // is not offered to a quick match.
    bool busy();

    // A request of the game (10006..10017, 10021, 10025, 10026, 10034, 10035) from a
    // seated player's connection.
    void handle(int64_t userId, const std::shared_ptr<Connection>& connection, const _TPacket& packet);
    // The player's game connection ended.
    void connectionClosed(int64_t userId, uint64_t connectionId);
    // Runs the time-outs that are due and flushes what the seats' connections hold.
    void tick(GameClock::time_point now);

private:
    enum class Phase {
        Idle,           // seated, no game (the next 10006 starts one)
        FirstTurn,      // the first-turn picks
        President,      // the holder's president answer
        PresidentStop,  // the holder took the win: its 10010 {2}
        Turn,           // the turn player's play
        ShakeShown,     // the shaker's play of one of the shown cards
        SameCard,       // the chooser's same-card picks
        Nine,           // the double-pi answer
        GoStop,         // the go/stop answer
        WinEnd,         // the winner's 10010 {2} after a win end or a third ppuk
        Result,         // the winner's 10014
        TakeOver,       // the remaining player's 10017 after 10016
    };

    struct Seat {
        int64_t userId = 0;
        std::shared_ptr<Connection> connection;
        bool tableReady = false;  // 10034 since seating
        bool reservedExit = false;
        bool dropped = false;
        GameClock::time_point droppedAt;
        bool firstTurnDone = false;
        int32_t lastScoreSent = 0;  // the score of its last own 20007 / 20009
        int32_t firstTurnPick = -1;
        // Broadcasts that answered its own requests since its last request, for a rejoin.
        std::vector<std::pair<int32_t, std::vector<uint8_t>>> ownBroadcasts;
    };

    struct PendingStop {
        int winnerSeat = -1;
        WinKind kind = WinKind::Stop;
        StopScore score;
    };

    struct TakeOverWait {
        int64_t gameId = 0;
        int64_t reporter = 0;  // the player who sent 10016
        int64_t leaver = 0;
        int32_t claimLimit = 0;  // the highest score a win report can claim
        int32_t missionMultiplier = 1;
        GameClock::time_point deadline;
    };

    // Requests.
    void onChannelDeal(int seat, const _TPacket& packet);
    void onReady(int seat, const _TPacket& packet);
    void onFirstTurnPick(int seat, const _TPacket& packet);
    void onPresident(int seat, const _TPacket& packet);
    void onPlay(int seat, const _TPacket& packet);
    void onShake(int seat, const _TPacket& packet);
    void onSameCard(int seat, const _TPacket& packet);
    void onNine(int seat, const _TPacket& packet);
    void onGoStop(int seat, const _TPacket& packet);
    void onResultChoice(int seat, const _TPacket& packet);
    void onExit(int seat, const _TPacket& packet);
    void onExpireWait(int seat, const _TPacket& packet);
    void onSoloResult(int seat, const _TPacket& packet);
    void onEmoticon(int seat, const _TPacket& packet);
    void onRejoin(int64_t userId, const std::shared_ptr<Connection>& connection, const _TPacket& packet);
    void onScoreReport(int seat, const _TPacket& packet);

    // The game's course: the requests' actions, which the time-outs take too.
    void startGame();
    void beginPlay();
    void askPresident();
    void pickFirstTurn(int seat, int32_t index);
    void answerPresident(int seat, int32_t answer);
    void play(int seat, const int32_t cards[3]);
    void chooseSameCard(int seat, CardId handPick, CardId flipPick);
    void answerNine(int seat, int32_t choice);
    void answerGoStop(int seat, int32_t value);
    void payFirstPpuk(int seat);
    void afterPlayState(int seat, int32_t playState);
    void passTurn(int finishedSeat);
    void stop(int seat, WinKind kind);
    void settle(bool push);
    void endNagari();
    void removeSeat(int seat, int32_t exitKind, bool tellLeaver);
    void dropSeat(int seat);
    void abandonGame();
    void closeTakeOver(bool settled);

    // Time-outs.
    void setDeadline(std::chrono::milliseconds after);
    int actingSeat() const;
    void actOnTimeout();
    CardId timeoutCard(int seat) const;

    // Sending.
    template <class Record>
    void sendTo(int seat, int32_t msgId, const Record& record) {
        sendBytes(seat, msgId, &record, sizeof record);
    }
    void sendBytes(int seat, int32_t msgId, const void* body, size_t size);
    // Both seats; the actor's copy is kept for a rejoin.
    template <class Record>
    void broadcast(int actor, int32_t msgId, const Record& record) {
        broadcastBytes(actor, msgId, &record, sizeof record, &record, sizeof record);
    }
    void broadcastBytes(int actor, int32_t msgId, const void* actorBody, size_t actorSize, const void* otherBody,
                        size_t otherSize);
    void sendExit(int64_t userId, int32_t kind);

    int seatOf(int64_t userId) const;
    int other(int seat) const { return 1 - seat; }
    bool gameRunning() const;
    int32_t pointsOf(int seat) const;
    void refuse(int seat, const _TPacket& packet, const char* why) const;

    std::mutex m_mutex;
    const int64_t m_nRoomId;
    const GameChannel m_channel;
    GameStore& m_store;
    const GameTimeouts m_timeouts;
    SeedSource m_seeds;
    RegistryHooks m_hooks;
    void setRegistryPhase(RoomPhase phase) {
        if (m_hooks.phase) m_hooks.phase(m_nRoomId, phase);
    }
    CDrand48 m_random;

    Seat m_seats[2];
    Phase m_phase = Phase::Idle;
    GameCardState m_state;
    CGameReferee m_referee{m_state, m_random};
    _tagShuffleCard m_deal{};
    int64_t m_nGameId = 0;
    // Each seat's money as the store holds it once the writes queued so far are done: read
    // at the start, then followed through the first ppuk and the settlement, so that the
    // result is announced without waiting for the store.
    int64_t m_money[2] = {0, 0};
    bool m_bFirstGameOfPairing = true;
    int64_t m_nLeader = 0;  // the last stopper, kept through a nagari
    std::optional<GameClock::time_point> m_readySince;
    std::optional<GameClock::time_point> m_deadline;
    std::optional<GameClock::time_point> m_stopAt;
    GameClock::time_point m_now;

    int32_t m_firstTurnValues[2] = {0, 0};
    int m_firstTurnFirstSeat = -1;
    int64_t m_presidentHolders[2] = {0, 0};
    int m_questionSeat = -1;  // the seat asked (same card, double pi, go/stop, win end, president)
    CardId m_shakeCards[3] = {CARD_NONE, CARD_NONE, CARD_NONE};
    bool m_bThreeBbuck = false;
    PendingStop m_stop;
    int32_t m_nPushNext = 1;      // the multiplier the pairing's next game counts
    int64_t m_nPushUserNext = 0;  // and who pushed it
    int64_t m_nPushUser = 0;      // whose push is in force for the game being played
    int64_t m_nLastGameId = 0;
    std::optional<TakeOverWait> m_takeOver;
};

}  // namespace devserver
