// Two real clients at one table of the development server. The client keeps process-wide
// state, so one client runs in this process (the demo account, driven frame by frame) and the
// other is the desktop program run headless in real time (a second account, "rival") with a
// script whose `play` command plays its seat by itself. Both log in, take the lobby's quick
// start into the same room and play whole online games through the server; the money each
// client holds afterwards is the money the server's database holds.
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "account/Loading.h"
#include "app/option/LocalSettings.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "tests/account/EndToEndFixture.h"
#include "tests/desktop/ProgramRun.h"
#include "tests/harness/net/TcpRelay.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

const std::string kProgram = MOONPINE_PROGRAM;
constexpr const char* kRivalPassword = "rival-Pw-e2e";
// A whole game in real time on a loaded machine is well under this; only a stuck table
// reaches it.
constexpr double kGameSeconds = 180;

class TableEndToEndOnline : public accounttest::EndToEndTest {
protected:
    void SetUp() override {
        ReadMatgoPositions(mp::FileUtils::instance().getStringFromFile(MATGO_POSITION_FILE));
        rivalHome = accounttest::MakeFolder();
        ASSERT_FALSE(rivalHome.empty());
        saveRivalLogIn();
        accounttest::EndToEndTest::SetUp();
        InstallTableScreens();
        ASSERT_EQ(server->accounts().addAccount({"rival@moonpine.local", kRivalPassword, "맞수", 1055550001}, &rivalId),
                  devserver::AddAccountResult::Added);
    }
    void TearDown() override {
        if (rival && rival->started()) {
            // A run that failed while the other still played: what it printed says where it was.
            const desktoptest::ProgramResult run = rival->kill();
            if (HasFailure())
                std::printf("the other client printed:\n%s\n%s\n", run.out.c_str(),
                            run.err.substr(run.err.size() > 6000 ? run.err.size() - 6000 : 0).c_str());
        }
        rival.reset();
        accounttest::EndToEndTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove_all(rivalHome, ignored);
    }

