#pragma once
// The lobby economy's tables and its operations: the bank, roulette tickets and spins, the
// lucky dip, the attendance board, the free charge and the rankings. Every operation runs
// inside the caller's transaction (AccountStore::transact): it checks first and changes only
// what its checks allow, money, gold and hearts through MoneyLedger, tickets with a ledger row
// of their own. An operation that refuses changes nothing.
//
// Days and weeks are the server's: a "server day" starts at 00:00 in the configured zone
// (Korea time by default), a week on Thursday 00:00 (the weekly lists close "Wednesday 24:00").
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rules/Economy.h"
#include "server/SqliteStatement.h"

namespace devserver {

struct EconomySettings {
    // Seconds east of UTC of the zone the server's days are counted in.
    int64_t zoneOffsetSeconds = 9 * 3600;
    int64_t freeChargeAmount = 100000;
    // The chance of each sector, in sector order (any non-negative weights).
    std::array<int32_t, kRouletteSectors> normalWeights{0, 15, 8, 2, 10, 35, 5, 25};
    std::array<int32_t, kRouletteSectors> goldWeights{0, 35, 1, 10, 15, 10, 4, 25};
    // The chance of each lucky-dip value: hearts, gold, money, five values each as in the
    // decoy table.
    std::array<int32_t, 3 * kLuckyDipValues> luckyDipWeights{30, 20, 8, 4, 2, 30, 16, 8, 4, 1, 30, 12, 6, 2, 1};
    // 0: seeded once per start from the system.
    uint64_t seed = 0;
};

// The server day of epoch second `now` (days since 1970-01-01 in the zone), and its week
// (weeks since Thursday 1970-01-01, which was a Thursday).
int64_t ServerDay(int64_t now, int64_t zoneOffsetSeconds);
int64_t ServerWeek(int64_t now, int64_t zoneOffsetSeconds);
// The epoch second at which the week of `now` began.
int64_t ServerWeekStart(int64_t now, int64_t zoneOffsetSeconds);

// Creates the economy's tables when missing (and the ledger's ticket column).
bool CreateEconomyTables(SqliteDatabase& db);

// A ticket change with its ledger row (the account's money, gold and hearts as they stand).
bool ApplyTickets(SqliteDatabase& db, int64_t userId, int64_t delta, const std::string& reason, const std::string& ref,
                  int64_t now);

int64_t BankBalance(SqliteDatabase& db, int64_t userId);

enum class Outcome { Done, Refused, Failed };

struct BankAnswer {
    Outcome outcome = Outcome::Failed;
    int32_t result = 0;  // 1 done, 2 amount, 3 gold
    const char* why = "";
};
BankAnswer Deposit(SqliteDatabase& db, int64_t userId, int64_t amount, int64_t now);
BankAnswer Withdraw(SqliteDatabase& db, int64_t userId, int64_t amount, int64_t now);

int32_t RouletteTickets(SqliteDatabase& db, int64_t userId);
// 10032: a ticket when the player's games in a row reached what today's tickets need.
struct TicketClaim {
    Outcome outcome = Outcome::Failed;
    int32_t games = 0;   // the server's count
    int32_t needed = 0;  // what today's tickets need
};
TicketClaim ClaimTicket(SqliteDatabase& db, int64_t userId, int64_t now, int64_t zoneOffsetSeconds);
// The games a ticket needs after `ticketsToday` tickets of the day: 5, 10, 15, 20.
int32_t GamesForTicket(int32_t ticketsToday);

struct SpinResult {
    Outcome outcome = Outcome::Failed;
    int sector = -1;
    RoulettePrize prize{};
    int64_t spinId = 0;
    const char* why = "";
};
// 10033: `kind` 0 normal (a ticket), 1 gold (6 gold); `sector` drawn by the caller.
SpinResult Spin(SqliteDatabase& db, int64_t userId, int kind, int sector, bool goldEnabled, int64_t now,
                std::mt19937_64& random);

struct LuckyDipResult {
    Outcome outcome = Outcome::Failed;
    int32_t kind = 0;
    int32_t amount = 0;
};
// 1042: five points for the prize at `valueIndex` (0..14) of the decoy table.
LuckyDipResult OpenLuckyDip(SqliteDatabase& db, int64_t userId, int valueIndex, int64_t now);

struct AttendanceResult {
    Outcome outcome = Outcome::Failed;
    int32_t days = 0;
    std::array<_tagAttendItem, kAttendanceSlots> items{};
};
// 1071: today's step with its presents, or days 1000 when today was recorded already.
AttendanceResult CheckAttendance(SqliteDatabase& db, int64_t userId, int64_t now, int64_t zoneOffsetSeconds);

struct ChargeResult {
    Outcome outcome = Outcome::Failed;
    _tagRetFreeCharge answer{};
};
ChargeResult FreeCharge(SqliteDatabase& db, int64_t userId, int64_t amount, int64_t now, int64_t zoneOffsetSeconds);
// Free charges used on the server day of `now`.
int32_t FreeChargesToday(SqliteDatabase& db, int64_t userId, int64_t now, int64_t zoneOffsetSeconds);

// A ranking: the rows in order, the own place (0 outside) and value.
struct RankedRow {
    int64_t userId = 0;
    int64_t value = 0;
    int64_t money = 0;     // money in hand, for the rank icon
    std::string nickname;  // UTF-8
};
struct Ranking {
    std::vector<RankedRow> top;  // at most kRankingRows
    int32_t ownPlace = 0;
    int64_t ownValue = 0;
};
enum class RankingMeasure { Money, Likes };
// The player's place in the total money ranking (in hand and in the bank, ties in the list's
// order by id); 0 for an unknown player.
int32_t TotalMoneyPlace(SqliteDatabase& db, int64_t userId);
std::optional<Ranking> ComputeRanking(SqliteDatabase& db, RankingMeasure measure, bool weekly, int64_t userId,
                                      int64_t now, int64_t zoneOffsetSeconds);

// The moonpine-server command: adds to an account's tickets, gold, money, hearts or
// lucky-dip points. False when the account is missing or a value would leave its range.
bool GrantForTrying(SqliteDatabase& db, int64_t userId, const std::string& what, int64_t amount, int64_t now);

}  // namespace devserver
