// What a broken or hostile client sends the development server: every request id of the
// catalogue with every kind of broken body, on the game and the social connection, with the
// sender's own id in place (so the body reaches its handler) or not; and broken web requests.
// The server may close the connection it was sent on, but it keeps running and serves sound
// requests afterwards.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "net/MessageCatalogue.h"
#include "net/Packet.h"
#include "server/DevServer.h"
#include "tests/harness/net/WireFrame.h"
#include "tests/robustness/HostileBodies.h"

namespace robustnesstest {
namespace {

using namespace std::chrono_literals;

// One blocking loopback connection that sends frames and reads answers, skipping what it
// does not wait for.
class Link {
public:
    explicit Link(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) close();
    }
    ~Link() { close(); }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    bool open() const { return m_fd >= 0; }
    void close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    bool sendBytes(const Bytes& bytes) {
        size_t sent = 0;
        while (open() && sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                close();
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return open();
    }
    bool send(int32_t id, const Bytes& body) { return sendBytes(harness::EncodeFrame(id, body)); }
    // Reads whatever has arrived (so the server never blocks on a full buffer); false once
    // the server closed the connection.
    bool drain(std::chrono::milliseconds wait = 0ms) {
        while (open()) {
            pollfd fd{m_fd, POLLIN, 0};
            if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
            uint8_t chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                close();
                return false;
            }
            m_in.insert(m_in.end(), chunk, chunk + n);
            wait = 0ms;
        }
        return false;
    }
    // No more bytes from this side (the server sees the end of the request).
    void finishSending() {
        if (open()) ::shutdown(m_fd, SHUT_WR);
    }
    // Everything the server sends until it closes the connection (or `timeout`).
    std::string readAll(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (open() && std::chrono::steady_clock::now() < deadline) drain(20ms);
        std::string text(m_in.begin(), m_in.end());
        m_in.clear();
        return text;
    }
    // Waits for a frame of `id`, dropping the frames before it.
    std::optional<harness::WireFrame> waitFor(int32_t id, std::chrono::milliseconds timeout = 5s) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            while (m_in.size() >= PACKET_HEADER_SIZE) {
                harness::WireFrame frame;
                std::memcpy(&frame.bodyLength, m_in.data(), 4);
                std::memcpy(&frame.id, m_in.data() + 8, 4);
                if (m_in.size() < PACKET_HEADER_SIZE + frame.bodyLength) break;
                frame.body.assign(m_in.begin() + PACKET_HEADER_SIZE,
                                  m_in.begin() + PACKET_HEADER_SIZE + frame.bodyLength);
                m_in.erase(m_in.begin(), m_in.begin() + PACKET_HEADER_SIZE + frame.bodyLength);
                if (frame.id == id) return frame;
            }
            if (!open() || std::chrono::steady_clock::now() > deadline) return std::nullopt;
            drain(20ms);
        }
    }

private:
    int m_fd = -1;
    Bytes m_in;
};

class DevServerRequestsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("moonpine-robustness-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        devserver::ServerSettings settings;
        settings.databasePath = (folder / "server.db").string();
        settings.gamePort = settings.socialPort = settings.httpPort = 0;
        server = std::make_unique<devserver::DevServer>(settings);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
    }
    void TearDown() override {
        if (server) server->stop();
        server.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A game connection logged in as the demo player; its user id in `userId`. A connection
    // just closed may still hold the session for a moment ("connected elsewhere").
    std::unique_ptr<Link> loggedIn() {
        const auto& s = server->settings();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            auto link = std::make_unique<Link>(server->ports().game);
            link->send(FN_CG_REQ_LOGIN, harness::Body().text(s.demoEmail, 64).text(s.demoPassword, 32).i32(1));
            const auto answer = link->waitFor(FN_GC_ACK_LOGIN);
            const int32_t result = answer && answer->body.size() >= 12 ? harness::I32At(answer->body, 8) : 0;
            if (result == 1) {
                userId = harness::I64At(answer->body, 0);
                return link;
            }
            if (result != 3 || std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the demo player cannot log in: result " << result;
                return link;
            }
            std::this_thread::sleep_for(10ms);
        }
    }

    std::filesystem::path folder;
    std::unique_ptr<devserver::DevServer> server;
    int64_t userId = 0;
};

