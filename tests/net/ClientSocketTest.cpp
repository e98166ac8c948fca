/*
 * Runs the client socket over real loopback connections, with a scripted fake server at the other
 * end or, near the end, a bare listener that reads slowly or not at all. The socket's callbacks
 * land in an event recorder, which the tests query through read and waitUntil because frames and
 * connection endings are reported from the receive thread. The states checked are -1 for closed, 0
 * while opening and 1 for connected. Where timing matters, a gate holds the receive thread inside
 * its frame callback, so the test can act at a known moment and must release it afterwards.
 */
#include "net/ClientSocket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include "net/MessageCatalogue.h"
#include "net/SocialSendQueue.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/harness/net/FakeServer.h"
#include "tests/net/SocketEvents.h"

using harness::Body;
using harness::Bytes;
using harness::EncodeFrame;
using harness::FakeServer;
using mp::test::LogCapture;
using namespace std::chrono_literals;

namespace {

constexpr const char* kLoopback = "127.0.0.1";

// Holds the receive thread inside its frame callback until the test lets it go, so that
// the test can act while the thread is known to be busy.
class CallbackGate {
public:
    // Runs on the receive thread: announces that it is inside, then sleeps until release(). The 20
    // s limit lets the thread go even if the test has failed and does not release it. m_released
    // is not reset, so later frames pass straight through.
    void hold(const Bytes&) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_inside = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, 20s, [&] { return m_released; });
    }
    // The flag stays set, so this succeeds even when the thread entered the callback before the
    // test began to wait.
    bool waitInside(std::chrono::milliseconds timeout = 5s) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [&] { return m_inside; });
    }
    void release() {
        {
            // Setting the flag under the mutex means a holder that has just tested it cannot miss
            // the wake-up. The inner scope frees the mutex before the notification, so the woken
            // thread can take it at once.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inside = false;
    bool m_released = false;
};

// Spins (yielding) until `condition` holds; for states that no callback reports.
template <class Condition>
bool SpinUntil(Condition condition, std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The condition runs once per round and before the clock is looked at, so it may be an action
    // such as a Send that is repeated until it is accepted. It is called at least once even with a
    // zero timeout.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// A 63-character spelling of 127.0.0.1 (leading zeros of an octal first part).
std::string LongLoopbackHost(size_t length) {
    // 177 in octal is 64 + 56 + 7 = 127, and more leading zeros do not change it. For 63
    // characters, 54 zeros go before the nine of the tail. A length below nine would wrap the
    // unsigned subtraction.
    const std::string tail = "177.0.0.1";
    return std::string(length - tail.size(), '0') + tail;
}

}  // namespace

TEST(ClientSocket, StartsClosedWithDefaultSizes) {
    CClientSocket socket;
    EXPECT_EQ(socket.GetState(), -1);
    EXPECT_EQ(socket.GetSocketBufferSize(), 32768);
    EXPECT_EQ(socket.GetUserBufferSize(), 32768);
    EXPECT_STREQ(socket.GetHost(), "");
    EXPECT_EQ(socket.GetPort(), 0);
    // 0 means there was no receive thread to end; after a connection the same call returns 1 once.
    EXPECT_EQ(socket.CloseThread(), 0);
    socket.Close();  // closed already: nothing happens
    EXPECT_EQ(socket.GetState(), -1);
}

TEST(ClientSocket, ConnectsSendsAFrameAndReceivesTheAnswer) {
    FakeServer server;
    // Five 32-bit numbers make a 20-byte body, and with the 16-byte header the frame is the 36
    // bytes passed to Send.
    const Bytes request = Body().i32(1).i32(12).i32(-1).i32(-1).i32(-1);
    const Bytes answer = Body().i64(42).i32(1).zeros(80);
    server.expectConnection()
        .expect(FN_CG_REQ_USER_CARD_SELECT, request)
        .send(FN_GC_BROADCAST_USER_CARD_SELECT, answer);

    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    EXPECT_EQ(socket.GetState(), 1);
    EXPECT_EQ(events.read([&] { return events.connects; }), 1);

    _TPacket packet(FN_CG_REQ_USER_CARD_SELECT, request.data(), static_cast<uint32_t>(request.size()));
    // The server may not have accepted yet; a refused send is repeated by the caller.
    int sent = -1;
    ASSERT_TRUE(SpinUntil([&] { return (sent = socket.Send(&packet, 36)) != -1; }));
    // The loop above stops on anything but -1, also on the 0 of a closed socket, so the full
    // length is checked separately.
    EXPECT_EQ(sent, 36);

    ASSERT_TRUE(events.waitUntil([&] { return events.frames.size() == 1; }));
    // The callback is handed the header together with the body, which is why the comparison is
    // with an encoded frame.
    EXPECT_EQ(events.read([&] { return events.frames[0]; }), EncodeFrame(FN_GC_BROADCAST_USER_CARD_SELECT, answer));
    EXPECT_TRUE(server.waitFor());
}

// Connect returns 0 before the outcome of the attempt is known and reports a connect. The refusal
// comes later from the receive thread as one error and one disconnect, so a connect event alone
// does not mean a server is there.
TEST(ClientSocket, ClosedPortConnectsThenEndsWithTheRefusal) {
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    ClosedLoopbackPort closed;
    ASSERT_EQ(socket.Connect(kLoopback, closed.port()), 0);
    EXPECT_EQ(events.read([&] { return events.connects; }), 1);  // before Connect returned
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1 && events.disconnects == 1; }));
    EXPECT_EQ(events.read([&] { return events.lastErrorKind; }), 1);
    EXPECT_EQ(events.read([&] { return events.lastErrorNumber; }), ECONNREFUSED);
    EXPECT_EQ(socket.GetState(), -1);
}

