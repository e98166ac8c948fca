// The result popup online, against the fake server: a stop leads to the popup with its
// figures and button set (the push in force decides the push button), the push and continue
// answers, the popup left alone leaving the room at 11.7 s, and the reserved exit leaving as
// soon as the result shows.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "app/ChannelTables.h"
#include "app/Options.h"
#include "engine/nodes/Label.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"
#include "rules/Scoring.h"
#include "table/PopupGameResult.h"
#include "table/ResultRoulettePanel.h"
#include "tests/table/ResultSheets.h"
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
    void SetUp() override {
        OnlineTableTest::SetUp();
        loadResultSheets();
    }
    void TearDown() override {
        unloadResultSheets();
        OnlineTableTest::TearDown();
    }
    // A label with this text shows under `root`.
    static bool shownIn(const std::string& text, mp::Node* root) {
        for (mp::Label* label : harness::findByLabelText(text, root))
            if (harness::isVisibleOnScreen(label)) return true;
        return false;
    }
    // The first game up to the local player's stop and its result.
    int32_t doubleExperience = 0;  // resultExtra[0] of the deal
    int32_t playScore = 0;         // the score field of the local play record
    CGamePlay* playToStop(CGamePlay* t, bool reserve) {
        _tagShuffleCard deal = februaryDeal();
        deal.resultExtra[0] = doubleExperience;
        std::copy(std::begin(bonusSwitches), std::end(bonusSwitches), deal.resultExtra + 1);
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
        return playAndStop(t);
    }
    // The winner continues; the next game (start kind 1, no first-turn selection, the local
    // player leading) up to its stop and result.
    CGamePlay* continueToNextStop(CGamePlay* t, const std::function<void()>& atResult = {}) {
        game.expect(FN_CG_REQ_RESULT_CHOICE, harness::BodyIs(harness::Body().i32(2)))
            .expect(FN_CG_REQ_GAME_READY, harness::BodyIs(harness::Body().i64(kLocalId)));
        EXPECT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
        harness::stepSeconds(3.1);
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(10)));
        _tagShuffleCard deal = februaryDeal();
        deal.startKind = 1;
        game.sendRecord(FN_GC_BROADCAST_START_GAME, deal);
        EXPECT_TRUE(
            stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && !t->isClickLocked(); }, 60 * 20));
        return playAndStop(t, atResult);
    }
    // The local player plays February and wins at once; the stop and its result.
    // `atResult` adds what the server expects once the result shows.
    CGamePlay* playAndStop(CGamePlay* t, const std::function<void()>& atResult = {}) {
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
        if (atResult) atResult();
        EXPECT_TRUE(stepUntil([&] { return t->isResultShown(); }, 60 * 5));
        return t;
    }
    int32_t bonusSwitches[4] = {0, 0, 0, 0};  // resultExtra[1..4]: the 30, 20, 10 and 5 % bonuses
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

