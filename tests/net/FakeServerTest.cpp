// The fake server itself: a test that uses it must fail when the client says something
// unexpected or leaves something unsaid.
#include "tests/harness/net/FakeServer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "net/ClientSocket.h"
#include "net/MessageCatalogue.h"
#include "tests/net/SocketEvents.h"

using harness::Body;
using harness::Bytes;
using harness::FakeServer;
using namespace std::chrono_literals;

namespace {

// A real client socket with its event recorder. Members are destroyed in reverse order, so the
// recorder outlives the socket it is attached to.
struct Client {
    SocketEvents events;
    CClientSocket socket;

    explicit Client(FakeServer& server) {
        // Attached before connecting, so that events arriving right after the connection are
        // recorded too.
        events.attach(socket);
        EXPECT_EQ(socket.Connect("127.0.0.1", server.port()), 0);
    }
    void send(int32_t id, const Bytes& body = {}) {
        _TPacket packet(id, body.data(), static_cast<uint32_t>(body.size()));
        send(packet);
    }
    void send(_TPacket& packet) {
        // Send returns -1 when it does not take the packet, so it is tried again, yielding in
        // between. The deadline keeps a socket that goes on refusing from hanging the test.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (socket.Send(&packet, static_cast<int>(packet.GetFrameLength())) == -1 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
};

}  // namespace

TEST(FakeServer, ListensOnTheChosenPort) {
    ClosedLoopbackPort unused;
    const int port = unused.port();
    // The port has to be given up before the server can listen on it.
    unused.release();
    FakeServer server(port);
    EXPECT_EQ(server.port(), port);
    // Without an argument the server picks a port itself. The first server is still alive, so the
    // two must differ.
    FakeServer picked;
    EXPECT_GT(picked.port(), 0);
    EXPECT_NE(picked.port(), port);
}

TEST(FakeServer, ScriptRunsInOrderAndAnswers) {
    FakeServer server;
    server.expectConnection()
        .expect(FN_CG_REQ_LOGIN,
                [](const Bytes& body, std::string& why) {
                    // The e-mail is the text field in the first 64 bytes of the body. A check that
                    // returns false gives its reason through why.
                    if (harness::TextAt(body, 0, 64) == "pig@example.com") return true;
                    why = "wrong e-mail";
                    return false;
                })
        .send(FN_GC_ACK_LOGIN, Body().i64(7).i32(1).zeros(80));
    Client client(server);
    // The body is 64 + 32 + 4 = 100 bytes.
    client.send(FN_CG_REQ_LOGIN, Body().text("pig@example.com", 64).text("pw", 32).i32(0));
    ASSERT_TRUE(client.events.waitUntil([&] { return client.events.frames.size() == 1; }));
    EXPECT_TRUE(server.waitFor());
    EXPECT_EQ(server.acceptedConnections(), 1);
    EXPECT_TRUE(server.clientConnected());
}

TEST(FakeServer, FailsOnAMessageWhereAnotherWasExpected) {
    FakeServer server;
    server.expectConnection().expect(FN_CG_REQ_LOGIN);
    Client client(server);
    client.send(FN_CG_REQ_USER_DATA);
    // The expected login does arrive, but second: a message out of turn is a failure even if the
    // right one follows.
    client.send(FN_CG_REQ_LOGIN, Bytes(100, 0));
    // EXPECT_NONFATAL_FAILURE wants exactly one failure, raised on the calling thread. The server
    // therefore has to report what it saw from waitFor or its destructor, not from a thread of its
    // own.
    EXPECT_NONFATAL_FAILURE(server.waitFor(),
                            "unexpected message 10023 FN_CG_REQ_USER_DATA while waiting for message 10001");
}

TEST(FakeServer, FailsOnABodyThatDoesNotMatch) {
    FakeServer server;
    server.expectConnection().expect(FN_CS_REQ_UPDATE_DONE, Body().i64(1).i32(33));
    Client client(server);
    // The right message with the right length; just the last number differs, 32 instead of 33.
    client.send(FN_CS_REQ_UPDATE_DONE, Body().i64(1).i32(32));
    EXPECT_NONFATAL_FAILURE(server.waitFor(), "message 1053 FN_CS_REQ_UPDATE_DONE: body");
}

TEST(FakeServer, FailsOnAMissingMessage) {
    // The server is built inside the statement so that its destructor runs there as well. Since
    // one failure is allowed, the destructor must not report again the step that waitFor already
    // timed out on.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeServer server;
            server.expect(FN_CG_REQ_LOGIN);
            EXPECT_FALSE(server.waitFor(50ms));
        },
        "timed out after 50 ms waiting for message 10001 FN_CG_REQ_LOGIN");
    // Nothing waits here, so the failure has to come from the destructor, which finds a step still
    // open.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeServer server;
            server.expect(FN_CG_REQ_LOGIN);
        },
        "never happened: message 10001 FN_CG_REQ_LOGIN");
}

