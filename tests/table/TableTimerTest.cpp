// The table's clocks and its recovery, against the fake server: the turn timer plays for an
// idle player at 11.7 s (a plain card, a bomb, or into the shake question) and ignores a late
// click; the first-turn pick times out onto a card the other player has not taken; a lost
// connection logs in again, rejoins (retrying on "not yet", at most ten times), resends what
// was held back, and takes a missed turn of the other player as the server holds it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "app/MainScene.h"
#include "app/Options.h"
#include "app/UserRecord.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Sprite.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "table/TableText.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/table/RejoinFixture.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

_tagShuffleCard dealOf(std::vector<int32_t> hand, std::vector<int32_t> field) {
    _tagShuffleCard deal = firstGameDeal();
    std::fill(std::begin(deal.hand), std::end(deal.hand), CARD_NONE);
    std::copy(hand.begin(), hand.end(), deal.hand);
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    for (size_t k = 0; k < field.size(); ++k) deal.field[k][0] = field[k];
    return deal;
}

struct TimeOutCase {
    const char* name;
    std::vector<int32_t> hand, field;
    std::vector<int32_t> body;  // the 10007 the time-out sends (empty: the shake question opens)
};

class TableTimer : public OnlineTableTest, public ::testing::WithParamInterface<TimeOutCase> {};

TEST_P(TableTimer, AnIdlePlayerHasTheFirstCardPlayedAtElevenPointSevenSeconds) {
    const TimeOutCase& c = GetParam();
    CGamePlay* t = toFirstTurn(dealOf(c.hand, c.field));
    ASSERT_NE(t, nullptr);
    // The turn opened in this frame: the timer shows from 5 s and has not run out at 11.6 s.
    harness::stepSeconds(11.6);
    EXPECT_FALSE(t->isClickLocked()) << c.name;
    if (!c.body.empty()) {
        harness::Body body;
        for (int32_t v : c.body) body.i32(v);
        game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(body));
    } else {
        game.expect(FN_CG_REQ_SHAKE_CHOICE, harness::BodyIs(harness::Body().i32(0).i32(1).i32(2)));
    }
    harness::stepSeconds(0.2);
    EXPECT_TRUE(t->isClickLocked()) << c.name;
    if (c.body.empty()) {
        // The shake question answers itself after its own 10 s.
        EXPECT_EQ(t->openPanelKind(), POPUP_SHAKE) << c.name;
        harness::stepSeconds(10.1);
    }
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); })) << c.name;
    // A click after the time-out plays nothing: the last card stays in the hand.
    const CardId last = c.hand.back();
    harness::tap(harness::worldCentre(t->cardSprite(last)));
    step(3);
    EXPECT_TRUE(std::count(std::begin(t->cards().m_nMyHandCard), std::end(t->cards().m_nMyHandCard), last) == 1)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableTimer,
    ::testing::Values(
        TimeOutCase{
            "APlainCard", {4, 8, 12, 16, 20, 24, 28, 36, 40, 45}, {5, 9, 13, 17, 21, 25, 29, 33}, {1, 4, -1, -1, -1}},
        TimeOutCase{
            "ABombOfThree", {0, 1, 2, 8, 12, 16, 20, 24, 28, 45}, {3, 9, 13, 17, 21, 25, 29, 33}, {3, 0, 1, 2, -1}},
        TimeOutCase{"IntoTheShakeQuestion", {0, 1, 2, 4, 8, 12, 16, 20, 24, 28}, {32, 36, 40, 44, 5, 9, 13, 17}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

class TableTimerEmptyHand : public OnlineTableTest {};

TEST_F(TableTimerEmptyHand, TimesOutWithoutPlaying) {
    mp::test::LogCapture captured;
    CGamePlay* t = toFirstTurn(dealOf({}, {5, 9, 13, 17, 21, 25, 29, 33}));
    ASSERT_NE(t, nullptr);
    harness::stepSeconds(11.8);
    EXPECT_TRUE(captured.contains("the turn timed out with an empty hand; nothing is played"));
    // The next request the server sees is a later one: nothing was played.
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(-1)));
    ASSERT_TRUE(harness::pressButton("btn_reserve_gooutroom_off.pvr.ccz"));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
}

// ---------------------------------------------------------------------------
// The first-turn pick

class TableFirstTurn : public OnlineTableTest {
protected:
    CGamePlay* toSelection(int64_t seed) {
        CGamePlay* t = enterTable(seed);
        if (!t) return nullptr;
        game.sendRecord(FN_GC_BROADCAST_START_GAME, firstGameDeal());
        EXPECT_TRUE(stepUntil([] { return firstTurnCards().size() == 3; }));
        return t;
    }
};

