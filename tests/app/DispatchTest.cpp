// Received messages reach the current screen one per frame, in order, after the handlers that
// matter to the whole client.
#include <cstring>

#include "app/ProcessWideHandlers.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/common/LogCapture.h"

namespace apptest {
namespace {

using harness::Body;
using harness::Bytes;
using harness::EncodeFrame;

// 20023 as the game server writes it (68 bytes).
Bytes UserData(int64_t id, int64_t money, int32_t gold, int32_t exp, int32_t hearts, int32_t freeCharges) {
    // The fields add up to the 68 bytes: id at offset 0, money at 8, gold at 16, exp at 24, hearts
    // at 40, free charges at 48. The zero runs keep the later fields at those offsets, so a change
    // in one of them shifts everything after it.
    return Body()
        .i64(id)
        .i64(money)
        .i32(gold)
        .zeros(4)
        .i32(exp)
        .zeros(12)
        .i32(hearts)
        .zeros(4)
        .i32(freeCharges)
        .zeros(16);
}

TEST_F(RootSceneTest, TenMessagesInOneReceiveReachTheScreenOverTenFrames) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    ASSERT_NE(lobby, nullptr);
    // The ten frames go out as one write, so the receiving side has to cut the byte stream back
    // into messages.
    Bytes joined;
    for (int i = 0; i < 10; ++i) {
        const Bytes frame = EncodeFrame(20003, Body().i32(i));
        joined.insert(joined.end(), frame.begin(), frame.end());
    }
    game.sendBytes(joined);
    ASSERT_TRUE(game.waitFor());
    // Stepping starts only once the ten are queued; otherwise a frame could find the queue empty
    // and the count per frame would fall behind.
    ASSERT_TRUE(waitQueued(10));

    for (size_t frame = 1; frame <= 10; ++frame) {
        step();
        ASSERT_EQ(lobby->seen.size(), frame) << "one message per frame";
    }
    // Three frames more than there are messages show that nothing is delivered twice once the
    // queue has run dry.
    step(3);
    EXPECT_EQ(lobby->seen.size(), 10u);
    EXPECT_EQ(g_NetworkPacket_Queue.Size(), 0u);
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(lobby->ids()[i], 20003);
}

TEST_F(RootSceneTest, MessagesKeepArrivalOrderAcrossBothConnections) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    social.expectConnection();
    ASSERT_EQ(g_SocialServerSocket.Open(), 0);
    ASSERT_TRUE(social.waitFor());

    game.send(20003);
    ASSERT_TRUE(game.waitFor());
    // Two connections have no order between them, so each message must be seen in the queue before
    // the next one is sent. That makes 20003, 2051, 20030 the one possible arrival order.
    ASSERT_TRUE(waitQueued(1));
    social.send(2051);
    ASSERT_TRUE(social.waitFor());
    ASSERT_TRUE(waitQueued(2));
    game.send(20030);
    ASSERT_TRUE(game.waitFor());
    ASSERT_TRUE(waitQueued(3));

    step(3);
    EXPECT_EQ(lobby->ids(), (std::vector<int32_t>{20003, 2051, 20030}));
}

TEST_F(RootSceneTest, UserDataIsInTheUserRecordBeforeTheScreenSeesIt) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    g_STR_MyInfo.m_llUserID = 42;
    // 500 differs from the 9999 in the message, so a copied experience value would show.
    g_STR_MyInfo.m_nExp = 500;
    game.send(FN_GC_ACK_USER_DATA, UserData(42, 123456789012LL, 77, 9999, 12, 3));
    ASSERT_TRUE(game.waitFor());
    ASSERT_TRUE(waitQueued(1));
    // Showing the lobby was itself a screen swap, which can log events such as heart:Clear; they
    // would spoil the exact comparison below.
    log.clear();
    step();

    ASSERT_EQ(lobby->seen.size(), 1u);
    // These values were stored by the screen inside OnRecvPacket, so they prove the record was
    // filled before the handler ran and not merely by the end of the frame.
    EXPECT_EQ(lobby->seen[0].money, 123456789012LL);
    EXPECT_EQ(lobby->seen[0].gold, 77);
    EXPECT_EQ(lobby->seen[0].freeCharges, 3);
    // Only money, gold and free charges are copied here; experience waits for the screens.
    EXPECT_EQ(g_STR_MyInfo.m_nExp, 500);
    EXPECT_EQ(log, (EventLog{"heart:setHeart 12", "lobby:20023"}));
}

TEST_F(RootSceneTest, ProcessWideHandlersRunBeforeTheScreenForEachOfTheirMessages) {
    RecordingScreen* table = showScreen(GAME_MODE_TABLE, GAME_MODE_TABLE, "table");
    social.expectConnection();
    ASSERT_EQ(g_SocialServerSocket.Open(), 0);
    ASSERT_TRUE(social.waitFor());

    _STR_Option stored{};
    stored.m_nSound = 1;
    stored.m_nEmoticonSet = 7;
    std::strcpy(stored.m_szLastLoginDate, "20261223");
    social.send(FN_SC_ACK_GEN_HEART, Body().i32(1).i32(25));
    // The body is a byte count followed by that many bytes of the record.
    social.send(FN_SC_ACK_LOAD_OPTION, Body().i32(sizeof stored).record(stored));
    ASSERT_TRUE(social.waitFor());
    ASSERT_TRUE(waitQueued(2));
    log.clear();

    // One frame takes one message, so this step handles the heart answer and the next one the
    // options.
    step();
    EXPECT_EQ(log, (EventLog{"heart:RecvGenHeartTimer 1 25", "table:2002"}));
    step();
    ASSERT_EQ(table->seen.size(), 2u);
    EXPECT_EQ(table->seen[1].sound, 1) << "the options were loaded before the screen's handler ran";
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 7);
    EXPECT_STREQ(g_STR_Option.m_szLastLoginDate, "20261223");
}