    // A returning player on the other phone: the e-mail and the automatic log-in in its
    // settings, the password in its credential store (the program's folder under XDG_DATA_HOME).
    void saveRivalLogIn() {
        const std::string data = rivalHome + "/moonpine";
        std::filesystem::create_directories(data);
        mp::FileUtils::instance().setWritablePath(data);
        mp::Settings::instance().reopen(data + "/settings.dat");
        mp::Settings& s = mp::Settings::instance();
        s.setBool(SETTING_SAVE_EMAIL, true);
        s.setBool(SETTING_AUTO_LOGIN, true);
        s.setString(SETTING_EMAIL, "rival");
        s.setInt(SETTING_DOMAIN_NAME, 7);
        s.setString(SETTING_DOMAIN, "moonpine.local");
        s.flush();
        mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(data));
        ASSERT_TRUE(StoreSavedPassword(kRivalPassword));
        mp::SecureStore::setInstance(nullptr);
    }

    // The other client: logs in, passes the day's attendance board, takes the quick start,
    // then runs `play`.
    void startRival(const std::string& play) {
        const devserver::ServerPorts ports = server->ports();
        const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
        const std::string conf = rivalHome + "/moonpine.conf";
        desktoptest::writeFile(conf, "server.host = 127.0.0.1\nserver.game_port = " + std::to_string(ports.game) +
                                         "\nserver.social_port = " + std::to_string(ports.social) +
                                         "\nweb.url = " + web + "\ncms.url = " + web + "\nimage.url = " + web +
                                         "\ndevice.phone = 01055550001\n");
        const std::string script = rivalHome + "/rival.txt";
        desktoptest::writeFile(script,
                               "timeout 60\nwait 4\ntap btn_login_off.pvr.ccz\n"
                               "tap popup_btn_confirm_off.pvr.ccz\nwait 1\ntap btn_start_off.pvr.ccz\n"
                               "timeout " +
                                   std::to_string(static_cast<int>(kGameSeconds * 3)) + "\n" + play);
        rival = std::make_unique<desktoptest::RunningProgram>(
            kProgram, std::vector<std::string>{"--headless", "--script", script},
            std::vector<std::string>{"MOONPINE_CONFIG=" + conf, "XDG_DATA_HOME=" + rivalHome, "SDL_AUDIODRIVER=dummy",
                                     "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_TRUE(rival->started());
    }

    // The client's game connection goes through a relay that can cut it, as a lost network does.
    int clientGamePort(const devserver::ServerPorts& ports) override {
        relay = std::make_unique<harness::TcpRelay>(ports.game);
        return relay->port();
    }

    CGamePlay* table() const { return dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer()); }

    // The demo client from the logo to its table, waiting alone in the room the quick start gave.
    CGamePlay* toTable() {
        if (!typeLogIn(accounttest::kPassword)) return nullptr;
        if (!stepUntil([] { return !harness::findButtons("btn_start_off.pvr.ccz").empty(); }, 30)) return nullptr;
        if (!harness::pressButton("btn_start_off.pvr.ccz")) return nullptr;
        if (!stepUntil([this] { return table() != nullptr; }, 30)) return nullptr;
        CGamePlay* t = table();
        if (!stepUntil([t] { return t->gameState() == E_GAME_STATE_PLAYER_WAIT; }, 10)) return nullptr;
        return t;
    }

    // A game well under way: this seat's turn, with some of its cards played.
    static bool midGame(const CGamePlay* t) {
        int inHand = 0;
        for (int i = 0; i < kHandSize; ++i) inHand += t->cards().m_nMyHandCard[i] != CARD_NONE ? 1 : 0;
        return t->gameState() == E_GAME_STATE_SELECT_HANDS && t->isLocalTurn() && inHand <= 7;
    }
    // After the game it plays: the result's exit, or a reserved exit while a game runs; true
    // once the table is left.
    bool leaveAfterTheGame(const CGamePlay* t) {
        if (table() == nullptr) return true;
        if (t->isResultShown()) {
            harness::pressButton("Result_Btn_Exit_Off.pvr.ccz");
        } else if (t->gameState() > E_GAME_STATE_SETTING && !t->reservedExit()) {
            harness::pressButton("btn_reserve_gooutroom_off.pvr.ccz");
        }
        return false;
    }

    int64_t databaseMoney(int64_t userId) { return server->gameStore().balance(userId)->money; }

    // Steps this client at the pace of the wall clock, as a phone does (the other client and
    // the server's bounds run in real time), playing its seat by touches, until `done`; gives
    // up once `seconds` passed on both clocks.
    bool playUntil(CGamePlay* t, bool pushAllowed, const std::function<bool()>& done, double seconds) {
        return stepUntil(
            [&] {
                if (done()) return true;
                const E_GAME_STATE state = t->gameState();
                if (state == E_GAME_STATE_SELECT_FIRST) seen.firstTurnSelection = true;
                if (state == E_GAME_STATE_SELECT_HANDS)
                    seen.highestStake = std::max(seen.highestStake, int{t->pushMultiplier()});
                if (t->isResultShown())
                    player.answerResult(*t, pushAllowed);
                else
                    player.act(*t);
                return false;
            },
            seconds);
    }

    // The money the other client printed when its `play` ended.
    static std::optional<int64_t> printedMoney(const std::string& out, const std::string& condition) {
        std::smatch m;
        if (!std::regex_search(out, m, std::regex("play " + condition + ": money (-?[0-9]+)"))) return std::nullopt;
        return std::stoll(m[1].str());
    }
    // The captured cards the other client printed at each game's end, told from this side.
    static std::vector<std::string> printedEndsSwapped(const std::string& out) {
        std::vector<std::string> ends;
        const std::regex line("result: own ([0-9,]*) / other ([0-9,]*)");
        for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
            ends.push_back("own " + (*it)[2].str() + " / other " + (*it)[1].str());
        return ends;
    }

    // The demo client at its table (as toTable), recording each game's captured cards, with
    // the money of all accounts and fees noted first.
    CGamePlay* toTableRecording() {
        CGamePlay* t = toTable();
        if (!t) return nullptr;
        recorder = std::make_unique<desktop::GameEndRecorder>(*t);
        t->setObserver(recorder.get());
        totalBefore = server->gameStore().moneyAndFeesTotal();
        return t;
    }
    // Once the table is left its screen is gone: the recorder stays with what it saw.
    void stopRecording() {
        if (CGamePlay* still = table()) still->setObserver(nullptr);
    }
    // The other client's script has ended, and it ended cleanly.
    void waitForRival(desktoptest::ProgramResult& run) {
        run = rival->wait(120);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err.substr(run.err.size() > 4000 ? run.err.size() - 4000 : 0);
    }
    // Both clients hold what the database holds (the other's as it printed when its `play
    // <condition>` ended), and no money came into the games or left them.
    void expectMoneyAsStored(const desktoptest::ProgramResult& run, const std::string& condition) {
        EXPECT_EQ(g_STR_MyInfo.m_llMoney, databaseMoney(server->demoAccount().userId));
        const std::optional<int64_t> rivalMoney = printedMoney(run.out, condition);
        ASSERT_TRUE(rivalMoney) << run.out;
        EXPECT_EQ(*rivalMoney, databaseMoney(rivalId));
        EXPECT_EQ(server->gameStore().moneyAndFeesTotal(), totalBefore);
    }

    std::string rivalHome;
    int64_t rivalId = 0;
    std::unique_ptr<desktop::GameEndRecorder> recorder;
    int64_t totalBefore = 0;
    std::unique_ptr<desktoptest::RunningProgram> rival;
    std::unique_ptr<harness::TcpRelay> relay;
    SeededPlayer player{23, 0};
    // What this client saw over its games.
    struct {
        bool firstTurnSelection = false;
        int highestStake = 1;  // the highest push multiplier seen at a turn
    } seen;
};