TEST(ClientSocket, HostNamesUpToSixtyThreeCharactersAreAccepted) {
    // 63 characters is the longest host name accepted. 64 is the first length refused, and 200
    // stands well beyond it.
    struct Case {
        size_t length;
        int result;
    } const cases[] = {{63, 0}, {64, -1}, {200, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        FakeServer server;
        SocketEvents events;
        CClientSocket socket;
        events.attach(socket);
        const std::string host = LongLoopbackHost(c.length);
        ASSERT_EQ(host.size(), c.length);
        EXPECT_EQ(socket.Connect(host.c_str(), server.port()), c.result);
        if (c.result == 0) {
            EXPECT_EQ(socket.GetHost(), host);
            server.expectConnection();
            EXPECT_TRUE(server.waitFor());
        } else {
            EXPECT_EQ(socket.GetState(), -1);
            // A refused name leaves no trace: neither a shortened copy in the host field nor a
            // connect event.
            EXPECT_STREQ(socket.GetHost(), "");
            EXPECT_EQ(events.read([&] { return events.connects; }), 0);
            EXPECT_FALSE(socket.SetAddress(host.c_str(), 1));
        }
    }
    CClientSocket socket;
    EXPECT_EQ(socket.Connect(nullptr, 1), -1);
}

TEST(ClientSocket, BadAddressesFailWithStateClosed) {
    // An empty host, a name under the reserved .invalid domain, and ports on both sides of the
    // range 1 to 65535. All fail inside Connect itself, so no event follows.
    struct Case {
        const char* host;
        int port;
    } const cases[] = {{"", 18132}, {"name.invalid", 18132}, {kLoopback, 0}, {kLoopback, 70000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + ":" + std::to_string(c.port));
        SocketEvents events;
        CClientSocket socket;
        events.attach(socket);
        LogCapture log;
        EXPECT_EQ(socket.Connect(c.host, c.port), -1);
        EXPECT_EQ(socket.GetState(), -1);
        // Unlike a refused connection, a bad address is reported by the return value and the log,
        // without any callback.
        EXPECT_EQ(events.read([&] { return events.connects; }), 0);
        EXPECT_GE(log.count(), 1u);
    }
}

TEST(ClientSocket, ConnectWhileConnectedChangesNothing) {
    FakeServer server;
    CClientSocket socket;
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    // Returns 1, not an error, and must leave the stored address alone, because a later Open would
    // use it.
    EXPECT_EQ(socket.Connect("10.1.2.3", 9), 1);
    EXPECT_EQ(socket.Open(), 1);
    EXPECT_STREQ(socket.GetHost(), kLoopback);
    EXPECT_EQ(socket.GetPort(), server.port());
    server.expectConnection();
    EXPECT_TRUE(server.waitFor());
    // The two extra calls must not have opened connections of their own behind the first.
    EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST(ClientSocket, ConnectAndSendWhileOpeningDoNothing) {
    FakeServer server;
    server.expectConnection().send(FN_SC_ACK_VISIT_USER, Body().i32(1));
    // The gate and the events are declared before the socket and so are destroyed after it, which
    // keeps the callback's targets alive while the socket shuts down.
    CallbackGate gate;
    SocketEvents events;
    events.onFrame = [&](const Bytes& frame) { gate.hold(frame); };
    CClientSocket socket;
    events.attach(socket);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(gate.waitInside());

    // The receive thread is held in its callback: the next Open stays in state 0 while it
    // waits for that thread to end.
    socket.Close();
    int openResult = 99;
    // Open blocks until the held thread ends, so it runs on a thread of its own while this one
    // looks at state 0.
    std::thread opener([&] { openResult = socket.Open(); });
    // A plain expectation follows instead of an assertion: returning here would destroy a thread
    // that has not been joined, which ends the process.
    const bool opening = SpinUntil([&] { return socket.GetState() == 0; });
    EXPECT_TRUE(opening);
    if (opening) {
        EXPECT_EQ(socket.Connect("10.1.2.3", 9), 1);
        EXPECT_STREQ(socket.GetHost(), kLoopback);
        EXPECT_EQ(socket.GetPort(), server.port());
        _TPacket heartbeat(FN_CG_HEARTBEAT);
        // 0 means nothing was sent because the socket is not connected, as distinct from -1 for a
        // refused or failed send.
        EXPECT_EQ(socket.Send(&heartbeat, 16), 0);
        // A queued social message waits: no send, no second connection attempt.
        C_SocialSendQueue queue;
        queue.PushCopy(heartbeat);
        EXPECT_EQ(queue.Pump(socket), C_SocialSendQueue::PumpResult::Waiting);
        EXPECT_EQ(queue.Size(), 1u);
    }
    // The order matters: Open is waiting for the held thread, so joining the opener first would
    // make both wait until a timeout expires.
    gate.release();
    opener.join();
    EXPECT_EQ(openResult, 0);
    EXPECT_EQ(socket.GetState(), 1);
    server.expectConnection();
    EXPECT_TRUE(server.waitFor());
    EXPECT_TRUE(server.received().empty());  // the heartbeat sent while opening never left
}

TEST(ClientSocket, MessageSplitByteByByteIsDeliveredOnceWhole) {
    FakeServer server;
    const Bytes frame = EncodeFrame(FN_GC_ACK_LOGIN, Body().i64(7).i32(1).zeros(80));
    // The body is 8 + 4 + 80 = 92 bytes, so the frame arrives as 108 pieces of one byte. The
    // bodiless frame after it shows that assembly starts afresh at the right byte.
    server.expectConnection().sendPieces(frame, std::vector<size_t>(frame.size(), 1), 1ms).send(FN_GC_ACK_USER_DATA);
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(events.waitUntil([&] { return events.frames.size() == 2; }));
    EXPECT_EQ(events.read([&] { return events.frames[0]; }), frame);
    EXPECT_EQ(events.read([&] { return events.frames[1]; }), EncodeFrame(FN_GC_ACK_USER_DATA));
}

TEST(ClientSocket, TwoAndAHalfFramesInOneReceive) {
    FakeServer server;
    const Bytes a = EncodeFrame(FN_GC_ACK_JOIN_CHANNEL, Bytes(12, 1));
    const Bytes b = EncodeFrame(FN_GC_ACK_USER_LIST, Bytes(68, 2));
    const Bytes c = EncodeFrame(FN_GC_ACK_USER_DATA, Bytes(52, 3));
    const Bytes joined = harness::Join({a, b, c});
    // The first two frames take 28 and 84 bytes, so the cut is at 122. The 10 bytes of the third
    // are less than its 16-byte header, so even its length is not known yet.
    const size_t cut = a.size() + b.size() + 10;
    server.expectConnection().sendBytes(Bytes(joined.begin(), joined.begin() + static_cast<std::ptrdiff_t>(cut)));

    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(events.waitUntil([&] { return events.frames.size() >= 2; }));
    // The server must have finished writing before the count is taken, or a third frame could
    // merely be late.
    ASSERT_TRUE(server.waitFor());
    EXPECT_EQ(events.read([&] { return events.frames.size(); }), 2u);  // the third is incomplete

    // The remaining 58 bytes complete the third frame, which works only if the 10 bytes received
    // earlier were kept.
    server.sendBytes(Bytes(joined.begin() + static_cast<std::ptrdiff_t>(cut), joined.end()));
    ASSERT_TRUE(events.waitUntil([&] { return events.frames.size() == 3; }));
    const std::vector<Bytes> frames = events.read([&] { return events.frames; });
    EXPECT_EQ(frames, (std::vector<Bytes>{a, b, c}));
}

TEST(ClientSocket, LargestFrameIsDeliveredAndALongerHeaderEndsTheConnection) {
    FakeServer server;
    // 32751 + 16 is 32767, one byte below the default user buffer of 32768. A header announcing
    // 32752 would need the whole 32768 and is refused as soon as it is read, without waiting for
    // its body. The small frame sent first keeps the largest from being the first thing in the
    // stream.
    const Bytes largest = EncodeFrame(FN_SC_ACK_PHOTO_LIST, Bytes(32751, 0x33));
    ASSERT_EQ(largest.size(), 32767u);
    server.expectConnection()
        .send(FN_SC_ACK_MEMO_LIST, Bytes(5, 0x44))
        .sendBytes(largest)
        .sendBytes(harness::Join({harness::EncodeHeader(FN_SC_ACK_PHOTO_LIST, 32752), Bytes(100, 0)}))
        .expectClientClose();

    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    LogCapture log;
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1; }));
    // The limit is reported with the system's own number for a message that is too long, so a
    // caller can tell it from a lost connection.
    EXPECT_EQ(events.read([&] { return events.lastErrorNumber; }), EMSGSIZE);
    EXPECT_EQ(socket.GetState(), -1);
    const std::vector<Bytes> frames = events.read([&] { return events.frames; });
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], largest);
    EXPECT_TRUE(server.waitFor());
}

