// Who sits at the table, against the fake server: a second player's arrival and the start
// request three seconds later, departures between games and during one (the wait, the
// take-over request 25 s later and an answer that closes the game), the reserve form of the
// leave button and the marks the server relays, the invitation's countdown and refusal, and
// the emoticons of either seat.
#include <algorithm>
#include <cstring>

#include "app/GameMode.h"
#include "app/HeartCounter.h"
#include "app/MainScene.h"
#include "app/Options.h"
#include "app/UserRecord.h"
#include "engine/nodes/Label.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "rules/Scoring.h"
#include "table/PopupEmoticon.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

constexpr int64_t kGuestId = 21;
constexpr int64_t kGuestMoney = 750000;

_tagJoinRoomUser joinRecord(std::initializer_list<std::pair<int64_t, int64_t>> entries) {
    _tagJoinRoomUser join{};
    join.kind = 12;
    int i = 0;
    for (const auto& [id, money] : entries) {
        join.seats[i].userId = id;
        join.seats[i].money = money;
        std::snprintf(join.seats[i].nickname, sizeof join.seats[i].nickname, "%s", id == kLocalId ? "me" : "Guest");
        ++i;
    }
    join.count = i;
    return join;
}

// The emoticon button, then the popup's first picture of the set once it has grown in.
void sendFirstEmoticon(const char* picture = "btn_emoticon000000.pvr.ccz") {
    ASSERT_TRUE(harness::pressButton("btn_emoticon.pvr.ccz"));
    harness::stepSeconds(0.6);
    mp::Node* first = harness::findSprite(picture);
    ASSERT_NE(first, nullptr);
    harness::tap(harness::worldCentre(first));
}

class TableRoom : public OnlineTableTest {
protected:
    void TearDown() override {
        SetHeartCounter(nullptr);
        OnlineTableTest::TearDown();
    }
    // The table alone in its room.
    CGamePlay* enterAlone() {
        g_STR_UserInRoom[1] = _STR_UserInRoom{};
        return enterTable(1);
    }
    // The first game up to the local player's stop and its result; `otherLeaves`: the other
    // player's departure comes right behind the stop.
    CGamePlay* toResult(bool otherLeaves = false) {
        CGamePlay* t = toFirstTurn(firstGameDeal());
        if (!t) return nullptr;
        // 4 onto 5 wins at once; the player stops.
        game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(harness::Body().i32(1).i32(4).i32(-1).i32(-1).i32(-1)));
        harness::tap(harness::worldCentre(t->cardSprite(4)));
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
        _tagRetPlayCard play = localPlay(4, 22);
        play.playState = _ePlayStateWin;
        play.takenCards[0] = 4;
        play.takenCards[1] = 5;
        game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, play);
        EXPECT_TRUE(stepUntil([&] { return t->openPanelKind() == POPUP_GOSTOP && t->isSettled(); }, 60 * 10));
        game.expect(FN_CG_REQ_USER_GO_STOP_CHOICE, harness::BodyIs(harness::Body().i32(2)));
        EXPECT_TRUE(harness::pressButton("InGame_Popup_GoStop_Btn_Stop_Off.pvr.ccz"));
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
        _tagRetGoSTOP stop{};
        stop.userId = kLocalId;
        stop.choice = _ePlayStateStop;
        // The stopper's own count agrees (no score report follows).
        const ScoreContext ctx = t->cards().scoreContext();
        stop.score = scorePoints(ctx, 0);
        stop.multiplier = static_cast<int32_t>(scoreMultiplier(ctx, 0, 1));
        game.sendRecord(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, stop);
        if (otherLeaves) game.sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kOtherId, 1});
        takeQueued(otherLeaves ? 2 : 1);
        EXPECT_TRUE(stepUntil([&] { return t->isResultShown() || t->m_bWaitReconnect; }, 60 * 5));
        return t;
    }
};

