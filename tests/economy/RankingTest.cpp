// The rankings: the four-step fetch chain, the rows and medals, the own place, the popup
// opened only by the weekly likes list, and the time-out.
#include "engine/base/StringFormat.h"
#include "net/MessageCatalogue.h"
#include "tests/economy/EconomyScreenFixture.h"

namespace economytest {

namespace {

// Each test plays the server by hand: it presses the ranking button, checks the request that goes
// out on the social connection, then delivers a list built here. The request body carries only the
// own id and a kind, 1 for the total page and 2 for the weekly page, so money and likes differ by
// message id alone. The list bodies have a fixed length of 100 rows, and the popup is read through
// its pages and rows. The lobby has to be entered before anything is pressed or delivered.
class RankingTest : public EconomyScreenTest {
protected:
    // 2067 of `kind` with `rows` players (ids 1000 + i, money descending).
    static harness::Bytes MoneyList(int32_t kind, int rows, int32_t ownPlace) {
        // The header is the kind, the own place and the own money. A filled row takes 8 + 8 + 8 +
        // 32 + 4 = 60 bytes, so an unused row must be 60 zero bytes to keep the following rows at
        // their offsets.
        harness::Body body;
        body.i32(kind).i32(ownPlace).i64(123456789);
        for (int i = 0; i < 100; ++i) {
            if (i < rows)
                body.i64(1000 + i).i64(900000000 - i).i64(5000000).text("player" + std::to_string(i), 32).i32(0);
            else
                body.zeros(60);
        }
        return body;
    }
    static harness::Bytes LikesList(int32_t kind, int rows) {
        // The own place is 2 and the own likes are 77. Here the count is 32 bits wide, so a row
        // takes 8 + 4 + 8 + 32 + 4 = 56 bytes, not the 60 of a money row.
        harness::Body body;
        body.i32(kind).i32(2).i32(77);
        for (int i = 0; i < 100; ++i) {
            if (i < rows)
                body.i64(2000 + i).i32(50 - i).i64(0).text("fan" + std::to_string(i), 32).i32(0);
            else
                body.zeros(56);
        }
        return body;
    }
    harness::Bytes Request(int32_t kind) { return harness::Body().i64(kOwnId).i32(kind); }
};

}  // namespace

TEST_F(RankingTest, TheChainFetchesFourListsAndOnlyTheWeeklyLikesOpenThePopup) {
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(harness::pressButton("btn_topmenu03_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_RANK_MONEY));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_RANK_MONEY)[0], Request(1));
    deliver(social, FN_SC_ACK_RANK_MONEY, MoneyList(1, 37, 5));
    // The wait is for the second money request in all, so the first one cannot satisfy it.
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_RANK_MONEY, 2));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_RANK_MONEY)[1], Request(2));
    CPopupRanking* ranking = menu->rankingPopup();
    ASSERT_NE(ranking, nullptr);
    // The popup already exists at this point but stays hidden until the fourth list has arrived.
    EXPECT_FALSE(ranking->isVisible());
    deliver(social, FN_SC_ACK_RANK_MONEY, MoneyList(2, 3, 0));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_RANK_GOOD));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_RANK_GOOD)[0], Request(1));
    EXPECT_FALSE(ranking->isVisible());
    deliver(social, FN_SC_ACK_RANK_GOOD, LikesList(1, 4));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_RANK_GOOD, 2));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_RANK_GOOD)[1], Request(2));
    EXPECT_FALSE(ranking->isVisible());
    deliver(social, FN_SC_ACK_RANK_GOOD, LikesList(2, 1));
    EXPECT_TRUE(ranking->isVisible());
    // The popup opens on the money tab even though the list that opened it was a likes list.
    EXPECT_EQ(ranking->tabs()->getActiveLayer(), ranking->page(RANKING_MONEY));

    CRankingTypePage* total = ranking->page(RANKING_MONEY)->total();
    // The rows shown follow the filled rows of the body, 37 of the 100 sent, and not the body's
    // length.
    EXPECT_EQ(total->shownRows(), 37);
    EXPECT_EQ(ranking->page(RANKING_MONEY)->weekly()->shownRows(), 3);
    EXPECT_EQ(ranking->page(RANKING_LIKES)->total()->shownRows(), 4);
    // Rows count from 0 and medals from 1, so row 0 has ico_no1 and row 3 has an empty name.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(total->row(i)->medal(), i < 3 ? mp::formatText("ico_no%d.pvr.ccz", i + 1) : "");
    EXPECT_EQ(total->row(3)->nickname(), "player3");
    EXPECT_EQ(total->ownPlaceText(), "5A");
    // The own money of 123456789 is cut to two units: 1 times 100000000 and 2345 times 10000, with
    // the last 6789 dropped.
    EXPECT_EQ(total->ownValueText(), "1억 2345만냥");
    EXPECT_EQ(ranking->page(RANKING_LIKES)->total()->ownValueText(), "77좋아요");
    // Row 1 was sent with 50 - 1 = 49 likes.
    EXPECT_EQ(ranking->page(RANKING_LIKES)->total()->row(1)->valueText(), "49좋아요");
    // A second press refetches and a shorter list hides the rows it no longer has.
    ranking->onBackButton();
    step(2);
    ASSERT_TRUE(harness::pressButton("btn_topmenu03_off.pvr.ccz"));
    // The first round sent two money requests, so the third is the first step of a new chain.
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_RANK_MONEY, 3));
    deliver(social, FN_SC_ACK_RANK_MONEY, MoneyList(1, 2, 1));
    EXPECT_EQ(total->shownRows(), 2);
    // A tapped row opens that player's home page.
    deliver(social, FN_SC_ACK_RANK_MONEY, MoneyList(2, 3, 0));
    // These deliveries do not wait for their requests, as the order of the chain was checked
    // above. All of them are needed to make the popup visible again for the tap.
    deliver(social, FN_SC_ACK_RANK_GOOD, LikesList(1, 4));
    deliver(social, FN_SC_ACK_RANK_GOOD, LikesList(2, 1));
    ASSERT_TRUE(ranking->isVisible());
    ASSERT_TRUE(harness::pressItem(harness::findButtons("ranking_bg.pvr.ccz", total->row(1)).front()));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_VISIT_USER));
    // Row 1 carried the id 1000 + 1, so the visit request names 1001 after the own id.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_VISIT_USER).back(), harness::Bytes(harness::Body().i64(kOwnId).i64(1001)));
}