TEST_F(TableFirstTurn, TheTimeOutNeverPicksTheOthersCard) {
    for (int32_t taken = 0; taken < 3; ++taken) {
        for (int64_t seed = 1; seed <= 3; ++seed) {
            CGamePlay* t = toSelection(seed * 10 + taken);
            ASSERT_NE(t, nullptr);
            game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kOtherId, taken, 8, 0});
            takeQueued(1);
            game.expect(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, [taken](const harness::Bytes& body, std::string& why) {
                int32_t index = -1;
                if (body.size() >= 4) std::memcpy(&index, body.data(), 4);
                why = "picked " + std::to_string(index) + ", the other took " + std::to_string(taken);
                return index >= 0 && index < 3 && index != taken;
            });
            harness::stepSeconds(11.8);
            ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
            g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY);
            step(2);
        }
    }
}

// The pick's timer from the moment its picture shows (5 s after the board): the timer sound
// 0.7 s later (5.7 s), the sideways shake from 2.7 s later (7.7 s), and the pick 6.7 s later
// (11.7 s), onto a card the other player has not taken.
TEST_F(TableFirstTurn, TheTimerSoundsThenShakesThenPicksOnItsSchedule) {
    auto backend = std::make_unique<mp::RecordingAudioBackend>();
    mp::RecordingAudioBackend* audio = backend.get();
    mp::Audio::instance().setBackend(std::move(backend));
    g_STR_Option.m_nSound = 1;
    CGamePlay* t = toSelection(4);
    ASSERT_NE(t, nullptr);
    game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kOtherId, 2, 8, 0});
    takeQueued(1);
    mp::test::LogCapture captured;
    game.expect(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, [](const harness::Bytes& body, std::string& why) {
        int32_t index = -1;
        if (body.size() >= 4) std::memcpy(&index, body.data(), 4);
        why = "picked " + std::to_string(index) + ", the other took 2";
        return index == 0 || index == 1;
    });
    // The table's own timer picture (the result popup keeps another one on its board).
    mp::Node* timer = nullptr;
    for (mp::Node* node : harness::findBySpriteFrame("Popup_Timer00.pvr.ccz", t))
        if (node->getParent() == t) timer = node;
    ASSERT_NE(timer, nullptr);
    const mp::Vec2 home = timer->getPosition();
    auto timerSounds = [&] {
        for (const auto& call : audio->callsOf("playEffect"))
            if (call.name == "Effect/Effect_Timer.ogg") return true;
        return false;
    };
    // Frames from the one in which the picture shows.
    int shown = -1, sounded = -1, shaking = -1, picked = -1;
    for (int frame = 0; frame < 60 * 14 && picked < 0; ++frame) {
        step();
        if (shown < 0 && timer->isVisible()) shown = frame;
        if (sounded < 0 && timerSounds()) sounded = frame;
        if (shaking < 0 && timer->getPosition() != home) shaking = frame;
        if (captured.contains("the first-turn pick timed out")) picked = frame;
    }
    ASSERT_GE(shown, 0);
    EXPECT_NEAR(sounded - shown, 42, 2);   // 0.7 s
    EXPECT_NEAR(shaking - shown, 162, 2);  // 2.7 s
    EXPECT_NEAR(picked - shown, 402, 2);   // 6.7 s
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    mp::Audio::instance().setBackend(nullptr);
}

// Game records the table cannot take yet wait and are offered again once a second, in the
// order they came: two picks that arrive before the deal are taken one second apart, the first
// pick first, once the selection has opened.
TEST_F(TableFirstTurn, RecordsThatCameTooEarlyAreOfferedAgainOneASecondInOrder) {
    CGamePlay* t = enterTable(6);
    ASSERT_NE(t, nullptr);
    struct PickWatch : ITableObserver {
        void recordHandled(int32_t msgId, const void* body, size_t size) override {
            if (msgId != FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE || size < sizeof(_tagSelectFirstTurn)) return;
            _tagSelectFirstTurn pick;
            std::memcpy(&pick, body, sizeof pick);
            kinds.push_back(int32_t{pick.kind});  // a copy: the record is packed
            frames.push_back(frame);
        }
        std::vector<int32_t> kinds;
        std::vector<int> frames;
        int frame = 0;
    } picks;
    t->setObserver(&picks);
    game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kOtherId, 0, 8, 0})
        .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{2, kLocalId, 1, 40, kLocalId});
    takeQueued(2);
    EXPECT_EQ(t->deferredCount(), 2);
    EXPECT_TRUE(picks.kinds.empty());
    game.sendRecord(FN_GC_BROADCAST_START_GAME, firstGameDeal());
    takeQueued(1);
    for (; picks.frame < 60 * 5 && picks.kinds.size() < 2; ++picks.frame) step();
    t->setObserver(nullptr);
    ASSERT_EQ(picks.kinds, (std::vector<int32_t>{1, 2}));
    EXPECT_NEAR(picks.frames[1] - picks.frames[0], 60, 1) << "one a second";
    EXPECT_EQ(t->deferredCount(), 0);
}

