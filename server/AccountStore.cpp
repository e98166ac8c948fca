/*
 * Stores accounts, options and web content in SQLite tables and hands rows back as plain structs.
 * open() must succeed first: it creates the tables and then starts the transaction queue. Direct
 * methods lock the mutex, then prepare, bind and run their statements on the one connection. The
 * queue is built on that same connection and mutex, so its transactions and the direct statements
 * take turns. Reads of a whole account also wait for work posted earlier.
 */
#include "server/AccountStore.h"

#include <cstring>
#include <ctime>

#include "account/RegistrationRecords.h"
#include "engine/base/Log.h"
#include "server/KoreanText.h"
#include "server/MoneyLedger.h"
#include "server/PasswordHash.h"

namespace devserver {

namespace {

// Runs at every open, so each statement must be harmless when repeated: tables and the index are
// made only if absent, existing switches keep their values, and the default ad is added only to an
// empty table. IF NOT EXISTS also means that a column added here does not reach a table that
// already exists. NOCASE folds ASCII letters only.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS account (
    user_id INTEGER PRIMARY KEY AUTOINCREMENT,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    pw_hash TEXT NOT NULL,
    nickname TEXT NOT NULL UNIQUE COLLATE NOCASE,
    nick_change_available INTEGER NOT NULL DEFAULT 1,
    phone INTEGER,
    push_id TEXT,
    client_version INTEGER,
    store_kind INTEGER,
    money INTEGER NOT NULL,
    gold INTEGER NOT NULL,
    exp INTEGER NOT NULL DEFAULT 0,
    hearts INTEGER NOT NULL,
    heart_next_at INTEGER NOT NULL DEFAULT 0,
    free_charge_day TEXT,
    free_charges_used INTEGER NOT NULL DEFAULT 0,
    lucky_dip_points INTEGER NOT NULL DEFAULT 0,
    allow_invite INTEGER NOT NULL DEFAULT 1,
    premium INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL,
    last_login_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS account_phone ON account(phone) WHERE phone IS NOT NULL;
CREATE TABLE IF NOT EXISTS options (
    user_id INTEGER PRIMARY KEY REFERENCES account(user_id),
    record BLOB NOT NULL
);
CREATE TABLE IF NOT EXISTS web_switch (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS notice (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    ord INTEGER NOT NULL DEFAULT 0,
    imgurl TEXT NOT NULL,
    linkurl TEXT NOT NULL DEFAULT '',
    active INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS ad (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    imgurl TEXT NOT NULL,
    linkurl TEXT NOT NULL DEFAULT '',
    active INTEGER NOT NULL DEFAULT 1
);
INSERT OR IGNORE INTO web_switch(name, value) VALUES ('RouletteTime', 'N'), ('InviteMatch', 'N');
INSERT INTO ad(imgurl, linkurl) SELECT '/images/ad.png', '' WHERE NOT EXISTS (SELECT 1 FROM ad);
PRAGMA user_version = 1;
)SQL";

// findWhere reads these by position, 0 for user_id up to 14 for nick_change_available. A column
// put in the middle shifts every index after it, so add new ones at the end.
constexpr const char* kAccountColumns =
    "user_id, email, nickname, phone, money, gold, exp, hearts, heart_next_at, free_charge_day, "
    "free_charges_used, lucky_dip_points, allow_invite, premium, nick_change_available";

// The calendar day in the server's time zone as eight digits, year first. localtime_r fills a
// local struct, where localtime would share one buffer between threads.
std::string TodayLocal() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[16] = {};
    std::strftime(text, sizeof text, "%Y%m%d", &local);
    return text;
}

}  // namespace

// With one-letter parts, a name, "@", a letter, "." and a letter pass at 5 bytes. A domain that
// starts with its dot fails on dot == at + 1, and one that ends in a dot fails on the last
// character.
bool IsWellFormedEmail(const std::string& email) {
    if (email.size() < 3 || email.size() > 63) return false;
    const size_t at = email.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == email.size()) return false;
    if (email.find('@', at + 1) != std::string::npos) return false;
    // A domain with a "." after the "@", not ending in it.
    const size_t dot = email.find('.', at + 1);
    if (dot == std::string::npos || dot == at + 1 || email.back() == '.') return false;
    for (char ch : email) {
        // Where char is signed, bytes from 0x80 up are negative; the cast makes them large, so
        // they are refused by the upper bound and the address is plain ASCII.
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

// The byte limit and the client's count are separate rules. Five Hangul syllables take 15 bytes
// and count 10, which passes; a sixth takes only 18 bytes but counts 12 and is refused. Thirty-one
// Latin letters fit the bytes but not the count.
bool IsAllowedNickname(const std::string& nickname) {
    if (nickname.empty() || nickname.size() > 31) return false;
    for (char c : nickname)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    if (NicknameCount(nickname.data(), static_cast<int>(nickname.size())) > NICKNAME_MAX_COUNT) return false;
    // iconv refuses a text that is not UTF-8 as well as a character EUC-KR lacks.
    return Utf8ToEucKr(nickname).has_value();
}

bool IsAllowedPassword(const std::string& password) {
    return !password.empty() && password.size() <= 31 &&
           !PasswordHasHangul(password.data(), static_cast<int>(password.size()));
}

OptionsRecord DefaultOptionsRecord() {
    OptionsRecord record{};
    const int32_t on = 1;
    // The record is raw bytes, so each switch is copied in as a 4-byte integer in the machine's
    // own byte order; on a little-endian machine offset 4 holds 01 00 00 00.
    for (size_t offset : {4u, 8u, 12u, 16u}) std::memcpy(record.data() + offset, &on, sizeof on);
    return record;
}

// Without a default case, the compiler can warn when a new result has no text here. The line after
// the switch serves values outside the enum.
const char* Describe(AddAccountResult result) {
    switch (result) {
        case AddAccountResult::Added: return "added";
        case AddAccountResult::BadEmail: return "the e-mail address is not name@domain of at most 63 characters";
        case AddAccountResult::BadPassword: return "the password must have 1 to 31 bytes and no Hangul";
        case AddAccountResult::BadNickname: return "the nickname must be 1 to 31 bytes of UTF-8 that EUC-KR can carry";
        case AddAccountResult::EmailTaken: return "an account with this e-mail address exists";
        case AddAccountResult::NicknameTaken: return "an account with this nickname exists";
        case AddAccountResult::PhoneTaken: return "an account with this phone number exists";
        case AddAccountResult::Failed: return "the account could not be stored";
    }
    return "unknown";
}

bool AccountStore::open(const std::string& path, std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_db.open(path, error)) return false;
    if (!m_db.exec(kSchema) || !MoneyLedger::CreateTable(m_db)) {
        error = "cannot create the tables in " + path;
        return false;
    }
    // Started last, so that no queued transaction can run before its tables exist.
    m_transactions.start(path);
    return true;
}

// Cheap checks come first, so bad input never costs a hash. The lookups and the insert then share
// one lock, so no other thread of this store can take the e-mail, nickname or phone in between.
// The lookups exist to name the field that clashes; the UNIQUE constraints still guard the table,
// but a clash found there comes back only as Failed.
AddAccountResult AccountStore::addAccount(const NewAccount& account, int64_t* userId, const AccountDefaults& defaults) {
    if (!IsWellFormedEmail(account.email)) return AddAccountResult::BadEmail;
    if (!IsAllowedPassword(account.password)) return AddAccountResult::BadPassword;
    if (!IsAllowedNickname(account.nickname)) return AddAccountResult::BadNickname;
    // The slow hash runs before the lock: other requests are not held up by it.
    const std::optional<std::string> hash = HashPassword(account.password);
    if (!hash) return AddAccountResult::Failed;

    std::lock_guard<std::mutex> lock(m_mutex);
    {
        SqliteStatement check(m_db, "SELECT 1 FROM account WHERE email = ?1");
        if (check.bind(1, account.email).step()) return AddAccountResult::EmailTaken;
    }
    {
        // The column's NOCASE collation applies to this comparison, so "abc" is taken once "ABC"
        // exists.
        SqliteStatement check(m_db, "SELECT 1 FROM account WHERE nickname = ?1");
        if (check.bind(1, account.nickname).step()) return AddAccountResult::NicknameTaken;
    }
    if (account.phone != 0) {
        SqliteStatement check(m_db, "SELECT 1 FROM account WHERE phone = ?1");
        if (check.bind(1, account.phone).step()) return AddAccountResult::PhoneTaken;
    }
    SqliteStatement insert(m_db,
                           "INSERT INTO account(email, pw_hash, nickname, phone, money, gold, hearts, created_at) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.bind(1, account.email).bind(2, *hash).bind(3, account.nickname);
    // No number is stored as NULL, not 0: the unique index skips NULLs, so many accounts can be
    // without a phone, whereas a second 0 would be refused.
    if (account.phone != 0)
        insert.bind(4, account.phone);
    else
        insert.bindNull(4);
    insert.bind(5, defaults.money).bind(6, int64_t{defaults.gold}).bind(7, int64_t{defaults.hearts});
    insert.bind(8, static_cast<int64_t>(std::time(nullptr)));
    if (!insert.run()) return AddAccountResult::Failed;
    // Read while the lock is still held, because another insert on this connection would replace
    // the id.
    if (userId) *userId = m_db.lastInsertId();
    return AddAccountResult::Added;
}

// `where` is pasted into the SQL, so it must be a literal from the callers here and never hold
// outside text. The value itself goes into ?1: `text` when it is not null, otherwise `number`.
std::optional<Account> AccountStore::findWhere(const char* where, const std::string* text, int64_t number) {
    const std::string sql = std::string("SELECT ") + kAccountColumns + " FROM account WHERE " + where;
    // The wait must come before the lock: posted work needs the same mutex to run, so waiting with
    // it held would never end.
    m_transactions.awaitPosted();  // an account read sees the settlements already announced
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement select(m_db, sql.c_str());
    if (text)
        select.bind(1, *text);
    else
        select.bind(1, number);
    if (!select.step()) return std::nullopt;
    Account a;
    a.userId = select.columnInt(0);
    a.email = select.columnText(1);
    a.nickname = select.columnText(2);
    a.phone = select.columnInt(3);
    a.money = select.columnInt(4);
    a.gold = static_cast<int32_t>(select.columnInt(5));
    a.exp = static_cast<int32_t>(select.columnInt(6));
    a.hearts = static_cast<int32_t>(select.columnInt(7));
    a.heartNextAt = select.columnInt(8);
    // The stored count belongs to the stored day. An account that used 3 yesterday reads as 0
    // today, though the row still says 3; nothing is written here.
    a.freeChargesToday = select.columnText(9) == TodayLocal() ? static_cast<int32_t>(select.columnInt(10)) : 0;
    a.luckyDipPoints = static_cast<int32_t>(select.columnInt(11));
    a.allowInvite = static_cast<int32_t>(select.columnInt(12));
    a.premium = static_cast<int32_t>(select.columnInt(13));
    a.nickChangeAvailable = static_cast<int32_t>(select.columnInt(14));
    return a;
}

std::optional<Account> AccountStore::findById(int64_t userId) { return findWhere("user_id = ?1", nullptr, userId); }

std::optional<Account> AccountStore::findByEmail(const std::string& email) {
    return findWhere("email = ?1", &email, 0);
}

std::optional<Account> AccountStore::findByPhone(int64_t phone) {
    // Zero means no number, and such accounts hold NULL, so there is nobody to find.
    if (phone == 0) return std::nullopt;
    return findWhere("phone = ?1", nullptr, phone);
}

std::string AccountStore::passwordHash(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement select(m_db, "SELECT pw_hash FROM account WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return {};
    return select.columnText(0);
}

bool AccountStore::setPasswordHash(int64_t userId, const std::string& hash) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement update(m_db, "UPDATE account SET pw_hash = ?2 WHERE user_id = ?1");
    // An UPDATE that matches no row still succeeds in SQLite; the change count is what tells an
    // unknown user id from a stored hash.
    return update.bind(1, userId).bind(2, hash).run() && m_db.changes() == 1;
}

bool AccountStore::recordLogin(int64_t userId, int32_t storeKind, int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement update(m_db, "UPDATE account SET last_login_at = ?2, store_kind = ?3 WHERE user_id = ?1");
    return update.bind(1, userId).bind(2, now).bind(3, int64_t{storeKind}).run();
}

// Reading, computing and writing happen under one lock, so two calls at once cannot both credit
// the same due hearts. Nullopt means either no such account or a failed write, so hearts that were
// not stored are never reported.
std::optional<HeartState> AccountStore::catchUpHearts(int64_t userId, int64_t now) {
    std::lock_guard<std::mutex> lock(m_mutex);
    HeartState state;
    {
        SqliteStatement select(m_db, "SELECT hearts, heart_next_at FROM account WHERE user_id = ?1");
        if (!select.bind(1, userId).step()) return std::nullopt;
        state.hearts = static_cast<int32_t>(select.columnInt(0));
        state.nextAt = select.columnInt(1);
    }
    const HeartState caught = CatchUpHearts(state, now);
    // Most of the cost is the write, so it is skipped when nothing came due and the countdown did
    // not move.
    if (caught.hearts != state.hearts || caught.nextAt != state.nextAt) {
        SqliteStatement update(m_db, "UPDATE account SET hearts = ?2, heart_next_at = ?3 WHERE user_id = ?1");
        if (!update.bind(1, userId).bind(2, int64_t{caught.hearts}).bind(3, caught.nextAt).run()) return std::nullopt;
    }
    return caught;
}

OptionsRecord AccountStore::loadOptions(int64_t userId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement select(m_db, "SELECT record FROM options WHERE user_id = ?1");
    if (select.bind(1, userId).step()) {
        const std::vector<uint8_t> blob = select.columnBlob(0);
        // The size must match before the copy, since a shorter blob would be read past its end. A
        // record of another size stays in the table and the defaults are returned in its place.
        if (blob.size() == kOptionsRecordSize) {
            OptionsRecord record{};
            std::memcpy(record.data(), blob.data(), kOptionsRecordSize);
            return record;
        }
        mp::log("options of user %lld have %zu bytes instead of 76; sending the defaults",
                static_cast<long long>(userId), blob.size());
    }
    return DefaultOptionsRecord();
}

// user_id is the table's primary key, so the first save inserts a row and later ones overwrite it;
// `excluded` names the row that could not be inserted.
bool AccountStore::saveOptions(int64_t userId, const OptionsRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement upsert(m_db,
                           "INSERT INTO options(user_id, record) VALUES (?1, ?2) "
                           "ON CONFLICT(user_id) DO UPDATE SET record = excluded.record");
    return upsert.bind(1, userId).bindBlob(2, record.data(), record.size()).run();
}

// One statement both checks and writes the number. If account 7 sends a number that account 9
// holds, its own phone column is set to itself and so stays. Sending 0 keeps the old number too,
// and user_id <> ?1 lets an account send its own number again.
bool AccountStore::setDevice(int64_t userId, int64_t phone, const std::string& pushId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The phone number identifies the account in the forgotten-account lookup, so a number
    // another account already holds is not taken over; the push id is stored either way.
    SqliteStatement update(m_db,
                           "UPDATE account SET push_id = ?3, phone = CASE WHEN ?2 = 0 OR EXISTS "
                           "(SELECT 1 FROM account WHERE phone = ?2 AND user_id <> ?1) THEN phone ELSE ?2 END "
                           "WHERE user_id = ?1");
    return update.bind(1, userId).bind(2, phone).bind(3, pushId).run();
}

bool AccountStore::setClientVersion(int64_t userId, int32_t version) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement update(m_db, "UPDATE account SET client_version = ?2 WHERE user_id = ?1");
    return update.bind(1, userId).bind(2, int64_t{version}).run();
}

std::string AccountStore::switchValue(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement select(m_db, "SELECT value FROM web_switch WHERE name = ?1");
    if (!select.bind(1, name).step()) return "N";
    return select.columnText(0);
}

// A name the schema did not seed is accepted and gets a row of its own.
bool AccountStore::setSwitch(const std::string& name, const std::string& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement upsert(m_db,
                           "INSERT INTO web_switch(name, value) VALUES (?1, ?2) "
                           "ON CONFLICT(name) DO UPDATE SET value = excluded.value");
    return upsert.bind(1, name).bind(2, value).run();
}

std::vector<WebLink> AccountStore::notices() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The id settles the order between notices with the same ord.
    SqliteStatement select(m_db, "SELECT imgurl, linkurl FROM notice WHERE active = 1 ORDER BY ord, id");
    std::vector<WebLink> out;
    while (select.step()) out.push_back({select.columnText(0), select.columnText(1)});
    return out;
}

