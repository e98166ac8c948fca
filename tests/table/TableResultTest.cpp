// The result popup online, against the fake server: a stop leads to the popup with its
// figures and button set (the push in force decides the push button), the push and continue
// answers, the popup left alone leaving the room at 11.7 s, and the reserved exit leaving as
// soon as the result shows.
#include <algorithm>

#include "net/MessageCatalogue.h"
#include "rules/Scoring.h"
#include "table/PopupGameResult.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

_tagShuffleCard februaryDeal() {
    _tagShuffleCard deal = firstGameDeal();
    const int32_t hand[10] = {4, 8, 12, 16, 20, 24, 28, 36, 40, 45};
    std::copy(std::begin(hand), std::end(hand), deal.hand);
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    const int32_t field[8] = {5, 9, 13, 17, 21, 25, 29, 33};
    for (int k = 0; k < 8; ++k) deal.field[k][0] = field[k];
    return deal;
}

class TableResult : public OnlineTableTest {
protected:
    // The first game up to the local player's stop and its result.
    int32_t doubleExperience = 0;  // resultExtra[0] of the deal
    int32_t playScore = 0;         // the score field of the local play record
    CGamePlay* playToStop(CGamePlay* t, bool reserve) {
        _tagShuffleCard deal = februaryDeal();
        deal.resultExtra[0] = doubleExperience;
        game.sendRecord(FN_GC_BROADCAST_START_GAME, deal);
        EXPECT_TRUE(stepUntil([] { return firstTurnCards().size() == 3; }));
        game.expect(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, harness::BodyIs(harness::Body().i32(1)));
        harness::tap(harness::worldCentre(firstTurnCards()[1]));
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(10)));
        game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kLocalId, 1, 40, 0})
            .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{2, kOtherId, 0, 8, kLocalId});
        takeQueued(2);
        EXPECT_TRUE(
            stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && !t->isClickLocked(); }, 60 * 20));
        if (reserve) {
            game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(-1)));
            EXPECT_TRUE(harness::pressButton("btn_reserve_gooutroom_off.pvr.ccz"));
            EXPECT_TRUE(game.waitFor(std::chrono::seconds(10)));
        }
        game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(harness::Body().i32(1).i32(4).i32(-1).i32(-1).i32(-1)));
        harness::tap(harness::worldCentre(t->cardSprite(4)));
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(10)));
        _tagRetPlayCard play = localPlay(4, 22);
        play.playState = _ePlayStateWin;
        play.takenCards[0] = 4;
        play.takenCards[1] = 5;
        play.score = playScore;
        game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, play);
        EXPECT_TRUE(stepUntil([&] { return t->openPanelKind() == POPUP_GOSTOP && t->isSettled(); }, 60 * 10));
        game.expect(FN_CG_REQ_USER_GO_STOP_CHOICE, harness::BodyIs(harness::Body().i32(2)));
        EXPECT_TRUE(harness::pressButton("InGame_Popup_GoStop_Btn_Stop_Off.pvr.ccz"));
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(10)));
        _tagRetGoSTOP stop{};
        stop.userId = kLocalId;
        stop.choice = _ePlayStateStop;
        // The stopper's own count agrees (no score report follows).
        const ScoreContext ctx = t->cards().scoreContext();
        stop.score = scorePoints(ctx, 0);
        stop.multiplier = static_cast<int32_t>(scoreMultiplier(ctx, 0, 1));
        game.sendRecord(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, stop);
        takeQueued(1);
        EXPECT_TRUE(stepUntil([&] { return t->isResultShown(); }, 60 * 5));
        return t;
    }
};

struct ButtonCase {
    const char* name;
    int32_t pushMultiplier;
    bool mine;
    ResultButtons shown;
    const char* pushFrame;  // the push button's picture, null when it is not offered
};

class TableResultButtons : public TableResult, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(TableResultButtons, ThePushInForceDecidesThePushButton) {
    const ButtonCase& c = GetParam();
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    if (c.pushMultiplier > 1) {
        _tagRetGoSTOP push{};
        push.userId = c.mine ? kLocalId : kOtherId;
        push.pushMultiplier = c.pushMultiplier;
        game.sendRecord(FN_GC_BROADCAST_USER_SELECT_PUSH, push);
        takeQueued(1);
    }
    ASSERT_TRUE(playToStop(t, false)->isResultShown());
    const CPopupGameResult::Shown& shown = t->resultPopup()->shown();
    EXPECT_TRUE(shown.win);
    EXPECT_EQ(shown.buttons, c.shown) << c.name;
    mp::Node* push = nullptr;
    for (mp::MenuItemSprite* item : harness::findButtons(c.pushFrame ? c.pushFrame : "Result_Push2.pvr.ccz"))
        if (harness::isVisibleOnScreen(item)) push = item;
    EXPECT_EQ(push != nullptr, c.pushFrame != nullptr) << c.name;
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findButtons("Result_Btn_Continue_Off.pvr.ccz").front()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableResultButtons,
    ::testing::Values(ButtonCase{"NoPush", 1, false, ResultButtons::PushContinueOut, "Result_Push2.pvr.ccz"},
                      ButtonCase{"MyPushTimesEight", 8, true, ResultButtons::PushContinueOut, "Result_Push16.pvr.ccz"},
                      ButtonCase{"MyPushTimesSixteen", 16, true, ResultButtons::ContinueOut, nullptr},
                      ButtonCase{"TheOthersPush", 2, false, ResultButtons::ContinueOut, nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(TableResult, ThePushIsSentAndTheNextGameIsAskedForThreeSecondsLater) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(playToStop(t, false)->isResultShown());
    game.expect(FN_CG_REQ_RESULT_CHOICE, harness::BodyIs(harness::Body().i32(1)))
        .expect(FN_CG_REQ_GAME_READY, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(harness::pressButton("Result_Push2.pvr.ccz"));
    EXPECT_FALSE(t->isResultShown());
    harness::stepSeconds(3.1);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
}

TEST_F(TableResult, APopupLeftAloneLeavesTheRoomAtElevenPointSevenSeconds) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(playToStop(t, false)->isResultShown());
    harness::stepSeconds(11.5);
    EXPECT_TRUE(t->isResultShown());
    game.expect(FN_CG_REQ_EXIT_ROOM, harness::BodyIs(harness::Body().i64(kLocalId)));
    harness::stepSeconds(0.4);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
}

TEST_F(TableResult, AReservedExitLeavesAsSoonAsTheResultShows) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(playToStop(t, true)->isResultShown());
    game.expect(FN_CG_REQ_EXIT_ROOM, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
    EXPECT_EQ(t->resultPopup()->shown().buttons, ResultButtons::Out);
    EXPECT_FALSE(t->reservedExit());
}

TEST_F(TableResult, TheGameAddsItsExperienceDoubledByItsSwitch) {
    for (int32_t doubled : {0, 1}) {
        g_STR_MyInfo.m_nExp = 100;
        doubleExperience = doubled;
        playScore = 5;
        CGamePlay* t = enterTable(1);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(playToStop(t, false)->isResultShown());
        EXPECT_EQ(g_STR_MyInfo.m_nExp, 100 + (doubled ? 10 : 5)) << doubled;
        g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY);
        step(2);
        for (auto& seat : g_STR_UserInRoom) seat.status = 2;
    }
}

}  // namespace
}  // namespace tabletest
