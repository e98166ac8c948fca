// The high-low game on the headless engine against the fake game server, reached through the
// lobby's button: opening, help, bets, guesses and their judgement, the result
// reports, retries, settlement, broken or missing answers, sounds and Back.
#include <gtest/gtest.h>

#include "app/UserRecord.h"
#include "engine/nodes/Label.h"
#include "minigame/LowHighHelp.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/minigame/LowHighFixture.h"

namespace minigametest {
namespace {

class LowHighTest : public LowHighTestBase {};

// Body of the result report: user, bet, wins, kind and amount. The bet travels as 32 bits, which
// the largest bet used here, 10,000,000, fits; the amount needs 64. The tests pass kind 1 with the
// collected pot and kind 2 with 0 after a loss.
harness::Bytes ResultBody(int64_t bet, int32_t wins, int32_t kind, int64_t amount) {
    return harness::Body().i64(LowHighTestBase::kUser).i32(static_cast<int32_t>(bet)).i32(wins).i32(kind).i64(amount);
}

// Cards: 0..23 are low, 24..47 high. A deal whose presented cards are all high.
const std::vector<int32_t> kAllHigh = {24, 25, 26, 27, 28, 29, 30, 31};

// The amounts sit on the edges of the three bets: 999,999 is one short of the smallest, 9,999,999
// is one short of 10,000,000 and so falls back to 5,000,000.
TEST_F(LowHighTest, TheOpeningBetIsTheLargestTheMoneyCovers) {
    struct Case {
        int64_t money;
        bool opens;
        int64_t bet;
        const char* chosenImage;
    } cases[] = {
        {999999, false, 0, nullptr},
        {1000000, true, 1000000, "100on_1.pvr.ccz"},
        {9999999, true, 5000000, "500on_1.pvr.ccz"},
        {10000000, true, 10000000, "1000_1.pvr.ccz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.money);
        // The money has to be set before the button is pressed, because the opening bet is chosen
        // from it.
        g_STR_MyInfo.m_llMoney = c.money;
        if (!c.opens) {
            // The server is given nothing to expect here: with too little money the lobby shows
            // its notice and no cards are requested.
            ASSERT_TRUE(harness::pressButton(kLowHighButton));
            step();
            EXPECT_FALSE(lowHigh()->IsOpen());
            EXPECT_TRUE(harness::findLabel("게임머니가 최소 100만냥 이상이어야 이용가능합니다."));
            continue;
        }
        open(MakeDeal(kAllHigh));
        EXPECT_TRUE(lowHigh()->IsOpen());
        EXPECT_EQ(lowHigh()->GetMoney(), c.bet);
        EXPECT_FALSE(harness::findButtons(c.chosenImage, lowHigh()).empty());
        // The close button leaves; the lobby asks for fresh user data.
        game.expect(FN_CG_REQ_USER_DATA, harness::Body().i64(kUser));
        ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", lowHigh()->background()));
        EXPECT_FALSE(lowHigh()->isVisible());
        // Waiting inside the loop keeps this case's user data request from running into the next
        // case.
        ASSERT_TRUE(game.waitFor());
    }
}

TEST_F(LowHighTest, TheHelpShowsOnTheFirstOpeningOnlyAndHoldsTheBetMenu) {
    EXPECT_FALSE(mp::Settings::instance().getBool("LowHighEverPlayed", false));
    game.expect(FN_CG_REQ_LOWHIGH_CARDS).send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(MakeDeal(kAllHigh)));
    ASSERT_TRUE(harness::pressButton(kLowHighButton));
    deliver();
    EXPECT_TRUE(lowHigh()->help()->isVisible());
    EXPECT_TRUE(played("lhpopup.ogg"));
    // The flag is already set while the help is still on screen, so the help counts as shown
    // without having been closed.
    EXPECT_TRUE(mp::Settings::instance().getBool("LowHighEverPlayed", false));
    // The help lies over the start button: a tap on it sends nothing (the fake server fails
    // the test on an unexpected 10040).
    harness::pressButton("hi_start_btn_01.pvr.ccz");
    step();
    EXPECT_EQ(lowHigh()->GetMode(), CLowHigh::MODE_WAIT);
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", lowHigh()->help()));
    // Closing the help gives the bet menu its touches back at once, while the help itself may take
    // up to 0.2 s to disappear.
    EXPECT_TRUE(lowHigh()->betMenu()->isTouchEnabled());
    stepSeconds(0.2);
    EXPECT_FALSE(lowHigh()->help()->isVisible());

    game.expect(FN_CG_REQ_USER_DATA);
    // The game is left and entered a second time, which is the opening where the stored flag must
    // keep the help away.
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", lowHigh()->background()));
    open(MakeDeal(kAllHigh));
    EXPECT_FALSE(lowHigh()->help()->isVisible());
}

TEST_F(LowHighTest, ABetTheMoneyDoesNotCoverIsRefusedWithANotice) {
    // 3,000,000 covers the 1,000,000 bet but not the 5,000,000 one pressed below.
    g_STR_MyInfo.m_llMoney = 3000000;
    open(MakeDeal(kAllHigh));
    ASSERT_TRUE(harness::pressButton("500off.pvr.ccz"));
    step();
    EXPECT_TRUE(harness::findLabel("베팅머니가 부족하여 이용하실 수 없습니다."));
    EXPECT_EQ(lowHigh()->GetMoney(), 1000000);
    // The bet menu stays blocked while the notice is up, and confirming the notice unblocks it.
    EXPECT_FALSE(lowHigh()->betMenu()->isTouchEnabled());
    stepSeconds(0.3);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
    EXPECT_TRUE(lowHigh()->betMenu()->isTouchEnabled());
}

TEST_F(LowHighTest, AStartAcceptedPlaysAndARefusedOneCloses) {
    open(MakeDeal(kAllHigh));
    start(10000000);
    EXPECT_EQ(lowHigh()->GetMode(), CLowHigh::MODE_PLAY);
    // The bet leaves the player's money as soon as the start is accepted: 100,000,000 less
    // 10,000,000. The label counts in units of 10,000, hence 9000.
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 90000000);
    EXPECT_EQ(lowHigh()->moneyLabel()->getString(), "9000만냥");
    EXPECT_TRUE(played("lhstartmusic.ogg"));
    EXPECT_TRUE(played("lhcardmove.ogg"));
    // The stop button is hidden for the first card.
    EXPECT_FALSE(harness::pressButton("stop_off.pvr.ccz"));
    // The first win is what brings the stop button up, since before it there is no pot to collect.
    guess(true);
    EXPECT_TRUE(harness::pressButton("stop_off.pvr.ccz"));
}

TEST_F(LowHighTest, ARefusedStartClosesTheGame) {
    open(MakeDeal(kAllHigh));
    // A first field of 0 refuses the start. The game then closes by itself and the lobby asks for
    // user data, in that order, so both expectations are queued before the press.
    game.expect(FN_CG_REQ_LOWHIGH_START).send(FN_GC_ACK_LOWHIGH_START, harness::Body().i32(0).i64(100000000));
    game.expect(FN_CG_REQ_USER_DATA);
    ASSERT_TRUE(harness::pressButton("hi_start_btn_01.pvr.ccz"));
    deliver();
    EXPECT_FALSE(lowHigh()->IsOpen());
    EXPECT_FALSE(lowHigh()->isVisible());
    ASSERT_TRUE(game.waitFor());
}

// Cards run four to a month from 0: 23 / 4 is 5, the sixth month, and 24 / 4 is 6, the seventh.
// These two cards are therefore the edge between low and high.
TEST_F(LowHighTest, HighLosesOnCard23AndWinsOnCard24) {
    open(MakeDeal({24, 23}));
    start(10000000);
    guess(true);  // 24 is July: high
    EXPECT_EQ(lowHigh()->GetTurn(), 1);
    EXPECT_TRUE(played("lhvic.ogg"));
    // One win doubles the bet, so the pot line reads 10,000,000 x 2 = 20,000,000.
    EXPECT_EQ(lowHigh()->potLabel()->getString(), "1000만냥X2\n=2000만냥");
    EXPECT_TRUE(harness::findSprite("win1.pvr.ccz", lowHigh()->multiplier()));
    guess(true);  // 23 is June: low
    // A loss does not advance the turn, which still counts the one win.
    EXPECT_EQ(lowHigh()->GetTurn(), 1);
    EXPECT_TRUE(played("lhlose.ogg"));
    EXPECT_TRUE(lowHigh()->defeatPopup()->isVisible());
}

TEST_F(LowHighTest, ABrokenDealIsRefusedAndClosesTheGame) {
    // A valid deal holds the cards 0 to 47 once each in 48 32-bit numbers, 192 bytes. The three
    // bodies each break one rule: one byte short, a number just past the range, and a card that
    // appears twice.
    std::vector<int32_t> repeated = MakeDeal(kAllHigh);
    repeated[47] = repeated[0];
    std::vector<int32_t> outOfRange = MakeDeal(kAllHigh);
    outOfRange[10] = 48;
    struct Case {
        const char* what;
        harness::Bytes body;
    } cases[] = {
        {"191 bytes", harness::Bytes(191, 0)},
        {"a card of 48", DealBody(outOfRange)},
        {"a repeated card", DealBody(repeated)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh capture for each case, so that exactly one refusal line is counted and not the
        // sum of the cases so far.
        mp::test::LogCapture captured;
        game.expect(FN_CG_REQ_LOWHIGH_CARDS).send(FN_GC_ACK_LOWHIGH_CARDS, c.body).expect(FN_CG_REQ_USER_DATA);
        ASSERT_TRUE(harness::pressButton(kLowHighButton));
        deliver();
        EXPECT_FALSE(lowHigh()->IsOpen());
        EXPECT_EQ(captured.linesStartingWith("high-low: 20037 refused").size(), 1u);
        ASSERT_TRUE(game.waitFor());
        // A help page left on screen would lie over the controls in the next case.
        closeHelpIfShown();
    }
}

TEST_F(LowHighTest, AnAnswerMissingForFiveSecondsClosesTheGame) {
    game.expect(FN_CG_REQ_LOWHIGH_CARDS);
    ASSERT_TRUE(harness::pressButton(kLowHighButton));
    // The request must have reached the server before time is stepped; otherwise its arrival could
    // be confused with the closing that follows.
    ASSERT_TRUE(game.waitFor());
    game.expect(FN_CG_REQ_USER_DATA);
    // 4.9 s is just inside the limit and the further 0.2 s takes it to 5.1 s, just past it.
    stepSeconds(4.9);
    EXPECT_TRUE(lowHigh()->IsOpen());
    stepSeconds(0.2);
    EXPECT_FALSE(lowHigh()->IsOpen());
    ASSERT_TRUE(game.waitFor());
}

// Three wins turn 5,000,000 into 5,000,000 x 2^3 = 40,000,000. The money after the report is
// 100,000,000 - 5,000,000 + 40,000,000 = 135,000,000.
TEST_F(LowHighTest, StoppingAfterTWinsReportsTheCollectedPot) {
    open(MakeDeal(kAllHigh));
    start(5000000);
    for (int i = 0; i < 3; ++i) guess(true);
    ASSERT_TRUE(harness::pressButton("stop_off.pvr.ccz"));
    stepSeconds(0.2);
    ASSERT_TRUE(lowHigh()->stopPopup()->isVisible());
    // No: back to the game.
    pressInPopup("lowHighNoOffBtn.pvr.ccz", lowHigh()->stopPopup());
    // The answer no must leave the round as it was, so stop can be pressed again and the report
    // still carries three wins.
    ASSERT_TRUE(harness::pressButton("stop_off.pvr.ccz"));
    stepSeconds(0.2);
    game.expect(FN_CG_REQ_LOWHIGH_RESULT, ResultBody(5000000, 3, 1, 40000000))
        .send(FN_GC_ACK_LOWHIGH_RESULT, harness::Body().i32(1).i64(135000000))
        .expect(FN_CG_REQ_LOWHIGH_CARDS, harness::Body().i64(kUser))
        .send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(MakeDeal(kAllHigh)));
    pressInPopup("lowHighYesOffBtn.pvr.ccz", lowHigh()->stopPopup());
    deliver();
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 135000000);
    EXPECT_EQ(lowHigh()->GetMode(), CLowHigh::MODE_WAIT);  // a new round with new cards
}