bool AccountStore::addNotice(const WebLink& notice) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new notice goes to the end, counting inactive ones as well. MAX over an empty table is
    // NULL, which ord does not allow, so COALESCE makes the first one 0 + 1 = 1. The active column
    // defaults to 1, so the notice shows at once.
    SqliteStatement insert(m_db,
                           "INSERT INTO notice(ord, imgurl, linkurl) "
                           "VALUES ((SELECT COALESCE(MAX(ord), 0) + 1 FROM notice), ?1, ?2)");
    return insert.bind(1, notice.imgurl).bind(2, notice.linkurl).run();
}

std::optional<WebLink> AccountStore::advertisement() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The active ad with the highest id wins: adding one hides the earlier ones, and deactivating
    // it brings the previous active one back.
    SqliteStatement select(m_db, "SELECT imgurl, linkurl FROM ad WHERE active = 1 ORDER BY id DESC LIMIT 1");
    if (!select.step()) return std::nullopt;
    return WebLink{select.columnText(0), select.columnText(1)};
}

int64_t AccountStore::accountCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    SqliteStatement select(m_db, "SELECT COUNT(*) FROM account");
    // COUNT(*) yields a row even for an empty table, so the fallback 0 covers a failed query.
    return select.step() ? select.columnInt(0) : 0;
}

bool AccountStore::relaxCommitSync() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transactions.relax();
    // SQLite keeps this setting per connection and not in the file, so it has to be made again
    // after the store is reopened.
    return m_db.exec("PRAGMA synchronous = NORMAL");
}

// Takes no lock here: the queue holds m_mutex while it runs `work`, and a caller that already held
// it would block that run for good.
bool AccountStore::transact(const std::function<bool(SqliteDatabase&)>& work) { return m_transactions.run(work); }

// `work` runs after this call has returned, so it must own what it captures; a reference to a
// caller's local variable would dangle.
void AccountStore::transactLater(std::function<bool(SqliteDatabase&)> work) { m_transactions.post(std::move(work)); }

}  // namespace devserver
