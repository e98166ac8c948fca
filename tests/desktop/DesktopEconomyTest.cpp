// The kept economy script (tests/desktop/scripts/economy.txt) in the desktop program's window
// under Xvfb against a development server in this process: the demo account, with a roulette
// ticket and five lucky-dip points, opens each popup of the lobby's economy; each is
// photographed into screenshots/ of the build folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "PngPicture.h"
#include "ProgramRun.h"
#include "server/DevServer.h"
#include "server/EconomyStore.h"
#include "tests/harness/common/Files.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {
namespace {

const std::string kProgram = MOONPINE_PROGRAM;
const std::string kScripts = MOONPINE_DESKTOP_SCRIPTS;

TEST(DesktopEconomyTest, TheScriptOpensEveryEconomyPopupAndPhotographsIt) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    const mp::test::TempDir folder;
    devserver::ServerSettings settings;
    settings.databasePath = folder.file("server.db");
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    settings.demoPassword = "moonpine";
    devserver::DevServer server(settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const int64_t demo = server.demoAccount().userId;
    ASSERT_TRUE(server.accounts().transact([&](devserver::SqliteDatabase& db) {
        return devserver::GrantForTrying(db, demo, "tickets", 1, 0) &&
               devserver::GrantForTrying(db, demo, "points", 5, 0);
    }));
    const devserver::ServerPorts ports = server.ports();
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    writeFile(folder.file("moonpine.conf"),
              "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                  "\nserver.social_port = " + std::to_string(ports.social) + "\nweb.url = " + web +
                  "\ncms.url = " + web + "\nimage.url = " + web + "\n");

    std::filesystem::create_directories("screenshots");
    const std::string shots = std::filesystem::absolute("screenshots").string();
    writeFile(folder.file("economy.txt"), ScriptWithShotsIn(mp::test::readFileText(kScripts + "/economy.txt"), shots));
    const ProgramResult run =
        runProgram("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--script", folder.file("economy.txt")},
                   {"MOONPINE_CONFIG=" + folder.file("moonpine.conf"), "MOONPINE_WRITABLE=" + folder.file("client"),
                    "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                   240);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* name : {"economy-attendance.png", "economy-charge.png", "economy-roulette.png",
                             "economy-luckydip.png", "economy-ranking.png"}) {
        PngPicture picture;
        ASSERT_TRUE(readPng(shots + "/" + name, &picture, &error)) << name << ": " << error;
        EXPECT_TRUE(NotBlank(picture)) << name;
    }
    // The spin and the dip went through the server.
    int64_t spins = -1;
    int64_t points = -1;
    server.accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement count(db, "SELECT COUNT(*) FROM roulette_spin WHERE user_id = ?1");
        if (count.bind(1, demo).step()) spins = count.columnInt(0);
        devserver::SqliteStatement left(db, "SELECT lucky_dip_points FROM account WHERE user_id = ?1");
        if (left.bind(1, demo).step()) points = left.columnInt(0);
        return true;
    });
    EXPECT_EQ(spins, 1) << run.err;
    EXPECT_EQ(points, 0) << run.err;
    server.stop();
}

}  // namespace
}  // namespace desktoptest
