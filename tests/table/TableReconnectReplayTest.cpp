// The rejoin after a lost connection, against the fake server. The server sends the player's
// own game records since its last request again, whether or not they had arrived: a record
// the table has applied already is dropped. A play of the other player missed meanwhile is
// rebuilt from the rejoin answer and played as if it had come; a same-card choice of the
// other made meanwhile is completed from what left the field.
#include "net/MessageCatalogue.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/table/RejoinFixture.h"

namespace tabletest {
namespace {

class TableReconnectReplay : public RejoinTest<OnlineTableTest> {
protected:
    // The other player leads and plays 43 onto the two Novembers 40 and 41 on the field,
    // flipping 30 onto nothing: its choice between them is open on the local table.
    void toOthersOpenChoice(CGamePlay*& t) {
        // Two Novembers, 40 and 41, lie on the field.
        _tagShuffleCard deal = firstGameDeal();
        deal.field[3][0] = 41;
        t = otherLeadsFirstGame(deal);
        ASSERT_NE(t, nullptr);
        ASSERT_FALSE(t->isLocalTurn());
        // The play that asks the choice.
        _tagRetPlayCard asking = playRecord(kOtherId, _ePlayStateSelectCard, 43);
        asking.nextCards[0] = 30;
        asking.handChoice[0] = 40;
        asking.handChoice[1] = 41;
        game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, asking);
        ASSERT_TRUE(stepUntil(
            [&] { return t->gameState() == E_GAME_STATE_SELECT_GET && t->openPanelKind() == POPUP_SAME_CARD; },
            60 * 20));
        ASSERT_EQ(t->cards().m_nYourHandCount, 9);
    }
};

TEST_F(TableReconnectReplay, AnOwnPlaySentAgainAfterTheRejoinIsNotPlayedTwice) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    // The local player plays 4 onto 5 and flips 22 onto the field.
    game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(harness::Body().i32(1).i32(4).i32(-1).i32(-1).i32(-1)));
    harness::tap(harness::worldCentre(t->cardSprite(4)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    _tagRetPlayCard mine = localPlay(4, 22);
    mine.takenCards[0] = 4;
    mine.takenCards[1] = 5;
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, mine);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && !t->isLocalTurn(); }, 60 * 20));

    // Lost and back, the turn still the other's; the server sends the local play again, then
    // the other's play (37 onto 36, 45 flipped onto 44).
    dropAndRelogin();
    mp::test::LogCapture captured;
    const _tagRetRejoinGame back = rejoinAnswer(kOtherId);
    _tagRetPlayCard theirs = playRecord(kOtherId, _ePlayStateNormal, 37);
    theirs.nextCards[0] = 45;
    const int32_t taken[4] = {37, 36, 45, 44};
    std::copy(std::begin(taken), std::end(taken), theirs.takenCards);
    game.sendRecord(FN_GC_ACK_REJOIN_GAME, back)
        .sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, mine)
        .sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, theirs);
    ASSERT_TRUE(stepUntil(
        [&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && t->isLocalTurn() && !t->isClickLocked(); },
        60 * 20));
    EXPECT_TRUE(captured.contains("came again")) << "the repeated play was seen for what it is";
    EXPECT_FALSE(captured.contains("not on the field"));
    EXPECT_EQ(desktop::CapturedCardsText(*t), "own 4,5 / other 36,37,44,45");
    EXPECT_GE(t->cards().findOnField(22), 0);
    EXPECT_EQ(t->cards().fieldCardCount(), 6) << "32, 40, 9, 13, 17 and 22";
}

TEST_F(TableReconnectReplay, AMissedPlayOfTheOtherIsRebuiltAndPlayedOnTheTable) {
    CGamePlay* t = otherLeadsFirstGame(firstGameDeal());
    ASSERT_NE(t, nullptr);
    ASSERT_FALSE(t->isLocalTurn());
    dropAndRelogin();
    // Meanwhile the other played 33 onto 32 and flipped 30 onto nothing.
    mp::test::LogCapture captured;
    const _tagRetRejoinGame back = rejoinAnswer(kLocalId, {36, 40, 44, 5, 9, 13, 17, 30}, {33, 32});
    game.sendRecord(FN_GC_ACK_REJOIN_GAME, back);
    ASSERT_TRUE(stepUntil([&] { return captured.contains("played again from the rejoin answer"); }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_MOVE_CARD) << "the play is shown as it happens";
    ASSERT_TRUE(stepUntil(
        [&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && t->isLocalTurn() && !t->isClickLocked(); },
        60 * 20));
    EXPECT_EQ(desktop::CapturedCardsText(*t), "own  / other 32,33");
    EXPECT_GE(t->cards().findOnField(30), 0);
    EXPECT_EQ(t->cards().findOnField(32), -1);
    EXPECT_EQ(t->cards().fieldCardCount(), 8);
    EXPECT_EQ(t->cards().m_nYourHandCount, 9);
}

TEST_F(TableReconnectReplay, TheOthersSameCardChoiceMadeMeanwhileIsCompletedOnTheTable) {
    CGamePlay* t = nullptr;
    ASSERT_NO_FATAL_FAILURE(toOthersOpenChoice(t));
    // Lost and back: meanwhile the other chose 40, and the turn is the local player's.
    dropAndRelogin();
    mp::test::LogCapture captured;
    const _tagRetRejoinGame back = rejoinAnswer(kLocalId, {32, 36, 41, 5, 9, 13, 17, 30}, {43, 40});
    game.sendRecord(FN_GC_ACK_REJOIN_GAME, back);
    ASSERT_TRUE(stepUntil(
        [&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && t->isLocalTurn() && !t->isClickLocked(); },
        60 * 20));
    EXPECT_TRUE(captured.contains("same-card choice is completed from the rejoin answer"));
    EXPECT_FALSE(t->isPopupOpen());
    EXPECT_FALSE(captured.contains("same-card choice:")) << "the completion captures what lies on the field";
    EXPECT_EQ(desktop::CapturedCardsText(*t), "own  / other 40,43");
    EXPECT_GE(t->cards().findOnField(41), 0);
    EXPECT_GE(t->cards().findOnField(30), 0);
    EXPECT_EQ(t->cards().fieldCardCount(), 8);
    EXPECT_EQ(t->cards().m_nYourHandCount, 9) << "the other's one card was played before the drop";
}

TEST_F(TableReconnectReplay, AChoiceTheServersCardsDoNotExplainIsTakenAsTheServerHoldsIt) {
    CGamePlay* t = nullptr;
    ASSERT_NO_FATAL_FAILURE(toOthersOpenChoice(t));
    dropAndRelogin();
    // The server's field also lost 36, which the other does not hold: no choice gives that.
    mp::test::LogCapture captured;
    const _tagRetRejoinGame back = rejoinAnswer(kLocalId, {32, 41, 5, 9, 13, 17, 30}, {43, 40});
    game.sendRecord(FN_GC_ACK_REJOIN_GAME, back);
    ASSERT_TRUE(stepUntil(
        [&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && t->isLocalTurn() && !t->isClickLocked(); },
        60 * 20));
    EXPECT_TRUE(captured.contains("taken as the server holds it"));
    EXPECT_FALSE(t->isPopupOpen());
    EXPECT_EQ(desktop::CapturedCardsText(*t), "own  / other 40,43");
    EXPECT_EQ(t->cards().findOnField(36), -1);
    EXPECT_EQ(t->cards().fieldCardCount(), 7);
    EXPECT_EQ(t->cards().m_nYourHandCount, 9) << "the other's one card was played before the drop";
}

}  // namespace
}  // namespace tabletest
