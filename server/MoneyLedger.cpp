/*
 * Moves money, gold and hearts of an account and keeps a row for each move that is applied. Apply
 * screens the deltas, changes the account with one conditional UPDATE, reads the new balance back
 * and inserts the ledger row with both deltas and results. These steps hold together only inside a
 * transaction the caller opened, because nothing here begins or rolls back one. Sums and Rows read
 * the ledger table, while Balance reads the account itself.
 */
#include "server/MoneyLedger.h"

#include "engine/base/Log.h"

namespace devserver {

namespace {

// AUTOINCREMENT never hands out an id twice, so ascending id is the order of writing. The index on
// (user_id, id) matches the filter and the order Rows uses.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS money_ledger (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    delta_money INTEGER NOT NULL,
    delta_gold INTEGER NOT NULL,
    delta_hearts INTEGER NOT NULL,
    money_after INTEGER NOT NULL,
    gold_after INTEGER NOT NULL,
    hearts_after INTEGER NOT NULL,
    reason TEXT NOT NULL,
    ref TEXT NOT NULL DEFAULT '',
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS money_ledger_user ON money_ledger(user_id, id);
)SQL";

// Bounds the update checks in SQL, so that the check and the change are one statement.
constexpr int64_t kInt32Max = 2147483647;

}  // namespace

bool MoneyLedger::CreateTable(SqliteDatabase& db) { return db.exec(kSchema); }

MoneyLedger::Result MoneyLedger::Apply(SqliteDatabase& db, const LedgerChange& change, int64_t now) {
    // Deltas this large are no game's: refusing them keeps every sum below inside 64 bits.
    constexpr int64_t kMaxDelta = int64_t{1} << 60;
    if (change.money > kMaxDelta || change.money < -kMaxDelta || change.gold > kInt32Max || change.gold < -kInt32Max ||
        change.hearts > kInt32Max || change.hearts < -kInt32Max) {
        mp::log("ledger: a change of user %lld by %lld / %lld / %lld is out of range; refused",
                static_cast<long long>(change.userId), static_cast<long long>(change.money),
                static_cast<long long>(change.gold), static_cast<long long>(change.hearts));
        return Result::Refused;
    }
    // The money limit is written as a subtraction so that the test itself cannot overflow. With
    // 9223372036854775800 stored and a delta of 10, the limit is 9223372036854775797, so no row
    // matches and nothing changes.
    SqliteStatement update(db,
                           "UPDATE account SET money = money + ?2, gold = gold + ?3, hearts = hearts + ?4 "
                           "WHERE user_id = ?1 AND money + ?2 >= 0 AND money <= 9223372036854775807 - ?5 "
                           "AND gold + ?3 BETWEEN 0 AND ?6 AND hearts + ?4 BETWEEN 0 AND ?6");
    update.bind(1, change.userId).bind(2, change.money).bind(3, change.gold).bind(4, change.hearts);
    // Only a gain can pass the upper limit, so a loss binds 0 here; the `>= 0` test covers losses.
    update.bind(5, change.money > 0 ? change.money : 0).bind(6, kInt32Max);
    if (!update.run()) return Result::Failed;
    // Zero changed rows means a missing account or a value out of range; the two are not told
    // apart.
    if (db.changes() != 1) return Result::Refused;

    // Read after the update in the same transaction, so the row records the balance this change
    // produced.
    const std::optional<LedgerBalance> after = Balance(db, change.userId);
    if (!after) return Result::Failed;
    SqliteStatement insert(
        db,
        "INSERT INTO money_ledger(user_id, delta_money, delta_gold, delta_hearts, money_after, "
        "gold_after, hearts_after, reason, ref, at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    insert.bind(1, change.userId).bind(2, change.money).bind(3, change.gold).bind(4, change.hearts);
    insert.bind(5, after->money).bind(6, after->gold).bind(7, after->hearts);
    insert.bind(8, change.reason).bind(9, change.ref).bind(10, now);
    // On Failed the account may already be updated, so the caller must roll back or the balance
    // would move without a ledger row.
    return insert.run() ? Result::Applied : Result::Failed;
}

// SUM over no rows is NULL in SQL; COALESCE turns it into 0 for an account without ledger rows.
LedgerBalance MoneyLedger::Sums(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db,
                           "SELECT COALESCE(SUM(delta_money), 0), COALESCE(SUM(delta_gold), 0), "
                           "COALESCE(SUM(delta_hearts), 0) FROM money_ledger WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return {};
    return {select.columnInt(0), select.columnInt(1), select.columnInt(2)};
}

std::optional<LedgerBalance> MoneyLedger::Balance(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT money, gold, hearts FROM account WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return std::nullopt;
    return LedgerBalance{select.columnInt(0), select.columnInt(1), select.columnInt(2)};
}

std::vector<LedgerRow> MoneyLedger::Rows(SqliteDatabase& db, int64_t userId, int64_t afterId) {
    SqliteStatement select(
        db,
        "SELECT id, user_id, delta_money, delta_gold, delta_hearts, money_after, gold_after, "
        "hearts_after, reason, ref, at FROM money_ledger WHERE user_id = ?1 AND id > ?2 ORDER BY id");
    select.bind(1, userId).bind(2, afterId);
    std::vector<LedgerRow> rows;
    while (select.step()) {
        LedgerRow row;
        row.id = select.columnInt(0);
        row.userId = select.columnInt(1);
        row.delta = {select.columnInt(2), select.columnInt(3), select.columnInt(4)};
        row.after = {select.columnInt(5), select.columnInt(6), select.columnInt(7)};
        row.reason = select.columnText(8);
        row.ref = select.columnText(9);
        row.at = select.columnInt(10);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace devserver
