/*
 * Tests the queue that carries received frames from the pushing threads to the one that pops. A
 * frame is encoded to bytes, pushed with the socket it came from, and popped as an entry that owns
 * a parsed packet. The tests cover order, copying, empty bodies, frames whose length contradicts
 * their header, two threads pushing at once, and the bounded wait.
 */
#include "net/NetworkPacketQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "tests/harness/common/LogCapture.h"
#include "tests/harness/net/WireFrame.h"

using harness::Bytes;
using harness::EncodeFrame;
using mp::test::LogCapture;

namespace {
// Made-up addresses that serve as identity tags: the tests only compare them, so the queue has to
// hand the pointer back without looking behind it.
CClientSocket* const kGame = reinterpret_cast<CClientSocket*>(0x1000);
CClientSocket* const kSocial = reinterpret_cast<CClientSocket*>(0x2000);

void Push(C_NetworkPacket_Queue& queue, CClientSocket* socket, const Bytes& frame) {
    queue.PushBack(socket, reinterpret_cast<const char*>(frame.data()), static_cast<unsigned>(frame.size()));
}
}  // namespace

TEST(NetworkPacketQueue, PopsInArrivalOrderWithTheSocketEachCameFrom) {
    C_NetworkPacket_Queue queue;
    EXPECT_EQ(queue.Pop(), nullptr);
    Push(queue, kGame, EncodeFrame(20001, Bytes(92, 1)));
    Push(queue, kSocial, EncodeFrame(2032, Bytes(76, 2)));
    Push(queue, kGame, EncodeFrame(20023));
    EXPECT_EQ(queue.Size(), 3u);

    const struct {
        CClientSocket* socket;
        int32_t id;
        uint32_t bodySize;
    } expected[] = {{kGame, 20001, 92}, {kSocial, 2032, 76}, {kGame, 20023, 0}};
    for (const auto& e : expected) {
        std::unique_ptr<C_NetworkPacket> entry = queue.Pop();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->GetSocket(), e.socket);
        EXPECT_EQ(entry->GetPacket()->m_nMsgID, e.id);
        EXPECT_EQ(entry->GetPacket()->m_nBodySize, e.bodySize);
    }
    EXPECT_EQ(queue.Pop(), nullptr);
}

TEST(NetworkPacketQueue, CopiesTheFrameAsItCame) {
    C_NetworkPacket_Queue queue;
    Bytes frame = EncodeFrame(20017, Bytes{9, 8, 7}, {0xAA, 0xBB, 0xCC, 0xDD}, 77);
    Push(queue, kGame, frame);
    // Overwriting the source before the pop makes the checks below fail if the entry still pointed
    // into the caller's buffer.
    frame.assign(frame.size(), 0);  // the receive buffer is reused at once
    std::unique_ptr<C_NetworkPacket> entry = queue.Pop();
    ASSERT_NE(entry, nullptr);
    const _TPacket& packet = *entry->GetPacket();
    EXPECT_EQ(Bytes(packet.m_byKind, packet.m_byKind + 4), (Bytes{0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(packet.m_nReserved, 77);
    EXPECT_EQ(Bytes(packet.m_pBody, packet.m_pBody + 3), (Bytes{9, 8, 7}));
}

TEST(NetworkPacketQueue, EmptyBodyHasNoBodyArray) {
    C_NetworkPacket_Queue queue;
    Push(queue, kGame, EncodeFrame(20023));
    std::unique_ptr<C_NetworkPacket> entry = queue.Pop();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetPacket()->m_nBodySize, 0u);
    EXPECT_EQ(entry->GetPacket()->m_pBody, nullptr);
}

TEST(NetworkPacketQueue, FrameDisagreeingWithItsHeaderIsDropped) {
    C_NetworkPacket_Queue queue;
    const Bytes frame = EncodeFrame(20023, Bytes(10, 0));
    LogCapture log;
    // The frame is 16 bytes of header and 10 of body, so a length of 20 contradicts the body size
    // in the header. The null frame after it must be dropped too, each with one log line.
    queue.PushBack(kGame, reinterpret_cast<const char*>(frame.data()), 20);
    queue.PushBack(kGame, nullptr, 16);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_EQ(log.count(), 2u);
}

TEST(NetworkPacketQueue, KeepsEachThreadsOrderUnderConcurrentPushes) {
    C_NetworkPacket_Queue queue;
    constexpr int kPerThread = 2000;
    // Each thread numbers its messages from 0 in the body. The two streams may interleave freely,
    // but within one socket the numbers must come out without a gap or a swap.
    auto pusher = [&](CClientSocket* socket) {
        for (int i = 0; i < kPerThread; ++i) {
            const int32_t n = i;
            Push(queue, socket, EncodeFrame(2001, harness::Body().i32(n)));
        }
    };
    std::thread a(pusher, kGame);
    std::thread b(pusher, kSocial);
    int popped = 0;
    int next[2] = {0, 0};
    while (popped < 2 * kPerThread) {
        // A timeout ends the loop instead of hanging the test. The threads are still joined, and
        // the final count then reports the loss.
        if (!queue.WaitNotEmpty(std::chrono::seconds(5))) break;
        std::unique_ptr<C_NetworkPacket> entry = queue.Pop();
        if (!entry) continue;
        int32_t n;
        std::memcpy(&n, entry->GetPacket()->m_pBody, 4);
        // Picks the counter of the socket this entry came from. It is a reference, so the
        // assignment below advances that counter.
        int& expected = next[entry->GetSocket() == kGame ? 0 : 1];
        EXPECT_EQ(n, expected);
        expected = n + 1;
        ++popped;
    }
    a.join();
    b.join();
    EXPECT_EQ(popped, 2 * kPerThread);
}

TEST(NetworkPacketQueue, WaitNotEmptyTimesOutOnAnEmptyQueue) {
    C_NetworkPacket_Queue queue;
    EXPECT_FALSE(queue.WaitNotEmpty(std::chrono::milliseconds(20)));
    Push(queue, kGame, EncodeFrame(1));
    // A zero timeout still succeeds, because the queue already holds a message and there is
    // nothing to wait for.
    EXPECT_TRUE(queue.WaitNotEmpty(std::chrono::milliseconds(0)));
    queue.Clear();
    EXPECT_EQ(queue.Size(), 0u);
}