TEST_F(DevServerRequestsTest, EveryRequestWithBrokenBodiesLeavesTheServerServing) {
    CDrand48 random(777);
    std::unique_ptr<Link> game = loggedIn();
    ASSERT_NE(userId, 0);
    auto social = std::make_unique<Link>(server->ports().social);
    int reconnects = 0;
    for (const MessageCatalogueEntry& entry : kMessageCatalogue) {
        const bool toGame = entry.route == MessageRoute::ClientToGame;
        if (!toGame && entry.route != MessageRoute::ClientToSocial) continue;
        SCOPED_TRACE(entry.name);
        for (HostileBody& hostile : HostileBodiesFor(entry.id, random)) {
            // Half the bodies carry the sender's own id first, as every request does.
            if (random.lrand48() % 2 && hostile.body.size() >= 8) std::memcpy(hostile.body.data(), &userId, 8);
            std::unique_ptr<Link>& link = toGame ? game : social;
            if (!link->open()) {
                ++reconnects;
                link = toGame ? loggedIn() : std::make_unique<Link>(server->ports().social);
                ASSERT_TRUE(link->open()) << "the server accepts a new connection";
            }
            link->send(entry.id, hostile.body);
            link->drain();
        }
    }
    // Still serving: the user data on the game connection, the version check on the social.
    game->close();
    game = loggedIn();
    game->send(FN_CG_REQ_USER_DATA, harness::Body().i64(userId));
    EXPECT_TRUE(game->waitFor(FN_GC_ACK_USER_DATA));
    social = std::make_unique<Link>(server->ports().social);
    social->send(FN_CG_REQ_NOTI, harness::Body().i64(userId));
    EXPECT_TRUE(social->waitFor(FN_GC_ACK_NOTI)) << "after " << reconnects << " connections were closed by the server";
}

TEST_F(DevServerRequestsTest, BrokenWebRequestsLeaveTheWebServiceServing) {
    CDrand48 random(8088);
    const std::string sound = "GET /user/RouletteTime.asp?user_id=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    static const char* const pieces[] = {"%",
                                         "%4",
                                         "%zz",
                                         "?",
                                         "&&=",
                                         "\r\n",
                                         ":",
                                         "Content-Length: 99999999999999999999\r\n",
                                         "Content-Length: -1\r\n",
                                         "Content-Length: 5\r\n",
                                         " ",
                                         "HTTP/9",
                                         "\r\n\r\n"};
    int answered = 0;
    for (int round = 0; round < 200; ++round) {
        std::string request = sound;
        for (int changes = 1 + random.lrand48() % 4; changes > 0; --changes) {
            const size_t at = static_cast<size_t>(random.lrand48()) % request.size();
            switch (random.lrand48() % 3) {
                case 0: request.insert(at, pieces[static_cast<size_t>(random.lrand48()) % std::size(pieces)]); break;
                case 1: request[at] = static_cast<char>(random.lrand48()); break;
                default: request.erase(at, static_cast<size_t>(random.lrand48() % 8));
            }
        }
        Link link(server->ports().http);
        ASSERT_TRUE(link.open()) << round;
        link.sendBytes(Bytes(request.begin(), request.end()));
        link.finishSending();
        // Every request that reaches the server is answered or closed; none hangs it.
        if (!link.readAll(3s).empty()) ++answered;
    }
    EXPECT_GT(answered, 100);
    Link link(server->ports().http);
    ASSERT_TRUE(link.sendBytes(Bytes(sound.begin(), sound.end())));
    const std::string answer = link.readAll(5s);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer.substr(0, 80);
}

}  // namespace
}  // namespace robustnesstest
