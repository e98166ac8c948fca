#pragma once
// A table without a screen: it owns the card state, runs the single-mode engine and
// plays every record out as the table does when its animations have ended, with the
// same turn flow (questions, change of turn, end of the game). The local seat's
// decisions come from a policy; the default policy decides as the computer does.
// Used by the simulation program, the tests and the benchmarks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "rules/CardState.h"
#include "rules/Opponent.h"
#include "rules/Random.h"
#include "rules/SingleModeEngine.h"

class ILocalPlayerPolicy {
public:
    virtual ~ILocalPlayerPolicy() = default;
    virtual int firstTurnPick(const GameCardState&) { return 0; }
    // The card to play from the local hand.
    virtual CardId chooseCard(const GameCardState& state) = 0;
    virtual bool shake(const GameCardState&, const int32_t (&)[3]) { return true; }
    // Three cards of a month with the fourth on the field: play all three?
    virtual bool bomb(const GameCardState&, const int32_t (&)[3]) { return true; }
    virtual bool playOnWithPresident(const GameCardState&) { return true; }
    virtual bool moveSeptemberAnimal(const GameCardState&) { return true; }
    virtual bool go(const GameCardState&) { return false; }
    // 0 or 1: which of the two same-month field cards to take.
    virtual int sameCardPick(const GameCardState&, const int32_t (&)[2]) { return 0; }
};

// The computer's choices: the first card in slot order, always shake, play on,
// move the September animal, stop, take the first field card.
class CComputerStylePolicy : public ILocalPlayerPolicy {
public:
    CardId chooseCard(const GameCardState& state) override;
};

// The local seat played by a computer opponent, which sees only seat 0's view.
class COpponentPolicy : public ILocalPlayerPolicy {
public:
    explicit COpponentPolicy(IOpponent& opponent);
    CardId chooseCard(const GameCardState& state) override;
    bool shake(const GameCardState& state, const int32_t (&cards)[3]) override;
    bool bomb(const GameCardState& state, const int32_t (&cards)[3]) override;
    bool playOnWithPresident(const GameCardState& state) override;
    bool moveSeptemberAnimal(const GameCardState& state) override;
    bool go(const GameCardState& state) override;
    int sameCardPick(const GameCardState& state, const int32_t (&pair)[2]) override;

private:
    IOpponent& m_opponent;
    GameCardState m_view;  // refreshed for each decision
};

enum class GameEnd { Running, Stop, Nagari };

struct GameOutcome {
    GameEnd end = GameEnd::Running;
    int winner = -1;  // seat, for a stop
    bool presidentWin = false;
    bool threeBbuckWin = false;
    int32_t points = 0;  // the winner's points (7 for a president or three-ppuk win)
    uint32_t multiplier = 0;
    int64_t moneyChange[2] = {0, 0};    // money won (+) and lost (-) by each seat
    int plays = 0;                      // play records handled
    std::vector<std::string> problems;  // broken invariants; empty in a sound game
};

class CHeadlessTable : public ISingleModeSink {
public:
    // localMoney: the local player's money; stake: the channel stake in 냥.
    CHeadlessTable(IRandomSource& random, CSingleModeEngine::Clock clock, int64_t localUserId, int64_t localMoney,
                   int64_t stake, ILocalPlayerPolicy* localPolicy = nullptr);

    // Deals and plays one whole game; the next call plays the following game at the
    // same table (the winner leads).
    GameOutcome playGame();

    GameCardState& state() { return m_state; }
    // The local seat's decisions from now on (null: the computer's own choices).
    void setLocalPolicy(ILocalPlayerPolicy* policy) { m_policy = policy ? policy : &m_defaultPolicy; }
    CSingleModeEngine& engine() { return m_engine; }
    // Writes one line per record handled (for following a game by hand); null for none.
    void setTrace(void (*traceLine)(const std::string& line)) { m_trace = traceLine; }

