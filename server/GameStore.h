#pragma once
// What the online games keep in the account store's database: one `game_log` row per
// game (running, then ended, pushed or void), the stoppers' score reports, each player's
// count of games finished in a row at one table, and the last level that was rewarded.
// Every change of money or hearts goes through MoneyLedger inside one transaction with
// the game's row, so that a server killed at any moment leaves either all of a
// settlement or none of it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rules/Settlement.h"
#include "server/AccountStore.h"
#include "server/MoneyLedger.h"

namespace devserver {

struct GameStartRow {
    int64_t roomId = 0;
    int64_t seats[2] = {0, 0};
    int32_t channelId = 0;
    int64_t stake = 0;
    int64_t minMoney = 0;  // the channel's minimum
    int64_t deckSeed = 0;
    int64_t now = 0;
};

struct GameStartResult {
    enum class Outcome {
        Started,
        NoHeart,  // `seat` has no heart (those due counted): nothing changed
        TooPoor,  // `seat` holds less than the channel's minimum: nothing changed
        Failed,   // the store failed: nothing changed
    };
    Outcome outcome = Outcome::Failed;
    int seat = -1;
    int64_t gameId = 0;
    int64_t money[2] = {0, 0};  // each seat's money as the start found it
};

// How a game's row is closed.
enum class GameEndKind { Stop, President, ThreeBbuck, Nagari, TakeOver };
const char* GameEndKindName(GameEndKind kind);

struct GameFinishRow {
    int64_t gameId = 0;
    int64_t roomId = 0;
    GameEndKind kind = GameEndKind::Stop;
    bool pushed = false;  // the winner pushed: nothing moves, the row is kept as pushed
    int64_t winner = 0;   // 0 for a nagari
    int64_t loser = 0;
    int64_t leader = 0;
    StopScore score;
    int32_t pushMultiplier = 1;  // in force for this game
    int64_t stake = 0;
    int32_t feePercent = 0;
    // The seats, whose count of games in a row at this table grows.
    int64_t seats[2] = {0, 0};
    int64_t now = 0;
};

// The amounts of a decided game from both players' money (all zero for a push).
SettlementAmounts SettlementOf(const GameFinishRow& row, int64_t winnerMoney, int64_t loserMoney);

struct GameFinishResult {
    SettlementAmounts amounts;  // what moved (all zero for a push or a nagari)
    int64_t winnerMoney = 0;    // both accounts' money after the transaction
    int64_t loserMoney = 0;
};

class GameStore {
public:
    explicit GameStore(AccountStore& accounts) : m_accounts(accounts) {}

    // Creates the tables and closes every game a stopped server left running as void,
    // returning the hearts its start took; false with `error` set when the store fails.
    bool open(int64_t now, std::string& error);
    int voidedAtOpen() const { return m_nVoidedAtOpen; }

    // The start in one transaction: each seat's hearts and money checked (in seat order,
    // hearts first), then one heart from each (the lobby's heart spending) and the game's row.
    GameStartResult startGame(const GameStartRow& row);
    // The settlement: the amounts computed from both accounts' money as it stands inside
    // the transaction, the loser's loss, the winner's gain less the fee, the ledger rows,
    // the game's row and the seats' counts of games in a row. nullopt (nothing changed) when the game is not
    // running any more (settled twice) or the store fails.
    std::optional<GameFinishResult> finishGame(const GameFinishRow& row);
    // The same, queued and not waited for: the table has announced `announced`, counted
    // from the money the start and the first ppuk returned. Inside the transaction the
    // amounts are counted again from the money as it stands; should another service have
    // changed it meanwhile, those move instead (logged). Whatever runs through the store
    // after this call sees it (the next game's start does).
    void finishGameLater(const GameFinishRow& row, const SettlementAmounts& announced);
    // The experience the seats gained in a game, written at its stop whatever follows. It
    // is queued, not waited for: the client's level-up request (1048), which comes after
    // the stop record, is served after it and sees it.
    void addExperience(const int64_t (&userIds)[2], const int32_t (&gains)[2]);
    // The first ppuk: up to `amount` from the payer to the ppuk player at once (limited to
    // the payer's money). What moved and both accounts' money after it, or nullopt when the
    // store failed.
    struct FirstPpukResult {
        int64_t moved = 0;
        int64_t payerMoney = 0;
        int64_t receiverMoney = 0;
    };
    std::optional<FirstPpukResult> payFirstPpuk(int64_t gameId, int64_t payer, int64_t receiver, int64_t amount,
                                                int64_t now);
    // Closes a running game as void and returns its hearts (a game that could not go on).
    bool voidGame(int64_t gameId, int64_t now);

    bool storeScoreReport(int64_t gameId, int64_t userId, const void* report, size_t size, int64_t now);
    // Games finished in a row at one table: counted on each finished game at the same room,
    // started again at another, cleared when the player leaves the table.
    int32_t gamesInARow(int64_t userId);
    void clearGamesInARow(int64_t userId);
    // The level-up reward: when the level of the account's experience (as the server counts
    // it) is above the last level rewarded, the hearts are filled up to the cap and that
    // level becomes the last rewarded, in one transaction. The level rewarded, 0 when there
    // was nothing to reward, nullopt when the account is missing or the store failed.
    std::optional<int32_t> rewardLevelUp(int64_t userId, int64_t now);

    // Money, gold and hearts of an account as stored now.
    std::optional<LedgerBalance> balance(int64_t userId);
    // The whole money of every account plus every fee the games took: what the games can
    // neither create nor destroy.
    int64_t moneyAndFeesTotal();

    struct GameRow {
        int64_t gameId = 0;
        std::string state;
        std::string kind;
        int64_t winner = 0;
        int64_t amount = 0;
        int64_t fee = 0;
        int64_t deckSeed = 0;
        int32_t push = 1;
    };
    std::vector<GameRow> games();

private:
    AccountStore& m_accounts;
    int m_nVoidedAtOpen = 0;
};

}  // namespace devserver