// A president win at stake 1000 (channel 0) in a channel whose dealer takes 5 %, with the 30 %
// and 5 % bonuses on and a bonus limit of 1000 from 20035: 7 points x 1 = 7000, the dealer's
// 350, the bonuses 1000 (limited) + 350; the number counts up from +7000 to +8000.
TEST_F(TableResult, APresidentWinShowsItsFiguresTheDealersShareAndTheBonuses) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    g_STR_Option.m_nLastChannel = 3;
    g_nChannelDealTable[3] = 5;
    game.send(FN_GC_BROADCAST_RESULT_BONUS, harness::Body().i64(1000));
    _tagShuffleCard deal = februaryDeal();
    const int32_t hand[10] = {0, 1, 2, 3, 4, 8, 12, 16, 20, 24};
    std::copy(std::begin(hand), std::end(hand), deal.hand);
    deal.presidentUserId[0] = kLocalId;
    deal.resultExtra[1] = 1;  // 30 %
    deal.resultExtra[4] = 1;  // 5 %
    game.sendRecord(FN_GC_BROADCAST_START_GAME, deal);
    ASSERT_TRUE(stepUntil([] { return firstTurnCards().size() == 3; }));
    game.expect(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, harness::BodyIs(harness::Body().i32(1)));
    harness::tap(harness::worldCentre(firstTurnCards()[1]));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
    game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kLocalId, 1, 40, 0})
        .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{2, kOtherId, 0, 8, kLocalId});
    takeQueued(2);
    ASSERT_TRUE(stepUntil([&] { return t->openPanelKind() == POPUP_PRESIDENT && t->isSettled(); }, 60 * 20));
    // The local player takes the win: 10011 {1}; the server's 20011 {13} brings the stop (10010 {2}).
    game.expect(FN_CG_REQ_USER_PRESIDENT_CHOICE, harness::BodyIs(harness::Body().i32(1)));
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
    game.sendRecord(FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, _tagRetSelectChongtong{13, kLocalId, 0})
        .expect(FN_CG_REQ_USER_GO_STOP_CHOICE, harness::BodyIs(harness::Body().i32(2)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    _tagRetGoSTOP stop{};
    stop.userId = kLocalId;
    stop.choice = _ePlayStateStop;
    stop.score = 7;
    stop.multiplier = 1;
    // The announced 7 points are not the cards' own count: the score report goes out (audit).
    game.sendRecord(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, stop).expect(FN_CG_REQ_SCORE_REPORT);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    // The result opens after the president animation (2 s).
    ASSERT_TRUE(stepUntil([&] { return t->isResultShown(); }, 60 * 5));

    CPopupGameResult* popup = t->resultPopup();
    const CPopupGameResult::Shown& shown = popup->shown();
    EXPECT_EQ(shown.type, RESULT_TYPE_PRESIDENT);
    EXPECT_EQ(shown.points, 7u);
    EXPECT_EQ(shown.multiplier, 1u);
    EXPECT_EQ(shown.amount, 7000);
    EXPECT_EQ(shown.figures.fee, 350);
    EXPECT_EQ(shown.figures.bonus, 1000 + 350);
    EXPECT_EQ(shown.figures.newMoney, kLocalMoney + 7000 + 1350 - 350);
    for (const char* text : {"대통령 7점", "7점 x 1배 x 1000냥", "100만 8000냥", "5", "-350냥 적립", "달빛",
                             "다음판부터 룰렛게이지가 발동합니다."}) {
        EXPECT_TRUE(shownIn(text, popup)) << text;
    }
    EXPECT_FALSE(harness::isVisibleOnScreen(popup->roulettePanel())) << "the first game runs no gauge";
    EXPECT_EQ(popup->amountLabelText(), "+7000E");
    harness::stepSeconds(2.7);
    EXPECT_EQ(popup->amountLabelText(), "+8000E");
    EXPECT_EQ(popup->shownAmount(), 8000);
    // The dealer's share and the bonuses take turns on one place.
    EXPECT_TRUE(harness::isVisibleOnScreen(popup->bonusPanel()) != harness::isVisibleOnScreen(popup->dealerPanel()));
    mp::Label* bonus = harness::findLabel("1350냥", popup);
    EXPECT_TRUE(bonus && bonus->getParent() == popup->bonusPanel());
}

// The roulette gauge counts from the second game in a row: the stored keys move by one game,
// and the game that fills the gauge claims its ticket with 10032 {own id}. Tickets earned
// today raise the games a ticket needs; yesterday's do not count.
struct GaugeCase {
    const char* name;
    int32_t points, today, yesterday;  // stored before the second game
    bool earned;
    int32_t pointsAfter, todayAfter;
};

class TableResultGauge : public TableResult, public ::testing::WithParamInterface<GaugeCase> {
protected:
    void TearDown() override {
        for (const std::string& key : {dateKey(0), dateKey(1), std::to_string(kLocalId) + ":RouletteTicket"})
            mp::Settings::instance().setInt(key, 0);
        TableResult::TearDown();
    }
    static std::string dateKey(int daysBack) {
        const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(daysBack) * 24 * 3600;
        std::tm local{};
        localtime_r(&when, &local);
        char date[16];
        std::strftime(date, sizeof date, "%Y%m%d", &local);
        return std::to_string(kLocalId) + ":" + date + ":RouletteGotTickets";
    }
};

TEST_P(TableResultGauge, TheSecondGameInARowCountsOnTheStoredGauge) {
    const GaugeCase& c = GetParam();
    mp::Settings& settings = mp::Settings::instance();
    const std::string pointKey = std::to_string(kLocalId) + ":RoulettePoint";
    const std::string ticketKey = std::to_string(kLocalId) + ":RouletteTicket";
    settings.setInt(dateKey(0), c.today);
    settings.setInt(dateKey(1), c.yesterday);
    settings.setInt(ticketKey, 3);
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(playToStop(t, false)->isResultShown());
    EXPECT_EQ(settings.getInt(pointKey), 0) << "the first game counts nothing";
    settings.setInt(pointKey, c.points);
    ASSERT_TRUE(continueToNextStop(t, [&] {
                    if (c.earned)
                        game.expect(FN_CG_REQ_ROULETTE_TICKET, harness::BodyIs(harness::Body().i64(kLocalId)));
                })->isResultShown());
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(settings.getInt(pointKey), c.pointsAfter);
    EXPECT_EQ(settings.getInt(dateKey(0)), c.todayAfter);
    EXPECT_EQ(settings.getInt(dateKey(1)), c.yesterday);
    EXPECT_EQ(settings.getInt(ticketKey), c.earned ? 4 : 3);
    harness::stepSeconds(1.1);  // the panel has risen into place
    EXPECT_TRUE(harness::isVisibleOnScreen(t->resultPopup()->roulettePanel()));
    EXPECT_EQ(t->resultPopup()->roulettePanel()->ticketText(), c.earned ? "4" : "3");
    // Leaving next: a 10032 the case does not earn would arrive before the exit and fail.
    game.expect(FN_CG_REQ_EXIT_ROOM, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(harness::pressButton("Result_Btn_Exit_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, TableResultGauge,
                         ::testing::Values(GaugeCase{"FifthGameOfFiveEarns", 4, 0, 0, true, 0, 1},
                                           GaugeCase{"SecondGameOfFive", 1, 1, 0, false, 2, 1},
                                           GaugeCase{"TwoTicketsTodayNeedTen", 4, 2, 0, false, 5, 2},
                                           GaugeCase{"TenthGameOfTenEarns", 9, 3, 0, true, 0, 4},
                                           GaugeCase{"YesterdaysTicketsDoNotCount", 4, 0, 6, true, 0, 1}),
                         [](const auto& param) { return std::string(param.param.name); });

// A level up claims the new level on the social port: 1048 {own id, int32 level}.
TEST_F(TableResult, ALevelUpIsClaimedOnTheSocialPort) {
    g_STR_MyInfo.m_nExp = 25;  // level 1; level 2 starts at 30, level 3 at 140
    playScore = 60;
    social.expect(FN_CS_REQ_LEVEL_UP, harness::BodyIs(harness::Body().i64(kLocalId).i32(2)));
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(playToStop(t, false)->isResultShown());
    EXPECT_TRUE(social.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(g_STR_MyInfo.m_nExp, 85);
    const CPopupGameResult::Shown& shown = t->resultPopup()->shown();
    EXPECT_EQ(shown.expGain, 60);
    EXPECT_EQ(shown.level, 2);
    for (const char* text : {"2", "60", "50%"}) {  // (85 - 30) of the 110 the level spans
        EXPECT_TRUE(shownIn(text, t->resultPopup())) << text;
    }
}

// A take-over game reports once at its result with 10017 (76 bytes, offset 16: 0 won, 1 lost),
// offers {continue, out}, and asks for no next game: after it the table waits alone.
class TableResultTakeOver : public TableResult {
protected:
    // The other player drops on the first turn; once the wait has run out the server hands
    // the seat to the computer with the leaver's hand and the deck in drawing order (the
    // first card drawn first; the record lists them drawn from its end).
    void takeOver(CGamePlay* t, const std::vector<CardId>& otherHand, const std::vector<CardId>& drawOrder) {
        game.sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kOtherId, 3});
        takeQueued(1);
        ASSERT_NO_FATAL_FAILURE(handSeatToComputer(otherHand, {drawOrder.rbegin(), drawOrder.rend()}));
        ASSERT_TRUE(stepUntil([&] { return t->soloPlaying(); }));
    }
    // The exit is the next request the server sees: a second report or a 10006 for a next
    // game would arrive first and fail.
    void exitIsTheNextRequest() {
        game.expect(FN_CG_REQ_EXIT_ROOM, harness::BodyIs(harness::Body().i64(kLocalId)));
        ASSERT_TRUE(harness::pressButton("InGame_Wait_Exit_Off.pvr.ccz"));
        ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    }
};

class TableResultTakeOverSeeded : public TableResultTakeOver, public ::testing::WithParamInterface<int64_t> {};

TEST_P(TableResultTakeOverSeeded, TheGameIsReportedOnceAtItsResult) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    takeOver(t, {3, 6, 7, 10, 11, 14, 15, 18, 19, 22},
             {50, 49, 48, 47, 46, 45, 43, 42, 41, 39, 38, 37, 35, 34, 33, 31, 30, 29, 27, 26, 25, 23});
    if (HasFatalFailure()) return;
    int32_t notWon = -1;
    int64_t reporter = 0, other = 0;
    game.expect(FN_CG_REQ_SOLO_RESULT, [&](const harness::Bytes& body, std::string& why) {
        why = "a body of " + std::to_string(body.size()) + " bytes";
        if (body.size() != sizeof(_tagReqSoloResult)) return false;
        std::memcpy(&reporter, body.data(), 8);
        std::memcpy(&other, body.data() + 8, 8);
        std::memcpy(&notWon, body.data() + 16, 4);
        return true;
    });
    SeededPlayer player(GetParam());
    for (int frame = 0; frame < 60 * 600 && !t->isResultShown(); ++frame) {
        player.act(*t);
        step();
    }
    ASSERT_TRUE(t->isResultShown());
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(reporter, kLocalId);
    EXPECT_EQ(other, kOtherId);
    EXPECT_EQ(notWon, t->resultPopup()->shown().win ? 0 : 1);
    EXPECT_EQ(t->resultPopup()->shown().buttons, ResultButtons::ContinueOut);
    EXPECT_FALSE(t->soloPlaying());
    EXPECT_EQ(t->cards().seatUserId[1], 0) << "the table waits alone";
    // Continue closes the popup and asks for nothing.
    ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
    harness::stepSeconds(3.5);
    exitIsTheNextRequest();
}

// A take-over game nobody wins: the local player goes at each new high, its last card takes
// nothing, and the computer never reaches seven points (nor five with the September animal).
// Every month of the field differs and no hand holds three of a month, so the game has no
// question but the go/stop and no same-card choice. The draw is reported as not won (10017
// with 1 at offset 16 and no figures), no result shows and no next game is asked for.
TEST_F(TableResultTakeOver, ADrawnGameIsReportedAsNotWonAndAsksForNoNextGame) {
    const CardId localOrder[10] = {1, 2, 4, 19, 25, 30, 38, 41, 43, 46};
    _tagShuffleCard deal = firstGameDeal();
    std::copy(std::begin(localOrder), std::end(localOrder), deal.hand);
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    const int32_t field[8] = {47, 23, 13, 11, 42, 3, 31, 27};
    for (int k = 0; k < 8; ++k) deal.field[k][0] = field[k];
    CGamePlay* t = toFirstTurn(deal);
    ASSERT_NE(t, nullptr);
    takeOver(t, {0, 5, 9, 10, 12, 21, 35, 36, 39, 44},
             {45, 37, 22, 28, 16, 33, 40, 18, 17, 7, 8, 29, 34, 6, 20, 24, 26, 32, 14, 15});
    if (HasFatalFailure()) return;
    game.expect(FN_CG_REQ_SOLO_RESULT, harness::BodyIs(harness::Body().i64(kLocalId).i64(kOtherId).i32(1).zeros(56)));
    const auto inHand = [t](CardId card) {
        return std::find(std::begin(t->cards().m_nMyHandCard), std::end(t->cards().m_nMyHandCard), card) !=
               std::end(t->cards().m_nMyHandCard);
    };
    int played = 0, goes = 0;
    bool goAnswered = false;  // for the go/stop panel now open
    for (int frame = 0; frame < 60 * 600 && t->soloPlaying(); ++frame) {
        if (t->openPanelKind() != POPUP_GOSTOP) {
            goAnswered = false;
        } else if (!goAnswered && !harness::findButtons("InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz").empty()) {
            ASSERT_TRUE(harness::pressButton("InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz"));
            goAnswered = true;
            ++goes;
        }
        while (played < 10 && !inHand(localOrder[played])) ++played;
        if (played < 10 && t->gameState() == E_GAME_STATE_SELECT_HANDS && t->isLocalTurn() && !t->isClickLocked())
            harness::tap(harness::worldCentre(t->cardSprite(localOrder[played])));
        step();
    }
    const bool ended = !t->soloPlaying();
    ASSERT_TRUE(ended) << played << " cards played";
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(goes, 3);
    EXPECT_FALSE(t->isResultShown());
    EXPECT_EQ(t->cards().seatUserId[1], 0) << "the table waits alone";
    // Past the second a next game would have waited for.
    harness::stepSeconds(3.5);
    EXPECT_EQ(t->gameState(), E_GAME_STATE_READY);
    exitIsTheNextRequest();
}

INSTANTIATE_TEST_SUITE_P(Seeds, TableResultTakeOverSeeded, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace tabletest