TEST_F(TableEndToEndOnline, QuickMatchPushTheDoubledStakeContinueAndTheOtherLeaves) {
    CGamePlay* t = toTableRecording();
    ASSERT_NE(t, nullptr);
    // The other plays until a game at the pushed stake is dealt, reserves its exit during it
    // and plays on: the reservation takes it out at that game's result.
    startRival("play until pushed\ntap btn_reserve_gooutroom_off.pvr.ccz\nplay until left\n");

    bool joined = false;
    ASSERT_TRUE(playUntil(
        t, true,
        [&] {
            if (g_STR_UserInRoom[1].userId == rivalId) joined = true;
            // The other has left: the table waits alone again.
            return joined && g_STR_UserInRoom[1].userId == 0 && t->gameState() == E_GAME_STATE_PLAYER_WAIT &&
                   !t->isResultShown();
        },
        kGameSeconds * 4))
        << "state " << GameStateName(t->gameState()) << ", games ended " << recorder->ends.size();
    stopRecording();  // `t` is gone once the table is left
    desktoptest::ProgramResult run;
    ASSERT_NO_FATAL_FAILURE(waitForRival(run));

    EXPECT_TRUE(seen.firstTurnSelection) << "the first game of the pair starts with the first-turn selection";
    EXPECT_EQ(seen.highestStake, 2) << "a won game was pushed and the next was played at the doubled stake";
    // Both tables ended every game with the same captured cards.
    EXPECT_EQ(printedEndsSwapped(run.out), recorder->ends);
    // The server's games: one pushed (settled with the next), the next one ended; none runs.
    const auto games = server->gameStore().games();
    ASSERT_GE(games.size(), 2u);
    bool pushedThenEnded = false;
    for (size_t i = 0; i < games.size(); ++i) {
        EXPECT_NE(games[i].state, "running") << "game " << games[i].gameId;
        if (i + 1 < games.size() && games[i].state == "pushed" && games[i + 1].state == "ended") pushedThenEnded = true;
    }
    EXPECT_TRUE(pushedThenEnded);
    expectMoneyAsStored(run, "until left");
}

