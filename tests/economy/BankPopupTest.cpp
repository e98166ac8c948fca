// The bank: composing an amount within the limit with its fee, and every answer (or none)
// ending the wait.
#include "net/MessageCatalogue.h"
#include "tests/economy/EconomyScreenFixture.h"

namespace economytest {

namespace {

class BankPopupTest : public EconomyScreenTest {
protected:
    // The account values are set before the lobby is entered, and the balance request must have
    // arrived before it is answered. That request is the first of its kind in a test, so a later
    // refresh is awaited as the second. `room` is what may still be deposited.
    CPopupBank* openBank(int64_t money, int32_t gold, int64_t balance, int64_t room) {
        g_STR_MyInfo.m_llMoney = money;
        g_STR_MyInfo.m_iUserCash = gold;
        CMainMenu* menu = enterLobby();
        // An ASSERT cannot be used in a function that returns a value, so failure is passed on as
        // null and the tests check for it.
        if (!menu) return nullptr;
        menu->CallBackOpenBank();
        EXPECT_TRUE(waitForMessage(social, FN_CS_REQ_BANK_BALANCE));
        deliver(social, FN_SC_ACK_BANK_BALANCE, harness::Body().i64(balance).i64(room));
        CPopupBank* bank = menu->bankPopup();
        EXPECT_TRUE(bank && bank->isVisible());
        return bank;
    }
};

}  // namespace

TEST_F(BankPopupTest, ComposingKeepsTheLimitAndComputesTheFee) {
    enterLobby();  // the fixture expects the lobby\'s social connection
    // The last row shows the whole rule: 30 % of 20 000 000 + 2 000 000 is 6 600 000, less the
    // balance leaves 4 600 000. Four steps of 1 000 000 fit and the fifth is cut to that. It is 23
    // % of the money in hand, so the fee is 3. A premium account has 50 % instead of 30 %.
    const struct {
        int64_t money, balance;
        bool premium;
        std::vector<unsigned> steps;
        int64_t amount;
        bool limitHit;
        int32_t fee;
    } cases[] = {
        {10000000, 0, false, {1}, 3000000, true, 3},
        {10000000, 0, true, {1}, 5000000, true, 5},
        {10000000, 0, false, {0}, 1000000, false, 1},       // exactly 10 %
        {10000000, 0, false, {0, 0}, 2000000, false, 2},    // 20 %
        {10000000, 0, false, {0, 0, 0}, 3000000, true, 3},  // at the limit exactly: still the toast
        {999, 0, false, {0}, 0, true, 0},                   // 999, cut to 299, rounded to 0
        {0, 0, false, {2}, 0, true, 0},                     // no money: no fee, nothing to deposit
        {20000000, 2000000, false, {0, 0, 0, 0, 0}, 4600000, true, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.money << " / " << c.balance << " premium " << c.premium);
        DepositStep composed;
        // The amount of one press is the starting point of the next, and the result of the last
        // press is the one checked.
        for (unsigned step : c.steps) composed = ComposeDeposit(composed.amount, step, c.money, c.balance, c.premium);
        EXPECT_EQ(composed.amount, c.amount);
        EXPECT_EQ(composed.limitHit, c.limitHit);
        EXPECT_EQ(composed.fee, c.fee);
    }
    // The withdrawal stops at the balance: a big step at once, small ones on the fifth press.
    EXPECT_EQ(ComposeWithdrawal(0, 1, 5000000).amount, 5000000);
    // Landing exactly on the balance counts as reaching the maximum, although nothing was cut off.
    EXPECT_TRUE(ComposeWithdrawal(0, 1, 5000000).maximumHit);
    WithdrawalStep small;
    for (int press = 1; press <= 5; ++press) {
        // Steps of 1 000 000 give 4 000 000 after the fourth press, still without the flag, and 5
        // 000 000 after the fifth.
        small = ComposeWithdrawal(small.amount, 0, 5000000);
        EXPECT_EQ(small.maximumHit, press == 5) << press;
    }
    EXPECT_EQ(small.amount, 5000000);
}

TEST_F(BankPopupTest, TheFeeRisesAtEveryStartedTenthExactlyAtAnySize) {
    enterLobby();  // the fixture expects the lobby\'s social connection
    // A share of exactly a whole tenth stays on its step, so 50 of 100 costs 5 and 51 costs 6. Ten
    // times the largest amount here does not fit a signed 64-bit integer, so that row catches a
    // plain multiplication. No amount, or no money to divide by, gives a fee of 0.
    const struct {
        int64_t amount, money;
        int32_t fee;
    } cases[] = {
        {1, 10, 1},
        {10, 100, 1},
        {11, 100, 2},
        {20, 100, 2},
        {50, 100, 5},
        {51, 100, 6},
        {100, 100, 10},
        {1000000, 10000000, 1},
        // Above what single precision holds: the next gold starts exactly at 10.001 %.
        {100010000000000, 1000000000000000, 2},
        {100009999999999, 1000000000000000, 1},
        {300000000000000, 1000000000000000, 3},
        {5000000000000000001, 9000000000000000000, 6},
        {0, 1000, 0},
        {5, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(BankDepositFee(c.amount, c.money), c.fee) << c.amount << " of " << c.money;
    // The sum of 9 200 000 000 000 000 000 just fits in 64 bits, but multiplying it by 30 before
    // dividing would not.
    EXPECT_EQ(BankDepositLimit(9000000000000000000, 200000000000000000, false), 2760000000000000000);
    // 30 % of 6000 is 1800, less than the 5000 already in the bank; the room is then 0 and not
    // -3200.
    EXPECT_EQ(BankDepositRoom(1000, 5000, false), 0);
}

TEST_F(BankPopupTest, ADepositThroughTheButtonsIsSentAndItsConfirmationRefreshes) {
    CPopupBank* bank = openBank(10000000, 10, 0, 3000000);
    ASSERT_NE(bank, nullptr);
    EXPECT_NE(harness::findLabel("1000만 0000냥", bank), nullptr);  // money in hand and the total
    EXPECT_NE(harness::findLabel("300만 0000냥", bank), nullptr);   // the room left
    EXPECT_NE(harness::findLabel("한도:총보유액의 30%", bank), nullptr);
    // This step is larger than the room of 3 000 000, so the amount is cut to it and the toast
    // about the limit appears.
    ASSERT_TRUE(harness::pressButton("btn_money02_off.pvr.ccz", bank));
    step(2);
    EXPECT_EQ(bank->depositPage()->amount(), 3000000);
    EXPECT_EQ(bank->depositPage()->fee(), 3);
    EXPECT_TRUE(toastShown("총보유액의 30%까지만 보관 가능합니다."));
    ASSERT_TRUE(harness::pressButton("btn_in_off.pvr.ccz", bank));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_BANK_DEPOSIT));
    // The whole body is compared: the own id and the amount. The fee is not sent.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_BANK_DEPOSIT)[0], harness::Bytes(harness::Body().i64(kOwnId).i64(3000000)));
    EXPECT_TRUE(bank->depositPage()->waiting());
    // User data may have been asked for before, so the count is taken first and one more is
    // awaited after the confirmation.
    const size_t userData = countOf(game, FN_CG_REQ_USER_DATA);
    deliver(social, FN_SC_ACK_BANK_DEPOSIT, harness::Body().i32(1));
    EXPECT_TRUE(toastShown("입금이 완료되었습니다."));
    EXPECT_FALSE(bank->depositPage()->waiting());
    EXPECT_EQ(bank->depositPage()->amount(), 0);
    // The first balance request was the one made while opening the bank.
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_BANK_BALANCE, 2));
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_USER_DATA, userData + 1));
}