TEST_F(TableFirstTurn, PicksTurnOverWithTheirMonthsAndTheLeaderIsMarked) {
    struct Case {
        CardId mine, theirs;
        int64_t leader;
        int localDigits, otherDigits;  // month sprites under each card, the glyph included
        float markerY;
    };
    const Case cases[] = {
        {40, 8, kLocalId, 3, 2, -347},  // November against March
        {4, 47, kOtherId, 2, 3, 397},   // February against December
        {36, 37, kOtherId, 3, 3, 397},  // equal months: the marker on the other side
    };
    for (const Case& c : cases) {
        CGamePlay* t = toSelection(1);
        ASSERT_NE(t, nullptr);
        game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kLocalId, 0, c.mine, 0})
            .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE,
                        _tagSelectFirstTurn{2, kOtherId, 2, c.theirs, c.leader});
        takeQueued(2);
        ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SETTING; }, 60));
        harness::stepSeconds(0.6);  // the turn-overs end
        mp::Node* mine = harness::findSprite(CardFrameName(c.mine));
        mp::Node* theirs = harness::findSprite(CardFrameName(c.theirs));
        ASSERT_NE(mine, nullptr);
        ASSERT_NE(theirs, nullptr);
        auto monthSprites = [](mp::Node* card) {
            int n = 0;
            for (const auto& child : card->getChildren()) n += child->getName() == "SunMonth";
            return n;
        };
        EXPECT_EQ(monthSprites(mine), c.localDigits) << c.mine;
        EXPECT_EQ(monthSprites(theirs), c.otherDigits) << c.theirs;
        EXPECT_EQ(t->cards().m_nFirstUserId, c.leader);
        mp::Node* marker = harness::findSprite("sun.pvr.ccz");
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->getPosition().y, c.markerY) << c.mine << " against " << c.theirs;
        // Three seconds later the board is gone and the deal begins.
        harness::stepSeconds(3.1);
        EXPECT_EQ(harness::findSprite("sun.pvr.ccz"), nullptr);
        EXPECT_EQ(harness::findSprite("suntext.pvr.ccz"), nullptr);
        g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY);
        step(2);
    }
}

TEST_F(TableFirstTurn, TheOthersPickBeforeItsCardExistsIsTakenTwoSecondsLater) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    // Both records in the queue before the frame that starts the selection.
    game.sendRecord(FN_GC_BROADCAST_START_GAME, firstGameDeal())
        .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kOtherId, 2, 8, 0});
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
    ASSERT_TRUE(apptest::WaitUntil([] { return g_NetworkPacket_Queue.Size() >= 2; }, std::chrono::seconds(10)));
    step(3);  // one message a frame
    ASSERT_EQ(t->gameState(), E_GAME_STATE_SELECT_FIRST);
    EXPECT_LT(firstTurnCards().size(), 3u) << "the board is still showing";
    harness::stepSeconds(2.5);
    ASSERT_EQ(firstTurnCards().size(), 3u);
    EXPECT_EQ(firstTurnCards()[2]->getPosition(), g_STR_SunGetCardPos[1]);
}

// ---------------------------------------------------------------------------
// Reconnection

using TableReconnect = RejoinTest<TableFirstTurn>;

TEST_F(TableReconnect, ADropLogsInAgainRetriesAndResendsTheHeldPlay) {
    CGamePlay* t = toFirstTurn(dealOf({4, 8, 12, 16, 20, 24, 28, 36, 40, 45}, {5, 9, 13, 17, 21, 25, 29, 33}));
    ASSERT_NE(t, nullptr);
    dropAndRelogin(t);
    // The local player plays while the game is not back: the play is held.
    harness::tap(harness::worldCentre(t->cardSprite(4)));
    step(3);
    // Not ready yet: asked again 2 s later.
    game.send(FN_GC_ACK_REJOIN_GAME, harness::Body().i32(2))
        .expect(FN_CG_REQ_REJOIN_GAME, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(t->rejoinRetryCount(), 1);
    // Back, the turn unchanged: only the held play is sent.
    game.sendRecord(FN_GC_ACK_REJOIN_GAME, rejoinAnswer(kLocalId))
        .expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(harness::Body().i32(1).i32(4).i32(-1).i32(-1).i32(-1)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_FALSE(t->m_bWaitReconnect);
    EXPECT_FALSE(t->spinnerShown());
    EXPECT_EQ(t->rejoinRetryCount(), 0);
}

TEST_F(TableReconnect, TheEleventhNotYetLeavesTheTable) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    dropAndRelogin(t);
    for (int i = 1; i <= 10; ++i) {
        game.send(FN_GC_ACK_REJOIN_GAME, harness::Body().i32(2))
            .expect(FN_CG_REQ_REJOIN_GAME, harness::BodyIs(harness::Body().i64(kLocalId)));
        ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); })) << i;
        EXPECT_EQ(t->rejoinRetryCount(), i);
    }
    game.send(FN_GC_ACK_REJOIN_GAME, harness::Body().i32(2));
    ASSERT_TRUE(stepUntil([this] { return table() == nullptr; }));
}

