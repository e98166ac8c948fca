// The moonpine-server program itself: adding accounts from the command line, starting on
// free ports with the demo account, and stopping cleanly on SIGTERM and SIGINT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "net/MessageCatalogue.h"
#include "tests/server/ScriptedPlayer.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// A child process running the server binary with its standard output on a pipe.
class ServerProcess {
public:
    // `maxDescriptors` > 0 limits the descriptors the process may hold; a non-empty
    // `errorFile` receives its standard error.
    explicit ServerProcess(const std::vector<std::string>& args, rlim_t maxDescriptors = 0,
                           const std::string& errorFile = "") {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            if (!errorFile.empty()) {
                const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(err, STDERR_FILENO);
                ::close(err);
            }
            if (maxDescriptors > 0) {
                rlimit limit{maxDescriptors, maxDescriptors};
                setrlimit(RLIMIT_NOFILE, &limit);
            }
            dup2(pipeFds[1], STDOUT_FILENO);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
            std::vector<char*> argv;
            std::string binary = MOONPINE_SERVER_BINARY;
            argv.push_back(binary.data());
            std::vector<std::string> copies = args;
            for (std::string& a : copies) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(binary.c_str(), argv.data());
            _exit(127);
        }
        ::close(pipeFds[1]);
        m_out = pipeFds[0];
    }
    ~ServerProcess() {
        if (m_pid > 0 && !m_bExited) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }

    // The next line of standard output, "" when none arrives within `timeout`.
    std::string readLine(std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (size_t nl = m_buffer.find('\n'); nl != std::string::npos) {
                std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{m_out, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return "";
            char chunk[512];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return "";
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    // The exit code, or -1 when the process does not end within `timeout`.
    int waitExit(std::chrono::milliseconds timeout = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_bExited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }
    void signal(int number) { kill(m_pid, number); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_bExited = false;
    std::string m_buffer;
};

struct Ports {
    int game = 0, social = 0, http = 0;
};

Ports ParsePorts(const std::string& line) {
    std::smatch m;
    Ports ports;
    if (std::regex_search(line, m, std::regex(R"(game [^:]+:(\d+), social [^:]+:(\d+), web http://[^:]+:(\d+))"))) {
        ports.game = std::stoi(m[1]);
        ports.social = std::stoi(m[2]);
        ports.http = std::stoi(m[3]);
    }
    return ports;
}

TEST(ProgramTest, AddAccountThenServeItAndStopOnSignals) {
    TempDir folder;
    const std::string db = folder.file("program.db");
    {
        ServerProcess add(
            {"--db", db, "--add-account", "yuna@moonpine.local", "Yuna-pw-5", "유나", "--phone", "01033334444"});
        EXPECT_NE(add.readLine().find("account yuna@moonpine.local added"), std::string::npos);
        EXPECT_EQ(add.waitExit(), 0);
    }
    {
        ServerProcess again({"--db", db, "--add-account", "YUNA@moonpine.local", "x", "다른이름"});
        EXPECT_EQ(again.waitExit(), 1);  // the e-mail is taken
    }
    {
        ServerProcess badPhone({"--db", db, "--add-account", "z@moonpine.local", "x", "제트", "--phone", "010-1"});
        EXPECT_EQ(badPhone.waitExit(), 2);
    }

    for (int stopSignal : {SIGTERM, SIGINT}) {
        ServerProcess server({"--db", db, "--game-port", "0", "--social-port", "0", "--http-port", "0"});
        const Ports ports = ParsePorts(server.readLine());
        ASSERT_GT(ports.game, 0);
        ASSERT_GT(ports.social, 0);
        ASSERT_GT(ports.http, 0);
        const std::string demo = server.readLine();
        EXPECT_NE(demo.find("demo account: e-mail demo@moonpine.local, password moonpine"), std::string::npos) << demo;
        EXPECT_EQ(demo.find("(created now)") != std::string::npos, stopSignal == SIGTERM) << demo;

        WireClient game(ports.game);
        std::optional<harness::WireFrame> answer =
            game.request(FN_CG_REQ_LOGIN, LoginBody("yuna@moonpine.local", "Yuna-pw-5"), FN_GC_ACK_LOGIN);
        ASSERT_TRUE(answer);
        EXPECT_EQ(ReadLoginAnswer(answer->body).result, 1);

        server.signal(stopSignal);
        EXPECT_EQ(server.waitExit(), 0);
        // Stopping ended the open connection too.
        EXPECT_TRUE(game.closedByServer(2s));
    }
}

TEST(ProgramTest, RunningOutOfDescriptorsRefusesConnectionsUntilSomeClose) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer runtime opens descriptors of its own for its checks (it probes memory
    // through a pipe) and reports false faults when the process has none left.
    GTEST_SKIP() << "needs a build without the sanitizers";
#endif
    TempDir folder;
    const std::string errors = folder.file("stderr.txt");
    ServerProcess server(
        {"--db", folder.file("limit.db"), "--game-port", "0", "--social-port", "0", "--http-port", "0"}, 32, errors);
    const Ports ports = ParsePorts(server.readLine());
    ASSERT_GT(ports.game, 0);
    // Far more connections than the process has descriptors for, all open at once.
    std::vector<std::unique_ptr<WireClient>> flood;
    flood.reserve(60);
    for (int i = 0; i < 60; ++i) flood.push_back(std::make_unique<WireClient>(ports.game));
    bool exhausted = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         !exhausted && std::chrono::steady_clock::now() < deadline;) {
        exhausted = readFileText(errors).find("accept failed: Too many open files") != std::string::npos;
        if (!exhausted) std::this_thread::sleep_for(10ms);
    }
    ASSERT_TRUE(exhausted) << readFileText(errors);
    flood.clear();

    // Once they are gone the server logs players in again.
    bool served = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 10s;
         !served && std::chrono::steady_clock::now() < deadline;) {
        WireClient game(ports.game);
        std::optional<harness::WireFrame> answer =
            game.request(FN_CG_REQ_LOGIN, LoginBody(kDemoEmail, kDemoPassword), FN_GC_ACK_LOGIN, 2s);
        served = answer && ReadLoginAnswer(answer->body).result == 1;
    }
    EXPECT_TRUE(served);
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitExit(), 0);
}

