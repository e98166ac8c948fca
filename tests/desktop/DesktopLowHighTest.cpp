// The high-low game in the desktop program's window under Xvfb, against a development server in
// this process with scripted deals and an account with money and gold, by the script kept as
// tests/desktop/scripts/lowhigh.txt; each step is photographed into screenshots/ of the build
// folder, and the account's money afterwards is what the four games paid.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>

#include "PngPicture.h"
#include "ProgramRun.h"
#include "server/DevServer.h"
#include "server/LowHighDealer.h"
#include "tests/harness/common/Files.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {
namespace {

const std::string kProgram = MOONPINE_PROGRAM;
const std::string kScripts = MOONPINE_DESKTOP_SCRIPTS;

// A deal presenting `shown` first (slot 7 first), the other ids after them in order.
devserver::LowHighDeal Deal(const std::vector<int32_t>& shown) {
    devserver::LowHighDeal deal{};
    std::vector<int32_t> rest(48);
    std::iota(rest.begin(), rest.end(), 0);
    for (int32_t card : shown) rest.erase(std::find(rest.begin(), rest.end(), card));
    for (size_t i = 0; i < 8; ++i) deal[7 - i] = i < shown.size() ? shown[i] : -1;
    size_t next = 0;
    for (int32_t& card : deal)
        if (card < 0 || &card >= &deal[8]) card = rest[next++];
    return deal;
}

TEST(DesktopLowHighTest, FourGamesInTheWindowArePhotographedAndPaid) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    const mp::test::TempDir folder;
    devserver::ServerSettings settings;
    settings.databasePath = folder.file("server.db");
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    settings.lowHighDealer = std::make_shared<devserver::ScriptedDealer>(std::vector<devserver::LowHighDeal>{
        Deal({24}), Deal({0}), Deal({24, 25, 26, 27, 28, 1}), Deal({24, 25, 26, 27, 28, 29, 30, 31})});
    devserver::DevServer server(settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    int64_t userId = 0;
    ASSERT_EQ(server.accounts().addAccount({"lhtest@naver.com", "pw-lowhigh", "하이로우꾼", 0}, &userId,
                                           devserver::AccountDefaults{100000000, 100, 5}),
              devserver::AddAccountResult::Added);
    const devserver::ServerPorts ports = server.ports();
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    writeFile(folder.file("moonpine.conf"),
              "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                  "\nserver.social_port = " + std::to_string(ports.social) + "\nweb.url = " + web +
                  "\ncms.url = " + web + "\nimage.url = " + web + "\n");

    std::filesystem::create_directories("screenshots");
    const std::string shots = std::filesystem::absolute("screenshots").string();
    writeFile(folder.file("lowhigh.txt"), ScriptWithShotsIn(mp::test::readFileText(kScripts + "/lowhigh.txt"), shots));

    const ProgramResult run =
        runProgram("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--script", folder.file("lowhigh.txt")},
                   {"MOONPINE_CONFIG=" + folder.file("moonpine.conf"), "MOONPINE_WRITABLE=" + folder.file("client"),
                    "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                   240);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* name : {"lowhigh-help.png", "lowhigh-wait.png", "lowhigh-play.png", "lowhigh-stop.png",
                             "lowhigh-defeat.png", "lowhigh-defeat5.png", "lowhigh-win8.png"}) {
        PngPicture picture;
        ASSERT_TRUE(readPng(shots + "/" + name, &picture, &error)) << name << ": " << error;
        EXPECT_TRUE(NotBlank(picture)) << name;
    }
    // 5,000,000 each game: +10,000,000 after one win, lost, lost after five wins, x 256.
    const std::optional<devserver::Account> account = server.accounts().findById(userId);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->money, 100000000 - 4 * 5000000 + 2 * 5000000 + 256 * 5000000) << run.err;
    server.stop();
}

}  // namespace
}  // namespace desktoptest
