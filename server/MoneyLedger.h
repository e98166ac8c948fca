#pragma once
// The one way money, gold and hearts of an account change on the server: a conditional update
// of the account row together with one row of the `money_ledger` table, inside the caller's
// transaction (AccountStore::transact). A change that would take any of the three below zero
// (or gold or hearts past the 32-bit range the client reads) changes nothing. The ledger's
// sums over an account are therefore every change ever made to it through here.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/SqliteStatement.h"

namespace devserver {

struct LedgerChange {
    int64_t userId = 0;
    int64_t money = 0;  // deltas; 0 leaves the value as it is
    int64_t gold = 0;
    int64_t hearts = 0;
    std::string reason;  // what moved it, e.g. "lowhigh.stake"
    std::string ref;     // the mover's own reference (a game id, a request), may be empty
};

struct LedgerBalance {
    int64_t money = 0;
    int64_t gold = 0;
    int64_t hearts = 0;
};

struct LedgerRow {
    int64_t id = 0;
    int64_t userId = 0;
    LedgerBalance delta;
    LedgerBalance after;
    std::string reason;
    std::string ref;
    int64_t at = 0;
};

class MoneyLedger {
public:
    enum class Result {
        Applied,
        Refused,  // the account is missing, or a value would leave its range: nothing changed
        Failed,   // the database failed: the caller rolls its transaction back
    };

    // Creates the table and its index when missing (the account store calls it when it opens).
    static bool CreateTable(SqliteDatabase& db);

    // Inside a transaction: moves the deltas onto the account and writes the ledger row.
    static Result Apply(SqliteDatabase& db, const LedgerChange& change, int64_t now);

    // The sums of every ledger row of the account.
    static LedgerBalance Sums(SqliteDatabase& db, int64_t userId);
    // The account's money, gold and hearts as stored now (nullopt when it does not exist).
    static std::optional<LedgerBalance> Balance(SqliteDatabase& db, int64_t userId);
    // The account's rows with an id above `afterId`, oldest first (all of them for 0).
    static std::vector<LedgerRow> Rows(SqliteDatabase& db, int64_t userId, int64_t afterId = 0);
};

}  // namespace devserver
