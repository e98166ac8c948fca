#pragma once
// The lobby's own tables and the account reads and writes of the lobby's requests: favourites
// (1012, 1013, 1052), the SMS invitations of each month (1040), the invitation option (1063)
// and the players a channel list suggests (2051). Every function runs on a database the
// caller holds through AccountStore::transact.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/SqliteStatement.h"

namespace devserver {

// Creates the lobby's tables when missing, and once turns the invitation web switch on.
bool CreateLobbyTables(SqliteDatabase& db);

// What the lists show of an account.
struct ListedAccount {
    int64_t userId = 0;
    int64_t money = 0;
    std::string nickname;  // UTF-8
};

enum class FavoriteResult { Added, AlreadyThere, Removed, NotThere, NoSuchAccount, Failed };
FavoriteResult AddFavorite(SqliteDatabase& db, int64_t userId, int64_t targetId);
FavoriteResult RemoveFavorite(SqliteDatabase& db, int64_t userId, int64_t targetId);
bool IsFavorite(SqliteDatabase& db, int64_t userId, int64_t targetId);
// The favourites of `userId`, in the order they were added.
std::vector<ListedAccount> Favorites(SqliteDatabase& db, int64_t userId);

// Accounts that logged in at `since` or later, the latest first, at most `limit`.
std::vector<ListedAccount> RecentAccounts(SqliteDatabase& db, int64_t since, size_t limit);

bool SetAllowInvite(SqliteDatabase& db, int64_t userId, bool allow);

// 1040: the first SMS invitation of `phone` by `userId` in month `month` ("YYYYMM") gives a
// lucky-dip point and a heart. nullopt when the store failed.
struct SmsInviteResult {
    bool counted = false;  // false: this phone was invited this month already
    int32_t luckyDipPoints = 0;
    int32_t hearts = 0;
};
std::optional<SmsInviteResult> RecordSmsInvite(SqliteDatabase& db, int64_t userId, int64_t phone,
                                               const std::string& month, int64_t now);

// The calendar month of epoch second `now` in local time, "YYYYMM".
std::string MonthOf(int64_t now);

}  // namespace devserver
