/*
 * Plays the client's side of a TCP connection with bounded waits. The frame path collects received
 * bytes in m_inbox, and receive() cuts one frame at a time off its front, so a partial or early
 * frame survives between calls. receiveUntilClosed() and closedByServer() read the socket directly
 * and bypass that buffer, so they suit plain text or the end of a conversation, not a mix with
 * receive(). The HTTP helpers open a connection of their own and take its end as the end of the
 * answer.
 */
#include "tests/server/WireClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace servertest {

WireClient::~WireClient() { close(); }

// Drops an earlier connection first, so one object can connect again. Every failure leaves m_fd at
// -1, which is how isOpen() reports it after the constructor, where the result is not returned.
bool WireClient::connect(int port, const char* fromAddress) {
    close();
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fromAddress) {
        sockaddr_in local{};
        // The local port stays 0, so the system picks a free one and only the source address is
        // fixed.
        local.sin_family = AF_INET;
        if (::inet_pton(AF_INET, fromAddress, &local.sin_addr) != 1 ||
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close();
            return false;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close();
        return false;
    }
    m_bPeerClosed = false;
    return true;
}

void WireClient::close() {
    if (m_fd >= 0) ::close(m_fd);
    // The reset to -1 makes a second call do nothing; connect() and the destructor both rely on
    // that.
    m_fd = -1;
}

bool WireClient::sendRaw(const harness::Bytes& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
        // a closed connection into a false result instead of a SIGPIPE that would end the test
        // process.
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool WireClient::send(int32_t id, const harness::Bytes& body) { return sendRaw(harness::EncodeFrame(id, body)); }

bool WireClient::fill(size_t size, std::chrono::steady_clock::time_point deadline) {
    uint8_t chunk[16384];
    // The size is checked before the clock, so bytes already buffered satisfy the call even when
    // the deadline has passed.
    while (m_inbox.size() < size) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) {
            m_bPeerClosed = true;
            return false;
        }
        // A chunk may run past `size` into the next frame; the surplus waits here for the next
        // receive(). An interrupted read adds nothing and goes round again.
        if (n > 0) m_inbox.insert(m_inbox.end(), chunk, chunk + n);
    }
    return true;
}

std::optional<harness::WireFrame> WireClient::receive(std::chrono::milliseconds timeout) {
    if (m_fd < 0) return std::nullopt;
    // One deadline covers header and body together, so a slow body cannot double the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    constexpr size_t kHeader = 16;
    if (!fill(kHeader, deadline)) return std::nullopt;
    harness::WireFrame frame;
    std::memcpy(&frame.bodyLength, m_inbox.data(), 4);
    std::memcpy(frame.kind.data(), m_inbox.data() + 4, 4);
    std::memcpy(&frame.id, m_inbox.data() + 8, 4);
    std::memcpy(&frame.reserved, m_inbox.data() + 12, 4);
    // bodyLength excludes the header: a body of two int32 gives 16 + 8 = 24 bytes. Nothing is
    // erased until all of them are there, so a call that gives up here parses the same header
    // again next time.
    const size_t whole = kHeader + frame.bodyLength;
    if (!fill(whole, deadline)) return std::nullopt;
    frame.body.assign(m_inbox.begin() + kHeader, m_inbox.begin() + static_cast<std::ptrdiff_t>(whole));
    m_inbox.erase(m_inbox.begin(), m_inbox.begin() + static_cast<std::ptrdiff_t>(whole));
    return frame;
}

std::optional<harness::WireFrame> WireClient::request(int32_t id, const harness::Bytes& body, int32_t answerId,
                                                      std::chrono::milliseconds timeout) {
    if (!send(id, body)) return std::nullopt;
    std::optional<harness::WireFrame> frame = receive(timeout);
    // A frame with another id is already taken from the buffer and is lost to the caller.
    if (!frame || frame->id != answerId) return std::nullopt;
    return frame;
}

bool WireClient::closedByServer(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    uint8_t sink[4096];
    // Data still queued before the end must be read off, or the end would not be seen. A receive
    // error other than an interruption counts as closed too.
    while (!m_bPeerClosed) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
        const ssize_t n = ::recv(m_fd, sink, sizeof sink, 0);
        if (n == 0 || (n < 0 && errno != EINTR)) m_bPeerClosed = true;
    }
    return true;
}

std::string WireClient::receiveUntilClosed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string text;
    char chunk[8192];
    while (m_fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Running out of time discards the text collected so far, so a caller cannot mistake a
        // partial answer for a whole one.
        if (left.count() <= 0) return {};
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return {};
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<size_t>(n));
    }
    m_bPeerClosed = true;
    return text;
}

HttpAnswer HttpRaw(int port, const std::string& request) {
    HttpAnswer answer;
    WireClient socket(port);
    if (!socket.isOpen() || !socket.sendRaw(harness::Bytes(request.begin(), request.end()))) return answer;
    const std::string text = socket.receiveUntilClosed();
    const size_t headEnd = text.find("\r\n\r\n");
    if (text.compare(0, 9, "HTTP/1.1 ") != 0 || headEnd == std::string::npos) return answer;
    // The prefix is 9 characters long, so "HTTP/1.1 404 Not Found" gives "404" here.
    answer.status = std::stoi(text.substr(9, 3));
    const std::string head = text.substr(0, headEnd);
    const size_t type = head.find("Content-Type: ");
    // 14 is the length of "Content-Type: ". When this is the last header no line end follows in
    // `head`; the count then becomes huge and substr stops at the end of the string.
    if (type != std::string::npos) answer.contentType = head.substr(type + 14, head.find("\r\n", type) - type - 14);
    answer.body = text.substr(headEnd + 4);
    return answer;
}

HttpAnswer HttpGet(int port, const std::string& target, const std::string& host) {
    std::string request = "GET " + target + " HTTP/1.1\r\n";
    if (!host.empty()) request += "Host: " + host + "\r\n";
    // HttpRaw() reads until the server closes, so without this header a kept-open connection would
    // end in a timeout and status -1.
    request += "Connection: close\r\n\r\n";
    return HttpRaw(port, request);
}

}  // namespace servertest
