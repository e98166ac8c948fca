// The desktop program run as a process: scripts headless (passing and failing), the command
// line, and the card fan in a real window under Xvfb.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "CardFanChecks.h"
#include "PngPicture.h"
#include "ProgramRun.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {
namespace {

const std::string kProgram = MOONPINE_PROGRAM;

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class ProgramTest : public ::testing::Test {
protected:
    // The card fan, headless, on the virtual clock, with `script` as its script.
    ProgramResult runCardScript(const std::string& script) {
        writeFile(dir + "/run.txt", script);
        return runProgram(kProgram, {"--headless", "--fast", "--scene", "cards", "--script", dir + "/run.txt"});
    }
    const mp::test::TempDir folder;
    const std::string dir = folder.path();
};

TEST_F(ProgramTest, ScriptTapsByFrameByTextAndByPointThenDumpsAndTakesAPicture) {
    const ProgramResult run = runCardScript(
        "# the player's hand, face up\n"
        "expect 내 차례입니다. 낼 패를 고르세요\n"
        "tap card_11.pvr.ccz\n"
        "expect 3월 패를 골랐습니다\n"
        "\n"
        "# the confirm button, by its place in design points\n"
        "tap 484 276\n"
        "expect 3월 패를 냈습니다\n"
        "wait 0.5\n"
        "tap Popup_Btn_Confirm_Off.pvr.ccz\n"
        "expect 먼저 패를 고르세요\n"
        "tap 남은 패 21장\n"
        "key back\n"
        "dump\n"
        "screenshot " +
        dir + "/shot.png\n");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Sprite \"card_00.pvr.ccz\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Sprite \"card_54.pvr.ccz\""), std::string::npos);
    EXPECT_NE(run.out.find("Label \"먼저 패를 고르세요\""), std::string::npos);
    EXPECT_NE(run.out.find("MenuItemImage \"Popup_Btn_Confirm_Off.pvr.ccz\" at (484, 276)"), std::string::npos)
        << "the dump gives the places taps take";
    EXPECT_NE(run.out.find("\n  Layer origin (288, 512) 576x1024\n"), std::string::npos)
        << "containers by the origin their children are laid out from, indented by depth";
    EXPECT_NE(run.out.find("Scale9Sprite \"Toast_Rect.pvr.ccz\""), std::string::npos);
    EXPECT_EQ(run.out.find("(missing art)"), std::string::npos) << "the pack has every frame of the scene";

    PngPicture picture;
    std::string error;
    ASSERT_TRUE(readPng(dir + "/shot.png", &picture, &error)) << error;
    EXPECT_EQ(picture.width, 576);
    EXPECT_EQ(picture.height, 1024);
}

TEST_F(ProgramTest, ClientStartsHeadlessOnItsFirstScreenInRealTime) {
    writeFile(dir + "/moonpine.conf", "server.host = 127.0.0.1\n");
    // The logo with its age-rating mark first; after its 3 s the log-in screen, which waits
    // for a server nobody runs here.
    writeFile(dir + "/run.txt", "dump\nwait 4\nexpect 서버에 접속 중\ndump\n");
    const ProgramResult run = runProgram(kProgram, {"--headless", "--script", dir + "/run.txt"},
                                         {"MOONPINE_CONFIG=" + dir + "/moonpine.conf"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("applicationDidFinishLaunching"), std::string::npos) << run.err;
    const size_t logo = run.out.find("Sprite \"R-18/r-18.pvr.ccz\"");
    const size_t login = run.out.find("Sprite \"Login_Bg.pvr.ccz\"");
    ASSERT_NE(logo, std::string::npos) << run.out;
    ASSERT_NE(login, std::string::npos) << run.out;
    EXPECT_LT(logo, login) << "the logo comes before the log-in screen";
}

struct FailingScript {
    const char* name;
    const char* script;
    int exitCode;
    const char* message;  // part of what standard error must say
};

void PrintTo(const FailingScript& c, std::ostream* os) { *os << c.name; }

class FailingScriptTest : public ProgramTest, public ::testing::WithParamInterface<FailingScript> {};

TEST_P(FailingScriptTest, StopsAtTheFirstFailedLineWithAClearMessage) {
    const FailingScript& c = GetParam();
    const ProgramResult run = runCardScript(std::string(c.script) + "screenshot " + dir + "/after.png\n");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(dir + "/run.txt:" + c.message), std::string::npos) << run.err;
    EXPECT_FALSE(fileExists(dir + "/after.png")) << "nothing after the failed line ran";
    // A line that failed while running leaves the screen's nodes in the report; one that does
    // not parse stops before anything is on screen.
    EXPECT_EQ(run.err.find("on screen when it failed:\nScene") != std::string::npos, c.exitCode == 1) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cards, FailingScriptTest,
    ::testing::Values(
        FailingScript{"expectMissingText", "expect 내 차례입니다. 낼 패를 고르세요\nexpect 광박입니다\n", 1,
                      "2: expect 광박입니다: no label \"광박입니다\" on screen within 5 s"},
        FailingScript{"tapMissingName", "tap card_99.pvr.ccz\n", 1,
                      "1: tap card_99.pvr.ccz: nothing called \"card_99.pvr.ccz\" came on screen within 5 s"},
        FailingScript{"tapAfterAShorterTimeout", "timeout 1\ntap card_99.pvr.ccz\n", 1,
                      "2: tap card_99.pvr.ccz: nothing called \"card_99.pvr.ccz\" came on screen within 1 s"},
        FailingScript{"badTimeout", "timeout 0\n", 2, "1: timeout needs a number of seconds above 0, not \"0\""},
        FailingScript{"typeWithoutATextBox", "wait 0.1\ntype 안녕\n", 1,
                      "2: type 안녕: no text box is being edited (tap one first)"},
        // Read before anything runs: the first line's screenshot is never taken either.
        FailingScript{"unknownCommand", "wait 0.1\npress ok\n", 2, "2: unknown command \"press\""},
        FailingScript{"badWait", "wait soon\n", 2, "1: wait needs a number of seconds, not \"soon\""},
        FailingScript{"unknownKey", "key home\n", 2, "1: unknown key \"home\" (back, menu or enter)"},
        FailingScript{"playWithoutATable", "timeout 1\nplay until left\n", 1,
                      "2: play until left: not reached within 1 s"},
        FailingScript{"playUntilSomethingUnknown", "play until dawn\n", 2,
                      "1: play needs \"until pushed\", \"until left\" or \"until alone\", not \"until dawn\""}),
    [](const ::testing::TestParamInfo<FailingScript>& testCase) { return std::string(testCase.param.name); });

