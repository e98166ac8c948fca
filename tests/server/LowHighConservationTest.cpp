// Twenty thousand high-low rounds on fixed seeds with a random mixed strategy: right and wrong
// guesses, stops, retries at the right and at made-up prices, give-ups, dropped connections,
// repeated reports and claims that break the record. After every round the account holds
// exactly its start plus the ledger's sums, and at the end every staked game was paid once by
// an amount of the form bet x 2^wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

#include "tests/server/LowHighFixture.h"

namespace servertest {
namespace {

constexpr int kRounds = 20000;

// What the client holds of a game: the list, the eight laid-out cards, the next card a retry
// deals and the wins; slot 7 - wins is the one presented.
struct ClientGame {
    std::vector<int32_t> list;
    std::array<int32_t, 8> slots{};
    int next = 8;
    int wins = 0;
    explicit ClientGame(std::vector<int32_t> cards) : list(std::move(cards)) {
        std::copy(list.begin(), list.begin() + 8, slots.begin());
    }
    int32_t presented() const { return slots[static_cast<size_t>(7 - wins)]; }
    void replaceLost() { slots[static_cast<size_t>(7 - wins)] = list[static_cast<size_t>(next++)]; }
};

bool IsPermutation(std::vector<int32_t> cards) {
    std::sort(cards.begin(), cards.end());
    for (int32_t i = 0; i < 48; ++i)
        if (cards.size() != 48 || cards[static_cast<size_t>(i)] != i) return false;
    return true;
}

int64_t PriceOf(int64_t bet, int wins) {
    const int64_t pot = bet << wins;
    if (bet == 1000000) return pot > 7999999 ? 3 : 1;
    if (bet == 5000000) return pot > 39999999 ? 5 : 3;
    if (pot > 319999999) return 20;
    if (pot > 79999999) return 10;
    if (pot > 19999999) return 5;
    return pot > 9999999 ? 3 : 1;
}

TEST_F(LowHighServerTest, ConservationOverTwentyThousandMixedRounds) {
    const int64_t startMoney = 2000000000000LL;
    const int32_t startGold = 2000000;
    LowHighPlayer* player = &newPlayer(startMoney, startGold);
    const int64_t userId = player->userId();
    std::mt19937_64 random(18);
    const auto chance = [&](double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; };
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint64_t>(n)); };

    int64_t money = startMoney;  // what the client was told
    int64_t gold = startGold;
    // Every staked game's ledger rows, by the game's reference.
    struct GameRows {
        int stakes = 0;
        int settlements = 0;
        int64_t bet = 0;
        int64_t paid = 0;
    };
    std::map<std::string, GameRows> byGame;
    devserver::LedgerBalance sums;
    int64_t lastRow = 0;
    int honestCollects = 0, retries = 0, refusedRetries = 0, refusedClaims = 0, drops = 0, eights = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::vector<int32_t> cards = player->deal();
        ASSERT_TRUE(IsPermutation(cards));
        if (chance(0.02)) {  // asked again before staking: a new list, nothing moves
            cards = player->deal();
            ASSERT_TRUE(IsPermutation(cards));
        }
        if (chance(0.01)) {  // a bet that is not one of the three
            const LowHighAnswer refused = player->start(3000000);
            ASSERT_EQ(refused.result, 0);
            ASSERT_EQ(refused.value, money);
        }
        const int64_t bet = kLowHighBets[pick(3)];
        const LowHighAnswer started = player->start(bet);
        ASSERT_EQ(started.result, 1);
        money -= bet;
        ASSERT_EQ(started.value, money);