struct AnswerCase {
    const char* name;
    int32_t loginResult;   // the log-in answer
    int32_t rejoinResult;  // the rejoin answer after a successful log-in (0: none)
    const char* screen;    // the screen that follows the table
};

class TableReconnectEnd : public TableReconnect, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(TableReconnectEnd, AnswersThatEndTheRecoveryLeaveTheTable) {
    const AnswerCase& c = GetParam();
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    game.closeConnection().expectConnection().expect(FN_CG_REQ_LOGIN, harness::BodyIs(loginRecord()));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    mp::test::LogCapture captured;
    game.send(FN_GC_ACK_LOGIN, harness::Body().i64(kLocalId).i32(c.loginResult));
    if (c.rejoinResult != 0) {
        game.expect(FN_CG_REQ_REJOIN_GAME, harness::BodyIs(harness::Body().i64(kLocalId)))
            .send(FN_GC_ACK_REJOIN_GAME, harness::Body().i32(c.rejoinResult));
    }
    ASSERT_TRUE(stepUntil([this] { return table() == nullptr; }));
    step(3);
    EXPECT_TRUE(captured.contains(std::string("screen ") + c.screen + " stands in")) << c.screen;
}

INSTANTIATE_TEST_SUITE_P(Cases, TableReconnectEnd,
                         ::testing::Values(AnswerCase{"LogInRefused", 6, 0, "CLogin"},
                                           AnswerCase{"NoGameToRejoin", 1, 3, "CLoading"}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(TableReconnect, ALogInBetweenGamesLeavesAndANotYetOutsideARecoveryIsIgnored) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    // Not reconnecting: a stray "not yet" asks nothing again.
    game.send(FN_GC_ACK_REJOIN_GAME, harness::Body().i32(2));
    game.expect(FN_CG_REQ_EMOTICON);  // the next request is the emoticon below, not a rejoin
    ASSERT_TRUE(harness::pressButton("btn_emoticon.pvr.ccz"));
    harness::stepSeconds(0.6);
    harness::tap(harness::worldCentre(harness::findSprite("btn_emoticon000000.pvr.ccz")));
    harness::stepSeconds(2.5);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(t->rejoinRetryCount(), 0);
    // A successful log-in while no game runs: the table is left.
    game.send(FN_GC_ACK_LOGIN, harness::Body().i64(kLocalId).i32(1));
    ASSERT_TRUE(stepUntil([this] { return table() == nullptr; }));
}

TEST_F(TableReconnect, AMissedTurnOfTheOtherPlayerIsTakenAsTheServerHoldsIt) {
    CGamePlay* t = otherLeadsFirstGame(dealOf({4, 8, 12, 16, 20, 24, 28, 36, 40, 45}, {5, 9, 13, 17, 21, 25, 29, 33}));
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->isLocalTurn());
    dropAndRelogin(t);
    // Meanwhile the other player played 10 onto 9 and flipped 30 onto nothing: the server's
    // field lost 9 and gained 30; the other player holds 9 and 10.
    game.sendRecord(FN_GC_ACK_REJOIN_GAME, rejoinAnswer(kLocalId, {5, 13, 17, 21, 25, 29, 33, 30}, {9, 10}));
    ASSERT_TRUE(stepUntil([&] { return t->isLocalTurn() && !t->isClickLocked(); }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SELECT_HANDS);
    EXPECT_EQ(t->cards().findOnField(9), -1);
    EXPECT_GE(t->cards().findOnField(30), 0);
    EXPECT_EQ(t->cards().checkCardOwn(9), 1);
    EXPECT_EQ(t->cards().checkCardOwn(10), 1);
    EXPECT_EQ(t->cards().m_nYourHandCount, 9);
    EXPECT_EQ(t->cards().fieldCardCount(), 8);
}

}  // namespace
}  // namespace tabletest
