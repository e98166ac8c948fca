/*
 * Tests the packet type that turns a message into a frame and back. A frame is a 16-byte header of
 * body size, kind bytes, message id and reserved word, followed by the body. The tests fix the
 * byte layout, the replacing and cloning of bodies, and the parsing, which accepts a frame only
 * when its length equals what its header announces.
 */
#include "net/Packet.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/harness/common/LogCapture.h"
#include "tests/harness/net/WireFrame.h"

using harness::Bytes;
using mp::test::LogCapture;

TEST(Packet, ConstructionSetsTheStandardHeaderAndNoBody) {
    _TPacket packet;
    EXPECT_EQ(packet.m_nBodySize, 0u);
    EXPECT_EQ(Bytes(packet.m_byKind, packet.m_byKind + 4), (Bytes{0x0A, 0xDC, 0xCD, 0xBB}));
    EXPECT_EQ(packet.m_nMsgID, 0);
    EXPECT_EQ(packet.m_nReserved, 0);
    EXPECT_EQ(packet.m_pBody, nullptr);
    // The kind bytes read as one little-endian word.
    uint32_t kind = 0;
    // memcpy avoids an unaligned or aliasing read of the byte array. The expected word has the
    // bytes in reverse because the lowest address holds the lowest byte.
    std::memcpy(&kind, packet.m_byKind, 4);
    EXPECT_EQ(kind, 0xBBCDDC0Au);
}

TEST(Packet, CardPlayRequestGoesOutAsThirtySixBytes) {
    const int32_t cards[5] = {1, 12, -1, -1, -1};  // a count and four card numbers
    _TPacket packet(10007);
    packet.SetBody(cards);
    ASSERT_EQ(packet.GetFrameLength(), 36u);
    // Body size 20 is 0x14 and id 10007 is 0x2717, stored low byte first as 17 27. The four
    // reserved bytes are zero, then come the five integers, with -1 as four FF bytes: 16 + 20 =
    // 36.
    const Bytes expected = {0x14, 0x00, 0x00, 0x00, 0x0A, 0xDC, 0xCD, 0xBB, 0x17, 0x27, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00,
                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(packet.ToFrame(), expected);
}

TEST(Packet, HeartbeatIsAHeaderAlone) {
    _TPacket packet(15000);
    EXPECT_EQ(packet.ToFrame(), harness::EncodeFrame(15000));
    EXPECT_EQ(packet.ToFrame().size(), 16u);
}

TEST(Packet, SetBodyReplacesTheBodyAndItsLength) {
    _TPacket packet(1038);
    const int64_t id = 77;
    packet.SetBody(id);
    // Shorter than the 8-byte body before it, so a length left over from the first call would
    // show.
    packet.SetBody("abc", 3);
    ASSERT_EQ(packet.m_nBodySize, 3u);
    EXPECT_EQ(std::memcmp(packet.m_pBody, "abc", 3), 0);
    packet.SetBody(nullptr, 0);
    EXPECT_EQ(packet.m_nBodySize, 0u);
    EXPECT_EQ(packet.m_pBody, nullptr);
}

TEST(Packet, CloneOwnsItsOwnBody) {
    _TPacket original(1053);
    original.SetBody("version!", 8);
    // Values a new packet does not have, so the copy can only have them if the header is cloned
    // rather than built afresh.
    original.m_byKind[0] = 0x55;
    original.m_nReserved = 9;
    std::unique_ptr<_TPacket> copy = original.Clone();
    // Changes the original after cloning; the copy must still read "version!".
    original.m_pBody[0] = 'X';
    ASSERT_NE(copy->m_pBody, original.m_pBody);
    EXPECT_EQ(copy->m_nMsgID, 1053);
    EXPECT_EQ(copy->m_nBodySize, 8u);
    EXPECT_EQ(std::memcmp(copy->m_pBody, "version!", 8), 0);
    EXPECT_EQ(copy->m_byKind[0], 0x55);
    EXPECT_EQ(copy->m_nReserved, 9);
}

TEST(Packet, FromFrameTakesTheHeaderAsItCame) {
    const Bytes body = {1, 2, 3, 4, 5};
    const Bytes frame = harness::EncodeFrame(20023, body, {0x01, 0x02, 0x03, 0x04}, 0x1234);
    std::unique_ptr<_TPacket> packet = _TPacket::FromFrame(frame.data(), frame.size());
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->m_nMsgID, 20023);
    EXPECT_EQ(packet->m_nBodySize, 5u);
    EXPECT_EQ(Bytes(packet->m_byKind, packet->m_byKind + 4), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(packet->m_nReserved, 0x1234);
    EXPECT_EQ(Bytes(packet->m_pBody, packet->m_pBody + 5), body);
    // What comes back out is the frame that came in.
    EXPECT_EQ(packet->ToFrame(), frame);
}

TEST(Packet, FromFrameRefusesALengthThatDisagreesWithTheHeader) {
    const Bytes frame = harness::EncodeFrame(2002, Bytes(8, 7));
    struct Case {
        const char* name;
        size_t length;
    } cases[] = {{"shorter than a header", 15},
                 {"body cut short", frame.size() - 1},
                 {"bytes beyond the body", frame.size() + 1}};
    // One real byte more than the frame, so that the longest case, 25 bytes for a 24-byte frame,
    // stays inside the buffer.
    Bytes padded = frame;
    padded.push_back(0);
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_EQ(_TPacket::FromFrame(padded.data(), c.length), nullptr) << c.name;
        EXPECT_EQ(log.count(), 1u) << c.name;
    }
    EXPECT_EQ(_TPacket::FromFrame(nullptr, 16), nullptr);
}