        ClientGame game(cards);
        bool ended = false;
        while (!ended) {
            if (chance(0.0006)) {  // the connection drops: the stake is lost
                player = &reconnect(*player);
                ++drops;
                break;
            }
            const bool high = chance(0.5);
            const bool right = (game.presented() >= 24) == high;
            if (right) {
                ++game.wins;
                const bool stop = game.wins == 8 || chance(0.3);
                if (!stop) continue;
                const int64_t pot = bet << game.wins;
                if (chance(0.03)) {  // a claim that breaks the record: never paid
                    const int how = pick(4);
                    const LowHighAnswer refused =
                        how == 0   ? player->finish(bet, game.wins, 1, pot + 1)
                        : how == 1 ? player->finish(bet == 1000000 ? 5000000 : 1000000, game.wins, 1, pot)
                        : how == 2 ? player->finish(bet, 9, 1, bet << 9)
                                   : player->finish(bet, game.wins, 3, pot);
                    ASSERT_EQ(refused.result, 0) << how;
                    ASSERT_EQ(refused.value, money);
                    ++refusedClaims;
                    ended = true;
                    break;
                }
                const LowHighAnswer paid = player->finish(bet, game.wins, 1, pot);
                ASSERT_EQ(paid.result, 1);
                money += pot;
                ASSERT_EQ(paid.value, money) << "honest play is paid what the client shows";
                ++honestCollects;
                eights += game.wins == 8;
                if (chance(0.02)) {  // the same report again
                    const LowHighAnswer again = player->finish(bet, game.wins, 1, pot);
                    ASSERT_EQ(again.result, 0);
                    ASSERT_EQ(again.value, money);
                }
                ended = true;
                break;
            }
            // A wrong guess.
            if (game.wins <= 4 && game.next <= 47 && chance(0.6)) {
                if (chance(0.04)) {  // a price of no table: refused, the game ends as lost
                    const int32_t madeUp[] = {0, 2, 4, 7, 20, -3};
                    const LowHighAnswer refused = player->retry(madeUp[pick(6)]);
                    ASSERT_EQ(refused.result, 0);
                    ASSERT_EQ(refused.value, gold);
                    ++refusedRetries;
                    ended = true;
                    break;
                }
                const int64_t price = PriceOf(bet, game.wins);
                const LowHighAnswer bought = player->retry(static_cast<int32_t>(price));
                ASSERT_EQ(bought.result, 1);
                gold -= price;
                ASSERT_EQ(bought.value, gold);
                game.replaceLost();
                ++retries;
                continue;
            }
            const LowHighAnswer givenUp = player->finish(bet, game.wins, 2, 0);
            ASSERT_EQ(givenUp.result, 1);
            ASSERT_EQ(givenUp.value, money);
            ended = true;
        }

        // The account is its start plus the ledger's sums (the rows added this round are read
        // and checked as they come), and what the client was told.
        devserver::LedgerBalance stored;
        std::vector<devserver::LedgerRow> added;
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            stored = *devserver::MoneyLedger::Balance(db, userId);
            added = devserver::MoneyLedger::Rows(db, userId, lastRow);
            return true;
        });
        for (const devserver::LedgerRow& row : added) {
            ASSERT_GE(row.after.money, 0);
            ASSERT_GE(row.after.gold, 0);
            sums.money += row.delta.money;
            sums.gold += row.delta.gold;
            lastRow = row.id;
            GameRows& g = byGame[row.ref];
            if (row.reason == "lowhigh.stake") {
                ++g.stakes;
                g.bet = -row.delta.money;
                ASSERT_EQ(row.delta.gold, 0);
            } else if (row.reason == "lowhigh.retry") {
                ASSERT_EQ(row.delta.money, 0);
                ASSERT_LT(row.delta.gold, 0);
            } else {
                ++g.settlements;
                g.paid += row.delta.money;
                ASSERT_EQ(row.delta.gold, 0);
            }
        }
        ASSERT_EQ(stored.money, startMoney + sums.money);
        ASSERT_EQ(stored.gold, startGold + sums.gold);
        ASSERT_EQ(stored.money, money);
        ASSERT_EQ(stored.gold, gold);
    }

    // Every staked game: one stake of one of the three bets, one settlement, paid 0 or
    // bet x 2^wins; and the ledger's own sums agree with the rows read.
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        const devserver::LedgerBalance total = devserver::MoneyLedger::Sums(db, userId);
        EXPECT_EQ(total.money, sums.money);
        EXPECT_EQ(total.gold, sums.gold);
        return true;
    });
    ASSERT_GE(byGame.size(), static_cast<size_t>(kRounds));
    for (const auto& [ref, g] : byGame) {
        ASSERT_EQ(g.stakes, 1) << ref;
        ASSERT_EQ(g.settlements, 1) << ref;
        ASSERT_TRUE(IsLowHighBet(g.bet)) << ref;
        bool ofForm = g.paid == 0;
        for (int wins = 0; wins <= 8; ++wins) ofForm = ofForm || g.paid == (g.bet << wins);
        ASSERT_TRUE(ofForm) << ref << " paid " << g.paid;
    }
    std::printf(
        "%d rounds: %d collected (%d after eight wins), %d retries, %d refused retries, %d refused claims, "
        "%d dropped connections\n",
        kRounds, honestCollects, eights, retries, refusedRetries, refusedClaims, drops);
    // The strategy reached every path many times.
    EXPECT_GT(honestCollects, 1000);
    EXPECT_GT(eights, 10);
    EXPECT_GT(retries, 1000);
    EXPECT_GT(refusedRetries, 50);
    EXPECT_GT(refusedClaims, 50);
    EXPECT_GT(drops, 10);
}

}  // namespace
}  // namespace servertest
