/*
 * Runs each step of a game's life as a transaction on the account store's database, where a lambda
 * that returns false undoes what it wrote. open() has to come first because it creates the tables
 * the other calls use. A started game is a row in state 'running', and closing it, by settlement
 * or as void, requires that state, so a game is closed once. finishGame and finishGameLater share
 * writeFinish: the first waits and returns the result, the second is queued and can only log a
 * failure. Ledger rows, hearts and the game's row change together or not at all.
 */
#include "server/GameStore.h"

#include <algorithm>
#include <cstdint>

#include "engine/base/Log.h"
#include "rules/LevelTable.h"
#include "server/HeartStore.h"

namespace devserver {

namespace {

// Run at every open, so each statement must be harmless when the object exists. IF NOT EXISTS also
// means that a column added here does not reach a table already on disk. AUTOINCREMENT keeps game
// ids from being reused, which matters because ledger rows name a game by its id. ended_at stays
// NULL while a game runs.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS game_log (
    game_id INTEGER PRIMARY KEY AUTOINCREMENT,
    room_id INTEGER NOT NULL,
    seat0 INTEGER NOT NULL,
    seat1 INTEGER NOT NULL,
    channel_id INTEGER NOT NULL,
    stake INTEGER NOT NULL,
    deck_seed INTEGER NOT NULL,
    state TEXT NOT NULL,
    kind TEXT NOT NULL DEFAULT '',
    leader INTEGER NOT NULL DEFAULT 0,
    winner INTEGER NOT NULL DEFAULT 0,
    score INTEGER NOT NULL DEFAULT 0,
    multiplier INTEGER NOT NULL DEFAULT 0,
    push INTEGER NOT NULL DEFAULT 1,
    amount INTEGER NOT NULL DEFAULT 0,
    fee INTEGER NOT NULL DEFAULT 0,
    started_at INTEGER NOT NULL,
    ended_at INTEGER
);
CREATE INDEX IF NOT EXISTS game_log_state ON game_log(state);
CREATE TABLE IF NOT EXISTS score_report (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    game_id INTEGER NOT NULL,
    user_id INTEGER NOT NULL,
    report BLOB NOT NULL,
    at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS game_streak (
    user_id INTEGER PRIMARY KEY,
    room_id INTEGER NOT NULL,
    games INTEGER NOT NULL,
    updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS level_reward (
    user_id INTEGER PRIMARY KEY,
    level INTEGER NOT NULL,
    at INTEGER NOT NULL
);
)SQL";

// The reference written into the ledger, such as "game 12"; the loss, win, first-ppuk and void
// rows of one game share it.
std::string gameRef(int64_t gameId) { return "game " + std::to_string(gameId); }

// Folds each outcome other than Applied into false, which callers pass on to end the transaction.
bool applyOk(SqliteDatabase& db, const LedgerChange& change, int64_t now) {
    return MoneyLedger::Apply(db, change, now) == MoneyLedger::Result::Applied;
}

// Gives one heart back to each seat and closes the row as void. The caller must already be in a
// transaction: if the second seat's heart fails, the first one's has to be undone.
bool returnHearts(SqliteDatabase& db, int64_t gameId, int64_t now) {
    SqliteStatement select(db, "SELECT seat0, seat1 FROM game_log WHERE game_id = ?1 AND state = 'running'");
    // A game that is missing or already closed stops here, so hearts are not returned twice.
    if (!select.bind(1, gameId).step()) return false;
    const int64_t seats[2] = {select.columnInt(0), select.columnInt(1)};
    for (int64_t seat : seats) {
        if (!applyOk(db, {seat, 0, 0, 1, "game.void", gameRef(gameId)}, now)) return false;
    }
    SqliteStatement close(db, "UPDATE game_log SET state = 'void', ended_at = ?2 WHERE game_id = ?1");
    return close.bind(1, gameId).bind(2, now).run() && db.changes() == 1;
}

// The count belongs to the latest room only. With 3 games stored for room 7, another finish in
// room 7 gives 4, while a finish in room 9 gives 1 and makes 9 the stored room.
void countGameInARow(SqliteDatabase& db, int64_t userId, int64_t roomId, int64_t now) {
    // SQLite evaluates the right-hand sides against the row as it was, so the CASE compares with
    // the old room_id although the same SET replaces it.
    SqliteStatement upsert(db,
                           "INSERT INTO game_streak(user_id, room_id, games, updated_at) VALUES (?1, ?2, 1, ?3) "
                           "ON CONFLICT(user_id) DO UPDATE SET games = CASE WHEN room_id = ?2 THEN games + 1 "
                           "ELSE 1 END, room_id = ?2, updated_at = ?3");
    upsert.bind(1, userId).bind(2, roomId).bind(3, now).run();
}

}  // namespace

// These texts are stored in game_log.kind, so changing one makes old and new rows differ. The
// switch has no default, which lets a compiler warn about a new enumerator; the last return covers
// a value outside the enum.
const char* GameEndKindName(GameEndKind kind) {
    switch (kind) {
        case GameEndKind::Stop: return "stop";
        case GameEndKind::President: return "president";
        case GameEndKind::ThreeBbuck: return "three-ppuk";
        case GameEndKind::Nagari: return "nagari";
        case GameEndKind::TakeOver: return "take-over";
    }
    return "stop";
}

bool GameStore::open(int64_t now, std::string& error) {
    int voided = 0;
    const bool ok = m_accounts.transact([&](SqliteDatabase& db) {
        if (!db.exec(kSchema)) return false;
        // The ids are collected first and the select ends with its block, so no cursor is open on
        // the rows while returnHearts updates their state.
        std::vector<int64_t> running;
        {
            SqliteStatement select(db, "SELECT game_id FROM game_log WHERE state = 'running'");
            while (select.step()) running.push_back(select.columnInt(0));
        }
        for (int64_t gameId : running) {
            // One game that cannot be voided fails the whole open, and the voids before it are
            // undone too.
            if (!returnHearts(db, gameId, now)) return false;
            ++voided;
        }
        return true;
    });
    if (!ok) {
        error = "cannot create the game tables or close the games left running";
        return false;
    }
    // Set only after the transaction succeeded, so a failed open leaves the earlier count.
    m_nVoidedAtOpen = voided;
    if (voided > 0) mp::log("games: %d game(s) left running by the last server closed as void", voided);
    return true;
}

GameStartResult GameStore::startGame(const GameStartRow& row) {
    GameStartResult result;
    const bool ok = m_accounts.transact([&](SqliteDatabase& db) {
        for (int seat = 0; seat < 2; ++seat) {
            const int64_t userId = row.seats[seat];
            const std::optional<LedgerBalance> balance = MoneyLedger::Balance(db, userId);
            const std::optional<HeartState> hearts = ReadHearts(db, userId);
            if (!balance || !hearts) return false;
            // Noted before the checks, so a refused seat's money is reported as well. When seat 0
            // is refused, seat 1 is not read and its money stays 0.
            result.money[seat] = balance->money;
            // The hearts due by row.now count for this check but are not written here; a stored 0
            // with one due passes. NoHeart wins when both the heart and the money are lacking.
            const bool noHeart = CatchUpHearts(*hearts, row.now).hearts <= 0;
            if (noHeart || balance->money < row.minMoney) {
                result.outcome = noHeart ? GameStartResult::Outcome::NoHeart : GameStartResult::Outcome::TooPoor;
                // Besides naming the refused seat, this tells a refusal from a store failure after
                // the transaction, since both return false.
                result.seat = seat;
                return false;
            }
        }
        SqliteStatement insert(db,
                               "INSERT INTO game_log(room_id, seat0, seat1, channel_id, stake, deck_seed, state, "
                               "started_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'running', ?7)");
        insert.bind(1, row.roomId).bind(2, row.seats[0]).bind(3, row.seats[1]).bind(4, int64_t{row.channelId});
        insert.bind(5, row.stake).bind(6, row.deckSeed).bind(7, row.now);
        if (!insert.run()) return false;
        result.gameId = db.lastInsertId();
        // Hearts are spent last; if that fails, the row just inserted is undone and no game is
        // left running without its hearts paid.
        return SpendGameHearts(db, row.seats[0], row.seats[1], row.now);
    });
    // The seat is still -1 when no check refused the start, so a false result then means the store
    // failed. gameId may already be set in that case and counts only with Started.
    if (ok) {
        result.outcome = GameStartResult::Outcome::Started;
    } else if (result.seat < 0) {
        result.outcome = GameStartResult::Outcome::Failed;
    }
    return result;
}

// Works from its arguments alone and writes nothing. A push, a nagari or a missing winner gives
// all-zero amounts before the rules are asked.
SettlementAmounts SettlementOf(const GameFinishRow& row, int64_t winnerMoney, int64_t loserMoney) {
    if (row.pushed || row.kind == GameEndKind::Nagari || row.winner == 0) return {};
    SettlementInput in;
    in.score = row.score;
    in.stake = row.stake;
    in.winnerMoney = winnerMoney;
    in.loserMoney = loserMoney;
    in.feePercent = row.feePercent;
    return settleGame(in);
}

namespace {

// The settlement's writes inside a transaction: the amounts from both accounts' money as
// it stands here, the ledger rows, the game's row and the counts of games in a row.
bool writeFinish(SqliteDatabase& db, const GameFinishRow& row, GameFinishResult& result) {
    // A pushed game with a winner counts as decided here: SettlementOf makes its amounts zero, but
    // both balances are still read and returned.
    const bool decided = row.kind != GameEndKind::Nagari && row.winner != 0;
    if (decided) {
        const std::optional<LedgerBalance> winner = MoneyLedger::Balance(db, row.winner);
        const std::optional<LedgerBalance> loser = MoneyLedger::Balance(db, row.loser);
        if (!winner || !loser) return false;
        result.amounts = SettlementOf(row, winner->money, loser->money);
        const SettlementAmounts& a = result.amounts;
        const std::string ref = gameRef(row.gameId);
        // With amount 1000 and fee 50 the loser's row is -1000 and the winner's is +950; the 50 is
        // kept only in the game's fee column. A zero amount writes no ledger rows.
        if (a.amount > 0) {
            if (!applyOk(db, {row.loser, -a.amount, 0, 0, "game.loss", ref}, row.now)) return false;
            if (!applyOk(db, {row.winner, a.amount - a.fee, 0, 0, "game.win", ref}, row.now)) return false;
        }
        // Worked out from the balances read above instead of being read again, which holds because
        // the two ledger rows are the only money changes in between.
        result.winnerMoney = winner->money + a.amount - a.fee;
        result.loserMoney = loser->money - a.amount;
    }
    SqliteStatement close(db,
                          "UPDATE game_log SET state = ?2, kind = ?3, leader = ?4, winner = ?5, score = ?6, "
                          "multiplier = ?7, push = ?8, amount = ?9, fee = ?10, ended_at = ?11 "
                          "WHERE game_id = ?1 AND state = 'running'");
    close.bind(1, row.gameId).bind(2, std::string(row.pushed ? "pushed" : "ended"));
    close.bind(3, std::string(GameEndKindName(row.kind))).bind(4, row.leader).bind(5, row.winner);
    close.bind(6, int64_t{row.score.points}).bind(7, int64_t{row.score.multiplier});
    close.bind(8, int64_t{row.pushMultiplier}).bind(9, result.amounts.amount).bind(10, result.amounts.fee);
    close.bind(11, row.now);
    // The UPDATE matches only a running row. For a game already closed it changes no row, and
    // returning false takes back the ledger rows written just before.
    if (!close.run() || db.changes() != 1) return false;
    for (int64_t seat : row.seats) {
        // Pushed games and nagaris lengthen the count too, while voided games do not come through
        // here. An empty seat (0) is skipped.
        if (seat != 0) countGameInARow(db, seat, row.roomId, row.now);
    }
    return true;
}

}  // namespace

std::optional<GameFinishResult> GameStore::finishGame(const GameFinishRow& row) {
    GameFinishResult result;
    if (!m_accounts.transact([&](SqliteDatabase& db) { return writeFinish(db, row, result); })) return std::nullopt;
    return result;
}

// The row and the announced amounts are captured by copy because the lambda may run after the
// caller's objects are gone.
void GameStore::finishGameLater(const GameFinishRow& row, const SettlementAmounts& announced) {
    m_accounts.transactLater([row, announced](SqliteDatabase& db) {
        GameFinishResult result;
        if (!writeFinish(db, row, result)) {
            // Nothing moved; the row stays running and is void at the next start.
            mp::log("games: game %lld could not be closed in the store", static_cast<long long>(row.gameId));
            return false;
        }
        // The amounts computed inside the transaction stand and are already written; the
        // comparison only reports the difference.
        if (result.amounts.amount != announced.amount || result.amounts.fee != announced.fee)
            mp::log(
                "games: game %lld settled %lld (fee %lld), not the announced %lld (fee %lld): a seat's money "
                "changed during the game",
                static_cast<long long>(row.gameId), static_cast<long long>(result.amounts.amount),
                static_cast<long long>(result.amounts.fee), static_cast<long long>(announced.amount),
                static_cast<long long>(announced.fee));
        return true;
    });
}

// The values are copied into arrays the queued lambda owns. Both seats are written in one
// transaction, so a failure for one leaves neither with its gain.
void GameStore::addExperience(const int64_t (&userIds)[2], const int32_t (&gains)[2]) {
    const std::array<int64_t, 2> users{userIds[0], userIds[1]};
    const std::array<int32_t, 2> gained{gains[0], gains[1]};
    m_accounts.transactLater([users, gained](SqliteDatabase& db) {
        for (size_t i = 0; i < 2; ++i) {
            if (users[i] == 0 || gained[i] <= 0) continue;
            // The sum stops at the largest 32-bit value, the same limit rewardLevelUp applies when
            // it reads the column. A user id without an account matches no row and is not an
            // error.
            SqliteStatement exp(db, "UPDATE account SET exp = MIN(exp + ?2, 2147483647) WHERE user_id = ?1");
            if (!exp.bind(1, users[i]).bind(2, int64_t{gained[i]}).run()) return false;
        }
        return true;
    });
}

std::optional<GameStore::FirstPpukResult> GameStore::payFirstPpuk(int64_t gameId, int64_t payer, int64_t receiver,
                                                                  int64_t amount, int64_t now) {
    FirstPpukResult result;
    const bool ok = m_accounts.transact([&](SqliteDatabase& db) {
        const std::optional<LedgerBalance> from = MoneyLedger::Balance(db, payer);
        const std::optional<LedgerBalance> to = MoneyLedger::Balance(db, receiver);
        if (!from || !to) return false;
        // Asked for 500 from a payer holding 300, it moves 300. The outer max turns a negative
        // amount or balance into 0, so money cannot flow backwards.
        result.moved = std::max<int64_t>(0, std::min(amount, from->money));
        result.payerMoney = from->money - result.moved;
        result.receiverMoney = to->money + result.moved;
        // Nothing to move is still a success: the caller gets both balances and the ledger gets no
        // empty rows.
        if (result.moved == 0) return true;
        const std::string ref = gameRef(gameId);
        return applyOk(db, {payer, -result.moved, 0, 0, "game.first-ppuk", ref}, now) &&
               applyOk(db, {receiver, result.moved, 0, 0, "game.first-ppuk", ref}, now);
    });
    if (!ok) return std::nullopt;
    return result;
}

bool GameStore::voidGame(int64_t gameId, int64_t now) {
    return m_accounts.transact([&](SqliteDatabase& db) { return returnHearts(db, gameId, now); });
}

// The transaction has finished when this returns, so the report's memory need only last for the
// call; queueing the write would require a copy.
bool GameStore::storeScoreReport(int64_t gameId, int64_t userId, const void* report, size_t size, int64_t now) {
    return m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement insert(db, "INSERT INTO score_report(game_id, user_id, report, at) VALUES (?1, ?2, ?3, ?4)");
        return insert.bind(1, gameId).bind(2, userId).bindBlob(3, report, size).bind(4, now).run();
    });
}