TEST(FakeServer, FailsOnAMessageNoStepTook) {
    // The script is already finished when the message comes. Waiting until it has been received
    // keeps the server from being destroyed before it has seen the message.
    EXPECT_NONFATAL_FAILURE(
        {
            FakeServer server;
            server.expectConnection();
            Client client(server);
            client.send(FN_CS_REQ_RANK_MONEY, Body().i64(1));
            EXPECT_TRUE(server.waitForReceived(1));
        },
        "unexpected message 1067 FN_CS_REQ_RANK_MONEY: no step took it");
}

TEST(FakeServer, IgnoredMessagesAreRecordedButNeverFail) {
    FakeServer server;
    server.ignore(FN_CG_HEARTBEAT);
    server.expectConnection().expect(FN_CG_REQ_USER_DATA);
    Client client(server);
    client.send(FN_CG_HEARTBEAT);
    client.send(FN_CG_REQ_USER_DATA, Body().i64(9));
    client.send(FN_CG_HEARTBEAT);
    EXPECT_TRUE(server.waitFor());
    // The script ends with the user data request, so waitFor may return before the second
    // heartbeat arrives. The received list holds ignored messages too, which puts the request at
    // index 1, between the heartbeats.
    ASSERT_TRUE(server.waitForReceived(3));
    EXPECT_EQ(server.received()[1].id, FN_CG_REQ_USER_DATA);
}

TEST(FakeServer, FailsOnAFrameWithTheWrongHeader) {
    FakeServer server;
    server.expectConnection().expect(FN_CG_REQ_USER_DATA);
    Client client(server);
    _TPacket packet(FN_CG_REQ_USER_DATA);
    // The constructor fills in the header; changing one kind byte afterwards leaves the id and the
    // length right.
    packet.m_byKind[3] = 0x00;
    EXPECT_NONFATAL_FAILURE(
        {
            client.send(packet);
            server.waitFor();
        },
        "sent with header");
}

TEST(FakeServer, StepsMayBeAddedFromAnotherThreadWhileItRuns) {
    FakeServer server;
    server.expectConnection();
    Client client(server);
    // The steps are added while the connection is already open, and the server has to pick them up
    // and send both frames without any message from the client.
    std::thread scripter([&] { server.send(FN_SC_ACK_LIKE, Bytes(4, 1)).send(FN_SC_ACK_VISIT_COUNT, Bytes(4, 2)); });
    scripter.join();
    ASSERT_TRUE(client.events.waitUntil([&] { return client.events.frames.size() == 2; }));
    EXPECT_TRUE(server.waitFor());
}

TEST(FakeServer, ClosesAndAcceptsTheClientAgain) {
    FakeServer server;
    server.expectConnection().closeConnection();
    Client client(server);
    // The client has to notice the server's close before it opens again. Open takes no address and
    // still reaches this server, as the second accepted connection shows.
    ASSERT_TRUE(client.events.waitUntil([&] { return client.events.errors == 1; }));
    EXPECT_TRUE(server.waitFor());
    // A finished script can be extended; the new steps apply to the next connection.
    server.expectConnection().expect(FN_CG_HEARTBEAT).expectClientClose();
    ASSERT_EQ(client.socket.Open(), 0);
    client.send(FN_CG_HEARTBEAT);
    client.socket.Close();
    EXPECT_TRUE(server.waitFor());
    EXPECT_EQ(server.acceptedConnections(), 2);
}

