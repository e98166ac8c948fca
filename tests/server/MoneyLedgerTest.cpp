// The money ledger: every change of money, gold and hearts is a conditional update with one
// ledger row in the caller's transaction; a refused change or a rolled-back transaction
// leaves neither the account nor the ledger changed.
#include "server/MoneyLedger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/AccountStore.h"
#include "server/PasswordHash.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using devserver::LedgerBalance;
using devserver::LedgerChange;
using devserver::MoneyLedger;
using devserver::SqliteDatabase;

// Each test starts with a new store holding one account with money 1000, gold 5 and hearts 3. The
// helpers apply(), balance() and rows() each run a transaction of their own, so what balance() and
// rows() return is what earlier transactions left committed.
class MoneyLedgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(devserver::InitPasswordHashing());
        std::string error;
        ASSERT_TRUE(store.open(folder.file("accounts.db"), error)) << error;
        ASSERT_EQ(store.addAccount({"ledger@moonpine.local", "pw", "장부", 0}, &userId,
                                   devserver::AccountDefaults{1000, 5, 3}),
                  devserver::AddAccountResult::Added);
    }
    MoneyLedger::Result apply(const LedgerChange& change) {
        // Stays Failed if the store never gets to run the work below.
        MoneyLedger::Result result = MoneyLedger::Result::Failed;
        store.transact([&](SqliteDatabase& db) {
            result = MoneyLedger::Apply(db, change, 1700000000);
            // Only Applied commits. A Refused result rolls the transaction back, yet still reaches
            // the caller because result lives outside it.
            return result == MoneyLedger::Result::Applied;
        });
        return result;
    }
    LedgerBalance balance() {
        LedgerBalance b;
        store.transact([&](SqliteDatabase& db) {
            // The balance is dereferenced unchecked, so userId must name an existing account.
            b = *MoneyLedger::Balance(db, userId);
            return true;
        });
        return b;
    }
    std::vector<devserver::LedgerRow> rows() {
        std::vector<devserver::LedgerRow> out;
        store.transact([&](SqliteDatabase& db) {
            out = MoneyLedger::Rows(db, userId);
            return true;
        });
        return out;
    }
    // Declared before the store, so the store is destroyed first, while the folder with its
    // database file still exists.
    TempDir folder;
    devserver::AccountStore store;
    int64_t userId = 0;
};

TEST_F(MoneyLedgerTest, AnAppliedChangeMovesTheAccountAndWritesOneRow) {
    ASSERT_EQ(apply({userId, -400, 2, -1, "test.buy", "r1"}), MoneyLedger::Result::Applied);
    ASSERT_EQ(apply({userId, 150, -7, 0, "test.sell", ""}), MoneyLedger::Result::Applied);
    // Money 1000 - 400 + 150 = 750, gold 5 + 2 - 7 = 0, hearts 3 - 1 = 2. Gold shows that reaching
    // exactly zero is allowed.
    const LedgerBalance now = balance();
    EXPECT_EQ(now.money, 750);
    EXPECT_EQ(now.gold, 0);
    EXPECT_EQ(now.hearts, 2);
    const auto written = rows();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0].reason, "test.buy");
    EXPECT_EQ(written[0].ref, "r1");
    EXPECT_EQ(written[0].delta.money, -400);
    // The row keeps the balance right after its own change, 1000 - 400, not the final 750. Rows
    // come oldest first.
    EXPECT_EQ(written[0].after.money, 600);
    EXPECT_EQ(written[1].after.gold, 0);
    LedgerBalance sums;
    store.transact([&](SqliteDatabase& db) {
        sums = MoneyLedger::Sums(db, userId);
        return true;
    });
    // The sums cover the ledger rows alone: -400 + 150 = -250. The opening 1000 has no row, so
    // balance and sum differ by exactly that amount.
    EXPECT_EQ(sums.money, -250);
    EXPECT_EQ(sums.gold, -5);
    EXPECT_EQ(sums.hearts, -1);
}

TEST_F(MoneyLedgerTest, AChangeOutOfRangeChangesNothing) {
    // The first three cases go one unit below zero from 1000, 5 and 3. The gold case adds
    // 2147483647 to 5, which no longer fits a signed 32-bit number.
    struct Case {
        const char* what;
        LedgerChange change;
    } cases[] = {
        {"money below zero", {userId, -1001, 0, 0, "x", ""}},
        {"gold below zero", {userId, 0, -6, 0, "x", ""}},
        {"hearts below zero", {userId, 0, 0, -4, "x", ""}},
        {"gold past 32 bits", {userId, 0, 2147483647, 0, "x", ""}},
        {"money past 64 bits", {userId, (int64_t{1} << 60) + 1, 0, 0, "x", ""}},
        {"no such account", {userId + 1, 1, 0, 0, "x", ""}},
    };
    // The cases share one account, so each relies on the refusals before it having left 1000, 5
    // and 3 in place.
    for (const Case& c : cases) EXPECT_EQ(apply(c.change), MoneyLedger::Result::Refused) << c.what;
    const LedgerBalance now = balance();
    EXPECT_EQ(now.money, 1000);
    EXPECT_EQ(now.gold, 5);
    EXPECT_EQ(now.hearts, 3);
    EXPECT_TRUE(rows().empty());
}

TEST_F(MoneyLedgerTest, ATransactionThatFailsLaterRollsTheChangeBack) {
    const bool committed = store.transact([&](SqliteDatabase& db) {
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which this lambda
        // returning bool cannot do.
        EXPECT_EQ(MoneyLedger::Apply(db, {userId, 500, 1, 0, "x", ""}, 1), MoneyLedger::Result::Applied);
        return false;  // a later step of the same change failed
    });
    EXPECT_FALSE(committed);
    EXPECT_EQ(balance().money, 1000);
    EXPECT_TRUE(rows().empty());
}

TEST_F(MoneyLedgerTest, TransactionsFromManyThreadsAtOnceFailAloneAndCommitTheRest) {
    // Many callers at once: the store runs their work together, each in its own savepoint.
    // The ones that fail after their change leave nothing; every other change is kept once.
    constexpr int kThreads = 8;
    constexpr int kEach = 40;
    std::atomic<int> committed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The rest is captured by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // t * kEach + i gives each call its own number from 0 to 319. Those divisible by 7
                // fail, 46 in all, spread over the threads.
                const bool fails = (t * kEach + i) % 7 == 0;
                const bool done = store.transact([&](SqliteDatabase& db) {
                    // The change is applied before fails is looked at, so a failing call has real
                    // work to undo.
                    const bool applied =
                        MoneyLedger::Apply(db, {userId, 10, 0, 0, "x", ""}, 1) == MoneyLedger::Result::Applied;
                    return applied && !fails;
                });
                EXPECT_EQ(done, !fails);
                if (done) ++committed;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    int expected = 0;
    // Counts the same numbers without threads: 320 - 46 = 274 commits, so the money ends at 1000 +
    // 2740 = 3740.
    for (int n = 0; n < kThreads * kEach; ++n) expected += n % 7 != 0;
    EXPECT_EQ(committed.load(), expected);
    EXPECT_EQ(balance().money, 1000 + 10 * expected);
    EXPECT_EQ(rows().size(), static_cast<size_t>(expected));
}

}  // namespace
}  // namespace servertest
