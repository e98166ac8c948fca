// The desktop program, headless and in real time, against the development server: a script
// logs in (the saved, automatic log-in of a returning player), takes the lobby's quick
// start to the table, plays alone with a seeded deal by tapping the first hand slot turn
// after turn (questions answer themselves when their bars run out) up to the result popup,
// and continues, which deals the next game.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/option/LocalSettings.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "server/DevServer.h"
#include "tests/desktop/ProgramRun.h"
#include "tests/harness/common/TempDir.h"

namespace {

const std::string kProgram = MOONPINE_PROGRAM;
constexpr const char* kPassword = "Tr0ub4dor&3-script";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(TableScript, SingleGameToResult) {
    mp::test::TempDir home;
    devserver::ServerSettings settings;
    settings.databasePath = home.file("server.db");
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    settings.demoPassword = kPassword;
    devserver::DevServer server(settings);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const devserver::ServerPorts ports = server.ports();

    // A returning player: the e-mail and the automatic log-in in the settings, the password in
    // the credential store, where the program finds them (its folder under XDG_DATA_HOME).
    const std::string data = home.path() + "/moonpine";
    std::filesystem::create_directories(data);
    {
        const std::string saved = mp::FileUtils::instance().writablePath();
        mp::FileUtils::instance().setWritablePath(data);
        mp::Settings::instance().reopen(data + "/settings.dat");
        mp::Settings& s = mp::Settings::instance();
        s.setBool(SETTING_SAVE_EMAIL, true);
        s.setBool(SETTING_AUTO_LOGIN, true);
        s.setString(SETTING_EMAIL, "demo");
        s.setInt(SETTING_DOMAIN_NAME, 7);
        s.setString(SETTING_DOMAIN, "moonpine.local");
        s.flush();
        mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(data));
        ASSERT_TRUE(StoreSavedPassword(kPassword));
        mp::SecureStore::setInstance(nullptr);
        mp::FileUtils::instance().setWritablePath(saved);
    }
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    const std::string conf =
        home.write("moonpine.conf", "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                                        "\nserver.social_port = " + std::to_string(ports.social) +
                                        "\nweb.url = " + web + "\ncms.url = " + web + "\nimage.url = " + web + "\n");
    std::string script =
        "wait 4\ntap btn_login_off.pvr.ccz\nwait 10\n"
        // The first log-in of the day: the lobby shows the attendance board first.
        "tap popup_btn_confirm_off.pvr.ccz\nwait 1\ntap btn_start_off.pvr.ccz\nwait 6\n"
        "tap InGame_Wait_Single_Off.pvr.ccz\nwait 1\ntap 178 527\nwait 9\n";
    // The first hand slot, then the result popup's continue button (165 252): a popup left
    // alone would leave the room after 11.7 s, so it is pressed as soon as it shows.
    for (int turn = 0; turn < 70; ++turn) script += "tap 82 151\nwait 0.6\ntap 165 252\nwait 0.6\n";
    const std::string file = home.write("table.txt", script);
    const desktoptest::ProgramResult run = desktoptest::runProgram(
        kProgram, {"--headless", "--seed", "3", "--script", file},
        {"MOONPINE_CONFIG=" + conf, "XDG_DATA_HOME=" + home.path(), "SDL_AUDIODRIVER=dummy"}, 240);
    server.stop();
    if (run.exitCode != 0) {
        std::string states;
        for (size_t at = run.err.find("E_GAME_STATE"); at != std::string::npos;
             at = run.err.find("E_GAME_STATE", at + 1))
            states += run.err.substr(at + 13, run.err.find('\n', at) - at - 13) + " ";
        ADD_FAILURE() << "states: " << states;
    }
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err.substr(run.err.size() > 3000 ? run.err.size() - 3000 : 0);
    EXPECT_NE(run.err.find("analytics: user"), std::string::npos) << "the program logged in";
    EXPECT_GE(count(run.err, "E_GAME_STATE_RESULT"), 1u) << "a game to its result";
    EXPECT_GE(count(run.err, "E_GAME_STATE_SETTING"), 2u) << "continue dealt the next game";
}

}  // namespace
