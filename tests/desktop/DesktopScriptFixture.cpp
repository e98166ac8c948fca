/*
 * Sets up what a windowed test needs and drives the program through it. SetUp picks settings and
 * the picture folder, startServer brings the server up and writes its ports into the
 * configuration, and the script runs then point the program at that file through MOONPINE_CONFIG.
 * So a test calls startServer before it runs a script, and checks pictures after the run.
 */
#include "DesktopScriptFixture.h"

#include <filesystem>
#include <sstream>

#include "PngPicture.h"
#include "tests/harness/common/Files.h"

namespace desktoptest {

void DesktopScriptTest::SetUp() {
    if (!onPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (Debian packages xvfb and xauth)";
    settings.databasePath = folder.file("server.db");
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    settings.demoPassword = "moonpine";
    std::filesystem::create_directories("screenshots");
    shots_ = std::filesystem::absolute("screenshots").string();
}

// server_ stays null when SetUp skipped the test or the test started no server.
void DesktopScriptTest::TearDown() {
    if (server_) server_->stop();
}

void DesktopScriptTest::startServer(const std::string& extraConfig) {
    server_ = std::make_unique<devserver::DevServer>(settings);
    std::string error;
    ASSERT_TRUE(server_->start(error)) << error;
    // The settings ask for port 0, so the real numbers are read back after the start has
    // succeeded.
    const devserver::ServerPorts ports = server_->ports();
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    writeFile(folder.file("moonpine.conf"),
              "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                  "\nserver.social_port = " + std::to_string(ports.social) + "\nweb.url = " + web +
                  "\ncms.url = " + web + "\nimage.url = " + web + "\n" + extraConfig);
}

std::string DesktopScriptTest::keptScript(const std::string& name) {
    return mp::test::readFileText(std::string(MOONPINE_DESKTOP_SCRIPTS) + "/" + name);
}

ProgramResult DesktopScriptTest::runKeptScript(const std::string& name, int timeoutSeconds) {
    const std::string text = ScriptWithShotsIn(keptScript(name), shots_);
    // A picture left by an earlier run must not pass for this one.
    std::istringstream lines(text);
    // The text already holds full paths, so what follows the 11 characters of "screenshot " is the
    // very file the program will write. Removing a file that isn't there is no error.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("screenshot ", 0) == 0) std::filesystem::remove(line.substr(11));
    return runScript(name, text, timeoutSeconds);
}

ProgramResult DesktopScriptTest::runScript(const std::string& name, const std::string& text, int timeoutSeconds) {
    writeFile(folder.file(name), text);
    // With -a xvfb-run looks for a free display number, so a display already in use doesn't stop
    // the run.
    return runProgram("xvfb-run",
                      {"-a", "-s", "-screen 0 1280x1024x24", MOONPINE_PROGRAM, "--script", folder.file(name)},
                      {"MOONPINE_CONFIG=" + folder.file("moonpine.conf"), "MOONPINE_WRITABLE=" + folder.file("client"),
                       "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"},
                      timeoutSeconds);
}

void DesktopScriptTest::expectPicturesDrawn(const ProgramResult& run, std::initializer_list<const char*> names) const {
    for (const char* name : names) {
        PngPicture picture;
        std::string error;
        const bool read = readPng(shots_ + "/" + name, &picture, &error);
        EXPECT_TRUE(read) << name << ": " << error << "\n" << run.out << run.err;
        // A picture that could not be read is reported once, with the program's output, and not
        // checked for blankness too.
        if (read) { EXPECT_TRUE(NotBlank(picture)) << name; }
    }
}

}  // namespace desktoptest
