// The table's side of the protocol against the fake server: an online game's first steps
// (the start record, the first-turn pick, a play that arrives during the deal and waits, the
// shake question held back from the server and answered), the money messages, the deal
// table, and bodies too short for their records.
#include <algorithm>

#include "account/UserRecord.h"
#include "net/MessageCatalogue.h"
#include "table/TableText.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

constexpr int64_t kOtherId = 8;
constexpr int64_t kOtherMoney = 500000;

_tagShuffleCard firstGameDeal() {
    _tagShuffleCard deal{};
    deal.startKind = 2;
    deal.missionKind = 22;
    std::fill(std::begin(deal.missionCards), std::end(deal.missionCards), CARD_NONE);
    deal.missionReward = 1;
    // Three Januaries in hand and none on the field: playing one asks the shake question.
    const int32_t hand[10] = {0, 1, 2, 4, 8, 12, 16, 20, 24, 28};
    std::copy(std::begin(hand), std::end(hand), deal.hand);
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    const int32_t field[8] = {32, 36, 40, 44, 5, 9, 13, 17};
    for (int k = 0; k < 8; ++k) deal.field[k][0] = field[k];
    std::fill(std::begin(deal.dealBonus), std::end(deal.dealBonus), CARD_NONE);
    std::fill(std::begin(deal.fieldPresident), std::end(deal.fieldPresident), CARD_NONE);
    return deal;
}

_tagRetPlayCard localPlay(CardId card, CardId flip) {
    _tagRetPlayCard play{};
    play.userId = kLocalId;
    play.playState = _ePlayStateNormal;
    std::fill(std::begin(play.playedCards), std::end(play.playedCards), CARD_NONE);
    play.playedCards[0] = card;
    std::fill(std::begin(play.nextCards), std::end(play.nextCards), CARD_NONE);
    play.nextCards[0] = flip;
    std::fill(std::begin(play.takenCards), std::end(play.takenCards), CARD_NONE);
    std::fill(std::begin(play.stolenPi), std::end(play.stolenPi), CARD_NONE);
    std::fill(std::begin(play.handChoice), std::end(play.handChoice), CARD_NONE);
    std::fill(std::begin(play.flipChoice), std::end(play.flipChoice), CARD_NONE);
    std::fill(std::begin(play.reserved1), std::end(play.reserved1), -1);
    return play;
}

class TableProtocol : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        g_STR_UserInRoom[1].userId = kOtherId;
        g_STR_UserInRoom[1].money = kOtherMoney;
        g_STR_UserInRoom[1].status = 2;
        std::snprintf(g_STR_UserInRoom[1].nickname, sizeof g_STR_UserInRoom[1].nickname, "%s", "상대");
        social.ignore(FN_CS_REQ_BADGE_LIST);
    }
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 60 * 30) {
        for (int i = 0; i < maxFrames && !done(); ++i) step();
        return done();
    }
    // The first game up to the local player's first turn; returns the table.
    CGamePlay* startFirstGame() {
        CGamePlay* t = enterTable(1);
        if (!t) return nullptr;
        EXPECT_EQ(t->gameState(), E_GAME_STATE_READY);
        social.expectConnection();
        game.sendRecord(FN_GC_BROADCAST_START_GAME, firstGameDeal());
        EXPECT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_FIRST; }));
        // The pick goes to the server; it is shown only when the server's 20008 comes.
        game.expect(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, harness::BodyIs(harness::Body().i32(1)));
        harness::tap(harness::worldCentre(harness::findAll([](mp::Node* n) { return n->getLocalZOrder() == 233; })[1]));
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
        _tagSelectFirstTurn mine{1, kLocalId, 1, 40, 0};
        _tagSelectFirstTurn theirs{2, kOtherId, 0, 8, kLocalId};
        game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, mine)
            .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, theirs);
        EXPECT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SETTING; }));
        return t;
    }
};

TEST_F(TableProtocol, APlayDuringTheDealWaitsAndIsTakenSoonAfterTheTurnOpens) {
    CGamePlay* t = startFirstGame();
    ASSERT_NE(t, nullptr);
    // The server answers a play of the local player while the cards are still being dealt.
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, localPlay(4, 21));
    ASSERT_TRUE(stepUntil([&] { return t->deferredCount() == 1; }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SETTING);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS; }, 60 * 20));
    int frames = 0;
    while (t->gameState() == E_GAME_STATE_SELECT_HANDS && frames < 120) {
        step();
        ++frames;
    }
    EXPECT_EQ(t->gameState(), E_GAME_STATE_MOVE_CARD);
    EXPECT_LE(frames, 66) << "the deferred play was taken " << frames << " frames after the turn opened";
    EXPECT_EQ(t->deferredCount(), 0);
}

TEST_F(TableProtocol, AShakeIsAskedBeforeAnythingIsSentAndAnsweredWithTheThreeCards) {
    CGamePlay* t = startFirstGame();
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
    step(5);
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, kLocalMoney);
    EXPECT_EQ(t->cards().seatMoney[0], kLocalMoney);
    EXPECT_EQ(g_nChannelDealTable[3], 7);  // tier 0, channel id 6; the other tier and the unknown id change nothing
    game.send(FN_GC_BROADCAST_MONEY_CHANGE, harness::Body().i64(1250000).i32(1));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    step(5);
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 1250000);
    EXPECT_EQ(g_STR_UserInRoom[0].money, 1250000);
    // The seat's money label and the room total follow.
    EXPECT_NE(harness::findLabel(TableMoneyText(1250000)), nullptr);
    EXPECT_NE(harness::findLabel(CPopupGameResult::amountText(250000)), nullptr);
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
