/*
 * Keeps the home page's visits, likes, reports, photos and guestbook messages in SQLite and works
 * out the figures shown on a profile. Actions that cost gold look at their target first, then pay
 * through TakeGold, and only then write or answer. A refusal is told by the result alone, while
 * `failed` marks a store error, after which the caller must roll back so that payment and change
 * vanish together. Photos and memos are deleted by setting a flag, and listings filter on it.
 * Figures for "today" count from DayStartOf, so visits, likes and money share one day boundary.
 */
#include "server/HomeStore.h"

#include <ctime>

#include "server/AccountStore.h"
#include "server/EconomyStore.h"
#include "server/ItemStore.h"
#include "server/MoneyLedger.h"

namespace devserver {

namespace {

// `likes` is shared with the rankings and the badges: the same columns wherever it is made.
constexpr const char* kHomeSchema = R"SQL(
CREATE TABLE IF NOT EXISTS likes (
    liker_id INTEGER NOT NULL,
    target_id INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS likes_target ON likes(target_id, at);
CREATE INDEX IF NOT EXISTS likes_liker ON likes(liker_id, target_id, at);
CREATE TABLE IF NOT EXISTS profile_visit (
    visitor_id INTEGER NOT NULL,
    owner_id INTEGER NOT NULL,
    day INTEGER NOT NULL,
    at INTEGER NOT NULL,
    PRIMARY KEY (visitor_id, owner_id, day)
);
CREATE INDEX IF NOT EXISTS profile_visit_owner ON profile_visit(owner_id, day);
CREATE TABLE IF NOT EXISTS report (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    reporter_id INTEGER NOT NULL,
    reported_id INTEGER NOT NULL,
    reason INTEGER NOT NULL,
    at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS photo (
    photo_idx INTEGER PRIMARY KEY AUTOINCREMENT,
    owner_id INTEGER NOT NULL,
    created_at INTEGER NOT NULL,
    likes INTEGER NOT NULL DEFAULT 0,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS photo_owner ON photo(owner_id, deleted, photo_idx);
CREATE TABLE IF NOT EXISTS photo_like (
    photo_idx INTEGER NOT NULL,
    liker_id INTEGER NOT NULL,
    PRIMARY KEY (photo_idx, liker_id)
);
CREATE TABLE IF NOT EXISTS memo (
    memo_id INTEGER PRIMARY KEY AUTOINCREMENT,
    owner_id INTEGER NOT NULL,
    writer_id INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    text TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS memo_owner ON memo(owner_id, deleted, memo_id);
)SQL";

// The home tables declare no foreign keys, so this lookup is what stops likes, reports and memos
// from naming an account that does not exist.
bool AccountExists(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT 1 FROM account WHERE user_id = ?1");
    return select.bind(1, userId).step();
}

// Expects a statement with its values already bound and reads the first column of its first row.
// An aggregate such as COUNT(*) gives a row even over an empty table, so there the fallback 0
// covers a failed step.
int64_t SingleInt(SqliteStatement& select) { return select.step() ? select.columnInt(0) : 0; }

// Clamps instead of wrapping, so a huge total stays huge: 3000000000 becomes 2147483647, where a
// bare cast would turn it negative. The lower bound is symmetric, so -2147483648 comes back as
// -2147483647.
int32_t ToInt32(int64_t value) {
    if (value > 2147483647) return 2147483647;
    if (value < -2147483647) return -2147483647;
    return static_cast<int32_t>(value);
}

// Takes `gold` from `userId` with its ledger row; Refused when the account has less.
MoneyLedger::Result TakeGold(SqliteDatabase& db, int64_t userId, int64_t gold, const char* reason,
                             const std::string& ref, int64_t now) {
    // Callers pass the price as a positive number; the sign is turned here, so a price of 2 is
    // booked as -2.
    return MoneyLedger::Apply(db, LedgerChange{userId, 0, -gold, 0, reason, ref}, now);
}

}  // namespace

// Can run at each start, since every statement says IF NOT EXISTS. For the same reason a column
// added to the schema text does not reach a table that is already there.
bool CreateHomeTables(SqliteDatabase& db) { return db.exec(kHomeSchema); }

// Breaks `now` into local calendar fields, zeroes the clock part and converts back. At 14:30:20 on
// a day without a clock change this goes back 52220 seconds. The result is also stored as the
// `day` key of a visit, so it must come out the same for every moment of one day.
int64_t DayStartOf(int64_t now) {
    const auto seconds = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    // Lets mktime decide whether summer time holds at midnight. The flag localtime_r set belongs
    // to `now`, and on a day the clocks change it could put midnight an hour off.
    local.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&local));
}

// Only a failed visit insert returns false. A later read that finds no row leaves its figures at
// the values they came in with, so callers should pass a fresh ProfileFigures.
bool RecordVisitAndRead(SqliteDatabase& db, int64_t viewer, int64_t owner, int64_t now, ProfileFigures& figures) {
    // The visit is stored before the counting below, so the viewer's own first visit of the day is
    // already in both visit figures.
    const int64_t today = DayStartOf(now);
    if (viewer != 0 && viewer != owner) {
        // The primary key holds visitor, owner and day, so a second visit on the same day is
        // ignored and still counts as success. The first visit's `at` stays.
        SqliteStatement visit(db,
                              "INSERT OR IGNORE INTO profile_visit(visitor_id, owner_id, day, at) "
                              "VALUES (?1, ?2, ?3, ?4)");
        if (!visit.bind(1, viewer).bind(2, owner).bind(3, today).bind(4, now).run()) return false;
    }
    // `day = ?2` yields 1 or 0, so its sum is the number of today's rows: five visits, two of them
    // today, give 5 and 2. SUM over no rows is NULL, which COALESCE turns into 0.
    SqliteStatement visits(db, "SELECT COUNT(*), COALESCE(SUM(day = ?2), 0) FROM profile_visit WHERE owner_id = ?1");
    if (visits.bind(1, owner).bind(2, today).step()) {
        figures.visitsInAll = ToInt32(visits.columnInt(0));
        figures.visitsToday = ToInt32(visits.columnInt(1));
    }
    // Adds up `amount` and not rows, because one like can weigh more than 1. Older likes fall
    // through the CASE as NULL, which SUM skips.
    SqliteStatement likes(db,
                          "SELECT COALESCE(SUM(amount), 0), COALESCE(SUM(CASE WHEN at >= ?2 THEN amount END), 0) "
                          "FROM likes WHERE target_id = ?1");
    if (likes.bind(1, owner).bind(2, today).step()) {
        figures.likesInAll = ToInt32(likes.columnInt(0));
        figures.likesToday = ToInt32(likes.columnInt(1));
    }
    // MAX gives a row even when nothing matches, holding NULL. The null check keeps
    // kNeverLikedMinutes in that case; without it the missing time would be read as a number.
    SqliteStatement last(db, "SELECT MAX(at) FROM likes WHERE liker_id = ?1 AND target_id = ?2");
    if (last.bind(1, viewer).bind(2, owner).step() && !last.columnIsNull(0)) {
        // Whole minutes, rounded down: a like 150 seconds ago gives 2. A like stamped later than
        // `now`, as after the clock was set back, would give a negative number and is shown as 0.
        const int64_t minutes = (now - last.columnInt(0)) / 60;
        figures.minutesSinceViewerLiked = minutes < 0 ? 0 : ToInt32(minutes);
    }
    // The place the rankings give this player.
    figures.rankingPlace = TotalMoneyPlace(db, owner);
    // Only ledger rows whose reason starts with "game." count, so gifts or purchases booked under
    // other reasons stay out. Losses are negative deltas and lower the sum, which can end below
    // zero.
    SqliteStatement money(db,
                          "SELECT COALESCE(SUM(delta_money), 0) FROM money_ledger "
                          "WHERE user_id = ?1 AND at >= ?2 AND reason LIKE 'game.%'");
    figures.moneyToday = SingleInt(money.bind(1, owner).bind(2, today));
    SqliteStatement favorite(db, "SELECT 1 FROM favorite WHERE user_id = ?1 AND target_id = ?2");
    figures.viewerHasFavorite = favorite.bind(1, viewer).bind(2, owner).step();
    // An owner without a profile row keeps the default location and an empty greeting.
    SqliteStatement profile(db, "SELECT region, greeting FROM profile WHERE user_id = ?1");
    if (profile.bind(1, owner).step()) {
        figures.location = ToInt32(profile.columnInt(0));
        figures.greeting = profile.columnText(1);
    }
    return true;
}

// The bound is inclusive: something created exactly at `since` counts as new. LIMIT 1 ends each
// search at the first match, as only its existence matters.
NewContent NewContentSince(SqliteDatabase& db, int64_t owner, int64_t since) {
    NewContent content;
    SqliteStatement photo(db, "SELECT 1 FROM photo WHERE owner_id = ?1 AND deleted = 0 AND created_at >= ?2 LIMIT 1");
    content.photo = photo.bind(1, owner).bind(2, since).step();
    SqliteStatement memo(db, "SELECT 1 FROM memo WHERE owner_id = ?1 AND deleted = 0 AND created_at >= ?2 LIMIT 1");
    content.memo = memo.bind(1, owner).bind(2, since).step();
    return content;
}

// Opens its own transaction on the account store, unlike its neighbours, which take a database
// already held. The counts start at zero and are filled inside the lambda, so they stay zero when
// it does not run.
NewContentCounts RecentContent(AccountStore& accounts, int64_t owner, int64_t now) {
    NewContentCounts counts;
    accounts.transact([&](SqliteDatabase& db) {
        const int64_t since = now - kNewContentSeconds;
        SqliteStatement photos(db,
                               "SELECT COUNT(*) FROM photo WHERE owner_id = ?1 AND deleted = 0 AND created_at >= ?2");
        counts.photos = ToInt32(SingleInt(photos.bind(1, owner).bind(2, since)));
        SqliteStatement memos(db, "SELECT COUNT(*) FROM memo WHERE owner_id = ?1 AND deleted = 0 AND created_at >= ?2");
        counts.memos = ToInt32(SingleInt(memos.bind(1, owner).bind(2, since)));
        return true;
    });
    return counts;
}

// Checks run from cheap to costly: self, then the account, then the interval. The interval is kept
// per pair, so liking one player does not delay a like of another.
LikeResult AddLike(SqliteDatabase& db, int64_t liker, int64_t target, int64_t now) {
    if (liker == target || !AccountExists(db, target)) return LikeResult::Refused;
    // The comparison is strict, so a like exactly 180 minutes old no longer blocks. With `now` at
    // 20000 the limit is 20000 - 10800 = 9200: a like at 9200 allows a new one, a like at 9201
    // refuses it.
    SqliteStatement recent(db, "SELECT 1 FROM likes WHERE liker_id = ?1 AND target_id = ?2 AND at > ?3 LIMIT 1");
    if (recent.bind(1, liker).bind(2, target).bind(3, now - kLikeIntervalMinutes * 60).step())
        return LikeResult::Refused;
    // A doubled-likes badge in use makes the like count twice.
    SqliteStatement insert(db, "INSERT INTO likes(liker_id, target_id, amount, at) VALUES (?1, ?2, ?3, ?4)");
    return insert.bind(1, liker).bind(2, target).bind(3, int64_t{LikeAmount(db, target, now)}).bind(4, now).run()
               ? LikeResult::Liked
               : LikeResult::Failed;
}

// Nothing limits repeats: a second report of the same player adds a second row.
bool AddReport(SqliteDatabase& db, int64_t reporter, int64_t reported, int32_t reason, int64_t now) {
    if (reason < 0 || reason > 4 || reported == reporter || !AccountExists(db, reported)) return false;
    SqliteStatement insert(db, "INSERT INTO report(reporter_id, reported_id, reason, at) VALUES (?1, ?2, ?3, ?4)");
    return insert.bind(1, reporter).bind(2, reported).bind(3, int64_t{reason}).bind(4, now).run();
}

bool ChangeNickname(SqliteDatabase& db, int64_t userId, const std::string& nickname) {
    if (!IsAllowedNickname(nickname)) return false;
    // The unique index (case ignored) refuses a name taken meanwhile; the flag is spent in the
    // same statement.
    SqliteStatement update(db,
                           "UPDATE OR IGNORE account SET nickname = ?2, nick_change_available = 0 "
                           "WHERE user_id = ?1 AND nick_change_available = 1");
    // OR IGNORE lets the statement succeed without changing anything, so run() alone cannot tell a
    // taken name or a spent flag. Exactly one changed row means the name was set.
    return update.bind(1, userId).bind(2, nickname).run() && db.changes() == 1;
}

// Photo indices only grow, so descending index order is newest first. An offset of 30 with a limit
// of 30 gives the 31st to the 60th live photo.
std::vector<int32_t> LivePhotos(SqliteDatabase& db, int64_t owner, size_t offset, size_t limit) {
    SqliteStatement select(db,
                           "SELECT photo_idx FROM photo WHERE owner_id = ?1 AND deleted = 0 "
                           "ORDER BY photo_idx DESC LIMIT ?2 OFFSET ?3");
    // The limit is ?2 and the offset ?3, the reverse of the parameter order.
    select.bind(1, owner).bind(2, static_cast<int64_t>(limit)).bind(3, static_cast<int64_t>(offset));
    std::vector<int32_t> indices;
    while (select.step()) indices.push_back(ToInt32(select.columnInt(0)));
    return indices;
}

// AUTOINCREMENT numbering starts at 1, which leaves 0 free to mean failure.
int32_t AddPhoto(SqliteDatabase& db, int64_t owner, int64_t now) {
    SqliteStatement insert(db, "INSERT INTO photo(owner_id, created_at) VALUES (?1, ?2)");
    if (!insert.bind(1, owner).bind(2, now).run()) return 0;
    return ToInt32(db.lastInsertId());
}

// `failed` is only ever set to true here, so the caller must pass it in as false. The early
// returns hand back the default view, whose result 0 also stands for an unknown or deleted photo.
PhotoView ViewPhoto(SqliteDatabase& db, int64_t viewer, int32_t photoIdx, int64_t now, bool& failed) {
    PhotoView view;
    SqliteStatement select(db, "SELECT owner_id, likes FROM photo WHERE photo_idx = ?1 AND deleted = 0");
    if (!select.bind(1, int64_t{photoIdx}).step()) return view;
    const int64_t owner = select.columnInt(0);
    const int32_t likes = ToInt32(select.columnInt(1));
    // Each view of another's photo is charged again; no earlier payment is looked up.
    if (owner != viewer) {
        const MoneyLedger::Result paid = TakeGold(db, viewer, 1, "home.photo-view", std::to_string(photoIdx), now);
        if (paid == MoneyLedger::Result::Failed) {
            failed = true;
            return view;
        }
        if (paid == MoneyLedger::Result::Refused) {
            view.result = 2;
            return view;
        }
    }
    SqliteStatement liked(db, "SELECT 1 FROM photo_like WHERE photo_idx = ?1 AND liker_id = ?2");
    view.liked = liked.bind(1, int64_t{photoIdx}).bind(2, viewer).step() ? 1 : 0;
    view.likes = likes;
    view.result = 1;
    return view;
}

// Checks that the photo is a live one of `owner` before writing. The like row and the counter must
// be committed together, so a false answer calls for a rollback: the counter update can fail after
// the row went in.
bool LikePhoto(SqliteDatabase& db, int64_t liker, int64_t owner, int32_t photoIdx) {
    if (liker == owner) return false;
    const PhotoState state = PhotoOf(db, owner, photoIdx);
    if (!state.exists || state.deleted) return false;
    SqliteStatement insert(db, "INSERT OR IGNORE INTO photo_like(photo_idx, liker_id) VALUES (?1, ?2)");
    // A repeated like is ignored by the primary key and changes no row. Stopping here keeps the
    // counter from rising twice for one liker.
    if (!insert.bind(1, int64_t{photoIdx}).bind(2, liker).run() || db.changes() != 1) return false;
    SqliteStatement count(db, "UPDATE photo SET likes = likes + 1 WHERE photo_idx = ?1");
    return count.bind(1, int64_t{photoIdx}).run() && db.changes() == 1;
}

// The row stays with its flag set, so PhotoOf can still tell a deleted photo from an unknown one.
// A second delete matches no row and returns false.
bool DeletePhotoRow(SqliteDatabase& db, int64_t owner, int32_t photoIdx) {
    SqliteStatement update(db, "UPDATE photo SET deleted = 1 WHERE photo_idx = ?1 AND owner_id = ?2 AND deleted = 0");
    return update.bind(1, int64_t{photoIdx}).bind(2, owner).run() && db.changes() == 1;
}

// A photo of another owner reads as not existing, so callers need no separate ownership check.
PhotoState PhotoOf(SqliteDatabase& db, int64_t owner, int32_t photoIdx) {
    PhotoState state;
    SqliteStatement select(db, "SELECT deleted FROM photo WHERE photo_idx = ?1 AND owner_id = ?2");
    if (select.bind(1, int64_t{photoIdx}).bind(2, owner).step()) {
        state.exists = true;
        state.deleted = select.columnInt(0) != 0;
    }
    return state;
}

std::vector<Memo> MemoPage(SqliteDatabase& db, int64_t owner, size_t offset, size_t limit) {
    SqliteStatement select(db,
                           "SELECT memo_id, writer_id, kind, text, created_at FROM memo "
                           "WHERE owner_id = ?1 AND deleted = 0 ORDER BY memo_id DESC LIMIT ?2 OFFSET ?3");
    select.bind(1, owner).bind(2, static_cast<int64_t>(limit)).bind(3, static_cast<int64_t>(offset));
    std::vector<Memo> memos;
    while (select.step())
        memos.push_back({ToInt32(select.columnInt(0)), select.columnInt(1), ToInt32(select.columnInt(2)),
                         select.columnText(3), select.columnInt(4)});
    return memos;
}

// Refuses a bad kind, an empty text or an unknown owner before any gold is taken. `failed` is only
// raised, never cleared, so it must come in as false.
int32_t WriteMemo(SqliteDatabase& db, int64_t writer, int64_t owner, int32_t kind, const std::string& text, int64_t now,
                  bool& failed) {
    if ((kind != 1 && kind != kMemoSecret) || text.empty() || !AccountExists(db, owner)) return kMemoRefused;
    if (writer != owner) {
        const MoneyLedger::Result paid =
            TakeGold(db, writer, kind == kMemoSecret ? 2 : 1, "home.memo-write", std::to_string(owner), now);
        if (paid == MoneyLedger::Result::Failed) {
            failed = true;
            return kMemoRefused;
        }
        if (paid == MoneyLedger::Result::Refused) return kMemoNoGold;
    }
    SqliteStatement insert(db,
                           "INSERT INTO memo(owner_id, writer_id, kind, text, created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    // The gold may already be gone at this point, so `failed` must be raised for the caller to
    // undo the payment.
    if (!insert.bind(1, owner).bind(2, writer).bind(3, int64_t{kind}).bind(4, text).bind(5, now).run()) {
        failed = true;
        return kMemoRefused;
    }
    return kMemoDone;
}

// The lookup needs both the memo and its wall's owner to match, so a memo id paired with the wrong
// owner is refused. Unlike writing on one's own wall, deleting costs gold for the owner too.
int32_t DeleteMemo(SqliteDatabase& db, int64_t sender, int64_t owner, int32_t memoId, int64_t now, bool& failed) {
    SqliteStatement select(db, "SELECT writer_id FROM memo WHERE memo_id = ?1 AND owner_id = ?2 AND deleted = 0");
    if (!select.bind(1, int64_t{memoId}).bind(2, owner).step()) return kMemoRefused;
    const int64_t writer = select.columnInt(0);
    if (sender != owner && sender != writer) return kMemoRefused;
    const MoneyLedger::Result paid = TakeGold(db, sender, 1, "home.memo-delete", std::to_string(memoId), now);
    if (paid == MoneyLedger::Result::Failed) {
        failed = true;
        return kMemoRefused;
    }
    if (paid == MoneyLedger::Result::Refused) return kMemoNoGold;
    SqliteStatement update(db, "UPDATE memo SET deleted = 1 WHERE memo_id = ?1 AND deleted = 0");
    // The memo was live at the lookup, so anything but one changed row is a store failure and not
    // a refusal; the payment has to be rolled back with it.
    if (!update.bind(1, int64_t{memoId}).run() || db.changes() != 1) {
        failed = true;
        return kMemoRefused;
    }
    return kMemoDone;
}

}  // namespace devserver
