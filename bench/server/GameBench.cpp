// N games at once on the development server in-process, each between two scripted
// protocol clients on loopback, for S seconds: every pair plays game after game (the
// winner asks for the next one as a table does) until the time is up, then finishes the
// game it is in. A move is a request 10007..10014 and the broadcast of it back to its
// sender, timed from the send; one not back within 5 s is unanswered. The money of every
// account plus the fees the games took must be what it was before. Log-ins and seating
// happen before the clock starts.
//
//   bench_server_games [--games N] [--seconds S] [--relaxed-commits]
//   (--relaxed-commits: commits do not wait for the disk, see AccountStore::relaxCommitSync)
//   summary games=N completed=N moves=N moves_per_sec=X p50_ms=X p99_ms=X max_ms=X
//           unanswered=N money=conserved|BROKEN
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "server/DevServer.h"
#include "server/MoneyLedger.h"
#include "tests/server/ScriptedPlayer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int64_t kStartMoney = 100'000'000;
constexpr int64_t kStartHearts = 1'000'000;
constexpr double kUnansweredSeconds = 5.0;

struct Client {
    int64_t userId = 0;
    std::string email;
    std::unique_ptr<servertest::WireClient> wire;
    std::unique_ptr<servertest::ScriptedPlayer> player;
    std::vector<std::pair<int32_t, double>> moves;  // request id, seconds
    int unanswered = 0;
    bool stalled = false;
};

bool ParseCount(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out > 0;
}

harness::Bytes LoginBody(const std::string& email, const std::string& password) {
    return harness::Body().text(email, 64).text(password, 32).i32(1);
}

// Runs `work(i)` for i in [0, count) on a few threads.
template <class Work>
void InParallel(size_t count, Work work) {
    const size_t threads = std::max(2u, std::thread::hardware_concurrency());
    std::atomic<size_t> next{0};
    std::vector<std::thread> pool;
    for (size_t t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            for (size_t i = next++; i < count; i = next++) work(i);
        });
    }
    for (std::thread& thread : pool) thread.join();
}

}  // namespace

