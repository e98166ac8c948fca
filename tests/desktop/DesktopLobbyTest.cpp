// The kept lobby script (tests/desktop/scripts/lobby.txt) in the desktop program's window under
// Xvfb against a development server in this process: from the logo through the typed demo
// log-in into the lobby. Its last line is pointed at another file and a dump follows, as a
// person running it by hand would do; the picture is the lobby and the dump shows it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "PngPicture.h"
#include "ProgramRun.h"
#include "server/DevServer.h"
#include "tests/harness/common/Files.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {
namespace {

const std::string kProgram = MOONPINE_PROGRAM;
const std::string kScripts = MOONPINE_DESKTOP_SCRIPTS;

TEST(DesktopLobbyTest, TheScriptLogsInTheDemoAccountAndPhotographsTheLobby) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    const mp::test::TempDir folder;
    devserver::ServerSettings settings;
    settings.databasePath = folder.file("server.db");
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    settings.demoPassword = "moonpine";
    devserver::DevServer server(settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const devserver::ServerPorts ports = server.ports();
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    writeFile(folder.file("moonpine.conf"),
              "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                  "\nserver.social_port = " + std::to_string(ports.social) + "\nweb.url = " + web +
                  "\ncms.url = " + web + "\nimage.url = " + web + "\n");

    std::istringstream kept(mp::test::readFileText(kScripts + "/lobby.txt"));
    std::string script, line, last;
    while (std::getline(kept, line)) {
        if (!line.empty()) last = line;
        script += line + "\n";
    }
    ASSERT_EQ(last, "screenshot lobby.png");
    const std::string picturePath = folder.file("elsewhere-lobby.png");
    script.replace(script.rfind(last), last.size(), "screenshot " + picturePath + "\ndump");
    writeFile(folder.file("lobby.txt"), script);

    const ProgramResult run =
        runProgram("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--script", folder.file("lobby.txt")},
                   {"MOONPINE_CONFIG=" + folder.file("moonpine.conf"), "MOONPINE_WRITABLE=" + folder.file("client"),
                    "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                   120);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    PngPicture picture;
    ASSERT_TRUE(readPng(picturePath, &picture, &error)) << error;
    EXPECT_GT(picture.width, 0);
    // The dump lists the lobby's own widgets with the demo player's money.
    EXPECT_NE(run.out.find("btn_start_off.pvr.ccz"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("100만 0000냥"), std::string::npos);
    server.stop();
}

}  // namespace
}  // namespace desktoptest