TEST(ClientSocket, SmallerUserBufferLowersTheFrameLimitAtTheNextOpen) {
    FakeServer server;
    server.expectConnection()
        .sendBytes(EncodeFrame(FN_SC_ACK_LIKE, Bytes(47, 1)))  // 63 bytes: fits
        .sendBytes(EncodeFrame(FN_SC_ACK_LIKE, Bytes(48, 1)))  // 64 bytes: cannot
        .expectClientClose();
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    // The sizes are set before Connect because they take effect when the connection is opened.
    // With 64 the largest frame is 63 bytes, the same one-byte margin as with the default size.
    socket.SetUserBufferSize(64);
    socket.SetSocketBufferSize(8192);
    EXPECT_EQ(socket.GetUserBufferSize(), 64);
    EXPECT_EQ(socket.GetSocketBufferSize(), 8192);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1; }));
    EXPECT_EQ(events.read([&] { return events.frames.size(); }), 1u);
    EXPECT_EQ(events.read([&] { return events.lastErrorNumber; }), EMSGSIZE);
    EXPECT_TRUE(server.waitFor());
}

TEST(ClientSocket, KindBytesOfAReceivedFrameArePassedThrough) {
    FakeServer server;
    // Unusual header bytes are not judged or normalised by the socket: the callback has to get the
    // frame exactly as it was sent.
    const Bytes odd = EncodeFrame(FN_GC_BROADCAST_START_GAME, Bytes(420, 0), {0x00, 0x11, 0x22, 0x33}, 5);
    server.expectConnection().sendBytes(odd);
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(events.waitUntil([&] { return events.frames.size() == 1; }));
    EXPECT_EQ(events.read([&] { return events.frames[0]; }), odd);
}