// The lobby's heart counter, holding a count.
class HeartsHeld : public IHeartCounter {
public:
    explicit HeartsHeld(int count) : m_count(count) {}
    void HeartTimer(float) override {}
    void GenHeartTimer(float) override {}
    void RecvGenHeartTimer(const _tagRetGenHeart*) override {}
    void setHeart(int count) override { m_count = count; }
    void Clear() override {}
    int heartCount() const override { return m_count; }

private:
    int m_count;
};

constexpr const char* kNoHeartNotice = "하트가 부족하여\n게임에 참여할 수 없습니다.";

TEST_F(TableRoom, AnArrivalFillsSeatOneAndTheGameIsAskedForThreeSecondsLater) {
    CGamePlay* t = enterAlone();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->gameState(), E_GAME_STATE_PLAYER_WAIT);
    game.sendRecord(FN_GC_BROADCAST_JOIN_ROOM_USER, joinRecord({{kGuestId, kGuestMoney}, {kLocalId, kLocalMoney}}));
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_READY; }));
    EXPECT_EQ(g_STR_UserInRoom[1].userId, kGuestId);
    EXPECT_EQ(g_STR_UserInRoom[1].money, kGuestMoney);
    EXPECT_STREQ(g_STR_UserInRoom[1].nickname, "Guest");
    EXPECT_EQ(t->cards().seatUserId[1], kGuestId);
    EXPECT_NE(harness::findLabel("Guest님이 입장했습니다"), nullptr);
    EXPECT_NE(harness::findLabel("Guest"), nullptr);  // the seat's nickname
    // Before the three seconds are up the table sends an emoticon; the start request comes
    // after it, in that order.
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(0)));
    game.expect(FN_CG_REQ_GAME_READY, harness::BodyIs(harness::Body().i64(kLocalId)));
    sendFirstEmoticon();
    harness::stepSeconds(3.0);
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
}

TEST_F(TableRoom, AJoinRecordNamingOnlyTheLocalPlayerFillsNoSeat) {
    CGamePlay* t = enterAlone();
    ASSERT_NE(t, nullptr);
    mp::test::LogCapture captured;
    game.sendRecord(FN_GC_BROADCAST_JOIN_ROOM_USER, joinRecord({{kLocalId, kLocalMoney}}));
    ASSERT_TRUE(stepUntil([&] { return captured.contains("names no other player"); }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_PLAYER_WAIT);
    EXPECT_EQ(g_STR_UserInRoom[1].userId, 0);
    EXPECT_EQ(t->cards().seatUserId[1], 0);
}

TEST_F(TableRoom, ADepartureBetweenGamesLeavesTheTableWaitingAlone) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->gameState(), E_GAME_STATE_READY);
    game.sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kOtherId, 1});
    game.expect(FN_CG_REQ_USER_DATA, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_PLAYER_WAIT);
    EXPECT_EQ(g_STR_UserInRoom[1].userId, 0);
    EXPECT_EQ(t->cards().seatUserId[1], 0);
    EXPECT_NE(harness::findLabel("상대님이 퇴장했습니다"), nullptr);
    for (mp::Label* label : harness::findByLabelText("상대"))
        EXPECT_FALSE(harness::isVisibleOnScreen(label)) << "the seat's nickname label is gone";
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findSprite("InGame_Wait_Single_Off.pvr.ccz")));
}

TEST_F(TableRoom, ADropMidGameWaitsThenAsksForTheTakeOverAndARefusalClosesTheGame) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    game.sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kOtherId, 3});
    takeQueued(1);
    ASSERT_TRUE(t->m_bWaitReconnect);
    EXPECT_TRUE(t->spinnerShown());
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SELECT_HANDS);
    EXPECT_EQ(g_STR_UserInRoom[1].userId, kOtherId);  // the seat stays
    // 25 s later, with no rejoin, the table asks for the other seat's cards.
    harness::stepSeconds(24.5);
    EXPECT_TRUE(t->m_bWaitReconnect);
    game.expect(FN_CG_REQ_EXPIRE_WAIT, harness::BodyIs(harness::Body().i64(kLocalId)));
    harness::stepSeconds(1.0);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_FALSE(t->m_bWaitReconnect);
    EXPECT_FALSE(t->spinnerShown());
    // An answer other than 1: the game is closed and the table waits alone.
    _tagRetOtherPlayerInfo refused{};
    refused.result = 2;
    game.sendRecord(FN_GC_BROADCAST_OTHER_PLAYER_INFO, refused);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_PLAYER_WAIT; }));
    EXPECT_FALSE(t->soloPlaying());
    EXPECT_EQ(t->cards().seatUserId[1], 0);
}