    // ISingleModeSink: records are queued as the table's action queue does and handled
    // after the engine has returned.
    void FN_GC_BROADCAST_START_GAME(const _tagShuffleCard& record) override { enqueue<_tagShuffleCard>(record); }
    void FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(const _tagSelectFirstTurn& record) override {
        enqueue<_tagSelectFirstTurn>(record);
    }
    void BroadcastPlayCard(const _tagRetPlayCard& record) override { enqueue<PlayRecord>(record, false); }
    void BroadcastSelectCard(const _tagRetPlayCard& record) override { enqueue<PlayRecord>(record, true); }
    void FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(const _tagRetShakeCard& record) override {
        enqueue<_tagRetShakeCard>(record);
    }
    void BroadcastUserPresident(const _tagRetSelectChongtong& record) override {
        enqueue<_tagRetSelectChongtong>(record);
    }
    void FN_GC_BROADCAST_9_SSANG_PI_CHOICE(const _tagRetSelectNine& record) override {
        enqueue<_tagRetSelectNine>(record);
    }
    void FN_GC_BROADCAST_USER_GO_STOP_CHOICE(const _tagRetGoSTOP& record) override { enqueue<_tagRetGoSTOP>(record); }

private:
    struct PlayRecord {
        PlayRecord(const _tagRetPlayCard& played, bool completes) : record(played), completion(completes) {}
        _tagRetPlayCard record;
        bool completion;
    };
    using Event = std::variant<_tagShuffleCard, _tagSelectFirstTurn, PlayRecord, _tagRetShakeCard,
                               _tagRetSelectChongtong, _tagRetSelectNine, _tagRetGoSTOP>;

    // Builds the record in the next free place of the queue.
    template <class Record, class... Args>
    void enqueue(const Args&... args) {
        if (m_queueSize >= kQueueCapacity - 1) {
            problem("the record queue is full");
            return;
        }
        m_queue[(m_queueHead + m_queueSize++) % kQueueCapacity].template emplace<Record>(args...);
    }

    void handle(const _tagShuffleCard& record);
    void handle(const _tagSelectFirstTurn& record);
    void handle(const PlayRecord& play);
    void handle(const _tagRetShakeCard& record);
    void handle(const _tagRetSelectChongtong& record);
    void handle(const _tagRetSelectNine& record);
    void handle(const _tagRetGoSTOP& record);

    void deal();
    void openPresidentQuestion();
    void nextMove();
    void localMove();
    void sameCardGate(const _tagRetPlayCard& record);
    void registerEnd(int32_t playState, int seat);
    void changeTurn();
    void winEnd(int seat);
    void finish(GameEnd end, int winner);
    void problem(std::string what);
    // Every card once, from the card ledger (every change of turn) or from the cards
    // themselves (the end of a game, which also shows the ledger followed them).
    void checkLedger(const char* when);
    void checkConservation(const char* when);
    void trace(const std::string& line) const {
        if (m_trace) m_trace(line);
    }

    GameCardState m_state;
    CSingleModeEngine m_engine;
    CComputerStylePolicy m_defaultPolicy;
    ILocalPlayerPolicy* m_policy;
    int64_t m_stake;
    // The queued records: a ring of m_queueSize from m_queueHead. A record is handled
    // where it lies, while the records its handling queues go to the places after the
    // queue's end; an answer queues two at most, so they never reach the one handled.
    static constexpr size_t kQueueCapacity = 8;
    std::array<Event, kQueueCapacity> m_queue;
    size_t m_queueHead = 0;
    size_t m_queueSize = 0;
    GameOutcome m_outcome;
    void (*m_trace)(const std::string& line) = nullptr;

    // Per-game flow.
    _tagShuffleCard m_deal{};
    int64_t m_presidentHolder[2] = {0, 0};
    CardId m_localShakeCard = CARD_NONE;
    int m_nineSeat = -1;
    int m_goStopSeat = -1;
    int m_winEndSeat = -1;
    int m_threeBbuckSeat = -1;
    bool m_nagari = false;
    bool m_turnEnd = false;
};

// Scores the game from the other seat's point of view: the context with the two
// sides exchanged. Money computed both ways must agree.
ScoreContext mirroredScoreContext(const ScoreContext& ctx);
