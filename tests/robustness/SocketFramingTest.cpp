// Random byte streams through the game connection's framing: frames with sound and lying
// headers, random ids and bodies, and raw garbage, in pieces of random sizes. Whatever the
// receive thread cuts out goes through the received-message queue to the current screen; a
// header the client cannot receive ends the connection, and the client connects again.
#include <algorithm>
#include <cstring>
#include <string>

#include "net/FrameCutter.h"
#include "tests/robustness/HostileBodies.h"
#include "tests/robustness/HostileServerFixture.h"

namespace robustnesstest {
namespace {

using namespace std::chrono_literals;

// A stream of `pieces` parts: frames with the standard header and a body of the stated
// length, frames whose header states another length, and bare random bytes.
harness::Bytes RandomStream(CDrand48& random, int pieces) {
    harness::Bytes stream;
    const auto append = [&stream](const harness::Bytes& part) {
        stream.insert(stream.end(), part.begin(), part.end());
    };
    constexpr size_t kIds = sizeof kMessageCatalogue / sizeof kMessageCatalogue[0];
    for (int i = 0; i < pieces; ++i) {
        const int kind = random.lrand48() % 10;
        const int32_t id = kMessageCatalogue[static_cast<size_t>(random.lrand48()) % kIds].id;
        if (kind < 6) {
            append(harness::EncodeFrame(id, RandomBytes(random, static_cast<size_t>(random.lrand48() % 700))));
        } else if (kind < 8) {
            // The header lies: the stated length is anything from nothing to far beyond a frame.
            const uint32_t stated = random.lrand48() % 2 ? static_cast<uint32_t>(random.lrand48()) * 2u
                                                         : static_cast<uint32_t>(random.lrand48() % 40000);
            append(harness::EncodeHeader(id, stated));
            append(RandomBytes(random, static_cast<size_t>(random.lrand48() % 300)));
        } else {
            append(RandomBytes(random, static_cast<size_t>(random.lrand48() % 64)));
        }
    }
    return stream;
}

// The bytes before the first header that announces a frame longer than a client connection
// can receive (the whole stream when there is none).
size_t SoundPrefix(const harness::Bytes& stream) {
    size_t at = 0;
    while (stream.size() - at >= PACKET_HEADER_SIZE) {
        uint32_t stated = 0;
        std::memcpy(&stated, stream.data() + at, 4);
        const uint64_t length = uint64_t{stated} + PACKET_HEADER_SIZE;
        if (length > PACKET_MAX_FRAME_LENGTH) return at;
        at += static_cast<size_t>(std::min<uint64_t>(length, stream.size() - at));
    }
    return stream.size();
}

class SocketFramingTest : public HostileServerTest {};

TEST_F(SocketFramingTest, RandomStreamsReachTheLogInScreenWithoutHarm) {
    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
    pumpFrame();
    ASSERT_NE(dynamic_cast<CLogin*>(g_MainScene.GetCurLayer()), nullptr);
    CDrand48 random(31337);
    for (int stream = 0; stream < 12; ++stream) {
        SCOPED_TRACE("stream " + std::to_string(stream));
        const harness::Bytes bytes = RandomStream(random, 40);
        // Sound frames arrive in random pieces; from the first header the client cannot
        // receive on, the rest goes in one last write (the client hangs up on reading it, so
        // nothing may be written after it).
        std::vector<size_t> pieces;
        const size_t sound = SoundPrefix(bytes);
        for (size_t left = sound; left > 0;) {
            const size_t piece = std::min(left, static_cast<size_t>(1 + random.lrand48() % 3000));
            pieces.push_back(piece);
            left -= piece;
        }
        // The server sends the stream and hangs up; the client (whichever screen it is on
        // by then) connects again.
        game.sendPieces(bytes, pieces, 0ms).closeConnection().expectConnection();
        ASSERT_TRUE(game.waitFor(10s, [] { mp::Director::instance().step(apptest::kFrame); }));
        for (int i = 0; i < 400 && g_NetworkPacket_Queue.Size() > 0; ++i) pumpFrame();
        EXPECT_EQ(g_NetworkPacket_Queue.Size(), 0u);
        ASSERT_NE(g_MainScene.GetCurLayer(), nullptr);
        EXPECT_TRUE(screenStillSteps());
        removeRootPopups();
    }
    // The connection the client opened last still carries a sound message to the screen.
    ASSERT_TRUE(apptest::WaitUntil([] { return g_GameServerSocket.GetState() == CClientSocket::STATE_CONNECTED; }));
    log.clear();
    game.send(FN_SC_ACK_GEN_HEART, harness::Body().i32(1).i32(12));
    ASSERT_TRUE(game.waitFor(5s));
    ASSERT_TRUE(apptest::WaitUntil([] { return g_NetworkPacket_Queue.Size() > 0; }));
    pumpFrame();
    EXPECT_NE(std::find(log.begin(), log.end(), "heart:RecvGenHeartTimer 1 12"), log.end());
}

TEST(FrameCutterStreams, RandomStreamsAreCutIntoFramesThatMatchTheirHeaders) {
    // The cutter alone, over the same streams in random receive sizes: every frame it hands
    // on is exactly 16 bytes plus the length its header states and fits the buffer, and a
    // header it cannot complete stops the stream.
    CDrand48 random(4711);
    int delivered = 0, tooLong = 0;
    for (int round = 0; round < 200; ++round) {
        const harness::Bytes bytes = RandomStream(random, 30);
        FrameCutter cutter(CClientSocket::DEFAULT_BUFFER_SIZE);
        size_t offset = 0;
        FrameCutter::Result result = FrameCutter::Result::NeedMore;
        while (offset < bytes.size() && result == FrameCutter::Result::NeedMore) {
            const size_t piece =
                std::min({bytes.size() - offset, cutter.writable(), static_cast<size_t>(1 + random.lrand48() % 500)});
            ASSERT_GT(piece, 0u) << "a full buffer must have ended the stream";
            std::memcpy(cutter.writePtr(), bytes.data() + offset, piece);
            offset += piece;
            result = cutter.commit(piece, [&](const char* frame, size_t length) {
                uint32_t stated = 0;
                std::memcpy(&stated, frame, 4);
                EXPECT_EQ(length, size_t{stated} + PACKET_HEADER_SIZE);
                EXPECT_LE(length, cutter.maxFrameLength());
                ++delivered;
                return true;
            });
            EXPECT_LE(cutter.buffered(), cutter.maxFrameLength());
        }
        if (result == FrameCutter::Result::TooLong) ++tooLong;
    }
    // The streams are built to hold both: frames that pass and headers that end a connection.
    EXPECT_GT(delivered, 200);
    EXPECT_GT(tooLong, 20);
}

}  // namespace
}  // namespace robustnesstest
