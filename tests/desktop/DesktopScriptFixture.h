#pragma once
// The shared set-up of the tests that run the desktop program in its window under Xvfb: a
// development server in this process on free ports, a configuration file naming them, and the
// program run with a script whose pictures go into screenshots/ of the build folder.
//
//   settings.lowHighDealer = ...;            // before startServer, when the server needs it
//   ASSERT_NO_FATAL_FAILURE(startServer());  // then accounts are prepared on server()
//   const ProgramResult run = runKeptScript("home.txt", 240);
//   expectPicturesDrawn(run, {"home-profile.png"});
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "ProgramRun.h"
#include "server/DevServer.h"
#include "tests/harness/common/TempDir.h"

namespace desktoptest {

class DesktopScriptTest : public ::testing::Test {
protected:
    // Skips the test when xvfb-run is missing.
    void SetUp() override;
    void TearDown() override;

    // Starts the server with `settings` and writes the client's configuration; `extraConfig`
    // holds further "key = value" lines.
    void startServer(const std::string& extraConfig = "");
    devserver::DevServer& server() { return *server_; }

    // The kept script tests/desktop/scripts/NAME, its pictures written into screenshots/.
    ProgramResult runKeptScript(const std::string& name, int timeoutSeconds);
    // A script of this text (saved as NAME in the test's folder), run as it stands.
    ProgramResult runScript(const std::string& name, const std::string& text, int timeoutSeconds);
    // The text of the kept script NAME.
    static std::string keptScript(const std::string& name);

    // Each picture is in screenshots/, a PNG, and not blank.
    void expectPicturesDrawn(const ProgramResult& run, std::initializer_list<const char*> names) const;
    const std::string& shots() const { return shots_; }

    const mp::test::TempDir folder;
    devserver::ServerSettings settings;

private:
    std::unique_ptr<devserver::DevServer> server_;
    std::string shots_;
};

}  // namespace desktoptest
