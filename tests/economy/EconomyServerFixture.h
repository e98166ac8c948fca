#pragma once
// The economy's server tests: the lobby fixture's players and clock, and what an account holds
// in the economy's tables, read straight from the database.
#include <string>

#include "tests/server/LobbyFixture.h"

namespace servertest {

struct Holdings {
    int64_t money = 0;
    int64_t gold = 0;
    int64_t hearts = 0;
    int64_t balance = 0;
    int64_t tickets = 0;
    int64_t points = 0;
    int64_t ledgerRows = 0;
    int64_t gifts = 0;
    int64_t spins = 0;
    bool operator==(const Holdings& other) const;
};
std::ostream& operator<<(std::ostream& out, const Holdings& holdings);

class EconomyTest : public LobbyTest {
public:
    // 00:00 of the next server day (Korea time) after the fixture's clock.
    int64_t nextServerMidnight() const;

    Holdings holdings(int64_t userId);
    // One value of the database (the first column of the first row; 0 when none).
    int64_t scalar(const std::string& sql, int64_t userId);
    void exec(const std::string& sql, int64_t userId, int64_t value = 0);
    void setGold(int64_t userId, int64_t gold) {
        exec("UPDATE account SET gold = ?2 WHERE user_id = ?1", userId, gold);
    }
    void setPoints(int64_t userId, int64_t points) {
        exec("UPDATE account SET lucky_dip_points = ?2 WHERE user_id = ?1", userId, points);
    }
    void setBalance(int64_t userId, int64_t balance) {
        exec("INSERT INTO bank(user_id, balance) VALUES (?1, ?2) ON CONFLICT(user_id) DO UPDATE SET balance = ?2",
             userId, balance);
    }
    void setTickets(int64_t userId, int64_t tickets) {
        exec("INSERT INTO roulette(user_id, tickets) VALUES (?1, ?2) ON CONFLICT(user_id) DO UPDATE SET tickets = ?2",
             userId, tickets);
    }
    void setGamesInARow(int64_t userId, int64_t games) {
        exec(
            "INSERT INTO game_streak(user_id, room_id, games, updated_at) VALUES (?1, 1, ?2, 0) "
            "ON CONFLICT(user_id) DO UPDATE SET games = ?2",
            userId, games);
    }

    // A social request with the own id (and more fields), answered by `answerId`.
    std::optional<harness::Bytes> social(Player& player, int32_t id, const harness::Bytes& body, int32_t answerId);
    std::optional<harness::Bytes> game(Player& player, int32_t id, const harness::Bytes& body, int32_t answerId);
};

}  // namespace servertest