TEST(ClientSocket, CloseFromAnotherThreadEndsTheWaitingReceiveThread) {
    FakeServer server;
    server.expectConnection();
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    // Waiting for the accept makes sure the connection is really up, with the receive thread idle,
    // before it is closed.
    ASSERT_TRUE(server.waitFor());

    std::thread closer([&] { socket.Close(); });
    closer.join();
    EXPECT_EQ(socket.GetState(), -1);
    // Once from Close, once from the end of the receive thread.
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1 && events.disconnects == 2; }));
    EXPECT_EQ(socket.GetState(), -1);
    server.expectClientClose();
    EXPECT_TRUE(server.waitFor());
    // The thread has ended but still has to be collected: the first call does that and returns 1,
    // the second finds nothing and returns 0.
    EXPECT_EQ(socket.CloseThread(), 1);
    EXPECT_EQ(socket.CloseThread(), 0);
}

TEST(ClientSocket, ServerCloseEndsTheConnectionAndOpenStartsANewOne) {
    FakeServer server;
    server.expectConnection().closeConnection();
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1 && events.disconnects == 1; }));
    // An orderly close by the server also arrives as an error event; its number 0 sets it apart
    // from a failure.
    EXPECT_EQ(events.read([&] { return events.lastErrorNumber; }), 0);  // end of stream
    EXPECT_EQ(socket.GetState(), -1);

    server.expectConnection().expect(FN_CG_REQ_LOGIN, harness::BodySizeIs(100)).send(FN_GC_ACK_LOGIN, Bytes(92, 0));
    // Open without arguments goes back to the address of the earlier Connect, on the same socket
    // object.
    ASSERT_EQ(socket.Open(), 0);
    _TPacket login(FN_CG_REQ_LOGIN);
    login.SetBody(Bytes(100, 0).data(), 100);
    // 100 bytes of body and 16 of header make 116. The send is repeated because the new connection
    // may not be ready yet.
    ASSERT_TRUE(SpinUntil([&] { return socket.Send(&login, 116) == 116; }));
    ASSERT_TRUE(events.waitUntil([&] { return events.frames.size() == 1; }));
    EXPECT_TRUE(server.waitFor());
    EXPECT_EQ(socket.GetState(), 1);
}

