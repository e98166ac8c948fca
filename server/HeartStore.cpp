/*
 * Keeps the heart columns of the account table in step with time, game starts and purchases. Each
 * operation reads the row, catches it up to the present and writes it back; spending and buying
 * then pass the change in count to the money ledger. The write must come first, since it stores
 * the count before that change. Nothing here opens or rolls back a transaction, so a failure
 * between the two steps leaves undoing to the caller.
 */
#include "server/HeartStore.h"

#include <string>

#include "server/MoneyLedger.h"

namespace devserver {

std::optional<HeartState> ReadHearts(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT hearts, heart_next_at FROM account WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return std::nullopt;
    HeartState state;
    state.hearts = static_cast<int32_t>(select.columnInt(0));
    state.nextAt = select.columnInt(1);
    return state;
}

bool WriteHearts(SqliteDatabase& db, int64_t userId, const HeartState& state) {
    SqliteStatement update(db, "UPDATE account SET hearts = ?2, heart_next_at = ?3 WHERE user_id = ?1");
    // An unknown user matches no row and raises no SQL error, so the change count is what turns it
    // into a failure.
    return update.bind(1, userId).bind(2, int64_t{state.hearts}).bind(3, state.nextAt).run() && db.changes() == 1;
}

bool SpendGameHearts(SqliteDatabase& db, int64_t firstUserId, int64_t secondUserId, int64_t now) {
    if (firstUserId == secondUserId) return false;
    HeartState states[2];
    const int64_t users[2] = {firstUserId, secondUserId};
    // Both players are checked before either is written, so one without a heart costs the other
    // nothing.
    for (int i = 0; i < 2; ++i) {
        const std::optional<HeartState> stored = ReadHearts(db, users[i]);
        if (!stored) return false;
        states[i] = CatchUpHearts(*stored, now);
        if (states[i].hearts < 1) return false;
    }
    for (int i = 0; i < 2; ++i) {
        // The hearts that came due are stored first; the spend itself goes through the ledger.
        HeartState spent = states[i];
        spent.hearts -= 1;
        // Below the cap without a due time the period starts now.
        if (spent.hearts < kHeartCap && spent.nextAt == 0) spent.nextAt = now + kHeartPeriodSeconds;
        // Pairs the count before the spend with the due time after it: a full 30 is stored with
        // now + 900, and the ledger's -1 makes it 29.
        if (!WriteHearts(db, users[i], HeartState{states[i].hearts, spent.nextAt})) return false;
        const LedgerChange change{users[i], 0, 0, -1, "game.start", std::to_string(users[1 - i])};
        if (MoneyLedger::Apply(db, change, now) != MoneyLedger::Result::Applied) return false;
    }
    return true;
}

std::optional<HeartGrant> GrantDueHeart(SqliteDatabase& db, int64_t userId, int64_t now) {
    const std::optional<HeartState> stored = ReadHearts(db, userId);
    if (!stored) return std::nullopt;
    // The leeway grants a heart slightly ahead of its due time. The following due time still
    // counts from the old one, so early requests gain nothing over time.
    const HeartState caught = CatchUpHearts(*stored, now + kHeartGrantLeewaySeconds);
    if ((caught.hearts != stored->hearts || caught.nextAt != stored->nextAt) && !WriteHearts(db, userId, caught))
        return std::nullopt;
    HeartGrant grant;
    grant.hearts = caught.hearts;
    // A full count also answers 1, even when no heart was added.
    grant.result = (caught.hearts > stored->hearts || caught.hearts >= kHeartCap) ? 1 : 0;
    return grant;
}

int32_t BuyHearts(SqliteDatabase& db, int64_t userId, int32_t productId, int64_t now) {
    const HeartProduct* product = nullptr;
    for (const HeartProduct& candidate : kHeartProducts)
        if (candidate.productId == productId) product = &candidate;
    if (!product) return kBuyFailed;
    const std::optional<LedgerBalance> balance = MoneyLedger::Balance(db, userId);
    if (!balance) return kBuyFailed;
    if (balance->gold < product->gold) return kBuyNoGold;
    const std::optional<HeartState> stored = ReadHearts(db, userId);
    if (!stored) return kBuyFailed;
    HeartState state = CatchUpHearts(*stored, now);
    // A count at or above the cap has no due time.
    if (state.hearts + product->hearts >= kHeartCap) state.nextAt = 0;
    // Stores the count without the bought hearts, which the ledger entry adds while taking the
    // gold.
    if (!WriteHearts(db, userId, state)) return kBuyFailed;
    const LedgerChange change{userId, 0, -product->gold, product->hearts, "shop.heart", std::to_string(productId)};
    switch (MoneyLedger::Apply(db, change, now)) {
        case MoneyLedger::Result::Applied: return kBuyBought;
        case MoneyLedger::Result::Refused: return kBuyNoGold;
        case MoneyLedger::Result::Failed: return kBuyFailed;
    }
    return kBuyFailed;
}

}  // namespace devserver