// The eighth win ends the round without the stop button. The pot is 1,000,000 x 2^8 = 256,000,000,
// and the money becomes 100,000,000 - 1,000,000 + 256,000,000 = 355,000,000.
TEST_F(LowHighTest, EightWinsReportTheBetTimes256) {
    open(MakeDeal(kAllHigh));
    start(1000000);
    for (int i = 0; i < 8; ++i) guess(true);
    ASSERT_TRUE(lowHigh()->winEightPopup()->isVisible());
    game.expect(FN_CG_REQ_LOWHIGH_RESULT, ResultBody(1000000, 8, 1, 256000000))
        .send(FN_GC_ACK_LOWHIGH_RESULT, harness::Body().i32(1).i64(355000000))
        .expect(FN_CG_REQ_LOWHIGH_CARDS)
        .send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(MakeDeal(kAllHigh)));
    pressInPopup("ok_off.pvr.ccz", lowHigh()->winEightPopup());
    deliver();
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 355000000);
}

TEST_F(LowHighTest, RetriesAfterZeroToFourWinsCostThePriceAndDealTheNextCards) {
    const int32_t prices[5] = {3, 5, 5, 10, 10};  // 10,000,000 after 0..4 wins
    for (int wins = 0; wins <= 4; ++wins) {
        SCOPED_TRACE(wins);
        // The fill value is overwritten at once by 24, 25 and so on, because a deal with a
        // repeated card would be refused. With no wins the list is empty and holds just the low
        // card pushed below.
        std::vector<int32_t> shown(static_cast<size_t>(wins), 24);
        std::iota(shown.begin(), shown.end(), 24);
        shown.push_back(0);  // a low card: guessing high loses
        // The first eight cards of a deal are the presented ones, so the retry cards 1 and 40 land
        // at list positions 8 and 9.
        open(MakeDeal(shown, {1, 40}));
        start(10000000);
        for (int i = 0; i < wins; ++i) guess(true);
        guess(true);
        ASSERT_TRUE(lowHigh()->defeatPopup()->isVisible());
        EXPECT_EQ(lowHigh()->defeatPopup()->retryGold(), prices[wins]);
        // The first retry deals list[8] (low again), the second list[9] (high).
        const int32_t gold = g_STR_MyInfo.m_iUserCash;
        for (int retry = 0; retry < 2; ++retry) {
            game.expect(FN_CG_REQ_LOWHIGH_RETRY, harness::Body().i64(kUser).i32(prices[wins]))
                .send(FN_GC_ACK_LOWHIGH_RETRY, harness::Body().i32(1).i32(gold - (retry + 1) * prices[wins]));
            pressInPopup("re_off.pvr.ccz", lowHigh()->defeatPopup());
            deliver();
            stepSeconds(0.3);
            // Presented cards are numbered from the far end: the first guess is on slot 7, and
            // after `wins` wins the card in play is on 7 - wins. A retry replaces the card in that
            // slot, and the next index moves from 8 to 9, then to 10.
            EXPECT_EQ(lowHigh()->GetPresentedCard(7 - wins), retry == 0 ? 1 : 40);
            EXPECT_EQ(lowHigh()->GetNextCardIndex(), 9 + retry);
            // Card 1 is low, so this guess loses again and reopens the defeat popup for the second
            // retry; card 40 is high and wins.
            guess(true);
        }
        EXPECT_TRUE(played("lhretry.ogg"));
        EXPECT_EQ(g_STR_MyInfo.m_iUserCash, gold - 2 * prices[wins]);
        EXPECT_EQ(lowHigh()->GetTurn(), wins + 1);
        // Retries cost gold but leave the pot alone. After four wins and the one gained by the
        // retry, the report says 10,000,000 x 2^5 = 320,000,000.
        game.expect(FN_CG_REQ_LOWHIGH_RESULT, ResultBody(10000000, wins + 1, 1, 10000000LL << (wins + 1)))
            .send(FN_GC_ACK_LOWHIGH_RESULT, harness::Body().i32(1).i64(100000000))
            .expect(FN_CG_REQ_LOWHIGH_CARDS)
            .send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(MakeDeal(kAllHigh)));
        ASSERT_TRUE(harness::pressButton("stop_off.pvr.ccz"));
        stepSeconds(0.2);
        pressInPopup("lowHighYesOffBtn.pvr.ccz", lowHigh()->stopPopup());
        deliver();
        game.expect(FN_CG_REQ_USER_DATA);
        ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", lowHigh()->background()));
        ASSERT_TRUE(game.waitFor());
        // The next pass opens with enough money for the 10,000,000 bet and starts from the same
        // amount.
        g_STR_MyInfo.m_llMoney = 100000000;
    }
}

