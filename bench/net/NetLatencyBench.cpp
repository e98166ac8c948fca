// How long a message from the server takes to reach the current screen: a loopback server
// writes one frame at a random moment of the frame cycle; the client's receive thread queues
// it; the main loop (director steps paced at 60 frames per second in real time, as the
// program's loop runs) hands it to the screen in the next frame step.
//
// Reported per run: the median and 90th percentile of that delay, the median in frames
// (1 frame = 16.7 ms), and as the baseline measured in the same run the median time for the
// same frame to cross loopback to a blocking reader (the transport alone). A receive loop
// that slept 100 ms blind would add about 50 ms on average; waiting for readiness leaves
// about half a frame, the wait for the next step.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "app/MainScene.h"
#include "app/ParentLayer.h"
#include "app/ScreenFactory.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "net/NetGlobals.h"
#include "net/Packet.h"
#include "net/SocketCallbacks.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int32_t kProbeId = 20003;
constexpr double kFrameSeconds = 1.0 / 60.0;

// One frame as the game server writes it: 16-byte header, 4-byte body.
std::vector<uint8_t> ProbeFrame() {
    _TPacket packet(kProbeId);
    const int32_t body = 7;
    packet.SetBody(&body, sizeof body);
    return packet.ToFrame();
}

// A loopback listener that, on request, waits a random part of a frame and writes one probe
// frame to its accepted client, noting the moment of the write.
class ProbeServer {
public:
    ProbeServer() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listen_, 4);
        socklen_t len = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ProbeServer() {
        {
            std::lock_guard<std::mutex> lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        thread_.join();
        if (client_ >= 0) close(client_);
    }
    int port() const { return port_; }
    void sendProbe() {
        std::lock_guard<std::mutex> lock(m_);
        ++requested_;
        cv_.notify_all();
    }
    Clock::time_point lastSend() const { return Clock::time_point(Clock::duration(sentAt_.load())); }

private:
    void serve() {
        client_ = accept(listen_, nullptr, nullptr);
        if (client_ < 0) return;
        const int one = 1;
        setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::vector<uint8_t> frame = ProbeFrame();
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> phaseUs(0, static_cast<int>(kFrameSeconds * 1e6));
        int done = 0;
        for (;;) {
            std::unique_lock<std::mutex> lock(m_);
            cv_.wait(lock, [&] { return stop_ || requested_ > done; });
            if (stop_) return;
            ++done;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::microseconds(phaseUs(random)));
            sentAt_ = Clock::now().time_since_epoch().count();
            if (write(client_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) return;
        }
    }

    int listen_ = -1, client_ = -1, port_ = 0;
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    int requested_ = 0;
    std::atomic<Clock::rep> sentAt_{0};
};

// The current screen: notes when each probe reaches it.
class ProbeScreen : public CParentLayer {
public:
    void OnRecvPacket(_TPacket* packet) override {
        if (packet->m_nMsgID != kProbeId) return;
        receivedAt = Clock::now();
        ++received;
    }
    void Disconnect() override {}  // a lost connection ends the run below, not a screen change
    Clock::time_point receivedAt;
    int received = 0;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(p * static_cast<double>(values.size())));
    return values[index];
}

// The transport alone: the same frame over loopback to a blocking reader.
double TransportMedianMs(int rounds) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
    const std::vector<uint8_t> frame = ProbeFrame();
    std::vector<double> ms;
    std::vector<uint8_t> in(frame.size());
    for (int i = 0; i < rounds; ++i) {
        std::thread reader([&] {
            size_t got = 0;
            while (got < in.size()) {
                const ssize_t n = read(fds[1], in.data() + got, in.size() - got);
                if (n <= 0) return;
                got += static_cast<size_t>(n);
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const auto t0 = Clock::now();
        if (write(fds[0], frame.data(), frame.size()) < 0) break;
        reader.join();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    close(fds[0]);
    close(fds[1]);
    return Percentile(ms, 0.5);
}

void BM_ServerMessageToScreen(benchmark::State& state) {
    auto previousSink = mp::setLogSink([](const std::string&) {});
    mp::Director& director = mp::Director::instance();
    director.reset();
    ProbeServer server;
    InstallClientSocketCallbacks(g_GameServerSocket);
    if (g_GameServerSocket.Connect("127.0.0.1", server.port()) != 0) {
        state.SkipWithError("cannot connect to the loopback server");
        return;
    }
    mp::RefPtr<ProbeScreen> screen = mp::makeRef<ProbeScreen>();
    SetScreenBuilder(GAME_MODE_LOBBY, [&](ENUM_CLIENT_GAME_MODE) { return mp::RefPtr<CParentLayer>(screen); });
    if (!g_MainScene.init()) {
        state.SkipWithError("the root scene did not build");
        return;
    }
    director.runWithScene(&g_MainScene);
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);

    // The main loop: a step every 1/60 s of real time, with the measured dt.
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    auto nextFrame = Clock::now();
    auto lastFrame = nextFrame;
    auto frame = [&] {
        nextFrame += interval;
        std::this_thread::sleep_until(nextFrame);
        const auto now = Clock::now();
        director.step(std::chrono::duration<float>(now - lastFrame).count());
        lastFrame = now;
    };
    for (int i = 0; i < 5; ++i) frame();  // the lobby is built; the connection is up

    std::vector<double> ms;
    for (auto _ : state) {
        const int before = screen->received;
        server.sendProbe();
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (screen->received == before && Clock::now() < deadline) frame();
        if (screen->received == before) {
            state.SkipWithError("the probe never reached the screen");
            break;
        }
        const double latency = std::chrono::duration<double>(screen->receivedAt - server.lastSend()).count();
        state.SetIterationTime(latency);
        ms.push_back(latency * 1000.0);
    }

    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p90_ms"] = Percentile(ms, 0.9);
    state.counters["median_frames"] = Percentile(ms, 0.5) / (kFrameSeconds * 1000.0);
    state.counters["transport_median_ms"] = TransportMedianMs(50);

    g_GameServerSocket.Close();
    g_GameServerSocket.CloseThread();
    director.reset();
    ResetScreenBuilders();
    g_NetworkPacket_Queue.Clear();
    mp::setLogSink(previousSink);
}

BENCHMARK(BM_ServerMessageToScreen)->UseManualTime()->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
