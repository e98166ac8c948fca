// What a client sends never brings the server down: bad frames end that connection only,
// split and joined frames are cut as the client cuts them.
#include <gtest/gtest.h>

#include <random>

#include "net/MessageCatalogue.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// Adds a log-in check to the fixture, which starts a new server object for each test, so a
// connection broken in one test is gone before the next begins.
class RobustnessTest : public ServerTest {
protected:
    // The server still logs players in on a fresh connection.
    void expectServing() {
        WireClient game(gamePort());
        EXPECT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    }
};

// Runs each malformed frame on a connection of its own, because the expected outcome is that the
// server closes it. A client logged in beforehand stays open through all the cases and shows that
// no other connection was touched.
TEST_F(RobustnessTest, BadFramesEndOnlyTheirConnection) {
    struct Case {
        const char* what;
        bool social;
        // Sent exactly as built. The first three cases are a header with no body behind it, so the
        // close has to follow from the announced length alone. The short log-in body stops after
        // the e-mail, where LoginBody goes on with a password and an int32.
        harness::Bytes bytes;
    } cases[] = {
        {"game header announcing 64 KiB + 1", false, harness::EncodeHeader(FN_CG_REQ_LOGIN, 64 * 1024 + 1)},
        {"game header announcing 4 GiB", false, harness::EncodeHeader(FN_CG_HEARTBEAT, 0xFFFFFFFFu)},
        {"social header announcing 1 MiB", true, harness::EncodeHeader(FN_CS_REQ_LOAD_OPTION, 1 << 20)},
        {"short log-in body", false, harness::EncodeFrame(FN_CG_REQ_LOGIN, harness::Body().text(kDemoEmail, 64))},
        {"empty log-in body", false, harness::EncodeFrame(FN_CG_REQ_LOGIN)},
        {"short user-data body", false, harness::EncodeFrame(FN_CG_REQ_USER_DATA, harness::Body().i32(1))},
        {"short options save", true, harness::EncodeFrame(FN_CS_REQ_SAVE_OPTION, harness::Body().i64(1).zeros(40))},
        {"empty options load", true, harness::EncodeFrame(FN_CS_REQ_LOAD_OPTION)},
        {"short version request", true, harness::EncodeFrame(FN_CG_REQ_NOTI, harness::Body().i32(7))},
        {"short device report", true, harness::EncodeFrame(FN_CS_REQ_DEVICE_INFO, harness::Body().i64(1).i32(5))},
        {"short version report", true, harness::EncodeFrame(FN_CS_REQ_UPDATE_DONE, harness::Body().i64(1))},
    };
    // Must be logged in before the loop, so that its session lives through all the bad frames.
    WireClient bystander(gamePort());
    ASSERT_EQ(login(bystander, kDemoEmail, kDemoPassword).result, 1);
    for (const Case& c : cases) {
        WireClient client(c.social ? socialPort() : gamePort());
        ASSERT_TRUE(client.isOpen()) << c.what;
        ASSERT_TRUE(client.sendRaw(c.bytes)) << c.what;
        // Waits for the close itself; an error answer on a connection left open would not pass.
        EXPECT_TRUE(client.closedByServer()) << c.what;
    }
    // The logged-in bystander is still served on its connection.
    std::optional<harness::WireFrame> data =
        bystander.request(FN_CG_REQ_USER_DATA, OwnIdBody(server().demoAccount().userId), FN_GC_ACK_USER_DATA);
    EXPECT_TRUE(data);
}

// The counterpart of the bad-frame test: these frames are well formed but name ids or kinds the
// server does not serve in this state, so it has to skip them and keep the connection.
TEST_F(RobustnessTest, UnknownIdsAndOddKindBytesAreNotFatal) {
    WireClient game(gamePort());
    ASSERT_TRUE(game.sendRaw(harness::EncodeFrame(424242, harness::Body().i32(1))));
    // A room request on a connection that has not logged in yet.
    ASSERT_TRUE(game.sendRaw(harness::EncodeFrame(FN_CG_REQ_JOIN_ROOM, harness::Body().i64(5))));
    ASSERT_TRUE(game.sendRaw(harness::EncodeFrame(FN_CG_HEARTBEAT, {}, {1, 2, 3, 4}, 99)));
    // Uses the same connection on purpose. If one of the three frames before had been consumed a
    // byte short or long, the log-in header would be read from the wrong place and no answer would
    // come.
    EXPECT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    WireClient social(socialPort());
    ASSERT_TRUE(social.sendRaw(harness::EncodeFrame(1099, harness::Body().i64(1))));  // no such request
    // The 100 body bytes must be skipped along with the unknown id, or the next header would be
    // read out of the zeros.
    ASSERT_TRUE(social.sendRaw(harness::EncodeFrame(-1, harness::Body().zeros(100))));
    std::optional<harness::WireFrame> answer =
        social.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(server().demoAccount().userId), FN_SC_ACK_LOAD_OPTION);
    EXPECT_TRUE(answer);
}

// Header and body trickle in, so the server has to collect partial input until the frame is
// complete. TCP may still merge some of these writes.
TEST_F(RobustnessTest, FrameSentByteByByteIsServed) {
    WireClient game(gamePort());
    const harness::Bytes frame = harness::EncodeFrame(FN_CG_REQ_LOGIN, LoginBody(kDemoEmail, kDemoPassword));
    for (uint8_t byte : frame) ASSERT_TRUE(game.sendRaw({byte}));
    std::optional<harness::WireFrame> answer = game.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->id, FN_GC_ACK_LOGIN);
    EXPECT_EQ(ReadLoginAnswer(answer->body).result, 1);
}

