// A new player registers in the desktop program's window under Xvfb against a development
// server in this process, by the script kept as tests/desktop/scripts/registration.txt; each
// popup is photographed into screenshots/ of the build folder, and the account and its first
// profile are then found in the server's database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PngPicture.h"
#include "ProgramRun.h"
#include "server/DevServer.h"
#include "server/Registration.h"
#include "tests/harness/common/Files.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {
namespace {

const std::string kProgram = MOONPINE_PROGRAM;
const std::string kScripts = MOONPINE_DESKTOP_SCRIPTS;

TEST(DesktopRegistrationTest, ANewPlayerRegistersInTheWindowAndIsStored) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    const mp::test::TempDir folder;
    devserver::ServerSettings settings;
    settings.databasePath = folder.file("server.db");
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    devserver::DevServer server(settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const devserver::ServerPorts ports = server.ports();
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    writeFile(folder.file("moonpine.conf"),
              "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                  "\nserver.social_port = " + std::to_string(ports.social) + "\nweb.url = " + web +
                  "\ncms.url = " + web + "\nimage.url = " + web + "\ndevice.phone = 01055556666\n");

    // The kept script, its pictures written into screenshots/ of the build folder.
    std::filesystem::create_directories("screenshots");
    const std::string shots = std::filesystem::absolute("screenshots").string();
    writeFile(folder.file("registration.txt"),
              ScriptWithShotsIn(mp::test::readFileText(kScripts + "/registration.txt"), shots));

    const ProgramResult run = runProgram(
        "xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--script", folder.file("registration.txt")},
        {"MOONPINE_CONFIG=" + folder.file("moonpine.conf"), "MOONPINE_WRITABLE=" + folder.file("client"),
         "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
        120);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    for (const char* name : {"registration-join.png", "registration-domains.png", "registration-profile.png",
                             "registration-regions.png", "registration-genders.png", "registration-phototool.png"}) {
        PngPicture picture;
        ASSERT_TRUE(readPng(shots + "/" + name, &picture, &error)) << name << ": " << error;
        EXPECT_TRUE(NotBlank(picture)) << name;
    }

    std::optional<devserver::Account> account = server.accounts().findByEmail("regtest@naver.com");
    ASSERT_TRUE(account) << run.err;
    EXPECT_EQ(account->nickname, "새내기");
    EXPECT_EQ(account->phone, 1055556666);
    std::optional<devserver::Profile> profile = devserver::ProfileOf(server.accounts(), account->userId);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->gender, 1);
    EXPECT_EQ(profile->region, 2);
    EXPECT_EQ(profile->greeting, "반갑습니다");
    EXPECT_GT(profile->birthYear, 1900);
    server.stop();
}

}  // namespace
}  // namespace desktoptest
