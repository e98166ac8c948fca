// The way to the table against the development server, in one process: the log-in, the
// stand-in lobby's quick start, the table loading screen and its room request (10004 -> 20004
// kind 10), the table alone, "혼자하기", a seeded single-mode game played through touches to
// the result popup, continue dealing the next game, and leaving the room for the lobby.
#include "account/Loading.h"
#include "tests/account/EndToEndFixture.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

class TableEndToEnd : public accounttest::EndToEndTest {
protected:
    void SetUp() override {
        ReadMatgoPositions(mp::FileUtils::instance().getStringFromFile(MATGO_POSITION_FILE));
        SetTableRandomSeed(77);
        accounttest::EndToEndTest::SetUp();
        InstallTableScreens();
    }
    void TearDown() override {
        ClearTableRandomSeed();
        accounttest::EndToEndTest::TearDown();
    }
    CGamePlay* table() const { return dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer()); }
};

TEST_F(TableEndToEnd, LogInQuickStartPlayAloneToTheResultAndTheNextGame) {
    ASSERT_NE(typeLogIn(accounttest::kPassword), nullptr);
    // The lobby's stand-in, after the lobby loading screen.
    ASSERT_TRUE(stepUntil([] { return !harness::findButtons("btn_start_off.pvr.ccz").empty(); }, 30));
    ASSERT_TRUE(harness::pressButton("btn_start_off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([this] { return table() != nullptr; }, 30)) << "no table after the quick start";
    CGamePlay* t = table();
    ASSERT_TRUE(stepUntil([t] { return t->gameState() == E_GAME_STATE_PLAYER_WAIT; }, 5));
    EXPECT_EQ(g_STR_UserInRoom[0].userId, server->demoAccount().userId);
    const int64_t money = g_STR_MyInfo.m_llMoney;
    // The server's deal table came in answer to 10034.
    ASSERT_TRUE(stepUntil([] { return g_nChannelDealTable[0] == 5; }, 5));

    ASSERT_TRUE(harness::pressButton("InGame_Wait_Single_Off.pvr.ccz"));
    SeededPlayer player(31);
    ASSERT_TRUE(stepUntil(
        [&] {
            player.act(*t);
            return t->isResultShown();
        },
        600))
        << "state " << t->gameState();
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, money) << "single mode moves no money of the account";
    ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([t] { return t->gameState() == E_GAME_STATE_SETTING; }, 5));
    // Leaving: 10015 to the server, which removes the room and answers 20015; then the lobby.
    ASSERT_TRUE(harness::pressButton("btn_gooutroom.pvr.ccz"));
    ASSERT_TRUE(stepUntil([this] { return table() == nullptr; }, 10)) << "still at the table";
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, money);
}

}  // namespace
}  // namespace tabletest