int main(int argc, char** argv) {
    long games = 200;
    long seconds = 10;
    bool relaxedCommits = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--games") == 0 && hasValue && ParseCount(argv[i + 1], games)) {
            ++i;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue && ParseCount(argv[i + 1], seconds)) {
            ++i;
        } else if (std::strcmp(argv[i], "--relaxed-commits") == 0) {
            relaxedCommits = true;
        } else {
            std::fprintf(stderr, "usage: bench_server_games [--games N] [--seconds S] [--relaxed-commits]\n");
            return 2;
        }
    }
    mp::setLogSink([](const std::string&) {});  // a log line per game would measure the terminal

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_server_games." + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    devserver::ServerSettings settings;
    settings.databasePath = (folder / "bench.db").string();
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    settings.demoEmail.clear();
    settings.syncEachCommit = !relaxedCommits;
    settings.maxConnections = static_cast<size_t>(2 * games + 64);
    settings.gameShare.maxPerAddress = 0;  // every client comes from loopback
    settings.gameShare.maxConnections = 0;
    devserver::DevServer server(settings);
    std::string error;
    if (!server.start(error)) {
        std::fprintf(stderr, "bench_server_games: %s\n", error.c_str());
        return 1;
    }
    const int port = server.ports().game;

    // Accounts with money and hearts for every game of the run, logged in and in channel 0.
    std::vector<Client> clients(static_cast<size_t>(2 * games));
    InParallel(clients.size(), [&](size_t i) {
        Client& c = clients[i];
        c.email = "p" + std::to_string(i) + "@bench.local";
        server.accounts().addAccount({c.email, "bench-pw", "벤치" + std::to_string(i), 0}, &c.userId);
        server.accounts().transact([&](devserver::SqliteDatabase& db) {
            return devserver::MoneyLedger::Apply(
                       db, {c.userId, kStartMoney - 1'000'000, 0, kStartHearts - 30, "bench.setup", ""}, 0) ==
                   devserver::MoneyLedger::Result::Applied;
        });
        c.wire = std::make_unique<servertest::WireClient>(port);
        c.wire->request(FN_CG_REQ_LOGIN, LoginBody(c.email, "bench-pw"), FN_GC_ACK_LOGIN, 30s);
        c.wire->request(FN_CG_REQ_JOIN_CHANNEL, harness::Body().i32(0), FN_GC_ACK_JOIN_CHANNEL, 30s);
        c.player = std::make_unique<servertest::ScriptedPlayer>(*c.wire, c.userId);
    });
    // Quick matches one after the other: each second player joins the first's room.
    for (size_t i = 0; i < clients.size(); ++i) {
        Client& c = clients[i];
        c.wire->send(FN_CG_REQ_JOIN_ROOM, harness::Body().i64(c.userId));
        if (i % 2 == 1) {
            for (Client* seat : {&clients[i - 1], &c}) {
                while (std::optional<harness::WireFrame> frame = seat->wire->receive(10s)) {
                    if (seat->player->learnOtherFrom(*frame)) break;
                }
            }
        }
    }
    InParallel(clients.size(), [&](size_t i) {
        clients[i].player->enterTable();
        clients[i].player->step(10s);  // 20034
    });
    const int64_t moneyBefore = server.gameStore().moneyAndFeesTotal();
    const size_t rowsBefore = server.gameStore().games().size();

    const auto started = Clock::now();
    const auto deadline = started + std::chrono::seconds(seconds);
    std::vector<std::thread> threads;
    for (Client& c : clients) {
        threads.emplace_back([&c, deadline] {
            servertest::ScriptedPlayer& p = *c.player;
            p.onMove = [&c](int32_t id, double elapsed) {
                c.moves.emplace_back(id, elapsed);
                if (elapsed > kUnansweredSeconds) ++c.unanswered;
            };
            p.keepAsking();
            p.sendReady();
            bool stopping = false;
            int quiet = 0;
            for (;;) {
                if (!stopping && Clock::now() >= deadline) {
                    stopping = true;
                    p.stopAsking();
                }
                if (p.step(stopping ? 500ms : 5000ms)) {
                    quiet = 0;
                    continue;
                }
                // Nothing for 5 s in a game: the game is stuck.
                if (!stopping || (p.inGame() && ++quiet >= 10)) c.stalled = true;
                if (c.stalled || !p.inGame()) break;
            }
            c.unanswered += static_cast<int>(p.awaitingAnswers());
            for (int32_t id : p.awaitingIds())
                std::fprintf(stderr, "user %lld: %d has no answer\n", static_cast<long long>(c.userId), id);
        });
    }
    for (std::thread& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

    std::vector<double> all;
    std::map<int32_t, std::vector<double>> byRequest;
    int unanswered = 0;
    size_t problems = 0;
    for (Client& c : clients) {
        for (const auto& [id, took] : c.moves) {
            all.push_back(took);
            byRequest[id].push_back(took);
        }
        unanswered += c.unanswered + (c.stalled ? 1 : 0);
        problems += c.player->problems().size();
        for (const std::string& p : c.player->problems())
            std::fprintf(stderr, "user %lld: %s\n", static_cast<long long>(c.userId), p.c_str());
    }
    auto percentile = [](const std::vector<double>& sorted, double q) {
        if (sorted.empty()) return 0.0;
        return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * static_cast<double>(sorted.size())))] *
               1000.0;
    };
    std::sort(all.begin(), all.end());
    // Where the time goes, by request (on stderr: the summary line stays the one result).
    for (auto& [id, list] : byRequest) {
        std::sort(list.begin(), list.end());
        std::fprintf(stderr, "request %d %s: moves=%zu p50_ms=%.2f p99_ms=%.2f max_ms=%.2f\n", id, MessageName(id),
                     list.size(), percentile(list, 0.50), percentile(list, 0.99), list.back() * 1000.0);
    }
    size_t completed = 0;
    for (const auto& row : server.gameStore().games()) completed += row.state == "ended" || row.state == "pushed";
    completed -= std::min(completed, rowsBefore);
    const bool conserved = server.gameStore().moneyAndFeesTotal() == moneyBefore;
    server.stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    std::printf(
        "summary games=%ld completed=%zu moves=%zu moves_per_sec=%.0f p50_ms=%.2f p99_ms=%.2f max_ms=%.2f "
        "unanswered=%d money=%s\n",
        games, completed, all.size(), static_cast<double>(all.size()) / elapsed, percentile(all, 0.50),
        percentile(all, 0.99), all.empty() ? 0.0 : all.back() * 1000.0, unanswered, conserved ? "conserved" : "BROKEN");
    if (problems > 0)
        std::fprintf(stderr, "bench_server_games: %zu record(s) did not fit a client's table\n", problems);
    return conserved && unanswered == 0 && problems == 0 ? 0 : 1;
}