TEST_F(LowHighTest, ALossAfterFiveOrMoreWinsOffersNoRetryAndGivesUp) {
    for (int wins = 5; wins <= 7; ++wins) {
        SCOPED_TRACE(wins);
        std::vector<int32_t> shown(static_cast<size_t>(wins));
        std::iota(shown.begin(), shown.end(), 24);
        shown.push_back(0);
        open(MakeDeal(shown));
        start(1000000);
        // One guess more than there are wins: the last one calls the low card 0 high and loses.
        for (int i = 0; i <= wins; ++i) guess(true);
        EXPECT_FALSE(lowHigh()->defeatPopup()->isVisible());
        ASSERT_TRUE(lowHigh()->defeatAfterFifthPopup()->isVisible());
        // The report names the wins reached before the loss but an amount of 0, so the money stays
        // at 100,000,000 less the bet.
        game.expect(FN_CG_REQ_LOWHIGH_RESULT, ResultBody(1000000, wins, 2, 0))
            .send(FN_GC_ACK_LOWHIGH_RESULT, harness::Body().i32(1).i64(99000000))
            .expect(FN_CG_REQ_LOWHIGH_CARDS)
            .send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(MakeDeal(kAllHigh)));
        pressInPopup("ok_off.pvr.ccz", lowHigh()->defeatAfterFifthPopup());
        deliver();
        game.expect(FN_CG_REQ_USER_DATA);
        ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", lowHigh()->background()));
        ASSERT_TRUE(game.waitFor());
        g_STR_MyInfo.m_llMoney = 100000000;
    }
}

