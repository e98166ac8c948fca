// The test clients' own socket: a frame that arrives in two parts, the first one read by a
// receive whose wait ends before the second, must come out whole at the next receive
// (the scripted players step with short waits on a busy machine).
#include "tests/server/WireClient.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace servertest {
namespace {

TEST(WireClientTest, AFrameCutByAReceivesTimeoutIsWholeAtTheNextReceive) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    WireClient client(ntohs(address.sin_port));
    ASSERT_TRUE(client.isOpen());
    const int peer = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);

    const harness::Bytes first = harness::EncodeFrame(20007, harness::Body().i32(7).i32(8).bytes());
    const harness::Bytes second = harness::EncodeFrame(20010, harness::Body().i32(9).bytes());
    // Cut inside the header, then inside the body: each receive before the rest comes
    // finds nothing whole.
    for (const size_t cut : {size_t{10}, size_t{20}}) {
        SCOPED_TRACE(cut);
        ASSERT_EQ(::send(peer, first.data(), cut, 0), static_cast<ssize_t>(cut));
        EXPECT_FALSE(client.receive(std::chrono::milliseconds(20)));
        harness::Bytes rest(first.begin() + static_cast<std::ptrdiff_t>(cut), first.end());
        rest.insert(rest.end(), second.begin(), second.end());
        ASSERT_EQ(::send(peer, rest.data(), rest.size(), 0), static_cast<ssize_t>(rest.size()));
        const std::optional<harness::WireFrame> a = client.receive();
        ASSERT_TRUE(a);
        EXPECT_EQ(a->id, 20007);
        EXPECT_EQ(a->body, harness::Body().i32(7).i32(8).bytes());
        const std::optional<harness::WireFrame> b = client.receive();
        ASSERT_TRUE(b);
        EXPECT_EQ(b->id, 20010);
        EXPECT_EQ(b->body, harness::Body().i32(9).bytes());
    }
    ::close(peer);
    ::close(listener);
}

}  // namespace
}  // namespace servertest
