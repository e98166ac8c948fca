// The table in a real window under Xvfb, played by real mouse events: the script's clicks go
// through the window's event queue as the mouse's do. A seeded single-mode game is started
// with the play-alone button, the first-turn card is clicked, and the first hand slot is
// clicked turn after turn (the hand closes up, so it always holds a card); questions are
// left to their time-outs. A picture of the game in play is kept in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/desktop/PngPicture.h"
#include "tests/desktop/ProgramRun.h"

namespace {

using desktoptest::onPath;
using desktoptest::runProgram;
using desktoptest::writeFile;

const std::string kProgram = MOONPINE_PROGRAM;
const std::string kShots = MOONPINE_BUILD_DIR "/screenshots";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TableWindow, PlaysByMouse) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    std::filesystem::create_directories(kShots);
    const std::string shot = kShots + "/table-midgame.png";
    std::filesystem::remove(shot);
    // Design points from the lower left: the first-turn card (-110, 15) and the raised first
    // hand slot (-206, -361) of the position file, measured from the centre (288, 512).
    std::string script = "wait 1\nclick InGame_Wait_Single_Off.pvr.ccz\nwait 1\nclick 178 527\nwait 9\n";
    for (int turn = 0; turn < 6; ++turn) script += "click 82 151\nwait 2.5\n";
    script += "screenshot " + shot + "\n";
    for (int turn = 0; turn < 6; ++turn) script += "click 82 151\nwait 2.5\n";
    const std::string file = kShots + "/table-window.txt";
    writeFile(file, script);
    const desktoptest::ProgramResult run = runProgram(
        "xvfb-run",
        {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--scene", "table", "--seed", "5", "--script", file},
        {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, 180);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("window "), std::string::npos) << "drawn in a window, not headless";
    // The clicks played: the table went through its first-turn pick, the deal and turns.
    EXPECT_NE(run.err.find("E_GAME_STATE_SELECT_FIRST"), std::string::npos);
    EXPECT_NE(run.err.find("E_GAME_STATE_SETTING"), std::string::npos);
    EXPECT_GE(count(run.err, "E_GAME_STATE_MOVE_CARD"), 8u) << run.err;
    desktoptest::PngPicture picture;
    std::string error;
    ASSERT_TRUE(desktoptest::readPng(shot, &picture, &error)) << error;
    EXPECT_NEAR(static_cast<double>(picture.width) / picture.height, 576.0 / 1024.0, 0.01);
}

}  // namespace
