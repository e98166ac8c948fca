// The kept lobby script (tests/desktop/scripts/lobby.txt) in the desktop program's window under
// Xvfb against a development server in this process: from the logo through the typed demo
// log-in into the lobby. Its last line is pointed at another file and a dump follows, as a
// person running it by hand would do; the picture is the lobby and the dump shows it.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "DesktopScriptFixture.h"
#include "PngPicture.h"

namespace desktoptest {
namespace {

class DesktopLobbyTest : public DesktopScriptTest {};

TEST_F(DesktopLobbyTest, TheScriptLogsInTheDemoAccountAndPhotographsTheLobby) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    std::istringstream kept(keptScript("lobby.txt"));
    std::string script, line, last;
    while (std::getline(kept, line)) {
        if (!line.empty()) last = line;
        script += line + "\n";
    }
    ASSERT_EQ(last, "screenshot lobby.png");
    const std::string picturePath = folder.file("elsewhere-lobby.png");
    script.replace(script.rfind(last), last.size(), "screenshot " + picturePath + "\ndump");
    const ProgramResult run = runScript("lobby.txt", script, 120);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    PngPicture picture;
    std::string error;
    ASSERT_TRUE(readPng(picturePath, &picture, &error)) << error;
    EXPECT_GT(picture.width, 0);
    // The dump lists the lobby's own widgets with the demo player's money.
    EXPECT_NE(run.out.find("btn_start_off.pvr.ccz"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("100만 0000냥"), std::string::npos);
}

}  // namespace
}  // namespace desktoptest