TEST_F(RobustnessTest, SeveralFramesInOneWriteAreAllServedInOrder) {
    WireClient game(gamePort());
    ASSERT_EQ(login(game, kDemoEmail, kDemoPassword).result, 1);
    const int64_t demo = server().demoAccount().userId;
    const harness::Bytes data = harness::EncodeFrame(FN_CG_REQ_USER_DATA, OwnIdBody(demo));
    // A beat must bring no answer: the loop below takes the next three frames as they come and
    // expects user data in each.
    const harness::Bytes beat = harness::EncodeFrame(FN_CG_HEARTBEAT);
    // Three requests and two beats, the last request split across two writes.
    harness::Bytes all = harness::Join({data, beat, data, beat, data});
    // The cut falls inside the last body. That body is one int64, so 3 of its 8 bytes travel with
    // the first write and the remaining 5 with the second.
    const size_t cut = all.size() - 5;
    ASSERT_TRUE(game.sendRaw(harness::Bytes(all.begin(), all.begin() + static_cast<long>(cut))));
    ASSERT_TRUE(game.sendRaw(harness::Bytes(all.begin() + static_cast<long>(cut), all.end())));
    for (int i = 0; i < 3; ++i) {
        std::optional<harness::WireFrame> answer = game.receive();
        ASSERT_TRUE(answer) << i;
        EXPECT_EQ(answer->id, FN_GC_ACK_USER_DATA) << i;
    }
}

// The fixed seed makes a failing round repeatable. Rounds go through four combinations: round 0 is
// the game port with a plausible header, 1 the social port with one, 2 the game port with pure
// noise, 3 the social port with pure noise, then again from the start.
TEST_F(RobustnessTest, RandomBytesNeverStopTheServer) {
    std::mt19937 random(20261223);
    for (int round = 0; round < 40; ++round) {
        WireClient client(round % 2 ? socialPort() : gamePort());
        ASSERT_TRUE(client.isOpen()) << round;
        harness::Bytes noise(static_cast<size_t>(random() % 300));
        for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
        // Half the rounds use a plausible header so the body reaches a handler.
        if (round % 4 < 2 && noise.size() >= 16) {
            // The header takes 16 bytes and the length counts the body alone, so 40 bytes of noise
            // announce 24. The size check above keeps this subtraction from wrapping.
            const uint32_t length = static_cast<uint32_t>(noise.size() - 16);
            const int32_t ids[] = {FN_CG_REQ_LOGIN, FN_CG_REQ_USER_DATA, FN_CS_REQ_SAVE_OPTION, FN_CG_REQ_NOTI,
                                   FN_CS_REQ_DEVICE_INFO};
            // Picked without regard to the port, so a game request can also arrive on the social
            // port and the reverse.
            const int32_t id = ids[random() % 5];
            // Length goes to offset 0 and id to offset 8; the other header bytes stay random.
            std::memcpy(noise.data(), &length, 4);
            std::memcpy(noise.data() + 8, &id, 4);
        }
        // The result is ignored because the server may close at any moment. What counts is that
        // the next round can still connect.
        client.sendRaw(noise);
    }
    expectServing();
    WireClient social(socialPort());
    EXPECT_TRUE(social.isOpen());
}

// Lowers the limit through adjust, which SetUp calls before the server is built. The two places
// are shared by all ports: one game and one social connection fill them.
class ConnectionLimitTest : public RobustnessTest {
    void adjust(devserver::ServerSettings& settings) override { settings.maxConnections = 2; }
};

TEST_F(ConnectionLimitTest, ConnectionsBeyondTheLimitAreClosedAndTheOthersServed) {
    WireClient first(gamePort());
    ASSERT_EQ(login(first, kDemoEmail, kDemoPassword).result, 1);
    WireClient second(socialPort());
    // Waiting for this answer proves that the server has taken in the second connection before the
    // third one is opened.
    ASSERT_TRUE(second.request(FN_CS_REQ_LOAD_OPTION, OwnIdBody(server().demoAccount().userId), FN_SC_ACK_LOAD_OPTION));
    WireClient third(gamePort());
    EXPECT_TRUE(third.closedByServer());
    EXPECT_EQ(HttpGet(httpPort(), "/user/InviteMatch.asp").status, -1);  // the web port counts too

    // A closed connection frees its place once the server has seen the close.
    second.close();
    // The server notices the close at its own pace, so new connections are tried for up to five
    // seconds. Each try needs a fresh client, since one that was turned away is closed. Any log-in
    // answer will do; its result is not looked at.
    bool served = false;
    for (const auto deadline = std::chrono::steady_clock::now() + 5s;
         !served && std::chrono::steady_clock::now() < deadline;) {
        WireClient again(gamePort());
        served = again.request(FN_CG_REQ_LOGIN, LoginBody("nobody@moonpine.local", "pw"), FN_GC_ACK_LOGIN).has_value();
    }
    EXPECT_TRUE(served);
    EXPECT_TRUE(first.request(FN_CG_REQ_USER_DATA, OwnIdBody(server().demoAccount().userId), FN_GC_ACK_USER_DATA));
}

}  // namespace
}  // namespace servertest