TEST_F(BankPopupTest, EveryOtherAnswerAndNoAnswerEndTheWait) {
    CPopupBank* bank = openBank(10000000, 10, 2000000, 1600000);
    ASSERT_NE(bank, nullptr);
    // 2 and the unlisted 7 lead to the same retry toast, and so does silence. Only 3 has its own
    // text, the offer to buy gold.
    const struct {
        int32_t result;  // 0: no answer at all
        const char* shown;
    } cases[] = {{2, CBankPage::TOAST_RETRY},
                 {3, "황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"},
                 {7, CBankPage::TOAST_RETRY},
                 {0, CBankPage::TOAST_RETRY}};
    // The fake server keeps the requests of earlier rounds, so round n waits until n deposits have
    // arrived. Waiting for one would succeed at once from the second round on.
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        removeRootPopups();
        // The bank has to take touches again before the buttons are pressed, whatever the previous
        // answer left on the screen.
        bank->setTouchEnabled(true);
        ASSERT_TRUE(harness::pressButton("btn_money01_off.pvr.ccz", bank));
        ASSERT_TRUE(harness::pressButton("btn_in_off.pvr.ccz", bank));
        ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_BANK_DEPOSIT, ++sent));
        EXPECT_TRUE(bank->depositPage()->waiting());
        if (c.result != 0) {
            deliver(social, FN_SC_ACK_BANK_DEPOSIT, harness::Body().i32(c.result));
        } else {
            // Still waiting at 4.5 seconds and finished at 5.1, which places the timeout between
            // the two.
            stepSeconds(4.5);
            EXPECT_TRUE(bank->depositPage()->waiting());
            stepSeconds(0.6);
        }
        EXPECT_FALSE(bank->depositPage()->waiting());
        // The amount goes back to 0 after a failure too, so the next round composes from the
        // start.
        EXPECT_EQ(bank->depositPage()->amount(), 0);
        EXPECT_TRUE(toastShown(c.shown));
        EXPECT_FALSE(toastShown("입금이 완료되었습니다."));
    }
    // A withdrawal answered 2 ends its wait as well.
    removeRootPopups();
    bank->setTouchEnabled(true);
    // Both pages are driven through a button with the same picture name, so the withdrawal page is
    // selected before the press.
    bank->tabs()->SelectCallback(nullptr, 1);
    ASSERT_TRUE(harness::pressButton("btn_money02_off.pvr.ccz", bank));
    // The step is cut to the 2 000 000 in the bank.
    EXPECT_EQ(bank->withdrawalPage()->amount(), 2000000);
    EXPECT_TRUE(toastShown("출금 가능한 최대 금액입니다."));
    ASSERT_TRUE(harness::pressButton("btn_out_off.pvr.ccz", bank));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_BANK_WITHDRAW));
    deliver(social, FN_SC_ACK_BANK_WITHDRAW, harness::Body().i32(2));
    EXPECT_FALSE(bank->withdrawalPage()->waiting());
}

