/*
 * Tests the queue that holds requests for the social server until its socket can take them.
 * Requests are copied in, and a pump is called once per frame: it reports an empty queue, starts
 * the connection, or tries to send the head. A message leaves the queue only when its send
 * succeeded, which keeps the order and avoids loss. A fake server checks what arrives.
 */
#include "net/SocialSendQueue.h"

#include <gtest/gtest.h>

#include <cstring>

#include "net/ClientSocket.h"
#include "net/MessageCatalogue.h"
#include "tests/harness/net/FakeServer.h"

using harness::Body;
using harness::Bytes;
using harness::FakeServer;
using Result = C_SocialSendQueue::PumpResult;

namespace {

_TPacket Request(int32_t id, const Bytes& body) {
    return _TPacket(id, body.data(), static_cast<uint32_t>(body.size()));
}

// A real socket whose first sends are refused, as the system refuses them while a
// connection is still being set up.
class RefusingSocket : public CClientSocket {
public:
    // Shuts the connection down here, while the overriding part of the object still exists; the
    // base destructor runs only after that part is gone.
    ~RefusingSocket() override {
        Close();
        CloseThread();
    }
    int refusals = 0;
    int Send(_TPacket* packet, int len) override {
        if (refusals > 0) {
            --refusals;
            // Returns before the base class is reached, so a refused send puts no bytes on the
            // wire and the later retry cannot arrive twice.
            return -1;
        }
        return CClientSocket::Send(packet, len);
    }
};

// Pumps once per "frame" until the queue is empty; fails when a pump sends more than one
// message or nothing leaves within the bound.
void PumpUntilEmpty(C_SocialSendQueue& queue, CClientSocket& socket) {
    for (int frame = 0; frame < 100000 && !queue.Empty(); ++frame) {
        const size_t before = queue.Size();
        const Result result = queue.Pump(socket);
        // The size may drop by one only when the pump reports Sent; any other result must leave
        // the queue as it was.
        ASSERT_EQ(queue.Size(), result == Result::Sent ? before - 1 : before);
    }
    EXPECT_TRUE(queue.Empty());
}

}  // namespace

TEST(SocialSendQueue, RequestsQueuedWhileClosedOpenTheConnectionAndLeaveInOrder) {
    FakeServer server;
    const Bytes noti = Body().i64(1001);
    const Bytes load = Body().i64(1001);
    const Bytes version = Body().i64(1001).i32(33);
    server.expectConnection()
        .expect(FN_CG_REQ_NOTI, noti)
        .expect(FN_CS_REQ_LOAD_OPTION, load)
        .expect(FN_CS_REQ_UPDATE_DONE, version);

    CClientSocket socket;
    ASSERT_TRUE(socket.SetAddress("127.0.0.1", server.port()));
    C_SocialSendQueue queue;
    EXPECT_EQ(queue.Pump(socket), Result::Empty);
    EXPECT_EQ(socket.GetState(), -1);  // nothing queued: no connection

    queue.PushCopy(Request(FN_CG_REQ_NOTI, noti));
    queue.PushCopy(Request(FN_CS_REQ_LOAD_OPTION, load));
    queue.PushCopy(Request(FN_CS_REQ_UPDATE_DONE, version));
    // The first pump with something queued only starts the connection: the state goes from -1 to 1
    // and all three requests stay queued.
    EXPECT_EQ(queue.Pump(socket), Result::Connecting);
    EXPECT_EQ(socket.GetState(), 1);
    EXPECT_EQ(queue.Size(), 3u);
    PumpUntilEmpty(queue, socket);
    EXPECT_TRUE(server.waitFor());
}

TEST(SocialSendQueue, RefusedSendIsRetriedInALaterFrameNotDropped) {
    FakeServer server;
    server.expectConnection().expect(FN_CS_REQ_GEN_HEART, Body().i64(5)).expect(FN_CS_REQ_GIFT_LIST, Body().i64(5));
    RefusingSocket socket;
    // Two refusals match the two SendFailed pumps below; from the third attempt on, sends reach
    // the real socket.
    socket.refusals = 2;
    ASSERT_EQ(socket.Connect("127.0.0.1", server.port()), 0);
    C_SocialSendQueue queue;
    queue.PushCopy(Request(FN_CS_REQ_GEN_HEART, Body().i64(5)));
    queue.PushCopy(Request(FN_CS_REQ_GIFT_LIST, Body().i64(5)));

    EXPECT_EQ(queue.Pump(socket), Result::SendFailed);
    EXPECT_EQ(queue.Pump(socket), Result::SendFailed);
    ASSERT_EQ(queue.Size(), 2u);
    EXPECT_EQ(queue.Front()->m_nMsgID, FN_CS_REQ_GEN_HEART);  // still first
    PumpUntilEmpty(queue, socket);
    EXPECT_TRUE(server.waitFor());
    // Two requests and two arrivals, although the first one needed at least three attempts.
    EXPECT_EQ(server.received().size(), 2u);  // each went out once
}

TEST(SocialSendQueue, KeepsItsOwnCopyOfEachRequest) {
    C_SocialSendQueue queue;
    {
        _TPacket request = Request(FN_CS_REQ_WRITE_MEMO, Body().i64(3).text("hello", 256));
        request.m_nReserved = 0;
        queue.PushCopy(request);
        // Byte 8 is the first letter of the text, right after the 8-byte id. A shared body would
        // read "Xello" at the end.
        request.m_pBody[8] = 'X';
    }  // the caller's record is gone
    const _TPacket* head = queue.Front();
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->m_nMsgID, FN_CS_REQ_WRITE_MEMO);
    // 8 bytes of id plus the 256-byte text field, padding included.
    ASSERT_EQ(head->m_nBodySize, 264u);
    EXPECT_EQ(std::string(head->m_pBody + 8), "hello");
}