TEST(ProgramTest, UnknownOptionsAndBadPortsAreRefused) {
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{{"--game-port", "70000"},
                                                                               {"--game-port", "abc"},
                                                                               {"--bogus"},
                                                                               {"--add-account", "only-email"},
                                                                               {"--phone", "0101"}}) {
        ServerProcess process(args);
        EXPECT_EQ(process.waitExit(), 2) << args[0];
    }
}

// Two players of the program, seated together by a quick match and playing game after game
// on their own threads until the server goes away.
devserver::ServerSettings OnFreePorts(const std::string& db) {
    devserver::ServerSettings settings;
    settings.databasePath = db;
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    return settings;
}

struct KilledServerGame {
    WireClient clients[2];
    std::unique_ptr<ScriptedPlayer> players[2];
    std::thread threads[2];

    bool start(int port, const int64_t (&ids)[2]) {
        for (int s = 0; s < 2; ++s) {
            if (!clients[s].connect(port)) return false;
            const std::string email = "p" + std::to_string(s) + "@moonpine.local";
            std::optional<harness::WireFrame> answer =
                clients[s].request(FN_CG_REQ_LOGIN, LoginBody(email, "pw-kill-" + std::to_string(s)), FN_GC_ACK_LOGIN);
            if (!answer || ReadLoginAnswer(answer->body).result != 1) return false;
            if (!clients[s].request(FN_CG_REQ_JOIN_CHANNEL, harness::Body().i32(0), FN_GC_ACK_JOIN_CHANNEL))
                return false;
            players[s] = std::make_unique<ScriptedPlayer>(clients[s], ids[s]);
            players[s]->setOtherId(ids[1 - s]);
            clients[s].send(FN_CG_REQ_JOIN_ROOM, harness::Body().i64(ids[s]));
            while (std::optional<harness::WireFrame> frame = clients[s].receive(5s)) {
                // The first player is seated alone, the second with the first.
                if (frame->id == FN_GC_BROADCAST_JOIN_ROOM_USER && harness::I32At(frame->body, 4) == s + 1) break;
            }
        }
        while (std::optional<harness::WireFrame> frame = clients[0].receive(1s)) {
            if (frame->id == FN_GC_BROADCAST_JOIN_ROOM_USER) break;  // the second player came
        }
        for (int s = 0; s < 2; ++s) {
            players[s]->enterTable();
            if (!players[s]->step(5s)) return false;
        }
        players[0]->sendReady();
        for (int s = 0; s < 2; ++s) threads[s] = std::thread([this, s] { players[s]->playGames(1000, 3s); });
        return true;
    }
    void join() {
        for (std::thread& t : threads) {
            if (t.joinable()) t.join();
        }
    }
    bool sawPlay() const {
        for (const ReceivedRecord& r : players[0]->received()) {
            if (r.id == FN_GC_BROADCAST_USER_CARD_SELECT) return true;
        }
        return false;
    }
};