TEST_F(TableEndToEndOnline, ADropInMidGameRejoinsTheSameGameAndPlaysItToItsEnd) {
    CGamePlay* t = toTableRecording();
    ASSERT_NE(t, nullptr);
    startRival("play until alone\n");

    ASSERT_TRUE(playUntil(
        t, false, [&] { return midGame(t); }, kGameSeconds))
        << GameStateName(t->gameState());
    // A deal can end at once (a president): the game under way is the last one.
    const size_t game = server->gameStore().games().size() - 1;
    const size_t endsBefore = recorder->ends.size();
    relay->cut();
    // The client finds its connection gone, opens another, logs in again and rejoins; the
    // game goes on where it was, to its end.
    ASSERT_TRUE(playUntil(
        t, false, [&] { return t->spinnerShown(); }, 30))
        << "the loss was not seen";
    ASSERT_TRUE(playUntil(
        t, false, [&] { return recorder->ends.size() > endsBefore; }, kGameSeconds))
        << GameStateName(t->gameState()) << (t->spinnerShown() ? ", still waiting for the connection" : "");
    EXPECT_EQ(relay->accepted(), 2) << "one connection before the loss, one after";
    EXPECT_FALSE(t->spinnerShown());
    ASSERT_TRUE(playUntil(
        t, false, [&] { return leaveAfterTheGame(t); }, kGameSeconds))
        << "the table was not left";
    stopRecording();  // `t` is gone once the table is left
    desktoptest::ProgramResult run;
    ASSERT_NO_FATAL_FAILURE(waitForRival(run));

    // The game was played to its end by both, with the same cards on both tables.
    const auto games = server->gameStore().games();
    ASSERT_GT(games.size(), game);
    EXPECT_EQ(games[game].state, "ended");
    const std::vector<std::string> theirs = printedEndsSwapped(run.out);
    ASSERT_GT(theirs.size(), endsBefore) << run.out;
    EXPECT_EQ(theirs[endsBefore], recorder->ends[endsBefore]);
    expectMoneyAsStored(run, "until alone");
}

TEST_F(TableEndToEndOnline, TheOthersDropRunsOutIntoTheTakeOverAndItsReport) {
    CGamePlay* t = toTableRecording();
    ASSERT_NE(t, nullptr);
    startRival("play until left\n");

    ASSERT_TRUE(playUntil(
        t, false, [&] { return midGame(t); }, kGameSeconds))
        << GameStateName(t->gameState());
    const size_t game = server->gameStore().games().size() - 1;
    const size_t endsBefore = recorder->ends.size();
    rival->kill();  // the other phone dies mid-game
    // The wait for its connection runs out (25 s), the server hands the game over, and the
    // computer plays the other seat to the end.
    ASSERT_TRUE(playUntil(
        t, false, [&] { return t->soloPlaying(); }, 90))
        << GameStateName(t->gameState());
    ASSERT_TRUE(playUntil(
        t, false, [&] { return recorder->ends.size() > endsBefore; }, kGameSeconds))
        << GameStateName(t->gameState());
    stopRecording();  // `t` is gone once the table is left
    // The report closes the server's game (a win is paid from the other's money).
    ASSERT_TRUE(playUntil(
        t, false, [&] { return server->gameStore().games()[game].state != "running"; }, 60));
    const auto games = server->gameStore().games();
    ASSERT_EQ(games.size(), game + 1) << "no game after the take-over";
    EXPECT_EQ(games[game].kind, "take-over");
    EXPECT_TRUE(playUntil(
        t, false, [&] { return g_STR_MyInfo.m_llMoney == databaseMoney(server->demoAccount().userId); }, 30))
        << g_STR_MyInfo.m_llMoney << " shown, " << databaseMoney(server->demoAccount().userId) << " stored";
    EXPECT_EQ(server->gameStore().moneyAndFeesTotal(), totalBefore);
}

}  // namespace
}  // namespace tabletest