TEST_F(TableRoom, TheTakeOverLetsTheComputerPlayTheSeat) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    game.sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kOtherId, 3});
    takeQueued(1);
    ASSERT_TRUE(t->m_bWaitReconnect);
    ASSERT_NO_FATAL_FAILURE(
        handSeatToComputer({3, 6, 7, 10, 11, 14, 15, 18, 19, 22},
                           {23, 25, 26, 27, 29, 30, 31, 33, 34, 35, 37, 38, 39, 41, 42, 43, 45, 46, 47, 48, 49, 50}));
    ASSERT_TRUE(stepUntil([&] { return t->soloPlaying(); }));
    EXPECT_TRUE(t->singleMode());
    EXPECT_EQ(t->cards().seatUserId[1], COMPUTER_USER_ID);
    // The local player plays; the engine answers and the computer plays its turn.
    harness::tap(harness::worldCentre(t->cardSprite(4)));
    ASSERT_TRUE(stepUntil(
        [&] {
            return t->isLocalTurn() && t->gameState() == E_GAME_STATE_SELECT_HANDS && t->cards().m_nYourHandCount == 9;
        },
        60 * 20));
}

TEST_F(TableRoom, ATakeOverWithTheLeaversSameCardChoiceOpenHasTheComputerChoose) {
    // August 32 and 33 lie together on the field.
    _tagShuffleCard deal = firstGameDeal();
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    deal.field[0][0] = 32;
    deal.field[0][1] = 33;
    const int32_t single[6] = {40, 44, 5, 9, 13, 17};
    for (int k = 0; k < 6; ++k) deal.field[k + 1][0] = single[k];
    // The other player leads and plays August 34 onto the two: a choice, then 30 flipped.
    CGamePlay* t = otherLeadsFirstGame(deal);
    ASSERT_NE(t, nullptr);
    _tagRetPlayCard play = playRecord(kOtherId, _ePlayStateSelectCard, 34);
    play.nextCards[0] = 30;
    play.takenCards[0] = 34;
    play.handChoice[0] = 32;
    play.handChoice[1] = 33;
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, play);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_GET && t->isSettled(); }, 60 * 20));

    // It drops with its choice open; the wait runs out and the computer takes the seat.
    game.sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kOtherId, 3});
    takeQueued(1);
    ASSERT_NO_FATAL_FAILURE(
        handSeatToComputer({3, 6, 7, 10, 11, 14, 15, 18, 19},
                           {21, 22, 23, 25, 26, 27, 29, 31, 35, 36, 37, 38, 39, 41, 42, 43, 45, 46, 47, 48, 49, 50}));
    ASSERT_TRUE(stepUntil([&] { return t->soloPlaying(); }));
    // The computer picks one of the two; the play ends and the turn comes to the local player.
    ASSERT_TRUE(stepUntil(
        [&] { return t->isLocalTurn() && t->gameState() == E_GAME_STATE_SELECT_HANDS && !t->isClickLocked(); },
        60 * 20));
    const int holds32 = t->cards().checkCardOwn(32) == 1 ? 1 : 0;
    const int holds33 = t->cards().checkCardOwn(33) == 1 ? 1 : 0;
    EXPECT_EQ(t->cards().checkCardOwn(34), 1);
    EXPECT_EQ(holds32 + holds33, 1) << "one of the two was chosen";
    EXPECT_GE(t->cards().findOnField(holds32 ? 33 : 32), 0) << "the other stays on the field";
    EXPECT_GE(t->cards().findOnField(30), 0);
}

