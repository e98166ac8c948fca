// The table's side of the protocol against the fake server: an online game's first steps
// (the start record, the first-turn pick, a play that arrives during the deal and waits, the
// shake question held back from the server and answered), the money messages, the deal
// table, and bodies too short for their records.
#include <algorithm>

#include "app/UserRecord.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "table/TableText.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

class TableProtocol : public OnlineTableTest {};

TEST_F(TableProtocol, APlayDuringTheDealWaitsAndIsTakenSoonAfterTheTurnOpens) {
    CGamePlay* t = startFirstGame(firstGameDeal());
    ASSERT_NE(t, nullptr);
    // The server answers a play of the local player while the cards are still being dealt.
    // No frame is stepped before the record has arrived: the deal must still be running.
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, localPlay(4, 21));
    ASSERT_TRUE(g_NetworkPacket_Queue.WaitNotEmpty(std::chrono::seconds(30)));
    ASSERT_TRUE(stepUntil([&] { return t->deferredCount() == 1; }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SETTING);
    // Counted from the frame the deal ends (the turn opens; the retry tick may take the play in
    // that very frame) to the frame the play is handled.
    struct PlayCount : ITableObserver {
        void recordHandled(int32_t msgId, const void*, size_t) override {
            plays += msgId == FN_GC_BROADCAST_USER_CARD_SELECT;
        }
        int plays = 0;
    } handled;
    t->setObserver(&handled);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() != E_GAME_STATE_SETTING; }, 60 * 20));
    int frames = 0;
    while (handled.plays == 0 && frames < 120) {
        step();
        ++frames;
    }
    t->setObserver(nullptr);
    EXPECT_EQ(handled.plays, 1);
    EXPECT_LE(frames, 66) << "the deferred play was taken " << frames << " frames after the turn opened";
    EXPECT_EQ(t->deferredCount(), 0);
}

TEST_F(TableProtocol, AShakeIsAskedBeforeAnythingIsSentAndAnsweredWithTheThreeCards) {
    CGamePlay* t = startFirstGame(firstGameDeal());
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && !t->isClickLocked(); }, 60 * 20));
    // January: three in hand, none on the field.
    harness::tap(harness::worldCentre(t->cardSprite(0)));
    step(2);
    EXPECT_EQ(t->openPanelKind(), POPUP_SHAKE);
    game.expect(FN_CG_REQ_SHAKE_CHOICE, harness::BodyIs(harness::Body().i32(0).i32(1).i32(2)));
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    // The shake shown, then the held card is played as one card.
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE, _tagRetShakeCard{kLocalId, {0, 1, 2}});
    game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(harness::Body().i32(1).i32(0).i32(-1).i32(-1).i32(-1)));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    EXPECT_EQ(t->cards().m_nShakeCount[0], 1);
}

TEST_F(TableProtocol, MoneyMessagesAndTheDealTable) {
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    g_nChannelDealTable[3] = 0;
    // 20017 with money 0 and a zero second value changes nothing.
    game.send(FN_GC_BROADCAST_MONEY_CHANGE, harness::Body().i64(0).i32(0));
    game.send(FN_GC_BROADCAST_MONEY_CHANGE, harness::Body().i64(0));  // short: dropped
    game.send(FN_GC_BROADCAST_CHANNEL_DEAL,
              harness::Body().i32(3).i32(0).i32(6).i32(7).i32(1).i32(6).i32(9).i32(0).i32(99).i32(9));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    // Messages are handled in order: once the deal table is in, the two before it were seen.
    ASSERT_TRUE(stepUntil([] { return g_nChannelDealTable[3] == 7; }));
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, kLocalMoney);
    EXPECT_EQ(t->cards().seatMoney[0], kLocalMoney);
    EXPECT_EQ(g_nChannelDealTable[3], 7);  // tier 0, channel id 6; the other tier and the unknown id change nothing
    game.send(FN_GC_BROADCAST_MONEY_CHANGE, harness::Body().i64(1250000).i32(1));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    ASSERT_TRUE(stepUntil([] { return g_STR_MyInfo.m_llMoney == 1250000; }));
    EXPECT_EQ(g_STR_UserInRoom[0].money, 1250000);
    // The seat's money label and the room total follow.
    EXPECT_NE(harness::findLabel(TableMoneyText(1250000)), nullptr);
    EXPECT_NE(harness::findLabel(CPopupGameResult::amountText(250000)), nullptr);
}

// The badge list (2010, 28-byte entries) answers the poll that the start of a game begins: each
// badge 7002 or 7003 in use is reported with 10035; the list ends at the first key 0.
TEST_F(TableProtocol, BadgesInUseFromTheBadgeListAreReported) {
    CGamePlay* t = startFirstGame(firstGameDeal());
    ASSERT_NE(t, nullptr);
    auto entry = [](harness::Body& body, int32_t key, int32_t badgeId, int32_t state) {
        body.i32(key).i64(900 + key).i32(badgeId).i32(3600).i32(state).i32(0);
    };
    harness::Body list;
    entry(list, 5, 7002, 1);
    entry(list, 6, 7003, 2);  // expired
    entry(list, 7, 7001, 1);  // another badge
    entry(list, 8, 7003, 1);
    entry(list, 0, 7002, 1);  // the end of the list
    entry(list, 9, 7002, 1);
    game.expect(FN_CG_REQ_BADGE_ITEM, harness::BodyIs(harness::Body().i64(kLocalId).i32(5).i32(7002)))
        .expect(FN_CG_REQ_BADGE_ITEM, harness::BodyIs(harness::Body().i64(kLocalId).i32(8).i32(7003)));
    social.expectConnection().send(FN_SC_ACK_BADGE_LIST, list);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    // A later request comes next: nothing was sent for the entry after the end.
    // (During a game the leave button takes its reserve form: the reservation is that request.)
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(-1)));
    ASSERT_TRUE(harness::pressButton("btn_reserve_gooutroom_off.pvr.ccz"));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    // The poll stopped with the answer.
    auto polls = [this] {
        size_t n = 0;
        for (const auto& frame : social.received()) n += frame.id == FN_CS_REQ_BADGE_LIST;
        return n;
    };
    const size_t before = polls();
    harness::stepSeconds(4.0);
    EXPECT_EQ(polls(), before);
}

TEST_F(TableProtocol, AChannelIndexOutsideTheChannelsGivesChannelZerosStake) {
    mp::test::LogCapture captured;
    EXPECT_EQ(ChannelStakeOf(-1), g_nChannelStakeTable[0]);
    EXPECT_EQ(ChannelStakeOf(8), g_nChannelStakeTable[0]);
    EXPECT_EQ(ChannelStakeOf(3), g_nChannelStakeTable[3]);
    EXPECT_TRUE(captured.contains("channel index -1 is not a channel"));
}

}  // namespace
}  // namespace tabletest
