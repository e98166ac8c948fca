/*
 * Feeds byte streams to a FrameCutter, whole or cut at awkward places, and checks which frames
 * come out, what stays buffered and which result is returned. Bytes are copied to writePtr(), then
 * commit cuts them and hands each complete frame to a callback. It goes on until the bytes run
 * out, the callback returns false or a header announces too long a frame. An unfinished frame
 * stays in the cutter, so consecutive calls to receive on one Receiver continue the same stream.
 */
#include "net/FrameCutter.h"

#include <gtest/gtest.h>

#include <cstring>

#include "net/Packet.h"
#include "tests/harness/net/WireFrame.h"

using harness::Bytes;
using harness::EncodeFrame;

namespace {

// A connection's receive side fed piece by piece, as the receive thread feeds it.
struct Receiver {
    FrameCutter cutter{32768};
    std::vector<Bytes> frames;
    bool stopAfterEach = false;

    FrameCutter::Result receive(const Bytes& piece) {
        EXPECT_LE(piece.size(), cutter.writable());
        std::memcpy(cutter.writePtr(), piece.data(), piece.size());
        return cutter.commit(piece.size(), [&](const char* frame, size_t length) {
            // Copied out, so that the recorded frames do not depend on the cutter's buffer, which
            // later pieces reuse.
            frames.emplace_back(frame, frame + length);
            return !stopAfterEach;
        });
    }
};

// The range is half-open: to is the first byte left out.
Bytes Slice(const Bytes& b, size_t from, size_t to) {
    return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.begin() + static_cast<std::ptrdiff_t>(to));
}

}  // namespace

TEST(FrameCutter, EmptyBodyIsASixteenByteFrame) {
    Receiver r;
    EXPECT_EQ(r.receive(EncodeFrame(15000)), FrameCutter::Result::NeedMore);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0], EncodeFrame(15000));
    EXPECT_EQ(r.cutter.buffered(), 0u);
}

TEST(FrameCutter, TwoAndAHalfFramesDeliverTwoAtOnceAndTheThirdWhenComplete) {
    const Bytes a = EncodeFrame(20001, Bytes(92, 1));
    const Bytes b = EncodeFrame(20023, Bytes(52, 2));
    const Bytes c = EncodeFrame(2038, Bytes(40, 3));
    const Bytes stream = harness::Join({a, b, c});
    // The frames are 108, 68 and 56 bytes long, so the cut falls at 186, inside the third frame's
    // 16-byte header.
    const size_t cut = a.size() + b.size() + 10;

    Receiver r;
    r.receive(Slice(stream, 0, cut));
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0], a);
    EXPECT_EQ(r.frames[1], b);
    EXPECT_EQ(r.cutter.buffered(), 10u);  // the third's first bytes moved to the front

    r.receive(Slice(stream, cut, stream.size()));
    ASSERT_EQ(r.frames.size(), 3u);
    EXPECT_EQ(r.frames[2], c);
    EXPECT_EQ(r.cutter.buffered(), 0u);
}

TEST(FrameCutter, HeaderInTwoPartsIsNotCutEarly) {
    const Bytes frame = EncodeFrame(2002, Bytes(12, 9));
    Receiver r;
    // The frame has 28 bytes and comes in pieces of 7, 9 and 12.
    r.receive(Slice(frame, 0, 7));
    EXPECT_TRUE(r.frames.empty());
    r.receive(Slice(frame, 7, 16));
    EXPECT_TRUE(r.frames.empty());  // a whole header, but the body is still missing
    r.receive(Slice(frame, 16, frame.size()));
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0], frame);
}

TEST(FrameCutter, FrameArrivingByteByByteIsDeliveredOnceWhole) {
    const Bytes frame = EncodeFrame(20007, Bytes(444, 5));
    Receiver r;
    for (uint8_t byte : frame) r.receive(Bytes{byte});
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0], frame);
}

TEST(FrameCutter, LargestFrameFitsAndOneByteMoreEndsTheConnection) {
    {
        Receiver r;
        const Bytes largest = EncodeFrame(2003, Bytes(PACKET_MAX_BODY_LENGTH, 0x5A));
        // The limit covers the 16-byte header as well, and is one byte less than the 32768-byte
        // buffer.
        ASSERT_EQ(largest.size(), 32767u);
        EXPECT_EQ(r.receive(largest), FrameCutter::Result::NeedMore);
        ASSERT_EQ(r.frames.size(), 1u);
        EXPECT_EQ(r.frames[0], largest);
    }
    {
        Receiver r;
        // Known from the header alone: no need to wait for a buffer that can never fill.
        EXPECT_EQ(r.receive(harness::EncodeHeader(2003, PACKET_MAX_BODY_LENGTH + 1)), FrameCutter::Result::TooLong);
        EXPECT_TRUE(r.frames.empty());
    }
    {
        Receiver r;  // a length near 2^32 must not wrap around to a small frame
        // In 32 bits, 0xFFFFFFF8 + 16 would wrap to 8 and pass as a short frame.
        EXPECT_EQ(r.receive(harness::EncodeHeader(2003, 0xFFFFFFF8u)), FrameCutter::Result::TooLong);
        EXPECT_TRUE(r.frames.empty());
    }
}

TEST(FrameCutter, FramesBeforeATooLongHeaderAreStillDelivered) {
    Receiver r;
    const Bytes good = EncodeFrame(2001, Bytes(4, 1));
    // Both arrive in one commit. The second header announces 40016 bytes, yet the result must not
    // cost the receiver the good frame before it.
    EXPECT_EQ(r.receive(harness::Join({good, harness::EncodeHeader(2001, 40000)})), FrameCutter::Result::TooLong);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0], good);
}

TEST(FrameCutter, KindBytesAndReservedWordArePassedThrough) {
    // The cutter goes by the length, so unusual kind bytes and a negative reserved word must come
    // out unchanged.
    const Bytes odd = EncodeFrame(20006, Bytes(3, 1), {0xDE, 0xAD, 0xBE, 0xEF}, -7);
    Receiver r;
    r.receive(odd);
    ASSERT_EQ(r.frames.size(), 1u);
    EXPECT_EQ(r.frames[0], odd);
}

TEST(FrameCutter, StopsCuttingWhenTheReceiverSaysSo) {
    Receiver r;
    r.stopAfterEach = true;
    // All three frames are there at once; the callback's false after the first must hold back the
    // other two.
    EXPECT_EQ(r.receive(harness::Join({EncodeFrame(1), EncodeFrame(2), EncodeFrame(3)})), FrameCutter::Result::Stopped);
    EXPECT_EQ(r.frames.size(), 1u);
}

TEST(FrameCutter, SmallerBufferLowersTheLimit) {
    FrameCutter cutter(64);
    // The limit follows the buffer size, again one byte less. The header below announces 16 + 48 =
    // 64 bytes, one too many.
    EXPECT_EQ(cutter.maxFrameLength(), 63u);
    EXPECT_EQ(cutter.writable(), 63u);
    const Bytes header = harness::EncodeHeader(1, 48);  // 64-byte frame
    std::memcpy(cutter.writePtr(), header.data(), header.size());
    EXPECT_EQ(cutter.commit(header.size(), [](const char*, size_t) { return true; }), FrameCutter::Result::TooLong);
}