// One win and then a loss. Giving up reports that win with kind 2 and an amount of 0, and the bet
// is gone: 100,000,000 - 5,000,000 = 95,000,000.
TEST_F(LowHighTest, GivingUpReportsKindTwoWithTheWins) {
    open(MakeDeal({30, 2}));
    start(5000000);
    guess(true);
    guess(true);
    ASSERT_TRUE(lowHigh()->defeatPopup()->isVisible());
    game.expect(FN_CG_REQ_LOWHIGH_RESULT, ResultBody(5000000, 1, 2, 0))
        .send(FN_GC_ACK_LOWHIGH_RESULT, harness::Body().i32(1).i64(95000000))
        .expect(FN_CG_REQ_LOWHIGH_CARDS)
        .send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(MakeDeal(kAllHigh)));
    pressInPopup("lowHighGiveUpOffBtn.pvr.ccz", lowHigh()->defeatPopup());
    deliver();
}

TEST_F(LowHighTest, ARefusedRetryShowsTheNoticeAndStartsANewRound) {
    open(MakeDeal({2}));
    start(1000000);
    guess(true);
    // 1 gold is the price for a 1,000,000 bet without wins. The first 0 in the answer refuses the
    // retry.
    game.expect(FN_CG_REQ_LOWHIGH_RETRY, harness::Body().i64(kUser).i32(1))
        .send(FN_GC_ACK_LOWHIGH_RETRY, harness::Body().i32(0).i32(0));
    pressInPopup("re_off.pvr.ccz", lowHigh()->defeatPopup());
    deliver();
    EXPECT_TRUE(harness::findLabel("황금이 부족합니다."));
    stepSeconds(0.3);
    // No 10038 for the lost game: the next message is the new round's 10037.
    game.expect(FN_CG_REQ_LOWHIGH_CARDS);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor());
    // The new card request is left unanswered, so the game is seen waiting for its cards.
    EXPECT_EQ(lowHigh()->GetMode(), CLowHigh::MODE_REQUEST);
}

