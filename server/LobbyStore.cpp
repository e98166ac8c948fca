/*
 * Keeps favourites and monthly SMS invitations in SQLite and lets primary keys decide what is new:
 * INSERT OR IGNORE followed by db.changes() tells a first entry from a repeat without a read
 * beforehand. CreateLobbyTables has to run before the favourite and invitation functions, and it
 * writes to web_switch, which must exist by then. The account lists share ReadListed, which
 * depends on their column order. No function here opens a transaction, so the several writes of
 * RecordSmsInvite hold together only through the caller's.
 */
#include "server/LobbyStore.h"

#include <ctime>

#include "server/MoneyLedger.h"

namespace devserver {

namespace {

constexpr const char* kLobbySchema = R"SQL(
CREATE TABLE IF NOT EXISTS favorite (
    user_id INTEGER NOT NULL REFERENCES account(user_id),
    target_id INTEGER NOT NULL REFERENCES account(user_id),
    added_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, target_id)
);
CREATE TABLE IF NOT EXISTS sms_invite (
    user_id INTEGER NOT NULL REFERENCES account(user_id),
    phone INTEGER NOT NULL,
    month TEXT NOT NULL,
    PRIMARY KEY (user_id, phone, month)
);
CREATE TABLE IF NOT EXISTS lobby_migration (
    name TEXT PRIMARY KEY
);
)SQL";

// The SELECT must give user id, money and nickname in this order, since the columns are read by
// position. No rows give an empty list.
std::vector<ListedAccount> ReadListed(SqliteStatement& select) {
    std::vector<ListedAccount> accounts;
    while (select.step()) accounts.push_back({select.columnInt(0), select.columnInt(1), select.columnText(2)});
    return accounts;
}

bool AccountExists(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT 1 FROM account WHERE user_id = ?1");
    return select.bind(1, userId).step();
}

}  // namespace

bool CreateLobbyTables(SqliteDatabase& db) {
    if (!db.exec(kLobbySchema)) return false;
    // Invitations work from this build on: a database made earlier has the switch off, and
    // is switched on once (a later "N" set by hand stays).
    SqliteStatement mark(db, "INSERT OR IGNORE INTO lobby_migration(name) VALUES ('invite_switch_on')");
    if (!mark.run()) return false;
    // One changed row means the mark was new. On later starts the insert is ignored, changes() is
    // 0 and the switch keeps its value.
    if (db.changes() == 1) {
        SqliteStatement on(db,
                           "INSERT INTO web_switch(name, value) VALUES ('InviteMatch', 'Y') "
                           "ON CONFLICT(name) DO UPDATE SET value = 'Y'");
        if (!on.run()) return false;
    }
    return true;
}

FavoriteResult AddFavorite(SqliteDatabase& db, int64_t userId, int64_t targetId) {
    // An account cannot be its own favourite; that case gets the same result as an unknown target.
    if (targetId == userId || !AccountExists(db, targetId)) return FavoriteResult::NoSuchAccount;
    SqliteStatement insert(db, "INSERT OR IGNORE INTO favorite(user_id, target_id, added_at) VALUES (?1, ?2, ?3)");
    if (!insert.bind(1, userId).bind(2, targetId).bind(3, static_cast<int64_t>(std::time(nullptr))).run())
        return FavoriteResult::Failed;
    // changes() speaks of the latest write, so it must be read before another statement writes. 0
    // means the pair was already stored, and its first added_at stays.
    return db.changes() == 1 ? FavoriteResult::Added : FavoriteResult::AlreadyThere;
}

FavoriteResult RemoveFavorite(SqliteDatabase& db, int64_t userId, int64_t targetId) {
    if (!AccountExists(db, targetId)) return FavoriteResult::NoSuchAccount;
    SqliteStatement remove(db, "DELETE FROM favorite WHERE user_id = ?1 AND target_id = ?2");
    if (!remove.bind(1, userId).bind(2, targetId).run()) return FavoriteResult::Failed;
    return db.changes() == 1 ? FavoriteResult::Removed : FavoriteResult::NotThere;
}

bool IsFavorite(SqliteDatabase& db, int64_t userId, int64_t targetId) {
    SqliteStatement select(db, "SELECT 1 FROM favorite WHERE user_id = ?1 AND target_id = ?2");
    return select.bind(1, userId).bind(2, targetId).step();
}

// added_at counts whole seconds, so rowid settles the order of favourites added within the same
// second.
std::vector<ListedAccount> Favorites(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db,
                           "SELECT a.user_id, a.money, a.nickname FROM favorite f "
                           "JOIN account a ON a.user_id = f.target_id WHERE f.user_id = ?1 "
                           "ORDER BY f.added_at, f.rowid");
    select.bind(1, userId);
    return ReadListed(select);
}

std::vector<ListedAccount> RecentAccounts(SqliteDatabase& db, int64_t since, size_t limit) {
    SqliteStatement select(db,
                           "SELECT user_id, money, nickname FROM account WHERE last_login_at >= ?1 "
                           "ORDER BY last_login_at DESC, user_id LIMIT ?2");
    select.bind(1, since).bind(2, static_cast<int64_t>(limit));
    return ReadListed(select);
}

bool SetAllowInvite(SqliteDatabase& db, int64_t userId, bool allow) {
    SqliteStatement update(db, "UPDATE account SET allow_invite = ?2 WHERE user_id = ?1");
    // SQLite counts matched rows even when the value stays the same, so setting the option twice
    // succeeds and false means no such account or a failed statement.
    return update.bind(1, userId).bind(2, int64_t{allow ? 1 : 0}).run() && db.changes() == 1;
}

// nullopt can come after the invitation row or the point was written. Nothing is undone here, so
// the caller must not keep the transaction then, or the phone would count as invited without its
// full reward.
std::optional<SmsInviteResult> RecordSmsInvite(SqliteDatabase& db, int64_t userId, int64_t phone,
                                               const std::string& month, int64_t now) {
    SqliteStatement insert(db, "INSERT OR IGNORE INTO sms_invite(user_id, phone, month) VALUES (?1, ?2, ?3)");
    if (!insert.bind(1, userId).bind(2, phone).bind(3, month).run()) return std::nullopt;
    SmsInviteResult result;
    result.counted = db.changes() == 1;
    if (result.counted) {
        SqliteStatement points(db, "UPDATE account SET lucky_dip_points = lucky_dip_points + 1 WHERE user_id = ?1");
        if (!points.bind(1, userId).run() || db.changes() != 1) return std::nullopt;
        const LedgerChange heart{userId, 0, 0, 1, "sms.invite", std::to_string(phone)};
        if (MoneyLedger::Apply(db, heart, now) != MoneyLedger::Result::Applied) return std::nullopt;
    }
    // Read after the updates, so the totals include a reward just given; a repeated invitation
    // gets the current totals.
    SqliteStatement select(db, "SELECT lucky_dip_points, hearts FROM account WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return std::nullopt;
    result.luckyDipPoints = static_cast<int32_t>(select.columnInt(0));
    result.hearts = static_cast<int32_t>(select.columnInt(1));
    return result;
}

std::string MonthOf(int64_t now) {
    const auto seconds = static_cast<std::time_t>(now);
    std::tm local{};
    // localtime_r fills a local struct, so threads do not share a buffer. A moment in March 2024
    // gives "202403".
    localtime_r(&seconds, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m", &local);
    return text;
}

}  // namespace devserver
