// What each loading mode does once its sheets are loaded (the stand-in loading screen finishes
// in its first frame).
#include "app/LoadingCompletion.h"

#include <cstring>

#include "app/ChannelTables.h"
#include "app/InviteRecord.h"
#include "app/RoomRecords.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"

namespace apptest {
namespace {

using harness::Body;
using harness::Bytes;

class LoadingTest : public RootSceneTest {
protected:
    void SetUp() override {
        // The base must run first: it resets the user record, which would wipe the id and channel
        // set below.
        RootSceneTest::SetUp();
        g_STR_MyInfo.m_llUserID = 1001;
        g_STR_MyInfo.m_nChannel = 2;
        // The base fixture does not touch the invitation and seat records, so they are cleared
        // here and again in TearDown.
        g_tInviteGame = _tagInviteGame{};
        g_STR_UserInRoom[0] = _STR_UserInRoom{};
    }
    void TearDown() override {
        g_tInviteGame = _tagInviteGame{};
        g_STR_UserInRoom[0] = _STR_UserInRoom{};
        RootSceneTest::TearDown();
    }
    // On return the loading mode's completion has run, but a screen it asked for is not built yet;
    // that takes one more step by the caller.
    void load(ENUM_CLIENT_GAME_MODE mode) {
        g_MainScene.ChangeGameMode(mode);
        step();  // the loading screen is built
        step();  // its first frame: loaded
    }
};

TEST_F(LoadingTest, LobbyLoadingOpensTheLobbyByTheMoneyOfSeatZero) {
    const struct {
        int64_t money;
        int expectedBuild;
    } cases[] = {{1, GAME_MODE_LOBBY}, {0, GAME_MODE_LOBBY_NO_MONEY}, {-5, GAME_MODE_LOBBY_NO_MONEY}};
    for (const auto& c : cases) {
        // The counts are compared exactly, so each round has to start from none.
        builds.clear();
        // One builder, registered for the lobby, also receives the no-money variant. The mode
        // passed in is what tells the two apart, hence the count per mode.
        SetScreenBuilder(GAME_MODE_LOBBY, [this](ENUM_CLIENT_GAME_MODE built) {
            ++builds[built];
            return mp::RefPtr<CParentLayer>(mp::makeRef<RecordingScreen>("lobby", GAME_MODE_LOBBY, &log));
        });
        g_STR_UserInRoom[0].money = c.money;
        load(GAME_MODE_LOADING_LOBBY);
        step();  // the lobby is built
        EXPECT_EQ(builds, (std::map<int, int>{{c.expectedBuild, 1}})) << c.money;
        // The no-money variant is only a way of building the lobby; the finished screen still
        // reports the plain lobby mode.
        EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), GAME_MODE_LOBBY) << c.money;
    }
}

TEST_F(LoadingTest, QuickJoinAsksForARoomWithTheOwnId) {
    // The request leaves during load, so the server's expectation has to be in place before it.
    game.expect(FN_CG_REQ_JOIN_ROOM, Body().i64(1001));
    load(GAME_MODE_LOADING_QUICK_JOIN);
    EXPECT_TRUE(game.waitFor());
    EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), GAME_MODE_LOADING_QUICK_JOIN);
}

TEST_F(LoadingTest, OwnInvitationIsSentWholeAndSetsItsChannel) {
    g_tInviteGame.m_llInviterID = 1001;
    g_tInviteGame.m_llInvitedID = 2002;
    g_tInviteGame.m_nChannel = 6;  // channel id 6 is channel index 3
    std::memcpy(g_tInviteGame.m_szNickName, "\xc8\xab", 3);
    // The body is 8 + 8 + 8 + 4 + 32 = 60 bytes. The name is two bytes and its terminator,
    // followed by 29 zeros to fill its 32.
    game.expect(FN_CG_REQ_INVITE_GAME, Body().i64(1001).i64(2002).i64(0).i32(6).raw("\xc8\xab", 3).zeros(29));
    load(GAME_MODE_LOADING_INVITE);
    EXPECT_TRUE(game.waitFor());
    // The message carries the channel id, 6, while the user record takes the index, 3.
    EXPECT_EQ(g_STR_MyInfo.m_nChannel, 3);
}

TEST_F(LoadingTest, InvitationOnAnUnknownChannelLeavesTheChannel) {
    g_tInviteGame.m_nChannel = 5;  // no channel has the id 5
    game.expect(FN_CG_REQ_INVITE_GAME, harness::BodySizeIs(60));
    load(GAME_MODE_LOADING_INVITE);
    EXPECT_TRUE(game.waitFor());
    // The invitation still goes out at full size; only the channel stays at the 2 from SetUp.
    EXPECT_EQ(g_STR_MyInfo.m_nChannel, 2);
}

TEST_F(LoadingTest, AcceptingAnInvitationAnswersTheInviter) {
    // Here the number is used as a channel index, not looked up as an id: 5 is taken as it stands,
    // although no channel has the id 5. With 8 or -1 the earlier 2 remains.
    const struct {
        int32_t channel;
        int32_t expected;
    } cases[] = {{5, 5}, {0, 0}, {7, 7}, {8, 2}, {-1, 2}};  // an index outside 0..7 is not taken
    for (const auto& c : cases) {
        // The previous round may have changed the channel, so the starting value is set again.
        g_STR_MyInfo.m_nChannel = 2;
        g_tInviteGame.m_llInviterID = 3003;
        g_tInviteGame.m_nChannel = c.channel;
        game.expect(FN_CG_REQ_INVITE_ANSWER, Body().i64(1001).i64(3003).i32(1));
        load(GAME_MODE_LOADING_INVITE_ACCEPT);
        EXPECT_TRUE(game.waitFor()) << c.channel;
        EXPECT_EQ(g_STR_MyInfo.m_nChannel, c.expected) << c.channel;
    }
}

TEST(LoadingLists, SheetsInLoadOrder) {
    const auto& lobby = LobbyResourceList();
    ASSERT_EQ(lobby.size(), 30u);
    EXPECT_EQ(lobby.front(), "Badge");
    EXPECT_EQ(lobby[9], "timesale/timesale");
    EXPECT_EQ(lobby.back(), "lowHigh/lowhighcards");
    const auto& table = TableResourceList();
    ASSERT_EQ(table.size(), 35u);
    EXPECT_EQ(table.front(), "InGame");
    // Indexes 20 to 27 hold the eight sheets Go1 to Go8, so checking both ends catches one that is
    // missing or added between them.
    EXPECT_EQ(table[20], "InGame/Ani/InGame_Ani_Go1");
    EXPECT_EQ(table[27], "InGame/Ani/InGame_Ani_Go8");
    EXPECT_EQ(table.back(), "InGame/Result/Result_Ani2");
    // Addresses are compared, not contents: the lookup must return the shared list itself and not
    // a copy.
    EXPECT_EQ(&LoadingResourceList(GAME_MODE_LOADING_LOBBY), &lobby);
    for (auto mode : {GAME_MODE_LOADING_QUICK_JOIN, GAME_MODE_LOADING_INVITE, GAME_MODE_LOADING_INVITE_ACCEPT})
        EXPECT_EQ(&LoadingResourceList(mode), &table);
    EXPECT_TRUE(LoadingResourceList(GAME_MODE_LOBBY).empty());
}

}  // namespace
}  // namespace apptest