TEST_F(LowHighTest, WhenTheListIsUsedUpTheDefeatPopupHasNoRetry) {
    // 40 retries, each dealing a low card the player calls high.
    std::vector<int32_t> shown = {0};
    std::vector<int32_t> retries;
    // Cards 1 to 23 and 24 to 40 make the 40 retry cards. With card 0 in play and 41 to 47 left
    // for the other seven presented places, the deal uses all 48 cards once.
    for (int32_t card = 1; card <= 23; ++card) retries.push_back(card);
    for (int32_t card = 24; card < 41; ++card) retries.push_back(card);
    open(MakeDeal(shown, retries));
    start(1000000);
    int32_t gold = g_STR_MyInfo.m_iUserCash;
    for (int retry = 0; retry < 40; ++retry) {
        // No guess in this test wins, so the card in play stays on slot 7 and each retry replaces
        // it there.
        const int32_t card = lowHigh()->GetPresentedCard(7);
        // The guess is the opposite of what the card is, so the high cards from 24 on lose as
        // surely as the low ones.
        guess(!IsHighCard(card) ? true : false);
        ASSERT_TRUE(lowHigh()->defeatPopup()->isVisible()) << retry;
        ASSERT_TRUE(lowHigh()->defeatPopup()->retryButton()->isVisible());
        // The price stays at 1 gold because the number of wins stays 0, so the answered gold falls
        // by one each time.
        game.expect(FN_CG_REQ_LOWHIGH_RETRY).send(FN_GC_ACK_LOWHIGH_RETRY, harness::Body().i32(1).i32(--gold));
        pressInPopup("re_off.pvr.ccz", lowHigh()->defeatPopup());
        deliver();
        stepSeconds(0.3);
    }
    // Eight presented cards and 40 retries have used the whole list. One more loss finds no card
    // to deal, and the popup hides its retry button.
    EXPECT_EQ(lowHigh()->GetNextCardIndex(), 48);
    guess(!IsHighCard(lowHigh()->GetPresentedCard(7)));
    ASSERT_TRUE(lowHigh()->defeatPopup()->isVisible());
    EXPECT_FALSE(lowHigh()->defeatPopup()->retryButton()->isVisible());
}