TEST(SettlementProgramTest, AServerKilledMidGameAndAmidSettlementsLosesNoMoneyAndVoidsTheLostGame) {
    TempDir folder;
    const std::string db = folder.file("killed.db");
    int64_t ids[2] = {0, 0};
    {
        devserver::DevServer setup(OnFreePorts(db));
        std::string error;
        ASSERT_TRUE(setup.start(error)) << error;
        for (int s = 0; s < 2; ++s) {
            ASSERT_EQ(setup.accounts().addAccount({"p" + std::to_string(s) + "@moonpine.local",
                                                   "pw-kill-" + std::to_string(s), "킬" + std::to_string(s), 0},
                                                  &ids[s]),
                      devserver::AddAccountResult::Added);
        }
        setup.stop();
    }
    // First killed while its first game runs, then while games are being settled one after
    // another.
    for (int round = 0; round < 2; ++round) {
        {
            ServerProcess server({"--db", db, "--game-port", "0", "--social-port", "0", "--http-port", "0"});
            const Ports ports = ParsePorts(server.readLine());
            ASSERT_GT(ports.game, 0);
            KilledServerGame game;
            ASSERT_TRUE(game.start(ports.game, ids));
            // Bounded generously: a loaded machine may take seconds to start the first game.
            const auto until = std::chrono::steady_clock::now() + 60s;
            if (round == 0) {
                while (!game.sawPlay() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
                EXPECT_TRUE(game.sawPlay()) << "no play before the kill";
            } else {
                // A result is announced before its transaction commits, but the next game's
                // start waits for it: once four games ended at the client, three are stored.
                while (game.players[0]->gamesEnded() < 4 && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(1ms);
                EXPECT_GE(game.players[0]->gamesEnded(), 4) << "fewer games than asked before the kill";
            }
            server.signal(SIGKILL);
            EXPECT_EQ(server.waitExit(), 128 + SIGKILL);
            game.join();
        }
        // The next start: the game the kill cut short is void, every other one whole.
        devserver::DevServer restarted(OnFreePorts(db));
        std::string error;
        ASSERT_TRUE(restarted.start(error)) << error;
        // The first kill cuts a game; the second falls between settlements or into a game.
        if (round == 0) { EXPECT_EQ(restarted.gameStore().voidedAtOpen(), 1); }
        EXPECT_LE(restarted.gameStore().voidedAtOpen(), 1) << "round " << round;
        int played = 0;
        for (const auto& row : restarted.gameStore().games()) {
            EXPECT_NE(row.state, "running");
            played += row.state != "void";
        }
        // Money: every account plus the fees is what the three accounts started with.
        EXPECT_EQ(restarted.gameStore().moneyAndFeesTotal(), 3'000'000) << "round " << round;
        if (round == 1) {
            EXPECT_GE(played, 3);  // games were settled before the kill
        }
        // Hearts: one for each game that was not lost.
        for (int64_t id : ids) EXPECT_EQ(restarted.gameStore().balance(id)->hearts, 30 - played) << "round " << round;
        restarted.stop();
    }
}

}  // namespace
}  // namespace servertest