TEST(ClientSocket, SendOnlyWholeFramesOnAConnectedSocket) {
    FakeServer server;
    CClientSocket socket;
    _TPacket heartbeat(FN_CG_HEARTBEAT);
    // With no connection the return value is 0, so a caller waiting for a positive length must not
    // take it for success.
    EXPECT_EQ(socket.Send(&heartbeat, 16), 0);  // closed: nothing sent

    server.expectConnection();
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(server.waitFor());

    _TPacket data(FN_CG_REQ_USER_DATA);
    const int64_t id = 5;
    // An 8-byte body makes this frame 24 bytes long. The lengths 16, 23 and 25 disagree with it
    // and give -1 with one log line each; zero, a negative length or a null packet gives 0 and no
    // log.
    data.SetBody(id);
    struct Case {
        _TPacket* packet;
        int length;
        int result;
    } const refused[] = {{&data, 0, 0},   {&data, -4, 0},  {nullptr, 16, 0},
                         {&data, 16, -1}, {&data, 25, -1}, {&data, 23, -1}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.length);
        LogCapture log;
        EXPECT_EQ(socket.Send(c.packet, c.length), c.result);
        EXPECT_EQ(log.count(), c.result == -1 ? 1u : 0u);
    }
    EXPECT_EQ(socket.Send(&heartbeat, 16), 16);
    // Nothing but the heartbeat reaches the server (the server fails the test on any
    // other message).
    server.expect(FN_CG_HEARTBEAT, Bytes{});
    EXPECT_TRUE(server.waitFor());
    EXPECT_EQ(server.received().size(), 1u);
}

