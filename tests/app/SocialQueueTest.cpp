// The social send queue leaves one message per frame, in order, once the connection is up;
// the connection is opened on demand and closed 15 s after the last message from the server.
#include "app/ServerRequests.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"

namespace apptest {
namespace {

// One frame sends the queued request; its answer may come back within that same frame or
// later: frames that take no virtual time take it (no timer runs meanwhile) until the answer
// has armed the idle close.
bool sendAndTakeTheAnswer() {
    mp::Director::instance().step(kFrame);
    return WaitUntil([] {
        if (g_MainScene.IsSocialIdleCloseArmed()) return true;
        mp::Director::instance().step(0);
        return g_MainScene.IsSocialIdleCloseArmed();
    });
}

using harness::Body;

// A social connection whose first sends are refused, as while a connection is being set up.
class RefusingSocket : public CClientSocket {
public:
    int Send(_TPacket* packet, int len) override {
        ++attempts;
        if (refusalsLeft > 0) {
            --refusalsLeft;
            return -1;
        }
        return CClientSocket::Send(packet, len);
    }
    int refusalsLeft = 0;
    int attempts = 0;
};

void QueueSocial(int32_t id, int32_t value) {
    _TPacket packet(id);
    packet.SetBody(&value, sizeof value);
    g_MainScene.Send(packet);
}

TEST_F(RootSceneTest, QueuedWhileClosedThenSentOnePerFrameInOrder) {
    RefusingSocket socket;
    ASSERT_TRUE(socket.SetAddress("127.0.0.1", social.port()));
    g_MainScene.SetSocialSocket(&socket);
    social.expectConnection();

    QueueSocial(1001, 1);
    QueueSocial(1002, 2);
    QueueSocial(1003, 3);
    EXPECT_EQ(socket.GetState(), CClientSocket::STATE_CLOSED) << "queuing alone does not connect";

    step();  // closed: connect with the stored address, send nothing yet
    EXPECT_EQ(socket.GetState(), CClientSocket::STATE_CONNECTED);
    EXPECT_EQ(socket.attempts, 0);
    EXPECT_EQ(g_SocialSendQueue.Size(), 3u);
    ASSERT_TRUE(social.waitFor());  // accepted: from here on the system takes every send
    social.expect(1001, Body().i32(1)).expect(1002, Body().i32(2)).expect(1003, Body().i32(3));
    for (size_t left : {2u, 1u, 0u}) {
        step();
        EXPECT_EQ(g_SocialSendQueue.Size(), left) << "one message per frame";
    }
    EXPECT_TRUE(social.waitFor());
    g_MainScene.SetSocialSocket(nullptr);
    socket.Close();
}

TEST_F(RootSceneTest, ARefusedSendIsRetriedNextFrameAndKeepsTheOrder) {
    RefusingSocket socket;
    ASSERT_TRUE(socket.SetAddress("127.0.0.1", social.port()));
    g_MainScene.SetSocialSocket(&socket);
    social.expectConnection();
    socket.refusalsLeft = 2;

    QueueSocial(1031, 10);
    QueueSocial(1032, 20);
    step();  // connect
    ASSERT_TRUE(social.waitFor());
    // The server has accepted; the client's side may still be finishing its connect, and a frame
    // stepped before it is up sends nothing.
    ASSERT_TRUE(WaitUntil([&] { return socket.GetState() == CClientSocket::STATE_CONNECTED; }));
    social.expect(1031, Body().i32(10)).expect(1032, Body().i32(20));
    step();  // refused
    step();  // refused again
    EXPECT_EQ(socket.attempts, 2);
    ASSERT_EQ(g_SocialSendQueue.Size(), 2u);
    EXPECT_EQ(g_SocialSendQueue.Front()->m_nMsgID, 1031) << "the refused message stays at the head";
    step();
    step();
    EXPECT_EQ(g_SocialSendQueue.Size(), 0u);
    EXPECT_EQ(socket.attempts, 4);
    EXPECT_TRUE(social.waitFor());
    g_MainScene.SetSocialSocket(nullptr);
    socket.Close();
}

TEST_F(RootSceneTest, SendersOpenTheSocialConnectionAndTheCallerKeepsItsRecord) {
    social.expectConnection();
    g_STR_MyInfo.m_llUserID = 77;
    _TPacket packet(FN_CS_REQ_LOAD_OPTION);
    const int64_t id = 77;
    packet.SetBody(&id, sizeof id);
    SendToSocialServer(packet);
    EXPECT_NE(g_SocialServerSocket.GetState(), CClientSocket::STATE_CLOSED) << "opened at once";
    // The queue holds its own copy: the caller's record is untouched and may go away.
    EXPECT_EQ(packet.m_nBodySize, 8u);
    ASSERT_NE(g_SocialSendQueue.Front(), nullptr);
    EXPECT_NE(g_SocialSendQueue.Front()->m_pBody, packet.m_pBody);
    ASSERT_TRUE(social.waitFor());
    // The server has accepted; the client's side may still be finishing its connect, and a frame
    // stepped before it is up sends nothing.
    ASSERT_TRUE(WaitUntil([] { return g_SocialServerSocket.GetState() == CClientSocket::STATE_CONNECTED; }));
    social.expect(FN_CS_REQ_LOAD_OPTION, Body().i64(77));
    step();
    EXPECT_TRUE(social.waitFor());
}

TEST_F(RootSceneTest, SocialConnectionClosesFifteenSecondsAfterTheLastAnswer) {
    social.expectConnection();
    SendToSocialServer(FN_CS_REQ_VISIT_USER, nullptr, 0);
    ASSERT_TRUE(social.waitFor());
    // The server has accepted; the client's side may still be finishing its connect, and a frame
    // stepped before it is up sends nothing.
    ASSERT_TRUE(WaitUntil([] { return g_SocialServerSocket.GetState() == CClientSocket::STATE_CONNECTED; }));
    social.expect(FN_CS_REQ_VISIT_USER).send(2001);
    ASSERT_TRUE(sendAndTakeTheAnswer()) << "the answer arms the idle close";
    ASSERT_TRUE(social.waitFor());

    mp::Director::instance().advance(14.9);
    EXPECT_EQ(g_SocialServerSocket.GetState(), CClientSocket::STATE_CONNECTED);
    social.expectClientClose();
    mp::Director::instance().advance(0.2);
    EXPECT_EQ(g_SocialServerSocket.GetState(), CClientSocket::STATE_CLOSED);
    EXPECT_TRUE(social.waitFor());
}

TEST_F(RootSceneTest, ARequestQueuedAfterTheAnswerKeepsTheSocialConnectionOpen) {
    social.expectConnection();
    SendToSocialServer(FN_CS_REQ_VISIT_USER, nullptr, 0);
    ASSERT_TRUE(social.waitFor());
    // The server has accepted; the client's side may still be finishing its connect, and a frame
    // stepped before it is up sends nothing.
    ASSERT_TRUE(WaitUntil([] { return g_SocialServerSocket.GetState() == CClientSocket::STATE_CONNECTED; }));
    social.expect(FN_CS_REQ_VISIT_USER).send(2001).expect(FN_CS_REQ_GIFT_LIST);
    ASSERT_TRUE(sendAndTakeTheAnswer());
    mp::Director::instance().advance(10);
    SendToSocialServer(FN_CS_REQ_GIFT_LIST, nullptr, 0);  // cancels the idle close
    EXPECT_FALSE(g_MainScene.IsSocialIdleCloseArmed());
    mp::Director::instance().advance(30);
    EXPECT_EQ(g_SocialServerSocket.GetState(), CClientSocket::STATE_CONNECTED)
        << "open until the next message from the server arms the close again";
    EXPECT_TRUE(social.waitFor());
}

}  // namespace
}  // namespace apptest
