// The offer wall's reward on the social server: 1047 is granted only against a credit the
// offer wall's side recorded, once, for exactly those points and the account that earned it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "net/MessageCatalogue.h"
#include "server/MoneyLedger.h"
#include "server/OfferWall.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// The demo account logs in on the game connection, while claims travel on a separate social
// connection. Credits are recorded through an OfferWall of the test's own, built on the running
// server's account store, so the server finds them without being told.
class OfferWallServerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        demo = server().demoAccount().userId;
        game = std::make_unique<WireClient>(gamePort());
        social = std::make_unique<WireClient>(socialPort());
        offerWall = std::make_unique<devserver::OfferWall>(server().accounts());
        ASSERT_EQ(login(*game, kDemoEmail, kDemoPassword).result, 1);
    }

    // 2047's {result, points}, or {-1, -1} when no answer came.
    std::pair<int32_t, int32_t> claim(int64_t ownId, int64_t points) {
        // The answer must be exactly two 32-bit numbers. Silence and a body of another size both
        // become {-1, -1}, which keeps them apart from an answered refusal, {0, 0}.
        std::optional<harness::WireFrame> answer =
            social->request(FN_CS_REQ_OFFERWALL_REWARD, harness::Body().i64(ownId).i64(points), FN_SC_ACK_REFRESH, 1s);
        if (!answer || answer->body.size() != 8) return {-1, -1};
        return {harness::I32At(answer->body, 0), harness::I32At(answer->body, 4)};
    }
    // The account is dereferenced unchecked, so the id must exist.
    int64_t money(int64_t userId) { return server().accounts().findById(userId)->money; }
    void credit(const std::string& email, int64_t points) {
        std::string error;
        ASSERT_TRUE(offerWall->addCredit(email, points, error)) << error;
    }

    // The ledger rows of an account, the newest last.
    std::vector<devserver::LedgerRow> ledger(int64_t userId) {
        std::vector<devserver::LedgerRow> rows;
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            rows = devserver::MoneyLedger::Rows(db, userId);
            return true;
        });
        return rows;
    }

    std::unique_ptr<WireClient> game, social;
    std::unique_ptr<devserver::OfferWall> offerWall;
    int64_t demo = 0;
};

TEST_F(OfferWallServerTest, WithoutACreditNothingIsGranted) {
    const int64_t before = money(demo);
    // A refusal here is still answered, with {0, 0}.
    EXPECT_EQ(claim(demo, 5), std::make_pair(0, 0));
    EXPECT_EQ(money(demo), before);
    EXPECT_TRUE(ledger(demo).empty());
}

TEST_F(OfferWallServerTest, AMatchingCreditIsGrantedOnceWithItsLedgerRow) {
    credit(kDemoEmail, 5);
    const int64_t before = money(demo);
    EXPECT_EQ(claim(demo, 5), std::make_pair(1, 5));
    // One point is worth 10000 money, so 5 points add 50000.
    EXPECT_EQ(money(demo), before + 50000);
    EXPECT_EQ(claim(demo, 5), std::make_pair(0, 0)) << "a credit is claimed once";
    EXPECT_EQ(money(demo), before + 50000);
    EXPECT_EQ(offerWall->openCredits(demo), 0);
    // The refused second claim must not leave a row either, hence exactly one.
    const std::vector<devserver::LedgerRow> rows = ledger(demo);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].delta.money, 50000);
    EXPECT_EQ(rows[0].reason, "offerwall.reward");
}

TEST_F(OfferWallServerTest, MorePointsThanCreditedAreRefusedAndTheCreditWaits) {
    credit(kDemoEmail, 3);
    const int64_t before = money(demo);
    // More than the credit, zero, a negative number, and 2^32 + 3. The last has 3 in its low 32
    // bits, so it would match the credit if the server cut the points to 32 bits.
    const int64_t asked[] = {5, 0, -3, 4294967299LL};
    for (int64_t points : asked) { EXPECT_EQ(claim(demo, points), std::make_pair(0, 0)) << points; }
    EXPECT_EQ(money(demo), before);
    // None of the refused claims used the credit up, so the exact claim below still succeeds.
    EXPECT_EQ(offerWall->openCredits(demo), 1);
    EXPECT_EQ(claim(demo, 3), std::make_pair(1, 3));
    EXPECT_EQ(money(demo), before + 30000);
}

TEST_F(OfferWallServerTest, AClaimForAnotherIdIsRefusedAndItsCreditKept) {
    const int64_t other = addAccount("other@moonpine.local", "secret1", "다른사람");
    credit("other@moonpine.local", 5);
    EXPECT_EQ(claim(demo, 1), std::make_pair(0, 0));  // binds the connection to the demo account
    // Read after the binding claim, so that only the claim for the other account lies between the
    // two readings.
    const int64_t before = money(other);
    // Here no answer comes at all, unlike a claim without a credit. The other account does hold a
    // matching credit of 5, so the id alone is the reason.
    EXPECT_EQ(claim(other, 5), std::make_pair(-1, -1)) << "the connection speaks for the demo account only";
    EXPECT_EQ(money(other), before);
    EXPECT_EQ(offerWall->openCredits(other), 1);
}

TEST_F(OfferWallServerTest, TheCommandLineRecordsACreditTheServerGrants) {
    // A second process writes the credit while the test's server is running. The path is quoted
    // for the shell, and error output joins the pipe so that a failure's first line can be shown
    // below.
    const std::string command = std::string(MOONPINE_SERVER_BINARY) + " --db '" + databasePath() +
                                "' --offerwall-credit " + kDemoEmail + " 7 2>&1";
    FILE* program = popen(command.c_str(), "r");
    ASSERT_NE(program, nullptr);
    // Zeroed, so the failure message prints an empty text if the program wrote nothing.
    char line[256] = {};
    // Read before pclose, which ends the stream, waits for the program and returns its exit
    // status.
    const bool printed = std::fgets(line, sizeof line, program) != nullptr;
    EXPECT_EQ(pclose(program), 0) << line;
    EXPECT_TRUE(printed);
    // The running server grants a credit that it did not record itself.
    EXPECT_EQ(claim(demo, 7), std::make_pair(1, 7));

    // An unknown account must make the program exit with an error. Its output is discarded because
    // only the status counts.
    const std::string bad = std::string(MOONPINE_SERVER_BINARY) + " --db '" + databasePath() +
                            "' --offerwall-credit nobody@moonpine.local 7 >/dev/null 2>&1";
    EXPECT_NE(std::system(bad.c_str()), 0) << "no such account";
}

}  // namespace
}  // namespace servertest
