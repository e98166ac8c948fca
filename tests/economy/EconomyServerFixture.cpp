/*
 * Reads and changes a player's economy directly in the server's database and exchanges single
 * requests with the server, so that a test can compare an answer with what was stored. exec()
 * prepares a state, social() or game() sends one request and waits for its answer, and holdings()
 * takes the snapshot to compare. The snapshot is built from separate transactions through
 * scalar(), so it is consistent only while nothing else changes the account. A missing social
 * connection is opened on first use; the game connection must exist already.
 */
#include "tests/economy/EconomyServerFixture.h"

#include <ostream>

#include "server/SqliteStatement.h"

namespace servertest {

// A field missing here would escape the tests that expect a refusal to change nothing.
bool Holdings::operator==(const Holdings& o) const {
    return money == o.money && gold == o.gold && hearts == o.hearts && balance == o.balance && tickets == o.tickets &&
           points == o.points && ledgerRows == o.ledgerRows && gifts == o.gifts && spins == o.spins;
}

std::ostream& operator<<(std::ostream& out, const Holdings& h) {
    return out << "{money " << h.money << ", gold " << h.gold << ", hearts " << h.hearts << ", balance " << h.balance
               << ", tickets " << h.tickets << ", points " << h.points << ", ledger rows " << h.ledgerRows << ", gifts "
               << h.gifts << ", spins " << h.spins << "}";
}

int64_t EconomyTest::nextServerMidnight() const {
    constexpr int64_t day = 24 * 3600;
    // The clock is moved to UTC+9, cut to whole days, raised by one and moved back. Exactly at
    // midnight the result is the following midnight, a full day later.
    const int64_t local = now() + 9 * 3600;
    return (local / day + 1) * day - 9 * 3600;
}

int64_t EconomyTest::scalar(const std::string& sql, int64_t userId) {
    int64_t value = 0;
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement select(db, sql.c_str());
        // Without a row the value stays 0, so a player who never used the bank has a balance of 0.
        // A failed query looks the same.
        if (select.bind(1, userId).step()) value = select.columnInt(0);
        return true;
    });
    return value;
}

void EconomyTest::exec(const std::string& sql, int64_t userId, int64_t value) {
    const bool done = server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement statement(db, sql.c_str());
        statement.bind(1, userId);
        // The second value is bound only when the statement has a place for it.
        if (sql.find("?2") != std::string::npos) statement.bind(2, value);
        return statement.run();
    });
    // Leaves this function alone; the calling test runs on, marked as failed.
    ASSERT_TRUE(done) << sql;
}

Holdings EconomyTest::holdings(int64_t userId) {
    Holdings h;
    h.money = scalar("SELECT money FROM account WHERE user_id = ?1", userId);
    h.gold = scalar("SELECT gold FROM account WHERE user_id = ?1", userId);
    h.hearts = scalar("SELECT hearts FROM account WHERE user_id = ?1", userId);
    h.points = scalar("SELECT lucky_dip_points FROM account WHERE user_id = ?1", userId);
    h.balance = scalar("SELECT balance FROM bank WHERE user_id = ?1", userId);
    h.tickets = scalar("SELECT tickets FROM roulette WHERE user_id = ?1", userId);
    h.ledgerRows = scalar("SELECT COUNT(*) FROM money_ledger WHERE user_id = ?1", userId);
    h.gifts = scalar("SELECT COUNT(*) FROM gift WHERE owner_id = ?1", userId);
    h.spins = scalar("SELECT COUNT(*) FROM roulette_spin WHERE user_id = ?1", userId);
    return h;
}

std::optional<harness::Bytes> EconomyTest::social(Player& player, int32_t id, const harness::Bytes& body,
                                                  int32_t answerId) {
    if (!player.social) player.social = std::make_unique<WireClient>(socialPort());
    if (!player.social->send(id, body)) return std::nullopt;
    return expect(*player.social, answerId);
}

std::optional<harness::Bytes> EconomyTest::game(Player& player, int32_t id, const harness::Bytes& body,
                                                int32_t answerId) {
    if (!player.game->send(id, body)) return std::nullopt;
    return expect(*player.game, answerId);
}

}  // namespace servertest