TEST_F(TableRoom, TheOthersDepartureWaitsBehindTheRecordsBeforeIt) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    // The other's stop cannot be taken during the local turn and waits; the other's departure
    // after it waits behind it instead of looking like a drop mid-game.
    _tagRetGoSTOP stop{};
    stop.userId = kOtherId;
    stop.choice = _ePlayStateStop;
    game.sendRecord(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, stop)
        .sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kOtherId, 1});
    takeQueued(2);
    step(3);
    EXPECT_EQ(t->deferredCount(), 2);
    EXPECT_FALSE(t->m_bWaitReconnect);
    EXPECT_FALSE(t->spinnerShown());
    EXPECT_EQ(g_STR_UserInRoom[1].userId, kOtherId);
}

TEST_F(TableRoom, TheOthersDepartureDuringTheStopIsADepartureAfterTheResult) {
    CGamePlay* t = toResult(true);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->m_bWaitReconnect) << "the departure was taken for a drop";
    EXPECT_TRUE(t->isResultShown());
    // Re-offered once the result shows: the seat is emptied, the user data asked again.
    game.expect(FN_CG_REQ_USER_DATA, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(g_STR_UserInRoom[1].userId, 0);
    EXPECT_FALSE(t->m_bWaitReconnect);
    EXPECT_FALSE(t->spinnerShown());
}

TEST_F(TableRoom, AResultWithNoHeartLeftSaysSoAndLeavesTheRoomBehindTheNotice) {
    HeartsHeld hearts(0);
    SetHeartCounter(&hearts);
    CGamePlay* t = toResult();
    ASSERT_NE(t, nullptr);
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(0)))
        .expect(FN_CG_REQ_EXIT_ROOM, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(t->resultPopup()->shown().buttons, ResultButtons::Out);
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findLabel(kNoHeartNotice)));
    // The server's removal does not take the notice away: its button leaves.
    game.sendRecord(FN_GC_BROADCAST_EXIT_ROOM_USER, _tagExitRoomUser{kLocalId, 1});
    takeQueued(1);
    step(30);
    ASSERT_EQ(table(), t);
    ASSERT_TRUE(harness::isVisibleOnScreen(harness::findLabel(kNoHeartNotice)));
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
    EXPECT_TRUE(stepUntil([this] { return table() == nullptr; }));
    EXPECT_TRUE(stepUntil([] { return harness::findLabel(kNoHeartNotice) == nullptr; })) << "the notice went";
}

TEST_F(TableRoom, AResultWithAHeartLeftOffersTheNextGame) {
    HeartsHeld hearts(1);
    SetHeartCounter(&hearts);
    CGamePlay* t = toResult();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->resultPopup()->shown().buttons, ResultButtons::PushContinueOut);
    EXPECT_EQ(harness::findLabel(kNoHeartNotice), nullptr);
    // The next request the server sees is the continue: no 10021 went before it.
    game.expect(FN_CG_REQ_RESULT_CHOICE, harness::BodyIs(harness::Body().i32(2)));
    ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
}