TEST_F(ProgramTest, EndingTheProgramBeforeItsScriptFinishesIsAFailure) {
    writeFile(dir + "/long.txt", "wait 30\ndump\n");
    // Real time: the terminate arrives during the wait.
    const ProgramResult run =
        runProgram(kProgram, {"--headless", "--scene", "cards", "--script", dir + "/long.txt"}, {}, 60, 2000);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("ended before the script finished, at " + dir + "/long.txt:1: wait 30"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("Scene"), std::string::npos) << "the dump after the wait never ran";
}

TEST_F(ProgramTest, CommandLineMistakesAreRefusedWithUsage) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--scene", "lobby"}, "unknown scene \"lobby\" (cards, table)"},
        {{"--screenshot", "x.png"}, "--screenshot needs --after SECONDS"},
        {{"--screenshot", "x.png", "--after", "-1"}, "--after needs a number of seconds, not \"-1\""},
        {{"--fast"}, "--fast goes with --headless"},
        {{"--headless", "--script"}, "--script needs a file"},
        {{"--bogus"}, "unknown option \"--bogus\""},
    };
    for (const auto& c : cases) {
        const ProgramResult run = runProgram(kProgram, c.args);
        EXPECT_EQ(run.exitCode, 2) << c.message;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: moonpine"), std::string::npos);
    }
    const ProgramResult missing = runProgram(kProgram, {"--headless", "--script", dir + "/none.txt"});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos) << missing.err;
}

TEST_F(ProgramTest, CardFanInAWindowUnderXvfb) {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    const std::string shot = dir + "/window.png";
    const ProgramResult run = runProgram(
        "xvfb-run",
        {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--scene", "cards", "--screenshot", shot, "--after", "1"},
        // The X11, GL and D-Bus client libraries keep what they allocate until the
        // process ends; the headless runs above keep leak checking for our code.
        {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.err.find("window "), std::string::npos) << "drawn in a window, not headless: " << run.err;
    PngPicture picture;
    std::string error;
    ASSERT_TRUE(readPng(shot, &picture, &error)) << error;
    // Scaled down to fit the 1024-pixel-high screen, in the design's proportions.
    EXPECT_LT(picture.height, 1024);
    EXPECT_NEAR(static_cast<double>(picture.width) / picture.height, 576.0 / 1024.0, 0.01);
    expectCardFanPicture(picture.width, picture.height, [&](int x, int y) { return picture.at(x, y); });

    // A script drives the window as it drives the headless program (touches at the window's
    // pixels through the director), in real time. One Xvfb at a time: both runs are here.
    writeFile(dir + "/window.txt",
              "tap card_11.pvr.ccz\nexpect 3월 패를 골랐습니다\ntap 484 276\nexpect 3월 패를 냈습니다\n"
              "screenshot " +
                  dir + "/played.png\n");
    const ProgramResult scripted = runProgram(
        "xvfb-run",
        {"-a", "-s", "-screen 0 1280x1024x24", kProgram, "--scene", "cards", "--script", dir + "/window.txt"},
        {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(scripted.exitCode, 0) << scripted.out << scripted.err;
    PngPicture played;
    ASSERT_TRUE(readPng(dir + "/played.png", &played, &error)) << error;
    EXPECT_EQ(played.width, picture.width);
}

}  // namespace
}  // namespace desktoptest
