#pragma once
// A scripted online player: it speaks the game protocol over a WireClient as the table
// does (the same request bodies, the same reactions to every broadcast), keeps its own
// copy of the table with the rules' play-out functions, and decides as a plain policy
// says. The tests and the game benchmark run whole games with two of them.
//
// Every record it receives is kept in order, and every play-out that does not fit its
// copy of the table is a problem (the server sent a record that contradicts itself).
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "rules/CardState.h"
#include "rules/GameRecords.h"
#include "tests/server/WireClient.h"

namespace servertest {

struct PlayerPolicy {
    bool go = false;             // answer go to every go/stop question
    bool takePresident = false;  // take the president win instead of playing on
    int pushes = 0;              // push this many results (while allowed), then confirm
    bool answer = true;          // false: never answer a question (the server's time-outs act)
    bool play = true;            // false: never play (the server's time-outs act)
    bool confirmResult = true;   // false: a winner sends no 10014
    // The first-turn pick waits for the other seat's (so the order of the picks, and with
    // the deal the leader, is known).
    bool pickAfterOther = false;
    CardId nextCard = CARD_NONE;  // played at this player's next turn when in hand (once)
};

struct ReceivedRecord {
    int32_t id = 0;
    harness::Bytes body;
};

class ScriptedPlayer {
public:
    ScriptedPlayer(WireClient& client, int64_t userId, PlayerPolicy policy = {});

    int64_t userId() const { return m_nUserId; }
    void setOtherId(int64_t otherId) { m_state.seatUserId[1] = otherId; }
    PlayerPolicy& policy() { return m_policy; }

    // 10034 (the table is built) and 10006 (ready).
    void enterTable();
    void sendReady();

    // Handles what arrives until `games` games have ended at this table (a settlement
    // or a nagari), or nothing arrives for `idle`, or `until` passes; asks for no game
    // beyond these. False when it stopped for any reason but the games being done.
    bool playGames(int games, std::chrono::milliseconds idle,
                   std::chrono::steady_clock::time_point until = std::chrono::steady_clock::time_point::max());
    // Handles one received frame (false when none arrived within `timeout`).
    bool step(std::chrono::milliseconds timeout);

    int gamesEnded() const { return m_nGamesEnded; }
    // Plays now when it is this player's turn (after play was switched back on).
    void resume() {
        if (mine(m_state.m_nTurnUserId)) myTurn();
    }
    // Asks for the next game after every game, until stopAsking().
    void keepAsking() { m_nGamesWanted = std::numeric_limits<int>::max(); }
    // Asks for no further game (the one running is played to its end).
    void stopAsking() { m_nGamesWanted = m_nGamesEnded; }
    // A game has been dealt and has not ended yet.
    bool inGame() const { return m_bInGame; }
    // Takes the other seat's id from a 20004 with two seats (false for any other frame).
    bool learnOtherFrom(const harness::WireFrame& frame);
    int nagaris() const { return m_nNagaris; }
    const std::vector<ReceivedRecord>& received() const { return m_received; }
    const std::vector<std::string>& problems() const { return m_problems; }
    const GameCardState& table() const { return m_state; }
    int64_t lastSettledMoney() const { return m_nSettledMoney; }

    // Called with (request id, seconds from the send to its broadcast back) for every
    // request 10007..10014 whose broadcast came back.
    std::function<void(int32_t, double)> onMove;
    // Requests sent whose broadcast has not come back.
    size_t awaitingAnswers() const { return m_pending.size(); }
    // The ids of those requests (for a report).
    std::vector<int32_t> awaitingIds() const {
        std::vector<int32_t> ids;
        for (const auto& pending : m_pending) ids.push_back(pending.first);
        return ids;
    }

private:
    void handle(const harness::WireFrame& frame);
    void onDeal(const _tagShuffleCard& deal);
    void onFirstTurn(const _tagSelectFirstTurn& record);
    void onPresident(const _tagRetSelectChongtong& record);
    void onPlay(const _tagRetPlayCard& record, bool completion);
    void onNine(const _tagRetSelectNine& record);
    void onGoStop(const _tagRetGoSTOP& record);
    void onPush(const _tagRetGoSTOP& record);
    void startTurns();
    void askPresident();
    void afterState(int32_t playState, int seat);
    void myTurn();
    void playCard(CardId card);
    void request(int32_t id, const harness::Bytes& body);
    void problem(std::string what);
    bool mine(int64_t userId) const { return userId == m_nUserId; }

    WireClient& m_client;
    int64_t m_nUserId;
    PlayerPolicy m_policy;
    GameCardState m_state;
    _tagShuffleCard m_deal{};
    int64_t m_presidents[2] = {0, 0};
    CardId m_heldShakeCard = CARD_NONE;
    int m_nPushesLeft = 0;
    bool m_bPushesSet = false;
    int m_nGamesEnded = 0;
    int m_nGamesWanted = 1;  // no 10006 for a game beyond these
    bool m_bInGame = false;
    int m_nNagaris = 0;
    int64_t m_nSettledMoney = 0;
    std::vector<ReceivedRecord> m_received;
    std::vector<std::string> m_problems;
    std::vector<std::pair<int32_t, std::chrono::steady_clock::time_point>> m_pending;
};

}  // namespace servertest
