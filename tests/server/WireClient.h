#pragma once
// A plain blocking test socket that speaks the frame format as a client does: it sends
// frames built by the harness (independently of the server's own code) and reads frames
// back with a bounded wait.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/harness/net/WireFrame.h"

namespace servertest {

using namespace std::chrono_literals;

class WireClient {
public:
    WireClient() = default;
    explicit WireClient(int port, const char* fromAddress = nullptr) { connect(port, fromAddress); }
    ~WireClient();
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    // Connects to 127.0.0.1:port, from `fromAddress` (another loopback address such as
    // "127.0.0.2", so that a test can be two peers) when given.
    bool connect(int port, const char* fromAddress = nullptr);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    bool send(int32_t id, const harness::Bytes& body = {});
    bool sendRaw(const harness::Bytes& bytes);

    // The default bounds only stop a test that would otherwise hang: a loaded machine may
    // take seconds (a password hash, a whole game) for what a quiet one answers at once.
    // The next whole frame, or nullopt when none arrives within `timeout` or the server closed.
    std::optional<harness::WireFrame> receive(std::chrono::milliseconds timeout = 30s);
    // Sends and waits for the next frame, which must carry `answerId`; nullopt otherwise.
    std::optional<harness::WireFrame> request(int32_t id, const harness::Bytes& body, int32_t answerId,
                                              std::chrono::milliseconds timeout = 30s);
    // Every byte until the server ends the connection (empty when it does not within `timeout`).
    std::string receiveUntilClosed(std::chrono::milliseconds timeout = 30s);
    // True when the server ends the connection within `timeout` (frames before the end are dropped).
    bool closedByServer(std::chrono::milliseconds timeout = 30s);

private:
    // Reads until `size` bytes are buffered (false when the deadline passes or the peer
    // closes first). What was read stays buffered either way: a receive that times out in
    // the middle of a frame leaves it whole for the next one.
    bool fill(size_t size, std::chrono::steady_clock::time_point deadline);

    int m_fd = -1;
    bool m_bPeerClosed = false;
    std::vector<uint8_t> m_inbox;  // received, not yet taken as a frame
};

// One HTTP GET to 127.0.0.1:port: the status code and the body (-1 when no answer came).
struct HttpAnswer {
    int status = -1;
    std::string contentType;
    std::string body;
};
HttpAnswer HttpGet(int port, const std::string& target, const std::string& host = "");
// Sends raw bytes as a request and reads the answer.
HttpAnswer HttpRaw(int port, const std::string& request);

}  // namespace servertest