TEST(ClientSocket, TwoThreadsSendingAtOnceProduceWholeFrames) {
    FakeServer server;
    server.expectConnection();
    CClientSocket socket;
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(server.waitFor());
    // Frames of these two ids arrive in no fixed order, so they are exempt from the server's
    // script and checked from its received list instead.
    server.ignore(FN_CS_REQ_VISIT_USER);
    server.ignore(FN_CS_REQ_GEN_HEART);

    constexpr int kFrames = 40;
    constexpr size_t kBody = 20000;  // a few frames fill the kernel's send buffer
    // The two senders share only the socket; each has its own packet. On -1 the whole frame is
    // tried again from its start, so a refusal must not have left part of it in the stream. If the
    // connection ended, Send would return 0 and the expectation below would fail.
    auto sender = [&](int32_t id, uint8_t fill) {
        _TPacket packet(id, Bytes(kBody, fill).data(), kBody);
        for (int i = 0; i < kFrames; ++i) {
            int sent;
            while ((sent = socket.Send(&packet, static_cast<int>(kBody + 16))) == -1) std::this_thread::yield();
            EXPECT_EQ(sent, static_cast<int>(kBody + 16));
        }
    };
    std::thread a(sender, FN_CS_REQ_VISIT_USER, 0xA1);
    std::thread b(sender, FN_CS_REQ_GEN_HEART, 0xB2);
    a.join();
    b.join();
    // Both threads are done, but up to 80 frames of 20,016 bytes may still be on their way to the
    // server.
    ASSERT_TRUE(server.waitForReceived(2 * kFrames, 10s));
    int perId[2] = {0, 0};
    for (const harness::WireFrame& frame : server.received()) {
        ASSERT_EQ(frame.body.size(), kBody);
        // The id tells which sender a frame came from, and with it the one byte value its whole
        // body must hold. Bytes of the other sender would show at once.
        const uint8_t fill = frame.id == FN_CS_REQ_VISIT_USER ? 0xA1 : 0xB2;
        EXPECT_EQ(frame.body, Bytes(kBody, fill)) << "frame " << frame.id << " mixed with another";
        ++perId[frame.id == FN_CS_REQ_VISIT_USER ? 0 : 1];
    }
    EXPECT_EQ(perId[0], kFrames);
    EXPECT_EQ(perId[1], kFrames);
}

TEST(ClientSocket, SendingToAVanishedServerReturnsAnErrorWithoutEndingTheProcess) {
    FakeServer server;
    server.expectConnection().send(FN_GC_ACK_USER_DATA).closeConnection();
    CallbackGate gate;
    SocketEvents events;
    events.onFrame = [&](const Bytes& frame) { gate.hold(frame); };
    CClientSocket socket;
    events.attach(socket);
    // The server sends one frame before it closes, because the gate can hold the thread only when
    // a frame arrives to trigger it.
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(gate.waitInside());
    ASSERT_TRUE(server.waitFor());
    // The receive thread is held, so the socket still reports state 1; the connection is
    // gone, and writing to it must come back as an error, not as a signal.
    _TPacket heartbeat(FN_CG_HEARTBEAT);
    // The first writes after the server's close can still be accepted by the kernel, and the error
    // appears once the reset has come back, so the send is repeated.
    EXPECT_TRUE(SpinUntil([&] { return socket.Send(&heartbeat, 16) == -1; }));
    // Only after its release can the receive thread read on, find the end of the connection and
    // set the state to -1.
    gate.release();
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1; }));
    EXPECT_EQ(socket.GetState(), -1);
}

