// The heartbeat: 15000 with an empty body on the game connection, nothing while it is down,
// and back by itself after a reconnection.
#include "app/HeartBeat.h"

#include "net/ClientSocket.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"

namespace apptest {
namespace {

size_t CountBeats(const harness::FakeServer& server) {
    size_t n = 0;
    for (const auto& frame : server.received()) {
        EXPECT_EQ(frame.id, FN_CG_HEARTBEAT);
        EXPECT_EQ(frame.bodyLength, 0u);
        EXPECT_TRUE(frame.body.empty());
        ++n;
    }
    return n;
}

TEST(HeartBeat, BeatsOnlyWhileConnectedAndResumesAfterAReconnection) {
    harness::FakeServer server(0, "game server");
    server.ignore(FN_CG_HEARTBEAT);
    CClientSocket socket;
    CHeartBeat beat([&]() -> CClientSocket& { return socket; }, std::chrono::milliseconds(10));

    // Before the first connection the beats go nowhere.
    ASSERT_TRUE(WaitUntil([&] { return beat.beats() >= 3; }));
    EXPECT_EQ(server.acceptedConnections(), 0);

    server.expectConnection();
    ASSERT_EQ(socket.Connect("127.0.0.1", server.port()), 0);
    ASSERT_TRUE(server.waitFor());
    ASSERT_TRUE(server.waitForReceived(3));

    server.expectClientClose();
    socket.Close();
    ASSERT_TRUE(server.waitFor());
    const size_t beforeReconnect = CountBeats(server);

    server.expectConnection();
    ASSERT_EQ(socket.Connect("127.0.0.1", server.port()), 0);
    ASSERT_TRUE(server.waitFor());
    ASSERT_TRUE(server.waitForReceived(beforeReconnect + 3)) << "the beat resumed by itself";
    EXPECT_GE(CountBeats(server), beforeReconnect + 3);
    socket.Close();
}

TEST(HeartBeat, OneBeatIsAWholeSixteenByteFrame) {
    harness::FakeServer server(0, "game server");
    CClientSocket socket;
    EXPECT_EQ(SendHeartBeat(socket), 0) << "not connected: nothing sent";
    server.expectConnection();
    ASSERT_EQ(socket.Connect("127.0.0.1", server.port()), 0);
    ASSERT_TRUE(server.waitFor());  // accepted: the connection is set up
    server.expect(FN_CG_HEARTBEAT, harness::Bytes{});
    EXPECT_EQ(SendHeartBeat(socket), 16);
    EXPECT_TRUE(server.waitFor());
    socket.Close();
}

}  // namespace
}  // namespace apptest