TEST_F(RankingTest, AfterTheTimeOutALateListFillsItsPageOnly) {
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(harness::pressButton("btn_topmenu03_off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_RANK_MONEY));
    // The two steps enclose the time-out: at 14.8 s the menu is still locked, and at 15.2 s the
    // toast is up and touch is back.
    stepSeconds(14.8);
    EXPECT_FALSE(menu->isScreenTouchable());
    stepSeconds(0.4);
    EXPECT_TRUE(toastShown("다시 시도해 주세요."));
    EXPECT_TRUE(menu->isScreenTouchable());
    deliver(social, FN_SC_ACK_RANK_MONEY, MoneyList(1, 10, 3));
    // A weekly likes list ends a running chain by opening the popup. Here it comes after the
    // time-out, so the popup must stay hidden.
    deliver(social, FN_SC_ACK_RANK_GOOD, LikesList(2, 1));
    ASSERT_NE(menu->rankingPopup(), nullptr);
    EXPECT_EQ(menu->rankingPopup()->page(RANKING_MONEY)->total()->shownRows(), 10);
    EXPECT_FALSE(menu->rankingPopup()->isVisible());
    // The chain went no further: the last request out is the first one.
    EXPECT_EQ(countOf(social, FN_CS_REQ_RANK_MONEY), 1u);
    EXPECT_EQ(countOf(social, FN_CS_REQ_RANK_GOOD), 0u);
}

TEST_F(RankingTest, AFullNicknameFieldIsConvertedIntoATextOfItsOwn) {
    enterLobby();  // the fixture expects the lobby\'s social connection
    char field[32];
    // All 32 bytes are letters, so the conversion has to stop at the field's size and cannot look
    // for a zero.
    std::memset(field, 'n', sizeof field);  // no terminating zero
    EXPECT_EQ(RankingNickname(field), std::string(32, 'n'));
    // A value of zero still gives a digit and the unit, not an empty text.
    EXPECT_EQ(RankingValueText(RANKING_MONEY, 0), "0냥");
}

}  // namespace economytest
