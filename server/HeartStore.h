#pragma once
// The heart operations of the lobby and the game start, over the account table's heart
// columns. Each runs on a database the caller holds (AccountStore::transact), so a game start can spend hearts inside
// its own transaction.
#include <cstdint>
#include <optional>

#include "server/HeartClock.h"
#include "server/SqliteStatement.h"

namespace devserver {

// The stored heart state of an account, nullopt when there is none.
std::optional<HeartState> ReadHearts(SqliteDatabase& db, int64_t userId);
bool WriteHearts(SqliteDatabase& db, int64_t userId, const HeartState& state);

// Spends one heart of each seat at a game start, inside the caller's transaction. Both
// counts are caught up at `now` first; when either has no heart, nothing is written and the
// answer is false (the caller rolls back). A count that drops below the cap starts its
// regeneration period at `now`.
bool SpendGameHearts(SqliteDatabase& db, int64_t firstUserId, int64_t secondUserId, int64_t now);

// 1002: the next heart, granted only when it is due within `kHeartGrantLeewaySeconds` of
// `now` (the client's countdown runs a little ahead of the server's clock).
constexpr int64_t kHeartGrantLeewaySeconds = 10;
struct HeartGrant {
    int32_t result = 0;  // 1 granted or full, 0 too early
    int32_t hearts = 0;
};
std::optional<HeartGrant> GrantDueHeart(SqliteDatabase& db, int64_t userId, int64_t now);

// 1016: the heart products, ids 5101..5106.
struct HeartProduct {
    int32_t productId;
    int32_t hearts;
    int32_t gold;
};
constexpr HeartProduct kHeartProducts[] = {
    {5101, 5, 5}, {5102, 11, 10}, {5103, 24, 20}, {5104, 39, 30}, {5105, 70, 50}, {5106, 150, 100},
};
// The answer codes of 2016.
constexpr int32_t kBuyBought = 1;
constexpr int32_t kBuyFailed = 2;
constexpr int32_t kBuyNoGold = 3;
// Buys product `productId` with gold inside the caller's transaction: gold down, hearts up
// (beyond the cap too). Returns the 2016 code; anything but kBuyBought wrote nothing.
int32_t BuyHearts(SqliteDatabase& db, int64_t userId, int32_t productId, int64_t now);

}  // namespace devserver
