// The free charge: the local refusals, the 3-s lock, and the server's answers, a refusal never
// reported as a charge.
#include "net/MessageCatalogue.h"
#include "tests/economy/EconomyScreenFixture.h"

namespace economytest {

namespace {

// Drives the popup with button presses and hand-built server answers. g_STR_MyInfo is the shared
// state: the tests change it between presses, and the next press is judged by the new values.
class FreeChargeTest : public EconomyScreenTest {
protected:
    // Sets money and used count before entering the lobby, so the popup opens on them. Returns
    // null if the lobby was not entered, which callers assert first.
    CPopupCharge* openCharge(int64_t money, int32_t used) {
        g_STR_MyInfo.m_llMoney = money;
        g_STR_MyInfo.m_nFreeChargeCount = used;
        CMainMenu* menu = enterLobby();
        if (!menu) return nullptr;
        menu->CallBackOpenCharge();
        step(2);
        return menu->chargePopup();
    }
};

}  // namespace

TEST_F(FreeChargeTest, TheLocalChecksAndTheLockSendAtMostOneRequest) {
    CPopupCharge* charge = openCharge(100000, 0);
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->chargesLeftShown(), 3);
    ASSERT_TRUE(harness::pressButton("btn_charge_normal_off.pvr.ccz", charge));
    step(2);
    EXPECT_TRUE(toastShown(CPopupCharge::TOAST_MONEY));
    stepSeconds(3.1);
    // With money at 0 only the used count can refuse.
    g_STR_MyInfo.m_nFreeChargeCount = 3;
    g_STR_MyInfo.m_llMoney = 0;
    ASSERT_TRUE(harness::pressButton("btn_charge_normal_off.pvr.ccz", charge));
    step(2);
    EXPECT_TRUE(toastShown(CPopupCharge::TOAST_LIMIT));
    stepSeconds(3.1);
    // 99 999 with two charges used: one more; a second tap within 3 s sends nothing.
    g_STR_MyInfo.m_nFreeChargeCount = 2;
    // One below the 100000 refused above, which pins the money limit from both sides.
    g_STR_MyInfo.m_llMoney = 99999;
    ASSERT_TRUE(harness::pressButton("btn_charge_normal_off.pvr.ccz", charge));
    EXPECT_FALSE(charge->chargeButtonEnabled());
    // Calls the handler directly, because the disabled button would not pass a tap on.
    charge->CallBackChargeNormal(nullptr);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_FREE_CHARGE));
    // 2.5 s and then 0.6 s more bracket the end of the 3-s lock.
    stepSeconds(2.5);
    EXPECT_FALSE(charge->chargeButtonEnabled());
    EXPECT_EQ(countOf(social, FN_CS_REQ_FREE_CHARGE), 1u);
    stepSeconds(0.6);
    EXPECT_TRUE(charge->chargeButtonEnabled());
    const size_t userData = countOf(game, FN_CG_REQ_USER_DATA);
    // Result, used count, amount: 3 used of 3 leaves 0.
    deliver(social, FN_SC_ACK_FREE_CHARGE, harness::Body().i32(1).i32(3).i64(100000));
    EXPECT_TRUE(toastShown("10만 0000냥이 충전되었습니다!"));
    EXPECT_EQ(charge->chargesLeftShown(), 0);
    EXPECT_TRUE(waitForMessage(game, FN_CG_REQ_USER_DATA, userData + 1));
}

TEST_F(FreeChargeTest, NegativeAnswersShowTheirRefusalAndKeepThePicture) {
    CPopupCharge* charge = openCharge(5000, 1);
    ASSERT_NE(charge, nullptr);
    const struct {
        int32_t result;
        const char* toast;
    } cases[] = {{-1, CPopupCharge::TOAST_LIMIT}, {-2, CPopupCharge::TOAST_MONEY}, {-5, CPopupCharge::TOAST_RETRY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Clears the previous case's toast, which could otherwise satisfy this check.
        removeRootPopups();
        deliver(social, FN_SC_ACK_FREE_CHARGE, harness::Body().i32(c.result).i32(1).i64(0));
        EXPECT_TRUE(toastShown(c.toast));
        // An amount of 0 reported as a charge would end in this text.
        EXPECT_EQ(harness::findLabel("0냥이 충전되었습니다!"), nullptr);
        EXPECT_EQ(charge->chargesLeftShown(), 2);
    }
    // The premium button is not open yet; the offer wall goes through the shell.
    ASSERT_TRUE(harness::pressButton("btn_charge_premium_off.pvr.ccz", charge));
    step(2);
    EXPECT_TRUE(toastShown("준비중 입니다."));
}

}  // namespace economytest