// The player holds 60,000,000 and bets 10,000,000, so 50,000,000 is left during the round. What
// the answer then says decides between the same bet, a lower one and closing.
TEST_F(LowHighTest, SettlementStartsANewRoundLowersTheBetOrCloses) {
    struct Case {
        const char* what;
        int32_t result;
        int64_t moneyAfter;
        bool newRound;
        int64_t bet;
    } cases[] = {
        {"enough for the bet", 1, 50000000, true, 10000000},
        {"less than the bet: lowered", 1, 7000000, true, 5000000},
        {"less than 1,000,000: closed", 1, 999999, false, 0},
        {"result 0: the money held", 0, 0, true, 10000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, since the one before leaves its own settled money behind.
        g_STR_MyInfo.m_llMoney = 60000000;
        open(MakeDeal({1}));
        start(10000000);
        guess(true);
        game.expect(FN_CG_REQ_LOWHIGH_RESULT)
            .send(FN_GC_ACK_LOWHIGH_RESULT, harness::Body().i32(c.result).i64(c.moneyAfter));
        // A result other than 1 brings a request for fresh user data before the new cards are
        // asked for, so it has to be queued first.
        if (c.result != 1) game.expect(FN_CG_REQ_USER_DATA);
        if (c.newRound)
            game.expect(FN_CG_REQ_LOWHIGH_CARDS).send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(MakeDeal(kAllHigh)));
        else
            game.expect(FN_CG_REQ_USER_DATA);
        pressInPopup("lowHighGiveUpOffBtn.pvr.ccz", lowHigh()->defeatPopup());
        deliver();
        // With result 0 the amount in the answer is ignored: the 0 sent there does not replace the
        // 50,000,000 held.
        EXPECT_EQ(g_STR_MyInfo.m_llMoney, c.result == 1 ? c.moneyAfter : 50000000);
        EXPECT_EQ(lowHigh()->IsOpen(), c.newRound);
        if (c.newRound) {
            EXPECT_EQ(lowHigh()->GetMode(), CLowHigh::MODE_WAIT);
            EXPECT_EQ(lowHigh()->GetMoney(), c.bet);
            game.expect(FN_CG_REQ_USER_DATA);
            ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", lowHigh()->background()));
        } else {
            // 999,999 does not cover even the smallest bet, so the game closes on its own and says
            // why.
            EXPECT_TRUE(harness::findLabel("베팅머니가 부족하여 게임에서 나왔습니다."));
        }
        ASSERT_TRUE(game.waitFor());
    }
}