TEST_F(RootSceneTest, ShortBodiesAreRefusedButStillReachTheScreen) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    // The body below carries 99999, so any partial copy would change this 5000.
    g_STR_MyInfo.m_llMoney = 5000;
    log.clear();
    // Capturing starts once the screen is up, which leaves only the lines logged while the short
    // body is received and handled.
    mp::test::LogCapture logged;

    // A user-data answer cut before its heart and free-charge counts (44 of 68 bytes).
    game.send(FN_GC_ACK_USER_DATA, Body().i64(42).i64(99999).i32(1).zeros(24));
    ASSERT_TRUE(game.waitFor());
    ASSERT_TRUE(waitQueued(1));
    step();
    const std::vector<std::string> lines = logged.lines();

    ASSERT_EQ(lobby->ids(), (std::vector<int32_t>{FN_GC_ACK_USER_DATA}));
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 5000) << "nothing of a refused body is copied";
    EXPECT_EQ(log, (EventLog{"lobby:20023"})) << "the heart count of a refused body is not used";
    ASSERT_EQ(lines.size(), 1u);
}

TEST_F(RootSceneTest, StoredOptionsOfEveryLengthFillTheRecordSafely) {
    // Each body is a count and then that many bytes. The sound value lies at offset 8 of the
    // record: in the short case it is the third number, 1. In the long case 8 + 4 + 60 puts the
    // emoticon set, 9, at offset 72, and the 1234 at offset 76 is cut off.
    const struct {
        const char* what;
        Bytes body;
        int32_t sound, emoticonSet;
    } cases[] = {
        {"empty record clears every option", Body().i32(0), 0, 0},
        {"short record leaves the rest zero", Body().i32(12).i32(3).i32(1).i32(1), 1, 0},
        {"long record is cut to 76 bytes", Body().i32(80).zeros(8).i32(1).zeros(60).i32(9).i32(1234), 1, 9},
    };
    for (const auto& c : cases) {
        _STR_Option previous{};
        // Fives in the old record expose any field that is left over instead of being zeroed; the
        // voice option must come out as 0 in each case.
        previous.m_nSound = 5;
        previous.m_nEmoticonSet = 5;
        previous.m_nVoice = 5;
        g_STR_Option = previous;
        EXPECT_TRUE(CSave::RecvLoad(c.body.data(), c.body.size())) << c.what;
        EXPECT_EQ(g_STR_Option.m_nSound, c.sound) << c.what;
        EXPECT_EQ(g_STR_Option.m_nEmoticonSet, c.emoticonSet) << c.what;
        EXPECT_EQ(g_STR_Option.m_nVoice, 0) << c.what;
    }
    // A count larger than the bytes that follow, or negative: refused, options unchanged.
    for (const Bytes& bad : {Bytes(Body().i32(76).zeros(10)), Bytes(Body().i32(-1)), Bytes(Body().zeros(2))}) {
        // The three bodies fail differently: 76 bytes announced with 10 present, a negative count,
        // and 2 bytes, too few to hold the count itself.
        g_STR_Option.m_nSound = 5;
        EXPECT_FALSE(CSave::RecvLoad(bad.data(), bad.size()));
        EXPECT_EQ(g_STR_Option.m_nSound, 5);
    }
}

TEST_F(RootSceneTest, MessageHandledByAScreenThatAskedToLeaveGoesNoFurther) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    SetScreenBuilder(GAME_MODE_LOADING_QUICK_JOIN, [this](ENUM_CLIENT_GAME_MODE) {
        return mp::RefPtr<CParentLayer>(mp::makeRef<RecordingScreen>("loading", 0, &log));
    });
    // The first message makes the lobby ask for the table loading screen.
    lobby->onPacket = [](_TPacket* packet) {
        // The change is only requested here. The lobby stays current until the next frame, so it
        // is safe for its own handler to ask for it.
        if (packet->m_nMsgID == 20028) g_MainScene.ChangeGameMode(GAME_MODE_LOADING_QUICK_JOIN);
    };
    // A weak reference does not keep the lobby alive, so it can tell whether the swap destroyed
    // it. The raw pointer must not be used after the second step.
    mp::WeakRef<RecordingScreen> oldLobby(lobby);
    game.send(20028).send(20004);
    ASSERT_TRUE(game.waitFor());
    ASSERT_TRUE(waitQueued(2));
    log.clear();

    step();  // the lobby handles 20028 and asks to leave
    step();  // the swap comes first in the frame, then 20004 reaches the loading screen
    EXPECT_EQ(log, (EventLog{"lobby:20028", "heart:Clear", "loading:20004"}));
    EXPECT_FALSE(oldLobby.alive());
    // The screen was built with mode 0, yet the requested mode is found here, so it is filled in
    // after construction.
    EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), GAME_MODE_LOADING_QUICK_JOIN);
}

}  // namespace
}  // namespace apptest
