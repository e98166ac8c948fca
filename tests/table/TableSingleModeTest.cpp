// Single mode played at the table: the play-alone button, the first-turn pick, whole games
// through real touches with every question, the result popup, the next game and leaving.
#include "app/AppState.h"
#include "net/NetGlobals.h"
#include "net/http/BuildConfig.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

class TableSingleMode : public TableTest {
protected:
    // Steps frames, letting the player act, until `done` or the bound.
    bool playUntil(SeededPlayer& player, const std::function<bool()>& done, int maxFrames = 60 * 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (CGamePlay* t = table()) player.act(*t);
            step();
        }
        return done();
    }
};

TEST_F(TableSingleMode, PlayAloneToResultThenNextGameThenOut) {
    CGamePlay* t = enterTable(1234);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gameState(), E_GAME_STATE_PLAYER_WAIT);
    ASSERT_TRUE(harness::pressButton("InGame_Wait_Single_Off.pvr.ccz"));
    step(2);
    EXPECT_TRUE(t->singleMode());
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SELECT_FIRST);
    EXPECT_EQ(g_STR_UserInRoom[1].userId, COMPUTER_USER_ID);
    EXPECT_STREQ(g_STR_UserInRoom[1].nickname, "혼자하기");

    SeededPlayer player(99);
    ASSERT_TRUE(playUntil(player, [&] { return t->isResultShown(); })) << "state " << t->gameState();
    EXPECT_EQ(t->gameState(), E_GAME_STATE_RESULT);
    const CPopupGameResult::Shown shown = t->resultPopup()->shown();
    EXPECT_GE(shown.points, 7u);
    EXPECT_NE(shown.amount, 0);
    EXPECT_EQ(shown.win, shown.amount > 0);
    EXPECT_EQ(g_bRecentGameWin, shown.win ? 1 : 0);
    // Single mode never changes the user record's money.
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, kLocalMoney);

    // Continue: the next game is dealt 3 s later, without a first-turn selection.
    ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
    step();
    EXPECT_FALSE(t->isResultShown());
    harness::stepSeconds(2.9);
    EXPECT_EQ(t->gameState(), E_GAME_STATE_RESULT);
    harness::stepSeconds(0.2);
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SETTING);

    SeededPlayer second(7);
    ASSERT_TRUE(playUntil(second, [&] { return t->isResultShown(); }));

    // Out: the room is left through the game server even in single mode.
    game.expect(FN_CG_REQ_EXIT_ROOM, harness::BodyIs(harness::Body().i64(kLocalId)))
        .send(FN_GC_BROADCAST_EXIT_ROOM_USER, harness::Body().i64(kLocalId).i32(1));
    ASSERT_TRUE(harness::pressButton("Result_Btn_Exit_Off.pvr.ccz"));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    EXPECT_TRUE(apptest::WaitUntil([&] {
        step();
        return g_MainScene.GetCurLayer() != t;
    }));
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, kLocalMoney);
}

// ai.level = strong: the searching computer answers every question of a whole game,
// which ends in the result popup as any other.
TEST_F(TableSingleMode, AStrongComputerPlaysTheGameToTheResult) {
    CBuildConfig::instance().loadText("ai.level = strong\n");
    CGamePlay* t = enterTable(4321);
    CBuildConfig::instance().loadText("ai.level =\n");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->computerLevel(), OpponentLevel::Strong);
    ASSERT_TRUE(harness::pressButton("InGame_Wait_Single_Off.pvr.ccz"));
    step(2);
    SeededPlayer player(5);
    ASSERT_TRUE(playUntil(player, [&] { return t->isResultShown(); })) << "state " << t->gameState();
    EXPECT_EQ(t->gameState(), E_GAME_STATE_RESULT);
    const CPopupGameResult::Shown shown = t->resultPopup()->shown();
    EXPECT_EQ(shown.win, shown.amount > 0);
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, kLocalMoney);
}

}  // namespace
}  // namespace tabletest