TEST(ClientSocket, AReceiveThreadEndingLateLeavesTheNewConnectionAlone) {
    // Never destroyed: the late thread is left to finish on its own and may still touch
    // the socket after the test has seen its last callback.
    struct Scene {
        FakeServer server{0, "late-thread server"};
        CallbackGate gate;
        SocketEvents events;
        CClientSocket socket;
    };
    // The vector is itself allocated and not deleted, so no destructor runs at process exit while
    // a late thread might still be using a scene.
    static auto* kept = new std::vector<Scene*>;
    Scene* scene = new Scene;
    kept->push_back(scene);
    FakeServer& server = scene->server;
    SocketEvents& events = scene->events;
    CClientSocket& socket = scene->socket;

    events.onFrame = [scene](const Bytes& frame) {
        // Holds just the 19-byte frame of the first connection. The second connection answers with
        // a 4-byte body, so its own thread is not held.
        if (frame.size() == 16 + 3) scene->gate.hold(frame);
    };
    events.attach(socket);
    server.expectConnection().send(FN_SC_ACK_LIKE, Bytes(3, 0));
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    ASSERT_TRUE(scene->gate.waitInside());

    socket.Close();
    LogCapture log;
    ASSERT_EQ(socket.Open(), 0);  // gives up waiting for the held thread after 2 s
    EXPECT_EQ(socket.GetState(), 1);
    scene->gate.release();
    // This error comes from the first connection's thread, which runs on to its end after the
    // release.
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1; }));
    EXPECT_EQ(socket.GetState(), 1);  // the old thread's end did not close the new connection

    server.expectConnection().expect(FN_CG_HEARTBEAT).send(FN_SC_ACK_LIKE, Bytes(4, 0));
    _TPacket heartbeat(FN_CG_HEARTBEAT);
    ASSERT_TRUE(SpinUntil([&] { return socket.Send(&heartbeat, 16) == 16; }));
    // One frame from each connection. The second shows that the new receive thread still works
    // after the old one has ended.
    ASSERT_TRUE(events.waitUntil([&] { return events.frames.size() == 2; }));
    EXPECT_TRUE(server.waitFor());
    socket.Close();
    socket.CloseThread();
}

namespace {

// A bare loopback listener with a small receive window that it drains slowly (1 KB per
// millisecond), so that a large frame can only leave in several pieces. With `read` false
// it reads nothing at all.
class NarrowServer {
public:
    // The receive buffer is made small on the listening socket before any client connects, so the
    // accepted connection inherits it and offers a small window from the start. No port is named
    // in the bind: the system picks a free one, and getsockname reads it back. The thread starts
    // last, when everything serve() uses is ready.
    explicit NarrowServer(bool read) : m_read(read) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 2048;
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_listen, 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // Setting m_finished wakes a server that is not reading, and shutting the listener down wakes
    // one still waiting in accept. A server that reads stops when its client closes, so the client
    // must be gone before this join. The listener is closed after the join, while no thread can be
    // using its number any more.
    ~NarrowServer() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_finished = true;
        }
        m_changed.notify_all();
        ::shutdown(m_listen, SHUT_RDWR);
        m_thread.join();
        ::close(m_listen);
    }
    int port() const { return m_port; }
    bool waitAccepted() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [&] { return m_accepted; });
    }
    // Joining means all bytes are in and can be read without the lock. The client must have closed
    // first, and the server must be a reading one, since the other kind waits for the destructor.
    // The empty thread put in place gives the destructor something it can join.
    Bytes receivedUntilClosed() {
        m_thread.join();
        m_thread = std::thread([] {});
        return m_bytes;
    }