// A player without a row has 0. The count comes without its room, so it refers to whichever table
// the player last finished a game at.
int32_t GameStore::gamesInARow(int64_t userId) {
    int32_t games = 0;
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement select(db, "SELECT games FROM game_streak WHERE user_id = ?1");
        if (select.bind(1, userId).step()) games = static_cast<int32_t>(select.columnInt(0));
        return true;
    });
    return games;
}

// Deleting the row makes the next finished game start at 1, even in the same room. Having no row
// to delete is a success.
void GameStore::clearGamesInARow(int64_t userId) {
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement remove(db, "DELETE FROM game_streak WHERE user_id = ?1");
        return remove.bind(1, userId).run();
    });
}

std::optional<int32_t> GameStore::rewardLevelUp(int64_t userId, int64_t now) {
    int32_t rewarded = 0;
    const bool ok = m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement exp(db, "SELECT exp FROM account WHERE user_id = ?1");
        if (!exp.bind(1, userId).step()) return false;
        // The column is read as 64 bits and calcLevel takes an int, so the value is limited to
        // 0..INT32_MAX before it is narrowed.
        const int32_t level = calcLevel(static_cast<int>(std::clamp<int64_t>(exp.columnInt(0), 0, INT32_MAX)));
        SqliteStatement select(db, "SELECT level FROM level_reward WHERE user_id = ?1");
        // An account without a row counts as rewarded for level 1, so the first reward comes at
        // level 2.
        const int64_t last = select.bind(1, userId).step() ? select.columnInt(0) : 1;
        // Repeating the request ends here with 0. A jump from level 2 to 5 gives one refill, and 5
        // becomes the last level rewarded.
        if (level <= last) return true;
        const std::optional<HeartState> stored = ReadHearts(db, userId);
        if (!stored) return false;
        HeartState hearts = CatchUpHearts(*stored, now);
        // Hearts at or above the cap are left alone, but the level is still recorded below, so the
        // reward is used up and cannot be claimed later.
        if (hearts.hearts < kHeartCap) {
            const int32_t refill = kHeartCap - hearts.hearts;
            // The caught-up count is stored as it stands; the refill goes through the ledger.
            if (!WriteHearts(db, userId, HeartState{hearts.hearts, 0})) return false;
            if (!applyOk(db, {userId, 0, 0, refill, "level.reward", std::to_string(level)}, now)) return false;
        }
        SqliteStatement upsert(db,
                               "INSERT INTO level_reward(user_id, level, at) VALUES (?1, ?2, ?3) "
                               "ON CONFLICT(user_id) DO UPDATE SET level = ?2, at = ?3");
        if (!upsert.bind(1, userId).bind(2, int64_t{level}).bind(3, now).run()) return false;
        // Set after the last write, so the value returned on success names a level whose row was
        // stored.
        rewarded = level;
        return true;
    });
    if (!ok) return std::nullopt;
    return rewarded;
}