TEST(FakeServer, WaitsWhileTheTestDrivesAClientThatOnlyActsWhenPumped) {
    FakeServer server;
    server.expectConnection().expect(FN_CG_REQ_USER_STATE).expect(FN_CG_REQ_EMOTICON_LIST);
    Client client(server);
    EXPECT_FALSE(server.done());
    // Each pump is one "frame" of a client that sends one request per frame.
    std::vector<int32_t> toSend = {FN_CG_REQ_USER_STATE, FN_CG_REQ_EMOTICON_LIST};
    size_t frames = 0;
    // waitFor calls the pump again and again while it waits. The client sends nothing outside the
    // pump, so both steps depend on it. It may be called more often than there are requests, hence
    // the bounds check.
    EXPECT_TRUE(server.waitFor(5s, [&] {
        if (frames < toSend.size()) client.send(toSend[frames]);
        ++frames;
    }));
    EXPECT_TRUE(server.done());
    EXPECT_EQ(server.pendingStep(), "");
    EXPECT_GE(frames, 2u);

    // A new step makes a finished server unfinished again, and pendingStep names it.
    server.expect(FN_CG_REQ_ROULETTE);
    EXPECT_EQ(server.pendingStep(), "message 10033 FN_CG_REQ_ROULETTE");
    int pumps = 0;
    EXPECT_NONFATAL_FAILURE(server.waitFor(30ms, [&] { ++pumps; }), "timed out after 30 ms waiting for message 10033");
    EXPECT_GT(pumps, 0);
}

TEST(FakeServer, ChecksRecordsAndAnswersFromTheRequest) {
#pragma pack(push, 1)
    struct VersionReport {
        int64_t userId;
        int32_t version;
    };
#pragma pack(pop)
    FakeServer server;
    server.expectConnection()
        .expect(FN_CS_REQ_UPDATE_DONE,
                harness::RecordMatches<VersionReport>([](const VersionReport& r) { return r.version == 33; }))
        .answer(FN_SC_ACK_VISIT_COUNT,
                [](const Bytes& request) { return Body().raw(request.data(), 8).i32(1).bytes(); });
    Client client(server);
    client.send(FN_CS_REQ_UPDATE_DONE, Body().i64(123456789).i32(33));
    ASSERT_TRUE(client.events.waitUntil([&] { return client.events.frames.size() == 1; }));
    EXPECT_EQ(client.events.read([&] { return client.events.frames[0]; }),
              harness::EncodeFrame(FN_SC_ACK_VISIT_COUNT, Body().i64(123456789).i32(1)));
    EXPECT_TRUE(server.waitFor());

    server.expect(FN_CS_REQ_UPDATE_DONE,
                  harness::RecordMatches<VersionReport>([](const VersionReport&) { return true; }));
    // The predicate accepts everything, so the failure comes from the length alone: 8 bytes cannot
    // fill a record of 12.
    client.send(FN_CS_REQ_UPDATE_DONE, Body().i64(1));
    EXPECT_NONFATAL_FAILURE(server.waitFor(), "shorter than its record of 12");
}

TEST(FakeServer, ReconnectionRightAfterACloseKeepsTheLastMessageAndTheClose) {
    FakeServer server;
    server.expectConnection()
        .expect(FN_CS_REQ_SAVE_OPTION)
        .expectClientClose()
        .expectConnection()
        .expect(FN_CS_REQ_LOAD_OPTION);
    Client client(server);
    client.send(FN_CS_REQ_SAVE_OPTION, Bytes(76, 1));
    client.socket.Close();
    // Reopening at once, without waiting for the server to notice the close, lets the new
    // connection come in while the old one's last message and close may still be unread. The
    // script demands them in order all the same.
    ASSERT_EQ(client.socket.Open(), 0);
    client.send(FN_CS_REQ_LOAD_OPTION, Body().i64(1));
    EXPECT_TRUE(server.waitFor());
    EXPECT_EQ(server.acceptedConnections(), 2);
}