TEST_F(TableRoom, TheReserveFormSendsItsMarksAndTheServersMarksShowOnTheSeats) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(-1)));
    ASSERT_TRUE(harness::pressButton("btn_reserve_gooutroom_off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));  // sent at the press
    EXPECT_TRUE(t->reservedExit());
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(-2)));
    ASSERT_TRUE(harness::pressButton("btn_reserve_gooutroom_on.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));  // sent at the press
    EXPECT_FALSE(t->reservedExit());

    auto markShown = [] {
        for (mp::Node* mark : harness::findBySpriteFrame("reserve_exit.pvr.ccz"))
            if (harness::isVisibleOnScreen(mark)) return true;
        return false;
    };
    game.sendRecord(FN_GC_BROADCAST_EMOTICON, _tagEmoticon{kOtherId, -1});
    takeQueued(1);
    EXPECT_TRUE(markShown());
    game.sendRecord(FN_GC_BROADCAST_EMOTICON, _tagEmoticon{kOtherId, -2});
    takeQueued(1);
    EXPECT_FALSE(markShown());
    // The other player left for lack of hearts: popup 23.
    game.sendRecord(FN_GC_BROADCAST_EMOTICON, _tagEmoticon{kOtherId, -3});
    takeQueued(1);
    EXPECT_NE(harness::findLabel("상대방이 하트가 부족하여\n게임에서 퇴장하였습니다!"), nullptr);
}

// ---------------------------------------------------------------------------
// Invitations

class TableInvite : public TableRoom {
protected:
    CGamePlay* enterInviteTable() {
        g_STR_UserInRoom[1].userId = kGuestId;
        g_STR_UserInRoom[1].money = kGuestMoney;
        std::snprintf(g_STR_UserInRoom[1].nickname, sizeof g_STR_UserInRoom[1].nickname, "%s", "Guest");
        game.expect(FN_CG_REQ_CHANNEL_DEAL, harness::BodyIs(harness::Body().i64(kLocalId)));
        g_MainScene.ChangeGameMode(GAME_MODE_TABLE_INVITE_WAIT);
        step(2);
        // No frame is stepped while the request travels: the countdown starts from 3:00.
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(10)));
        return table();
    }
    static harness::Body inviteCancel() {
        return harness::Body().i64(kLocalId).i64(kGuestId).i64(0).i32(0).text("달빛", 32);
    }
};

TEST_F(TableInvite, TheCountdownRunsFromThreeMinutesAndWithdrawsTheInvitationAtZero) {
    g_STR_MyInfo.m_nChannel = 0;
    CGamePlay* t = enterInviteTable();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->inviteWaiting());
    EXPECT_EQ(t->gameState(), E_GAME_STATE_PLAYER_WAIT);
    EXPECT_EQ(t->cards().seatUserId[1], 0);  // the invitee is not seated yet
    EXPECT_NE(harness::findLabel("03:00 남음"), nullptr);
    harness::stepSeconds(60.0);
    EXPECT_NE(harness::findLabel("02:00 남음"), nullptr);
    game.expect(FN_CG_REQ_INVITE_CANCEL, [](const harness::Bytes& body, std::string& why) {
        // The own id, the invitee, 0 and the own channel index; the nickname is not checked
        // (its encoding depends on the bridge).
        if (body.size() < 60) {
            why = "short";
            return false;
        }
        int64_t ids[3];
        int32_t channel = 0;
        std::memcpy(ids, body.data(), sizeof ids);
        std::memcpy(&channel, body.data() + 24, sizeof channel);
        return ids[0] == kLocalId && ids[1] == kGuestId && ids[2] == 0 && channel == 0;
    });
    harness::stepSeconds(120.2);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_NE(harness::findLabel("00:00 남음"), nullptr);
    EXPECT_NE(harness::findLabel("Guest님이\n초대에 응답하지 않았습니다.\n로비로 돌아갑니다."), nullptr);
}

TEST_F(TableInvite, ARefusalOpensItsPopupAndStopsTheCountdown) {
    CGamePlay* t = enterInviteTable();
    ASSERT_NE(t, nullptr);
    game.send(FN_GC_BROADCAST_INVITE_RESULT, harness::Body().i64(kGuestId).i64(kLocalId).i32(6));
    ASSERT_TRUE(stepUntil([] { return harness::findLabel("Guest님이\n초대를 거절했습니다.") != nullptr; }));
    auto countdown = [] {
        for (mp::Node* node : harness::findAll([](mp::Node* n) { return dynamic_cast<mp::Label*>(n) != nullptr; })) {
            const std::string text = static_cast<mp::Label*>(node)->getString();
            if (text.find("남음") != std::string::npos) return text;
        }
        return std::string();
    };
    const std::string atRefusal = countdown();
    ASSERT_FALSE(atRefusal.empty());
    harness::stepSeconds(5.0);
    EXPECT_EQ(countdown(), atRefusal) << "the countdown stops at the refusal";
}

