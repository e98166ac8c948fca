// The loopback test server itself, spoken to over a raw socket: kept-alive and pipelined
// requests, garbage on the wire.
#include "HttpTestServer.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;
using harness::HttpTestServer;

namespace {

// Opens a plain TCP connection to the loopback address and returns its descriptor, which the
// caller must close. When the connection fails the socket is closed here and -1 is returned, so
// callers check for a value of at least zero before using it.
int connectTo(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Address and port go into the structure in network byte order, whatever the order of the
    // machine.
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads until `want` bytes arrived, the peer closed, or a second passed without data.
std::string readFor(int fd, size_t want) {
    std::string got;
    char buf[4096];
    while (got.size() < want) {
        pollfd p{fd, POLLIN, 0};
        // The one-second limit starts anew for every piece of data, so a slow but steady sender
        // can keep the loop going longer. A time-out and a poll error both end it with what has
        // arrived so far.
        if (::poll(&p, 1, 1000) <= 0) break;
        // Takes whatever is there, up to the buffer size, so the result can be longer than the
        // caller asked for.
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // Zero means that the peer closed the connection, a negative value that reading failed.
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

}  // namespace

TEST(HttpTestServerTest, PipelinedRequestsOnOneConnectionAreAnsweredInOrder) {
    HttpTestServer server;
    server.serve("/a", "first");
    server.serve("/b", "second");
    int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    // Both requests travel in one send. The server has to find the start of the second one behind
    // the first one's blank line, and must take exactly the five bytes of "hello" as the second
    // one's body.
    std::string requests =
        "GET /a?k=v HTTP/1.1\r\nHost: x\r\n\r\n"
        "POST /b HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nX-Test:  padded  \r\n\r\nhello";
    ASSERT_EQ(::send(fd, requests.data(), requests.size(), 0), static_cast<ssize_t>(requests.size()));
    std::string expected =
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nfirst"
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n\r\nsecond";
    // Asking for the exact length lets the read return as soon as both answers are in. The
    // connection stays open, so asking for more would wait out the full second.
    EXPECT_EQ(readFor(fd, expected.size()), expected);
    ::close(fd);

    auto got = server.received();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].path, "/a");
    EXPECT_EQ(got[0].query, "k=v");
    EXPECT_EQ(got[1].method, "POST");
    EXPECT_EQ(got[1].body, "hello");
    // The header was sent as X-Test with spaces around its value: names are looked up without
    // regard to case and values are trimmed.
    EXPECT_EQ(got[1].header("x-test"), "padded");
}

TEST(HttpTestServerTest, GarbageClosesOnlyThatConnection) {
    HttpTestServer server;
    server.serve("/a", "fine");
    int bad = connectTo(server.port());
    ASSERT_GE(bad, 0);
    // Ends with a blank line like a real request head, so the server does not wait for more, but
    // its first line has no method, path or version.
    std::string garbage = "hello\r\n\r\n";
    ::send(bad, garbage.data(), garbage.size(), 0);
    EXPECT_EQ(readFor(bad, 1), "");  // closed without an answer
    ::close(bad);

    int good = connectTo(server.port());
    ASSERT_GE(good, 0);
    // With "Connection: close" the server ends the connection after its answer. The read below can
    // then ask for more bytes than will come and still stop at once.
    std::string request = "GET /a HTTP/1.1\r\nConnection: close\r\n\r\n";
    ::send(good, request.data(), request.size(), 0);
    std::string answer = readFor(good, 1000);
    EXPECT_EQ(answer.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(answer.substr(answer.size() - 4), "fine");
    ::close(good);
    // The broken connection is not counted as a request, and it did not stop the server from
    // taking the next one.
    EXPECT_EQ(server.requestCount("/a"), 1u);
}

TEST(HttpTestServerTest, StoppingCutsADelayShort) {
    auto start = std::chrono::steady_clock::now();
    {
        // The inner scope is what is being timed: the server's destructor runs at its closing
        // brace, while the answer is still ten seconds away.
        HttpTestServer server;
        server.serve("/slow", "x");
        server.setDelay("/slow", 10s);
        int fd = connectTo(server.port());
        ASSERT_GE(fd, 0);
        std::string request = "GET /slow HTTP/1.1\r\n\r\n";
        ::send(fd, request.data(), request.size(), 0);
        // Waits until the request has arrived, so that the server is stopped during the delay and
        // not before it.
        ASSERT_TRUE(server.waitForRequests("/slow", 1, 5s));
        ::close(fd);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(HttpTestServerTest, AHeldPathIsAnsweredOnItsReleaseAndOthersMeanwhile) {
    HttpTestServer server;
    server.serve("/held", "late");
    server.serve("/free", "now");
    server.hold("/held");
    int held = connectTo(server.port());
    ASSERT_GE(held, 0);
    std::string request = "GET /held HTTP/1.1\r\nConnection: close\r\n\r\n";
    ::send(held, request.data(), request.size(), 0);
    // A request counts as soon as it has been received, even though its answer is still held back.
    ASSERT_TRUE(server.waitForRequests("/held", 1, 10s));

    int other = connectTo(server.port());
    ASSERT_GE(other, 0);
    request = "GET /free HTTP/1.1\r\nConnection: close\r\n\r\n";
    ::send(other, request.data(), request.size(), 0);
    // The read returns only if the server works on this connection while the other one is held.
    const std::string free = readFor(other, 1000);
    EXPECT_EQ(free.substr(free.size() - 3), "now");
    ::close(other);
    pollfd p{held, POLLIN, 0};
    // A poll with no waiting time returns at once, and zero means nothing to read. A closed
    // connection would show up here as well, so this also proves that the held one is still open.
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "no answer while held";

    server.release("/held");
    const std::string late = readFor(held, 1000);
    EXPECT_EQ(late.substr(0, 15), "HTTP/1.1 200 OK");
    EXPECT_EQ(late.substr(late.size() - 4), "late");
    ::close(held);
}

TEST(HttpTestServerTest, StoppingEndsAHoldNeverReleased) {
    HttpTestServer server;
    server.hold("/held");
    int fd = connectTo(server.port());
    ASSERT_GE(fd, 0);
    std::string request = "GET /held HTTP/1.1\r\n\r\n";
    ::send(fd, request.data(), request.size(), 0);
    // The request must have reached the hold before the test ends, since the server is destroyed
    // on the way out.
    ASSERT_TRUE(server.waitForRequests("/held", 1, 10s));
    ::close(fd);
    // The server's end must not wait for the release (a hang here fails on the test's time limit).
}
