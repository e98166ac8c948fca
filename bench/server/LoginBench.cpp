// A burst of log-ins at once, as after a server restart when every client logs in again:
// N accounts (500 by default) each open a game connection and send 10001 in the same
// instant; each waits for its 20001 as a client does. Reported per run: how many were
// answered with success, the median, 99th percentile and slowest time from the start of the
// burst to the answer (the client gives up after 5 s), and the process's peak resident
// memory before and after the burst. Baselines measured in the same run: one log-in alone
// on the idle server (the burst's p99 over it says how much the queueing costs), and one
// hash on one thread with the server's limits and with libsodium's "interactive" preset
// (64 MiB), which the server used before.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "server/DevServer.h"
#include "server/PasswordHash.h"

namespace {

using Clock = std::chrono::steady_clock;

// VmHWM of this process in MiB.
double PeakRssMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

std::string Email(int i) { return "player" + std::to_string(i) + "@bench.local"; }
std::string Password(int i) { return "Bench-Pass-" + std::to_string(i); }

// One client: connect, send 10001, wait (up to 30 s) for 20001; the result code, 0 when none.
int32_t LogIn(int port, const std::string& email, const std::string& password) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int32_t result = 0;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        char body[100] = {};
        email.copy(body, 63);
        password.copy(body + 64, 31);
        const std::vector<uint8_t> frame = _TPacket(FN_CG_REQ_LOGIN, body, sizeof body).ToFrame();
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size())) {
            uint8_t answer[16 + 92];
            size_t got = 0;
            const auto deadline = Clock::now() + std::chrono::seconds(30);
            while (got < sizeof answer && Clock::now() < deadline) {
                pollfd ready{fd, POLLIN, 0};
                if (::poll(&ready, 1, 1000) < 0) break;
                const ssize_t n = ::recv(fd, answer + got, sizeof answer - got, 0);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            if (got == sizeof answer) std::memcpy(&result, answer + 16 + 8, sizeof result);
        }
    }
    ::close(fd);
    return result;
}

// Milliseconds for one hash of a short password, the best of three.
template <class Hash>
double HashMs(Hash hash) {
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        hash();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

void BM_ConcurrentLogins(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto slots = static_cast<size_t>(state.range(1));  // 0: the server's default
    mp::setLogSink([](const std::string&) {});               // a log line per connection would measure the terminal
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("moonpine-bench-logins-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    devserver::ServerSettings settings;
    settings.databasePath = (folder / "bench.db").string();
    settings.gamePort = settings.socialPort = settings.httpPort = 0;
    settings.gameShare.maxPerAddress = 0;  // every client comes from loopback
    settings.gameShare.maxConnections = 0;
    settings.passwordHashSlots = slots;
    devserver::DevServer server(settings);
    std::string error;
    if (!server.start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        std::vector<std::thread> adders;
        std::atomic<int> next{0};
        for (unsigned t = 0; t < std::max(2u, std::thread::hardware_concurrency()); ++t)
            adders.emplace_back([&] {
                for (int i = next++; i < count; i = next++)
                    server.accounts().addAccount({Email(i), Password(i), "선수" + std::to_string(i), 0});
            });
        for (std::thread& adder : adders) adder.join();
    }
    const int port = server.ports().game;

    // Baseline: one log-in alone.
    const auto aloneStart = Clock::now();
    const int32_t aloneResult = LogIn(port, Email(0), Password(0));
    const double aloneMs = std::chrono::duration<double, std::milli>(Clock::now() - aloneStart).count();
    const double rssBefore = PeakRssMiB();
    const double hashMs = HashMs([] { devserver::HashPassword("Bench-Pass"); });
    const double interactiveMs = HashMs([] {
        char out[crypto_pwhash_STRBYTES];
        [[maybe_unused]] const int rc = crypto_pwhash_str(out, "Bench-Pass", 10, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                                          crypto_pwhash_MEMLIMIT_INTERACTIVE);
    });

    for (auto _ : state) {
        std::vector<double> latencies(static_cast<size_t>(count), -1);
        std::vector<int32_t> results(static_cast<size_t>(count), 0);
        std::latch ready(count + 1);
        std::vector<std::thread> clients;
        clients.reserve(static_cast<size_t>(count));
        Clock::time_point start;
        for (int i = 0; i < count; ++i)
            clients.emplace_back([&, i] {
                ready.arrive_and_wait();
                // Client 0 logged in alone above and closed: its session is over by now.
                results[static_cast<size_t>(i)] = LogIn(port, Email(i), Password(i));
                latencies[static_cast<size_t>(i)] =
                    std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            });
        start = Clock::now();
        ready.arrive_and_wait();
        for (std::thread& client : clients) client.join();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

        std::vector<double> answered;
        for (size_t i = 0; i < results.size(); ++i)
            if (results[i] == 1) answered.push_back(latencies[i]);
        std::sort(answered.begin(), answered.end());
        const auto percentile = [&](double p) {
            if (answered.empty()) return 0.0;
            return answered[std::min(answered.size() - 1,
                                     static_cast<size_t>(p * static_cast<double>(answered.size())))];
        };
        state.counters["answered"] = static_cast<double>(answered.size());
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["max_ms"] = answered.empty() ? 0 : answered.back();
        state.counters["alone_ms"] = aloneResult == 1 ? aloneMs : -1;
        state.counters["p99_over_alone"] = aloneMs > 0 ? percentile(0.99) / aloneMs : 0;
        state.counters["rss_before_MiB"] = rssBefore;
        state.counters["rss_peak_MiB"] = PeakRssMiB();
        state.counters["hash_slots"] = static_cast<double>(devserver::PasswordHashSlots());
        state.counters["hash_ms"] = hashMs;
        state.counters["hash_ms_64MiB"] = interactiveMs;
    }
    server.stop();
    std::filesystem::remove_all(folder);
}
// {log-ins, hash slots}: the server's default slot count, and a few fixed ones for comparison.
BENCHMARK(BM_ConcurrentLogins)
    ->Args({500, 0})
    ->Args({500, 4})
    ->Args({500, 8})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