TEST_F(BankPopupTest, NothingIsSentWithoutAnAmountOrTheGoldForTheFee) {
    CPopupBank* bank = openBank(10000000, 2, 0, 3000000);
    ASSERT_NE(bank, nullptr);
    // No amount has been composed yet, so the press ends in a toast and not in a request.
    ASSERT_TRUE(harness::pressButton("btn_in_off.pvr.ccz", bank));
    step(2);
    EXPECT_TRUE(toastShown("입금액을 설정해 주세요!"));
    ASSERT_TRUE(harness::pressButton("btn_money02_off.pvr.ccz", bank));  // fee 3, gold 2
    ASSERT_TRUE(harness::pressButton("btn_in_off.pvr.ccz", bank));
    step(20);
    EXPECT_NE(harness::findLabel("황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"), nullptr);
    bank->tabs()->SelectCallback(nullptr, 1);
    removeRootPopups();
    bank->setTouchEnabled(true);
    ASSERT_TRUE(harness::pressButton("btn_out_off.pvr.ccz", bank));
    step(2);
    EXPECT_TRUE(toastShown("출금액을 설정해 주세요!"));
    // The balance request answered below is the proof nothing else went out before it.
    bank->Deposit(0, 0);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_BANK_BALANCE, 2));
    EXPECT_EQ(countOf(social, FN_CS_REQ_BANK_DEPOSIT), 0u);
    EXPECT_EQ(countOf(social, FN_CS_REQ_BANK_WITHDRAW), 0u);
}

}  // namespace economytest