TEST_F(LowHighTest, SoundsPlayOnlyWithTheVoiceSwitchOn) {
    g_STR_Option.m_nVoice = 0;
    open(MakeDeal(kAllHigh));
    ASSERT_TRUE(harness::pressButton("500off.pvr.ccz"));
    start(5000000);
    guess(true);
    // Covers opening, choosing a bet, starting and a judged guess: with the switch off none of
    // them reaches the audio layer.
    EXPECT_TRUE(audio->callsOf("playEffect").empty());
    // The switch is read while the game runs, so turning it on takes effect from the next guess
    // without reopening.
    g_STR_Option.m_nVoice = 1;
    guess(true);
    EXPECT_TRUE(played("lhopencard.ogg"));
    EXPECT_TRUE(played("lhvic.ogg"));
    EXPECT_TRUE(played("lhcardmove.ogg"));
}

TEST_F(LowHighTest, BackIsIgnoredWhileTheGameIsOpen) {
    open(MakeDeal(kAllHigh));
    start(10000000);
    auto* lobby = static_cast<LobbyHost*>(g_MainScene.GetCurLayer());
    // The key goes to the lobby as it would on a device. The lobby's own count staying at 0 shows
    // that it did not act on the key either.
    lobby->onKeyReleased(mp::KeyCode::Back);
    step();
    EXPECT_TRUE(lowHigh()->IsOpen());
    EXPECT_TRUE(lowHigh()->isVisible());
    EXPECT_EQ(lobby->backPresses, 0);
}

// The price rises with the bet and in steps with the wins. For 10,000,000 the rows give 3 at no
// win, 5 at one and two, 10 at three and four, and 20 at five. A bet the game does not offer, such
// as 2,000,000, costs 0.
TEST_F(LowHighTest, TheRetryPriceIsOneTable) {
    struct Case {
        int64_t bet;
        int wins;
        int gold;
    } cases[] = {
        {1000000, 0, 1},   {1000000, 2, 1},   {1000000, 3, 3},   {1000000, 7, 3},  {5000000, 0, 3},
        {5000000, 2, 3},   {5000000, 3, 5},   {10000000, 0, 3},  {10000000, 1, 5}, {10000000, 2, 5},
        {10000000, 3, 10}, {10000000, 4, 10}, {10000000, 5, 20}, {2000000, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(LowHighRetryGold(c.bet, c.wins), c.gold) << c.bet << " " << c.wins;
}

}  // namespace
}  // namespace minigametest