TEST_F(TableInvite, LeavingWhileWaitingWithdrawsTheInvitation) {
    CGamePlay* t = enterInviteTable();
    ASSERT_NE(t, nullptr);
    game.expect(FN_CG_REQ_INVITE_CANCEL);
    ASSERT_TRUE(harness::pressButton("btn_gooutroom.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    step(3);
    EXPECT_EQ(table(), nullptr) << "the table is left for the lobby";
}

TEST_F(TableInvite, TheInviteesArrivalSeatsItAndStopsTheCountdown) {
    CGamePlay* t = enterInviteTable();
    ASSERT_NE(t, nullptr);
    game.sendRecord(FN_GC_BROADCAST_JOIN_ROOM_USER, joinRecord({{kLocalId, kLocalMoney}, {kGuestId, kGuestMoney}}));
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_READY; }));
    EXPECT_FALSE(t->inviteWaiting());
    EXPECT_EQ(t->cards().seatUserId[1], kGuestId);
    game.expect(FN_CG_REQ_GAME_READY, harness::BodyIs(harness::Body().i64(kLocalId)));
    harness::stepSeconds(3.1);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
}

// ---------------------------------------------------------------------------
// Emoticons

TEST(TableEmoticonSets, ButtonsFollowTheCataloguesSetSizes) {
    EXPECT_EQ(EmoticonSetSize(0), 5);
    for (int32_t set = 3001; set <= 3005; ++set) EXPECT_EQ(EmoticonSetSize(set), 6) << set;
    EXPECT_EQ(EmoticonSetSize(3006), 5) << "an unknown set has the first set's size";
}

class TableEmoticon : public OnlineTableTest {};

TEST_F(TableEmoticon, TheEquippedSetsButtonsSendTheirNumbers) {
    g_STR_Option.m_nEmoticonSet = 3002;
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(harness::findButtons("btn_emoticon_off.pvr.ccz").size(), 6u);
    EXPECT_NE(harness::findSprite("btn_emoticon300205.pvr.ccz"), nullptr);
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(300200)));
    sendFirstEmoticon("btn_emoticon300200.pvr.ccz");
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
}

TEST_F(TableEmoticon, ABubbleShowsBesideTheSendersSeatOnly) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    struct Case {
        int64_t sender;
        int32_t value;
        bool shown;
        mp::Vec2 at;
    };
    const Case cases[] = {
        {kLocalId, 300105, true, mp::Vec2(-99, -141)},
        {kOtherId, 300300, true, mp::Vec2(-99, 336)},
        {kOtherId, 0, true, mp::Vec2(-99, 336)},  // 0 is picture 0 of set 0
        {99, 300101, false, mp::Vec2()},          // nobody seated sent it
    };
    for (const Case& c : cases) {
        // The emoticon and a later message that marks it as taken are both in the queue before
        // the frames handle them, so no time passes between its arrival and the look.
        game.sendRecord(FN_GC_BROADCAST_EMOTICON, _tagEmoticon{c.sender, c.value});
        game.send(FN_GC_BROADCAST_MONEY_CHANGE, harness::Body().i64(kLocalMoney + c.value + 1).i32(1));
        takeQueued(2);
        ASSERT_EQ(g_STR_MyInfo.m_llMoney, kLocalMoney + c.value + 1);
        char picture[40];
        std::snprintf(picture, sizeof picture, "emoticon%06d.pvr.ccz", c.value);
        mp::Node* shown = harness::findSprite(picture);
        EXPECT_EQ(shown != nullptr, c.shown) << c.value;
        if (shown && c.shown) { EXPECT_EQ(shown->getParent()->getPosition(), c.at) << c.value; }
        harness::stepSeconds(2.5);  // the bubble is gone
        EXPECT_EQ(harness::findSprite(picture), nullptr) << c.value;
    }
}

}  // namespace
}  // namespace tabletest
