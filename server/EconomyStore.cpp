/*
 * Holds the economy's rules and tables: bank, tickets, roulette, lucky dip, attendance, free
 * charges and rankings. The functions take an open database and start no transaction themselves,
 * so the caller must wrap each changing call in one and roll back unless the outcome is Done;
 * several write rows before they can still refuse or fail. Money, gold and hearts change through
 * MoneyLedger, while ApplyTickets changes tickets and writes a matching ledger row itself. Daily
 * limits compare a stored ServerDay with today's, so no job has to reset them at midnight.
 */
#include "server/EconomyStore.h"

#include <algorithm>
#include <limits>

#include "engine/base/Log.h"
#include "server/HeartClock.h"
#include "server/MoneyLedger.h"

namespace devserver {

namespace {

constexpr int64_t kDaySeconds = 24 * 3600;
// A won emoticon set lasts 7 * 86400 = 604800 seconds.
constexpr int64_t kEmoticonSeconds = 7 * kDaySeconds;
// Both ends of the range belong to it, which makes five sets. The extending UPDATE in CreditPrize
// spells out the same two numbers, so they must change together.
constexpr int32_t kFirstEmoticonSet = 3001;
constexpr int32_t kLastEmoticonSet = 3005;
constexpr const char* kAttendanceText = "출석 보상";

// Safe to run on an existing database: tables and indexes are created if absent, and INSERT OR
// IGNORE leaves an edited reward slot as it is, though a deleted slot returns. A last_day of -1
// marks a player who has not attended yet. free_charge keeps one row per user, for the latest day
// charged. The account, money_ledger and game_streak tables used below are not created by this
// script.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS bank (
    user_id INTEGER PRIMARY KEY,
    balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0)
);
CREATE TABLE IF NOT EXISTS roulette (
    user_id INTEGER PRIMARY KEY,
    tickets INTEGER NOT NULL DEFAULT 0 CHECK (tickets >= 0),
    tickets_day INTEGER NOT NULL DEFAULT 0,
    tickets_today INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS roulette_spin (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    sector INTEGER NOT NULL,
    prize_kind INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    delivered INTEGER NOT NULL,
    at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS attendance (
    user_id INTEGER PRIMARY KEY,
    steps INTEGER NOT NULL DEFAULT 0,
    last_day INTEGER NOT NULL DEFAULT -1
);
CREATE TABLE IF NOT EXISTS attend_reward (
    slot INTEGER PRIMARY KEY CHECK (slot BETWEEN 0 AND 9),
    kind1 INTEGER NOT NULL,
    count1 INTEGER NOT NULL,
    kind2 INTEGER NOT NULL DEFAULT 0,
    count2 INTEGER NOT NULL DEFAULT 0
);
INSERT OR IGNORE INTO attend_reward(slot, kind1, count1, kind2, count2) VALUES
    (0, 8003, 10, 0, 0), (1, 8001, 3, 0, 0), (2, 8003, 30, 0, 0), (3, 8002, 1, 0, 0),
    (4, 8003, 50, 8001, 5), (5, 8001, 5, 0, 0), (6, 8003, 100, 0, 0), (7, 8002, 2, 0, 0),
    (8, 8003, 300, 8001, 5), (9, 8003, 1000, 8002, 5);
CREATE TABLE IF NOT EXISTS free_charge (
    user_id INTEGER PRIMARY KEY,
    day INTEGER NOT NULL,
    used INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS gift (
    gift_key INTEGER PRIMARY KEY AUTOINCREMENT,
    owner_id INTEGER NOT NULL,
    kind INTEGER NOT NULL,
    item_id INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    sender_id INTEGER NOT NULL DEFAULT 0,
    text TEXT NOT NULL DEFAULT '',
    sent_at INTEGER NOT NULL,
    taken_at INTEGER
);
CREATE INDEX IF NOT EXISTS gift_owner ON gift(owner_id, gift_key);
CREATE TABLE IF NOT EXISTS emoticon (
    user_id INTEGER NOT NULL,
    set_id INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    PRIMARY KEY (user_id, set_id)
);
CREATE TABLE IF NOT EXISTS likes (
    liker_id INTEGER NOT NULL,
    target_id INTEGER NOT NULL,
    amount INTEGER NOT NULL,
    at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS likes_target ON likes(target_id, at);
)SQL";

// C++ division rounds toward zero, which would merge the day before the epoch with the day after
// it. For -1 / 86400 the quotient is 0 with remainder -1, and as the signs differ the result
// becomes -1.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// A snapshot of the account row. It does not follow later ledger changes, so it has to be read
// again after one if the new values matter.
struct Holdings {
    int64_t money = 0;
    int32_t gold = 0;
    int32_t hearts = 0;
    bool premium = false;
    int32_t luckyDipPoints = 0;
};

// The initialiser depends on the column order of the SELECT matching the field order of Holdings.
// An unknown user gives nullopt, which callers treat as a failure rather than as empty pockets.
std::optional<Holdings> ReadHoldings(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT money, gold, hearts, premium, lucky_dip_points FROM account WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return std::nullopt;
    return Holdings{select.columnInt(0), static_cast<int32_t>(select.columnInt(1)),
                    static_cast<int32_t>(select.columnInt(2)), select.columnInt(3) != 0,
                    static_cast<int32_t>(select.columnInt(4))};
}

// For callers that need no reason: every ledger result other than Applied counts as failure.
bool Applied(SqliteDatabase& db, const LedgerChange& change, int64_t now) {
    return MoneyLedger::Apply(db, change, now) == MoneyLedger::Result::Applied;
}

// Writes a present from sender 0 and leaves taken_at null. The reward is not credited here; the
// gift row just records it for the owner.
bool AddGift(SqliteDatabase& db, int64_t ownerId, int32_t itemId, int64_t amount, const std::string& text,
             int64_t now) {
    SqliteStatement insert(db,
                           "INSERT INTO gift(owner_id, kind, item_id, amount, sender_id, text, sent_at) "
                           "VALUES (?1, 1, ?2, ?3, 0, ?4, ?5)");
    return insert.bind(1, ownerId).bind(2, int64_t{itemId}).bind(3, amount).bind(4, text).bind(5, now).run();
}

// One attendance reward as a present: hearts and gold as they are, money in units of 1 000.
bool GiftReward(SqliteDatabase& db, int64_t userId, int32_t kind, int32_t count, int64_t now) {
    // A slot without a second reward stores kind 0. This is success, not failure, so that the rest
    // of the check-in goes on.
    if (kind == 0 || count <= 0) return true;
    // A money count of 3 becomes a gift amount of 30. The count is widened first, so the product
    // is worked out in 64 bits.
    if (kind == kPrizeMoney) return AddGift(db, userId, kPrizeGiftMoney, int64_t{count} * 10, kAttendanceText, now);
    if (kind == kPrizeHearts || kind == kPrizeGold) return AddGift(db, userId, kind, count, kAttendanceText, now);
    // An unknown kind in the reward table is logged and skipped, so that a bad row does not stop
    // the player's attendance from being recorded.
    mp::log("attendance: reward kind %d is unknown; not given", kind);
    return true;
}

// A roulette or lucky-dip prize credited to the account.
bool CreditPrize(SqliteDatabase& db, int64_t userId, int32_t kind, int64_t amount, const std::string& reason,
                 const std::string& ref, int64_t now, std::mt19937_64& random) {
    // In the ledger changes below the three numbers are money, gold and hearts, in that order.
    // Returning false makes Spin fail, and the price already paid is rolled back with it.
    switch (kind) {
        case kPrizeHearts: return Applied(db, {userId, 0, 0, amount, reason, ref}, now);
        case kPrizeGold: return Applied(db, {userId, 0, amount, 0, reason, ref}, now);
        case kPrizeMoney: return Applied(db, {userId, amount, 0, 0, reason, ref}, now);
        case kPrizeHeartRefill: {
            const std::optional<Holdings> holdings = ReadHoldings(db, userId);
            if (!holdings) return false;
            // The refill ignores the prize amount and tops hearts up to the cap. A player at or
            // above the cap keeps what they have, and the prize still counts as given; without
            // this test the difference could be negative and take hearts away.
            if (holdings->hearts >= kHeartCap) return true;
            return Applied(db, {userId, 0, 0, kHeartCap - holdings->hearts, reason, ref}, now);
        }
        case kPrizeEmoticon: {
            // Collects the sets the player does not hold at this moment. A set whose time has run
            // out counts as not held, even though its row still exists.
            std::vector<int32_t> unowned;
            for (int32_t set = kFirstEmoticonSet; set <= kLastEmoticonSet; ++set) {
                SqliteStatement owned(db,
                                      "SELECT 1 FROM emoticon WHERE user_id = ?1 AND set_id = ?2 AND expires_at > ?3");
                if (!owned.bind(1, userId).bind(2, int64_t{set}).bind(3, now).step()) unowned.push_back(set);
            }
            if (!unowned.empty()) {
                // The check for an empty list above matters: size() - 1 on an empty vector would
                // wrap to a huge upper bound.
                std::uniform_int_distribution<size_t> pick(0, unowned.size() - 1);
                // The upsert is needed because an expired set still occupies its primary key. The
                // time restarts from now instead of being added to the old expiry.
                SqliteStatement upsert(db,
                                       "INSERT INTO emoticon(user_id, set_id, expires_at) VALUES (?1, ?2, ?3) "
                                       "ON CONFLICT(user_id, set_id) DO UPDATE SET expires_at = ?3");
                return upsert.bind(1, userId)
                    .bind(2, int64_t{unowned[pick(random)]})
                    .bind(3, now + kEmoticonSeconds)
                    .run();
            }
            // With every set still active, the one that runs out first gets seven more days, the
            // lower set id winning a tie. A set due to expire in 2 days then lasts 9.
            SqliteStatement extend(db,
                                   "UPDATE emoticon SET expires_at = expires_at + ?2 WHERE rowid = (SELECT rowid FROM "
                                   "emoticon WHERE user_id = ?1 AND set_id BETWEEN 3001 AND 3005 "
                                   "ORDER BY expires_at, set_id LIMIT 1)");
            return extend.bind(1, userId).bind(2, kEmoticonSeconds).run() && db.changes() == 1;
        }
        case kPrizeDelivered: return true;  // recorded with the spin, delivered outside the game
        // An unknown prize kind fails the spin instead of taking the price for nothing.
        default: return false;
    }
}

// Gives the user a row with zero tickets and leaves an existing row alone. The UPDATE statements
// on roulette depend on it, since they would match nothing for a new player.
bool EnsureRouletteRow(SqliteDatabase& db, int64_t userId) {
    SqliteStatement insert(db, "INSERT OR IGNORE INTO roulette(user_id) VALUES (?1)");
    return insert.bind(1, userId).run();
}

}  // namespace

// Counts whole days since 1970 in the server's zone. With an offset of 32400 seconds, time 54000
// gives (54000 + 32400) / 86400 = day 1, although it is still day 0 in UTC.
int64_t ServerDay(int64_t now, int64_t zoneOffsetSeconds) { return FloorDiv(now + zoneOffsetSeconds, kDaySeconds); }

// Weeks are blocks of seven days counted from day 0. As 1 January 1970 was a Thursday, a new week
// begins on Thursday at midnight in the server's zone.
int64_t ServerWeek(int64_t now, int64_t zoneOffsetSeconds) { return FloorDiv(ServerDay(now, zoneOffsetSeconds), 7); }

// Turns the week number back into UTC seconds by taking the zone offset off again. With an offset
// of 32400, week 1 starts at 7 * 86400 - 32400 = 572400, and ServerDay of that moment is 7.
int64_t ServerWeekStart(int64_t now, int64_t zoneOffsetSeconds) {
    return ServerWeek(now, zoneOffsetSeconds) * 7 * kDaySeconds - zoneOffsetSeconds;
}

bool CreateEconomyTables(SqliteDatabase& db) {
    if (!db.exec(kSchema)) return false;
    // CREATE TABLE IF NOT EXISTS cannot add a column to an existing table, and ADD COLUMN fails if
    // the column is there, so its presence is tested first. money_ledger must exist before this
    // runs. The default of 0 fills the rows already in it.
    SqliteStatement column(db, "SELECT 1 FROM pragma_table_info('money_ledger') WHERE name = 'delta_tickets'");
    if (column.step()) return true;
    return db.exec("ALTER TABLE money_ledger ADD COLUMN delta_tickets INTEGER NOT NULL DEFAULT 0");
}

// Changes the ticket count and records it in the ledger. The row is written directly, with zero
// money, gold and heart deltas and the current balances beside them. A count out of range, a
// missing account or a failed statement returns false, and the caller must then roll back, because
// the count may already have changed.
bool ApplyTickets(SqliteDatabase& db, int64_t userId, int64_t delta, const std::string& reason, const std::string& ref,
                  int64_t now) {
    if (!EnsureRouletteRow(db, userId)) return false;
    // The range test sits in the UPDATE itself, so test and change are one step. With 0 tickets
    // and a delta of -1 no row matches, changes() is 0 and the call fails. The upper limit is the
    // largest 32-bit integer, the type in which RouletteTickets returns the count.
    SqliteStatement update(db,
                           "UPDATE roulette SET tickets = tickets + ?2 WHERE user_id = ?1 AND tickets + ?2 >= 0 "
                           "AND tickets + ?2 <= 2147483647");
    if (!update.bind(1, userId).bind(2, delta).run() || db.changes() != 1) return false;
    const std::optional<LedgerBalance> after = MoneyLedger::Balance(db, userId);
    if (!after) return false;
    SqliteStatement insert(db,
                           "INSERT INTO money_ledger(user_id, delta_money, delta_gold, delta_hearts, delta_tickets, "
                           "money_after, gold_after, hearts_after, reason, ref, at) "
                           "VALUES (?1, 0, 0, 0, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    insert.bind(1, userId).bind(2, delta).bind(3, after->money).bind(4, after->gold).bind(5, after->hearts);
    return insert.bind(6, reason).bind(7, ref).bind(8, now).run();
}

// A user who has never made a deposit has no bank row, which reads as a balance of 0.
int64_t BankBalance(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT balance FROM bank WHERE user_id = ?1");
    return select.bind(1, userId).step() ? select.columnInt(0) : 0;
}

// Tests the amount first and the fee last, so an impossible amount gives result 2 even when gold
// is short as well, which alone gives 3. Nothing is written until every test has passed.
BankAnswer Deposit(SqliteDatabase& db, int64_t userId, int64_t amount, int64_t now) {
    const std::optional<Holdings> holdings = ReadHoldings(db, userId);
    if (!holdings) return {Outcome::Failed, 0, "no account"};
    const int64_t balance = BankBalance(db, userId);
    if (amount <= 0 || amount % kBankDepositUnit != 0) return {Outcome::Refused, 2, "not a whole thousand above 0"};
    if (amount > holdings->money) return {Outcome::Refused, 2, "more than the money in hand"};
    if (amount > BankDepositRoom(holdings->money, balance, holdings->premium != 0))
        return {Outcome::Refused, 2, "above the deposit limit"};
    // The fee depends on the money in hand before the deposit, so it must be worked out from the
    // snapshot and not after the ledger change.
    const int32_t fee = BankDepositFee(amount, holdings->money);
    if (holdings->gold < fee) return {Outcome::Refused, 3, "not enough gold for the fee"};
    const std::string ref = std::to_string(amount);
    // Money and fee leave the account in one ledger entry, so neither can be taken without the
    // other.
    if (MoneyLedger::Apply(db, {userId, -amount, -fee, 0, "bank-in", ref}, now) != MoneyLedger::Result::Applied)
        return {Outcome::Failed, 0, "the ledger refused"};
    // The first deposit creates the row and later ones add to it: 5000 followed by 3000 leaves
    // 8000. The caller's transaction joins this write to the ledger entry above.
    SqliteStatement upsert(db,
                           "INSERT INTO bank(user_id, balance) VALUES (?1, ?2) "
                           "ON CONFLICT(user_id) DO UPDATE SET balance = balance + ?2");
    if (!upsert.bind(1, userId).bind(2, amount).run()) return {Outcome::Failed, 0, "the bank row"};
    return {Outcome::Done, 1, ""};
}

// The mirror of Deposit, with a fixed gold fee. The amount need not be a multiple of the deposit
// unit; it has to be above 0 and within the balance.
BankAnswer Withdraw(SqliteDatabase& db, int64_t userId, int64_t amount, int64_t now) {
    const std::optional<Holdings> holdings = ReadHoldings(db, userId);
    if (!holdings) return {Outcome::Failed, 0, "no account"};
    const int64_t balance = BankBalance(db, userId);
    if (amount <= 0 || amount > balance) return {Outcome::Refused, 2, "not within the balance"};
    if (holdings->gold < kBankWithdrawalFee) return {Outcome::Refused, 3, "not enough gold for the fee"};
    // Repeats the balance test inside the statement, so the row cannot go below 0, and changes()
    // shows whether the amount was really taken before the account is credited.
    SqliteStatement update(db, "UPDATE bank SET balance = balance - ?2 WHERE user_id = ?1 AND balance >= ?2");
    if (!update.bind(1, userId).bind(2, amount).run() || db.changes() != 1) return {Outcome::Failed, 0, "the bank row"};
    const LedgerChange change{userId, amount, -kBankWithdrawalFee, 0, "bank-out", std::to_string(amount)};
    if (MoneyLedger::Apply(db, change, now) != MoneyLedger::Result::Applied)
        return {Outcome::Failed, 0, "the ledger refused"};
    return {Outcome::Done, 1, ""};
}

int32_t RouletteTickets(SqliteDatabase& db, int64_t userId) {
    SqliteStatement select(db, "SELECT tickets FROM roulette WHERE user_id = ?1");
    return select.bind(1, userId).step() ? static_cast<int32_t>(select.columnInt(0)) : 0;
}

// The number of games rises by 5 after every two tickets of the day and stops at 20: tickets 0 and
// 1 ask for 5 games, 2 and 3 for 10, 4 and 5 for 15, and 6 or more for 20. A negative count is
// treated as 0.
int32_t GamesForTicket(int32_t ticketsToday) { return std::clamp((std::max(ticketsToday, 0) / 2) * 5 + 5, 5, 20); }

// Trades a streak of games for one ticket. games and needed are filled in on the way, so the
// caller can log them for a refusal. The outcome becomes Done after the last write; an early
// return on a failed statement leaves it at its default.
TicketClaim ClaimTicket(SqliteDatabase& db, int64_t userId, int64_t now, int64_t zoneOffsetSeconds) {
    TicketClaim claim;
    const int64_t today = ServerDay(now, zoneOffsetSeconds);
    // The games in a row at one table, as the server's side of the table counts them.
    SqliteStatement games(db, "SELECT games FROM game_streak WHERE user_id = ?1");
    claim.games = games.bind(1, userId).step() ? static_cast<int32_t>(games.columnInt(0)) : 0;
    if (!EnsureRouletteRow(db, userId)) return claim;
    SqliteStatement select(db, "SELECT tickets_day, tickets_today FROM roulette WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return claim;
    // A count stored on another day is ignored, which starts the day at 0 tickets. For a player
    // with 2 tickets today the next one needs 10 games.
    const int32_t ticketsToday = select.columnInt(0) == today ? static_cast<int32_t>(select.columnInt(1)) : 0;
    claim.needed = GamesForTicket(ticketsToday);
    if (claim.games < claim.needed) {
        claim.outcome = Outcome::Refused;
        return claim;
    }
    SqliteStatement day(db, "UPDATE roulette SET tickets_day = ?2, tickets_today = ?3 WHERE user_id = ?1");
    if (!day.bind(1, userId).bind(2, today).bind(3, int64_t{ticketsToday + 1}).run()) return claim;
    // Starts the streak over, so the same games cannot earn a second ticket.
    SqliteStatement reset(db, "UPDATE game_streak SET games = 0 WHERE user_id = ?1");
    if (!reset.bind(1, userId).run()) return claim;
    if (!ApplyTickets(db, userId, 1, "roulette.ticket", std::to_string(claim.games), now)) return claim;
    claim.outcome = Outcome::Done;
    return claim;
}

// Records the spin, takes the price, then credits the prize. A refusal for want of a ticket or
// gold comes after the spin row has been inserted, so the caller has to roll back for that row to
// disappear.
SpinResult Spin(SqliteDatabase& db, int64_t userId, int kind, int sector, bool goldEnabled, int64_t now,
                std::mt19937_64& random) {
    SpinResult result;
    // The lower bound on the sector also catches the -1 that the draw returns when no sector has a
    // weight.
    if ((kind != kRouletteNormal && kind != kRouletteGold) || sector < 0 || sector >= kRouletteSectors) {
        result.outcome = Outcome::Refused;
        result.why = "no such wheel";
        return result;
    }
    if (kind == kRouletteGold && !goldEnabled) {
        result.outcome = Outcome::Refused;
        result.why = "the gold roulette is switched off";
        return result;
    }
    // The prizes of both wheels lie in one array, one wheel after the other, so the kind selects
    // the block and the sector the place inside it.
    const RoulettePrize prize = g_tRoulettePrizes[kind * kRouletteSectors + sector];
    // Inserted before payment because the row's id becomes the ledger reference of both price and
    // prize, such as "spin 41". The stored kind is one above the server's number, and delivered is
    // 0 just for prizes handed over outside the game.
    SqliteStatement insert(db,
                           "INSERT INTO roulette_spin(user_id, kind, sector, prize_kind, amount, delivered, at) "
                           "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    insert.bind(1, userId).bind(2, int64_t{kind + 1}).bind(3, int64_t{sector}).bind(4, int64_t{prize.kind});
    insert.bind(5, prize.amount).bind(6, int64_t{prize.kind == kPrizeDelivered ? 0 : 1}).bind(7, now);
    if (!insert.run()) return result;
    result.spinId = db.lastInsertId();
    const std::string ref = "spin " + std::to_string(result.spinId);
    if (kind == kRouletteNormal) {
        // ApplyTickets would fail without a ticket as well, but testing first lets the player's
        // shortage be reported as a refusal and not as a store failure.
        if (RouletteTickets(db, userId) < 1) {
            result.outcome = Outcome::Refused;
            result.why = "no ticket";
            return result;
        }
        if (!ApplyTickets(db, userId, -1, "roulette", ref, now)) return result;
    } else {
        const std::optional<Holdings> holdings = ReadHoldings(db, userId);
        if (!holdings) return result;
        if (holdings->gold < kRouletteGoldPrice) {
            result.outcome = Outcome::Refused;
            result.why = "not enough gold";
            return result;
        }
        if (!Applied(db, {userId, 0, -kRouletteGoldPrice, 0, "roulette", ref}, now)) return result;
    }
    // The prize comes after the price, so a gold prize cannot help to pay for the spin that won
    // it.
    if (!CreditPrize(db, userId, prize.kind, prize.amount, "roulette", ref, now, random)) return result;
    result.outcome = Outcome::Done;
    result.sector = sector;
    result.prize = prize;
    return result;
}

// valueIndex numbers the values of all three prize kinds in a row. An index outside that range
// returns before points are spent.
LuckyDipResult OpenLuckyDip(SqliteDatabase& db, int64_t userId, int valueIndex, int64_t now) {
    LuckyDipResult result;
    if (valueIndex < 0 || valueIndex >= 3 * kLuckyDipValues) return result;
    // The statement takes the points if there are enough of them. No changed row means too few
    // points or no such account, and both are reported as a refusal.
    SqliteStatement spend(db,
                          "UPDATE account SET lucky_dip_points = lucky_dip_points - ?2 "
                          "WHERE user_id = ?1 AND lucky_dip_points >= ?2");
    if (!spend.bind(1, userId).bind(2, int64_t{kLuckyDipPrice}).run()) return result;
    if (db.changes() != 1) {
        result.outcome = Outcome::Refused;
        return result;
    }
    // Division gives the kind and the remainder gives the value within it. If a kind had 4 values,
    // index 6 would be kind 1, value 2.
    const int kindIndex = valueIndex / kLuckyDipValues;
    // Relies on the three prize kind constants being consecutive, starting with kPrizeHearts, in
    // the same order as the rows of the value table.
    result.kind = kPrizeHearts + kindIndex;
    result.amount = g_nLuckyDipDecoys[kindIndex][valueIndex % kLuckyDipValues];
    // Money values in the table are in units of 10000: a value of 3 credits 30000, while the
    // result still carries 3. Gold and hearts are credited as listed.
    const int64_t money = result.kind == kPrizeMoney ? int64_t{result.amount} * 10000 : 0;
    const int64_t gold = result.kind == kPrizeGold ? result.amount : 0;
    const int64_t hearts = result.kind == kPrizeHearts ? result.amount : 0;
    if (!Applied(db, {userId, money, gold, hearts, "luckydip", ""}, now)) return result;
    result.outcome = Outcome::Done;
    return result;
}

// Loads the reward board, then records today's attendance if it is the first visit of the day. The
// board is read first, so the caller has the slots to send even when the player has already
// attended or a later step fails.
AttendanceResult CheckAttendance(SqliteDatabase& db, int64_t userId, int64_t now, int64_t zoneOffsetSeconds) {
    AttendanceResult result;
    SqliteStatement rewards(db, "SELECT slot, kind1, count1, kind2, count2 FROM attend_reward ORDER BY slot");
    while (rewards.step()) {
        const int64_t slot = rewards.columnInt(0);
        // A slot number outside the board would write past the end of the items, so such a row is
        // skipped.
        if (slot < 0 || slot >= kAttendanceSlots) continue;
        _tagAttendItem& item = result.items[static_cast<size_t>(slot)];
        item.m_nKind1 = static_cast<int32_t>(rewards.columnInt(1));
        item.m_nCount1 = static_cast<int32_t>(rewards.columnInt(2));
        item.m_nKind2 = static_cast<int32_t>(rewards.columnInt(3));
        item.m_nCount2 = static_cast<int32_t>(rewards.columnInt(4));
    }
    const int64_t today = ServerDay(now, zoneOffsetSeconds);
    SqliteStatement insert(db, "INSERT OR IGNORE INTO attendance(user_id) VALUES (?1)");
    if (!insert.bind(1, userId).run()) return result;
    SqliteStatement select(db, "SELECT steps, last_day FROM attendance WHERE user_id = ?1");
    if (!select.bind(1, userId).step()) return result;
    const int64_t steps = select.columnInt(0);
    // The second visit of a day is a success without a gift: kAttendanceShown tells the caller
    // that there is no new day to show.
    if (select.columnInt(1) == today) {
        result.outcome = Outcome::Done;
        result.days = kAttendanceShown;
        return result;
    }
    // steps counts the days attended, so a missed day does not reset the board. After the last
    // slot it wraps to the first: on a board of ten slots, 12 earlier days lead to slot 2.
    result.days = static_cast<int32_t>(steps % kAttendanceSlots);
    const _tagAttendItem& reward = result.items[static_cast<size_t>(result.days)];
    // Both halves of the reward must be stored before the day is marked. If the second one fails,
    // the caller's rollback also removes the first, and the player can try again.
    if (!GiftReward(db, userId, reward.m_nKind1, reward.m_nCount1, now) ||
        !GiftReward(db, userId, reward.m_nKind2, reward.m_nCount2, now))
        return result;
    SqliteStatement step(db, "UPDATE attendance SET steps = steps + 1, last_day = ?2 WHERE user_id = ?1");
    if (!step.bind(1, userId).bind(2, today).run() || db.changes() != 1) return result;
    result.outcome = Outcome::Done;
    return result;
}

// The day is part of the search, so a row left from an earlier day is not found and counts as 0
// charges.
int32_t FreeChargesToday(SqliteDatabase& db, int64_t userId, int64_t now, int64_t zoneOffsetSeconds) {
    SqliteStatement select(db, "SELECT used FROM free_charge WHERE user_id = ?1 AND day = ?2");
    return select.bind(1, userId).bind(2, ServerDay(now, zoneOffsetSeconds)).step()
               ? static_cast<int32_t>(select.columnInt(0))
               : 0;
}

// Checks the daily limit first (-1), then the player's wealth (-2), and after that records the use
// and pays. The used count is put in the answer before the tests, so a refusal carries it too.
ChargeResult FreeCharge(SqliteDatabase& db, int64_t userId, int64_t amount, int64_t now, int64_t zoneOffsetSeconds) {
    ChargeResult result;
    const std::optional<Holdings> holdings = ReadHoldings(db, userId);
    if (!holdings) return result;
    const int32_t used = FreeChargesToday(db, userId, now, zoneOffsetSeconds);
    result.answer.m_nUsed = used;
    if (used >= kFreeChargesPerDay) {
        result.outcome = Outcome::Refused;
        result.answer.m_nResult = -1;
        return result;
    }
    // Money in the bank counts as well; otherwise a player could deposit everything and qualify
    // for a charge.
    if (holdings->money + BankBalance(db, userId) >= kFreeChargeBelow) {
        result.outcome = Outcome::Refused;
        result.answer.m_nResult = -2;
        return result;
    }
    // used is already 0 when the stored row belongs to another day, so the first charge of a new
    // day overwrites the old row with today and 1.
    SqliteStatement upsert(db,
                           "INSERT INTO free_charge(user_id, day, used) VALUES (?1, ?2, ?3) "
                           "ON CONFLICT(user_id) DO UPDATE SET day = ?2, used = ?3");
    if (!upsert.bind(1, userId).bind(2, ServerDay(now, zoneOffsetSeconds)).bind(3, int64_t{used + 1}).run())
        return result;
    // The ledger reference is the number of the charge within the day, so the second one is
    // written as "2".
    if (!Applied(db, {userId, amount, 0, 0, "charge", std::to_string(used + 1)}, now)) return result;
    result.outcome = Outcome::Done;
    result.answer = _tagRetFreeCharge{1, used + 1, amount};
    return result;
}

// Every player's total money, in hand and in the bank: the list and the place read the same rows.
constexpr const char* kTotalMoneyRows =
    "SELECT a.user_id, a.money + COALESCE(b.balance, 0) AS value, a.money, a.nickname FROM account a "
    "LEFT JOIN bank b ON b.user_id = a.user_id";

// Finds one player's place without reading out the whole list. With totals of 500 for id 3, 500
// for id 7 and 200 for id 9, the player with id 7 has one player ahead and gets place 2. The tie
// rule must stay the same as in ComputeRanking, or the two places would differ. The result is 0
// for an unknown user.
int32_t TotalMoneyPlace(SqliteDatabase& db, int64_t userId) {
    // The players before this one in the ranking's order: more money, or as much and a lower id.
    const std::string sql = std::string("WITH total AS (") + kTotalMoneyRows +
                            ") SELECT 1 + (SELECT COUNT(*) FROM total t WHERE t.value > me.value OR "
                            "(t.value = me.value AND t.user_id < me.user_id)) FROM total me WHERE me.user_id = ?1";
    SqliteStatement place(db, sql.c_str());
    if (!place.bind(1, userId).step()) return 0;
    return static_cast<int32_t>(place.columnInt(0));
}

// Chooses one of three queries that return the same four columns, so a single loop can read them.
// Ties go to the lower user id, which keeps the order stable between calls.
std::optional<Ranking> ComputeRanking(SqliteDatabase& db, RankingMeasure measure, bool weekly, int64_t userId,
                                      int64_t now, int64_t zoneOffsetSeconds) {
    std::string sql;
    if (measure == RankingMeasure::Money && !weekly) {
        sql = std::string(kTotalMoneyRows) + " ORDER BY value DESC, a.user_id";
    } else if (measure == RankingMeasure::Money) {
        // Sums the ledger lines whose reason starts with "game.", so bank moves, charges, grants
        // and roulette do not count toward the week. Players without such a line are absent, and a
        // player who lost more than they won has a negative value.
        sql =
            "SELECT a.user_id, SUM(l.delta_money) AS value, a.money, a.nickname FROM money_ledger l "
            "JOIN account a ON a.user_id = l.user_id WHERE l.reason LIKE 'game.%' AND l.at >= ?1 "
            "GROUP BY a.user_id ORDER BY value DESC, a.user_id";
    } else {
        // Serves both the weekly and the total list of likes; the bound start time makes the
        // difference.
        sql =
            "SELECT a.user_id, SUM(k.amount) AS value, a.money, a.nickname FROM likes k "
            "JOIN account a ON a.user_id = k.target_id WHERE k.at >= ?1 "
            "GROUP BY a.user_id ORDER BY value DESC, a.user_id";
    }
    SqliteStatement select(db, sql.c_str());
    if (!select.valid()) return std::nullopt;
    // The total money query has no parameter, so nothing is bound for it. The total likes list
    // binds the smallest 64-bit number, which lets every row through.
    if (weekly || measure == RankingMeasure::Likes)
        select.bind(1, weekly ? ServerWeekStart(now, zoneOffsetSeconds) : std::numeric_limits<int64_t>::min());
    Ranking ranking;
    int32_t place = 0;
    // Reads on after the list is full, because the player's own place may lie far below the rows
    // that are kept.
    while (select.step()) {
        ++place;
        RankedRow row{select.columnInt(0), select.columnInt(1), select.columnInt(2), select.columnText(3)};
        if (row.userId == userId) {
            ranking.ownPlace = place;
            ranking.ownValue = row.value;
        }
        // The row is moved away here, so its user id and value have to be used before this line.
        if (ranking.top.size() < static_cast<size_t>(kRankingRows)) ranking.top.push_back(std::move(row));
    }
    return ranking;
}

// Tickets and lucky-dip points have no field in LedgerChange and take their own paths; points are
// changed without a ledger line. A negative amount takes away, and a result outside the allowed
// range or an unknown word returns false.
bool GrantForTrying(SqliteDatabase& db, int64_t userId, const std::string& what, int64_t amount, int64_t now) {
    if (what == "tickets") return ApplyTickets(db, userId, amount, "grant", "moonpine-server", now);
    if (what == "points") {
        // The limits are part of the UPDATE: taking 5 from a player with 3 points would give -2,
        // so no row changes and the grant fails.
        SqliteStatement update(db,
                               "UPDATE account SET lucky_dip_points = lucky_dip_points + ?2 WHERE user_id = ?1 "
                               "AND lucky_dip_points + ?2 BETWEEN 0 AND 2147483647");
        return update.bind(1, userId).bind(2, amount).run() && db.changes() == 1;
    }
    LedgerChange change{userId, 0, 0, 0, "grant", "moonpine-server"};
    if (what == "money")
        change.money = amount;
    else if (what == "gold")
        change.gold = amount;
    else if (what == "hearts")
        change.hearts = amount;
    else
        return false;
    return Applied(db, change, now);
}

}  // namespace devserver
