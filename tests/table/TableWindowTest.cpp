// The table in a real window under Xvfb, played by real mouse events: the script's clicks go
// through the window's event queue as the mouse's do. A seeded single-mode game is started
// with the play-alone button, the first-turn card is clicked, and the first hand slot is
// clicked turn after turn (the hand closes up, so it always holds a card); questions are
// left to their time-outs. Pictures of the game in play and of a won game's result are kept
// in the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "table/PopupGameResult.h"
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

// The script up to the game's turns: the play-alone button, the first-turn card (-110, 15 from
// the centre), then `clicks` clicks on the raised first hand slot (-206, -361), 2.5 s apart.
std::string playAlone(int clicks) {
    std::string script = "wait 1\nclick InGame_Wait_Single_Off.pvr.ccz\nwait 1\nclick 178 527\nwait 9\n";
    for (int turn = 0; turn < clicks; ++turn) script += "click 82 151\nwait 2.5\n";
    return script;
}

// The line of the dump that shows `shows` (a frame name, a label text; "" for a sprite whose
// frame came from an animation) at (x, y), "" when there is none.
std::string dumpLine(const std::string& dump, const std::string& kind, const std::string& shows, int x, int y) {
    const std::string shown = shows.empty() ? "" : " \"" + shows + "\"";
    const std::string wanted = kind + shown + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && line.compare(start, wanted.size(), wanted) == 0) return line;
    }
    return "";
}

// The colours of a box of the picture (design points, from the lower left), sampled.
size_t coloursIn(const desktoptest::PngPicture& picture, float x, float y, float width, float height) {
    const float scale = static_cast<float>(picture.width) / 576.0f;
    std::set<uint32_t> colours;
    for (float py = y - height / 2; py < y + height / 2; py += 2) {
        for (float px = x - width / 2; px < x + width / 2; px += 2) {
            const mp::Color4B c = picture.at(static_cast<int>(px * scale), static_cast<int>((1024.0f - py) * scale));
            colours.insert(static_cast<uint32_t>(c.r) << 16 | static_cast<uint32_t>(c.g) << 8 | c.b);
        }
    }
    return colours.size();
}

TEST(TableWindow, PlaysByMouse) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    std::filesystem::create_directories(kShots);
    const std::string shot = kShots + "/table-midgame.png";
    std::filesystem::remove(shot);
    std::string script = playAlone(6) + "screenshot " + shot + "\n";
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

// Seed 9 with these clicks is a win of the local player (the same whether a click or the turn's
// time-out plays the first card). The picture is taken 3.8 s after the popup shows: the
// count-up and the pop are over, the dealer's panel has its turn, the countdown is not shown yet.
TEST(TableWindow, ResultPopup) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    std::filesystem::create_directories(kShots);
    const std::string shot = kShots + "/table-result.png";
    std::filesystem::remove(shot);
    const std::string script =
        playAlone(16) + "timeout 150\nclick Result_Board.pvr.ccz\nwait 3.8\nscreenshot " + shot + "\ndump\n";
    const std::string file = kShots + "/table-result.txt";
    writeFile(file, script);
    const desktoptest::ProgramResult run = runProgram(
        "xvfb-run",
        {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--scene", "table", "--seed", "9", "--script", file},
        {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"}, 300);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    const std::string won = "table: the result shows a win of ";
    const size_t at = run.err.find(won);
    ASSERT_NE(at, std::string::npos) << run.err;
    const long long amount = std::stoll(run.err.substr(at + won.size()));
    EXPECT_GT(amount, 0);

    // Where the parts are: the board in the middle (its lower left at 18, 192), the win
    // animation at (104, 537) on it, the photo, rank, amount, formula, the dealer's panel and
    // the three buttons; single mode shows no roulette panel and no gauge notice.
    const std::string& dump = run.out;
    struct Part {
        const char* kind;
        std::string shows;
        int x, y, width, height;
    };
    const Part parts[] = {
        {"Sprite", "Result_Board.pvr.ccz", 288, 552, 540, 720},
        {"Sprite", "", 122, 729, 180, 100},  // the win animation's frame
        {"Sprite", "userphoto_default.pvr.ccz", 108, 622, 106, 106},
        {"Label", CPopupGameResult::resultNumberText(amount), 288, 512, 0, 0},
        {"Sprite", "Result_Dealer_Board.pvr.ccz", 288, 364, 340, 44},
        {"MenuItemSprite", "Result_Push2.pvr.ccz", 288, 252, 90, 40},
        {"MenuItemSprite", "Result_Btn_Continue_Off.pvr.ccz", 158, 252, 170, 64},
        {"MenuItemSprite", "Result_Btn_Exit_Off.pvr.ccz", 418, 252, 170, 64},
    };
    for (const Part& part : parts) {
        const std::string line = dumpLine(dump, part.kind, part.shows, part.x, part.y);
        EXPECT_FALSE(line.empty()) << part.kind << " " << part.shows << " at " << part.x << ", " << part.y << "\n"
                                   << dump;
        if (part.width > 0) {
            const std::string size = std::to_string(part.width) + "x" + std::to_string(part.height);
            EXPECT_NE(line.find(size), std::string::npos) << line;
        }
    }
    EXPECT_NE(dump.find("\"user_level_ico"), std::string::npos);
    EXPECT_EQ(dump.find("Result_Roulette_Board.pvr.ccz"), std::string::npos);
    EXPECT_EQ(dump.find("다음판부터 룰렛게이지가 발동합니다."), std::string::npos);

    // The picture: not blank, and drawn where the parts are (many colours in each box, where
    // a box the veil alone covers would hold few).
    desktoptest::PngPicture picture;
    std::string error;
    ASSERT_TRUE(desktoptest::readPng(shot, &picture, &error)) << error;
    EXPECT_NEAR(static_cast<double>(picture.width) / picture.height, 576.0 / 1024.0, 0.01);
    EXPECT_TRUE(desktoptest::NotBlank(picture));
    for (const Part& part : parts) {
        if (part.width == 0 || part.width >= 540) continue;
        EXPECT_GE(coloursIn(picture, static_cast<float>(part.x), static_cast<float>(part.y),
                            static_cast<float>(part.width), static_cast<float>(part.height)),
                  8u)
            << part.shows << " at " << part.x << ", " << part.y;
    }
}

}  // namespace
