// The kept economy script (tests/desktop/scripts/economy.txt) in the desktop program's window
// under Xvfb against a development server in this process: the demo account, with a roulette
// ticket and five lucky-dip points, opens each popup of the lobby's economy; each is
// photographed into screenshots/ of the build folder.
#include <gtest/gtest.h>

#include "DesktopScriptFixture.h"
#include "server/EconomyStore.h"

namespace desktoptest {
namespace {

class DesktopEconomyTest : public DesktopScriptTest {};

TEST_F(DesktopEconomyTest, TheScriptOpensEveryEconomyPopupAndPhotographsIt) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    const int64_t demo = server().demoAccount().userId;
    ASSERT_TRUE(server().accounts().transact([&](devserver::SqliteDatabase& db) {
        return devserver::GrantForTrying(db, demo, "tickets", 1, 0) &&
               devserver::GrantForTrying(db, demo, "points", 5, 0);
    }));
    const ProgramResult run = runKeptScript("economy.txt", 240);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    expectPicturesDrawn(run, {"economy-attendance.png", "economy-charge.png", "economy-roulette.png",
                              "economy-luckydip.png", "economy-ranking.png"});
    // The spin and the dip went through the server.
    int64_t spins = -1;
    int64_t points = -1;
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement count(db, "SELECT COUNT(*) FROM roulette_spin WHERE user_id = ?1");
        if (count.bind(1, demo).step()) spins = count.columnInt(0);
        devserver::SqliteStatement left(db, "SELECT lucky_dip_points FROM account WHERE user_id = ?1");
        if (left.bind(1, demo).step()) points = left.columnInt(0);
        return true;
    });
    EXPECT_EQ(spins, 1) << run.err;
    EXPECT_EQ(points, 0) << run.err;
}

}  // namespace
}  // namespace desktoptest