private:
    void serve() {
        const int client = ::accept(m_listen, nullptr, nullptr);
        // Reached when the destructor shuts the listener down before a client has come.
        if (client < 0) return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_accepted = true;
        }
        m_changed.notify_all();
        uint8_t chunk[1024];
        ssize_t n;
        if (m_read) {
            while ((n = ::recv(client, chunk, sizeof chunk, 0)) > 0) {
                // No lock is needed: the bytes belong to this thread until receivedUntilClosed has
                // joined it.
                m_bytes.insert(m_bytes.end(), chunk, chunk + n);
                std::this_thread::sleep_for(1ms);  // pacing: the window stays nearly full
            }
        } else {
            std::unique_lock<std::mutex> lock(m_mutex);  // reads nothing until the test ends
            // Keeps the connection open and unread, so the client's data piles up until its send
            // buffer is full too.
            m_changed.wait(lock, [&] { return m_finished; });
        }
        ::close(client);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_finished = false;
    bool m_accepted = false;
    bool m_read;
    int m_listen = -1;
    int m_port = 0;
    std::thread m_thread;
    Bytes m_bytes;
};

}  // namespace

TEST(ClientSocket, LargeFrameTakenInPiecesIsFinished) {
    NarrowServer server(true);
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    // With 4096 bytes asked for on this side and 2048 on the other, a frame of 32,767 bytes cannot
    // be taken by the kernel in one go.
    socket.SetSocketBufferSize(4096);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    Bytes body(32751);
    // The bytes step by 7 and repeat after 256, so a piece that was lost, doubled or moved shows
    // up in the comparison unless it is shifted by an exact multiple of 256.
    for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i * 7);
    _TPacket packet(FN_CS_REQ_WRITE_MEMO, body.data(), static_cast<uint32_t>(body.size()));
    int sent = -1;
    ASSERT_TRUE(SpinUntil([&] { return (sent = socket.Send(&packet, 32767)) != -1; }));
    // One call reports the full length: the socket finishes the remaining pieces itself and does
    // not hand back a partial count.
    EXPECT_EQ(sent, 32767);
    // Closing is what ends the server's reading loop; without it the next line would wait for
    // ever.
    socket.Close();
    EXPECT_EQ(server.receivedUntilClosed(), EncodeFrame(FN_CS_REQ_WRITE_MEMO, body));
}

TEST(ClientSocket, FrameThatCannotBeFinishedEndsTheConnection) {
    NarrowServer server(false);
    SocketEvents events;
    CClientSocket socket;
    events.attach(socket);
    socket.SetSocketBufferSize(4096);
    ASSERT_EQ(socket.Connect(kLoopback, server.port()), 0);
    _TPacket packet(FN_CS_REQ_WRITE_MEMO, Bytes(32751, 1).data(), 32751);
    ASSERT_TRUE(server.waitAccepted());  // the connection is up: the send is not refused outright
    LogCapture log;
    // The server reads nothing: the first frame goes out only in part and can never be
    // finished, and a stream with half a frame in it is useless, so the connection is ended.
    EXPECT_EQ(socket.Send(&packet, 32767), -1);
    bool cutShort = false;
    // Any captured line will do, as other messages may be logged around it. It confirms that the
    // -1 came from a partly sent frame and not from a send refused before its first byte.
    for (const std::string& line : log.lines()) cutShort = cutShort || line.find("cut short") != std::string::npos;
    EXPECT_TRUE(cutShort);
    // The failed send has to wake the receive thread too, which then reports the end of the
    // connection once.
    ASSERT_TRUE(events.waitUntil([&] { return events.errors == 1; }));
    EXPECT_EQ(socket.GetState(), -1);
}