// Empty when the ledger finds no balance for the account.
std::optional<LedgerBalance> GameStore::balance(int64_t userId) {
    std::optional<LedgerBalance> out;
    m_accounts.transact([&](SqliteDatabase& db) {
        out = MoneyLedger::Balance(db, userId);
        return true;
    });
    return out;
}

// Both sums are taken in one transaction, so a settlement cannot fall between them. A game with
// amount 1000 and fee 50 lowers the accounts' sum by 50 and raises the fees' by 50. COALESCE is
// needed because SUM over no rows is NULL.
int64_t GameStore::moneyAndFeesTotal() {
    int64_t total = 0;
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement accounts(db, "SELECT COALESCE(SUM(money), 0) FROM account");
        SqliteStatement fees(db, "SELECT COALESCE(SUM(fee), 0) FROM game_log");
        total = (accounts.step() ? accounts.columnInt(0) : 0) + (fees.step() ? fees.columnInt(0) : 0);
        return true;
    });
    return total;
}

// Rows come in the order the games started. The column numbers follow the SELECT list, and the
// braces follow GameRow's field order, so the three must be changed together.
std::vector<GameStore::GameRow> GameStore::games() {
    std::vector<GameRow> rows;
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement select(
            db, "SELECT game_id, state, kind, winner, amount, fee, deck_seed, push FROM game_log ORDER BY game_id");
        while (select.step()) {
            rows.push_back({select.columnInt(0), select.columnText(1), select.columnText(2), select.columnInt(3),
                            select.columnInt(4), select.columnInt(5), select.columnInt(6),
                            static_cast<int32_t>(select.columnInt(7))});
        }
        return true;
    });
    return rows;
}

}  // namespace devserver
