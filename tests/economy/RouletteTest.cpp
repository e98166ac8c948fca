// The roulette: the wheel lands on the server's sector whenever Stop is pressed, the prize row
// is found in the kind's wheel, and the ticket and gold checks come before any request.
#include "account/LoginState.h"
#include "net/MessageCatalogue.h"
#include "tests/economy/EconomyScreenFixture.h"

namespace economytest {

namespace {

// These tests drive the wheel at three levels: the bare wheel object, the lookup from a prize to
// its sector, and the popup with its requests and answers. A popup test sets the gold switch and
// the stored tickets first, opens the popup through the lobby menu, and then answers the spin
// request as the server would. The answer fixes the sector, the stop button begins the 10 s stop,
// and the receive button leads back to the start.
class RouletteTest : public EconomyScreenTest {
protected:
    // Returns null when the lobby could not be entered, so callers assert on the result before
    // they use it. The gold is set before the popup opens, and the default of 10 is enough for a
    // gold spin.
    CPopupRoulette* openRoulette(int gold = 10) {
        g_STR_MyInfo.m_iUserCash = gold;
        CMainMenu* menu = enterLobby();
        if (!menu) return nullptr;
        menu->CallBackOpenRoulette();
        step(2);
        return menu->roulettePopup();
    }
    // The body is the result, the prize kind, a zero and the 64-bit amount. Result 1 is the
    // accepted one; the refusal test sends 0 and 2.
    harness::Bytes Prize(int32_t kind, int64_t amount, int32_t result = 1) {
        return harness::Body().i32(result).i32(kind).i32(0).i64(amount);
    }
};

}  // namespace

TEST_F(RouletteTest, TheStopLandsInsideThePrizeSectorAtAnyMomentAndFrameTime) {
    enterLobby();  // the fixture expects the lobby\'s social connection
    // The frame times run from a smooth 1/60 s to a stall of 1.3 s, and the free frames vary the
    // angle from which the stop begins. The landing must depend on neither.
    for (float dt : {1.0f / 60, 1.0f / 30, 0.1f, 0.37f, 1.3f}) {
        for (int freeFrames : {0, 1, 37, 211}) {
            for (int sector = 0; sector < kRouletteSectors; ++sector) {
                for (int offset : {0, 13, 44}) {
                    CRouletteWheel wheel;
                    wheel.reset();
                    for (int i = 0; i < freeFrames; ++i) wheel.update(dt);
                    wheel.stop(sector, offset);
                    // The update that returns true is not counted in the loop, which is why the
                    // check below uses frames + 1. The cap of 100000 turns a wheel that does not
                    // stop into a failed assertion instead of a hang.
                    int frames = 0;
                    while (!wheel.update(dt) && frames < 100000) ++frames;
                    ASSERT_TRUE(wheel.finished());
                    // The stop lasts its 10 s, whatever the frames.
                    EXPECT_NEAR(static_cast<float>(frames + 1) * dt, CRouletteWheel::STOP_SECONDS, dt);
                    EXPECT_EQ(CRouletteWheel::SectorAt(wheel.rotation()), sector)
                        << "dt " << dt << " after " << freeFrames << " frames, offset " << offset << ": "
                        << wheel.rotation();
                    // Stopped: further frames move nothing.
                    const float rested = wheel.rotation();
                    wheel.update(dt);
                    // The comparison is exact because a finished wheel must not drift at all.
                    EXPECT_EQ(wheel.rotation(), rested);
                }
            }
        }
    }
}

TEST_F(RouletteTest, APrizeRowIsTheFirstMatchOfItsOwnWheel) {
    enterLobby();  // the fixture expects the lobby\'s social connection
    EXPECT_EQ(RouletteSectorOf(kRouletteGold, kPrizeMoney, 5000000), 1);  // sector 1, not a later one
    EXPECT_EQ(RouletteSectorOf(kRouletteNormal, kPrizeMoney, 1000000), 5);
    EXPECT_EQ(RouletteSectorOf(kRouletteNormal, kPrizeMoney, 5000000), -1);  // the gold wheel's only
    // Kind and amount must both match: 3 hearts are on the normal wheel, 11 are not.
    EXPECT_EQ(RouletteSectorOf(kRouletteNormal, kPrizeHearts, 11), -1);
    // The same 3 hearts that have sector 7 on the normal wheel give -1 for kind 2.
    EXPECT_EQ(RouletteSectorOf(2, kPrizeHearts, 3), -1);
}

TEST_F(RouletteTest, TheLastTicketSpinsLandsOnTheServersSectorAndShowsTheOverlay) {
    g_bGoldRouletteEnable = 0;
    setStoredTickets(1);
    CPopupRoulette* roulette = openRoulette();
    ASSERT_NE(roulette, nullptr);
    // Without the gold switch the normal wheel shows at once.
    EXPECT_EQ(roulette->kind(), kRouletteNormal);
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findSprite("roulette_normal_circle.pvr.ccz")));
    EXPECT_FALSE(roulette->noTicketShown());
    ASSERT_TRUE(harness::pressButton("roulette_normal_btn_start_off.pvr.ccz", roulette));
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_ROULETTE));
    // The normal wheel is asked for with 1 after the own id; the gold wheel test expects 2.
    EXPECT_EQ(bodiesOf(game, FN_CG_REQ_ROULETTE)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(1)));
    deliver(game, FN_GC_ACK_ROULETTE, Prize(kPrizeHearts, 3));
    EXPECT_EQ(roulette->prizeSector(), 7);
    // The accepted answer leaves the count one lower, from 1 to 0. Refused spins leave it
    // unchanged, as the next test shows.
    EXPECT_EQ(CPopupRoulette::StoredTickets(), 0);
    EXPECT_TRUE(roulette->stopShown());
    // The wheel turns freely for a while, so the stop does not begin from its resting angle.
    stepSeconds(1.3);
    ASSERT_TRUE(harness::pressButton("roulette_btn_stop_off.pvr.ccz", roulette));
    // At 9.9 s the stop is still running, so the prize must not be offered yet.
    stepSeconds(9.9);
    EXPECT_FALSE(roulette->receiveShown());
    stepSeconds(1.0);  // the 10 s and the 0.75 s before the prize
    EXPECT_EQ(CRouletteWheel::SectorAt(roulette->wheel().rotation()), 7);
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findSprite("roulette_normal_prize07.pvr.ccz")));
    ASSERT_TRUE(roulette->receiveShown());
    // Other steps may have sent this request already, so the count is taken first and one more is
    // expected.
    const size_t userData = countOf(game, FN_CG_REQ_USER_DATA);
    ASSERT_TRUE(harness::pressButton("roulette_btn_recive_off.pvr.ccz", roulette));
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_USER_DATA, userData + 1));
    EXPECT_TRUE(roulette->startShown());
    // Receiving the prize brings the start button back, and with no ticket left the notice shows
    // too.
    EXPECT_TRUE(roulette->noTicketShown());
    EXPECT_EQ(harness::findSprite("roulette_normal_prize07.pvr.ccz"), nullptr);
    // The server's count overwrites the stored one.
    deliver(game, FN_GC_ACK_ROULETTE_TICKET_COUNT, harness::Body().i32(4));
    EXPECT_EQ(CPopupRoulette::StoredTickets(), 4);
    EXPECT_FALSE(roulette->noTicketShown());
}

TEST_F(RouletteTest, ARefusalOrAPrizeInNoRowBringsTheStartBackAndAsksForTheTickets) {
    g_bGoldRouletteEnable = 0;
    setStoredTickets(2);
    CPopupRoulette* roulette = openRoulette();
    ASSERT_NE(roulette, nullptr);
    size_t asked = 0;
    // The three answers are a refusal with result 0, an accepted prize that the normal wheel does
    // not have, and a result of 2 for a prize it does have. All must end in the same state, with
    // both tickets kept so that the next round can start.
    for (const harness::Bytes& answer : {Prize(0, 0, 0), Prize(kPrizeMoney, 5000000), Prize(kPrizeHearts, 3, 2)}) {
        const size_t counts = countOf(game, FN_CG_REQ_ROULETTE_TICKET_COUNT);
        ASSERT_TRUE(harness::pressButton("roulette_normal_btn_start_off.pvr.ccz", roulette));
        // The number of expected spin requests grows by one each round, so an earlier request
        // cannot pass for the new one.
        ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_ROULETTE, ++asked));
        EXPECT_FALSE(roulette->startShown());
        deliver(game, FN_GC_ACK_ROULETTE, answer);
        EXPECT_TRUE(roulette->startShown());
        EXPECT_FALSE(roulette->stopShown());
        EXPECT_EQ(CPopupRoulette::StoredTickets(), 2);
        EXPECT_TRUE(waitForMessage(game, FN_CG_REQ_ROULETTE_TICKET_COUNT, counts + 1));
    }
}

TEST_F(RouletteTest, GoldSixSpinsTheGoldWheelGoldFiveAsksToBuyAndNoTicketExplains) {
    g_bGoldRouletteEnable = 1;
    setStoredTickets(0);
    // A gold spin needs 6, so 5 is the highest amount that is still turned down.
    CPopupRoulette* roulette = openRoulette(5);
    ASSERT_NE(roulette, nullptr);
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findSprite("roulette_btn_gold_off.pvr.ccz")));
    roulette->CallBackType(nullptr, kRouletteGold);
    ASSERT_TRUE(harness::pressButton("roulette_gold_btn_start_off.pvr.ccz", roulette));
    step(20);
    EXPECT_NE(harness::findLabel("황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"), nullptr);
    removeRootPopups();
    // The dialog is removed without pressing its buttons, so touch is switched on again by hand
    // before the test goes on.
    roulette->setTouchEnabled(true);
    // No ticket on the normal wheel: popup 27.
    roulette->openPopup();
    roulette->CallBackType(nullptr, kRouletteNormal);
    EXPECT_TRUE(roulette->noTicketShown());
    roulette->CallBackStart(nullptr);
    step(20);
    EXPECT_NE(harness::findLabel("룰렛이 부족합니다.\n룰렛은 다른 유저와 연속으로 게임 플레이시\n발동되는 [룰렛 "
                                 "게이지]를 채우면\n획득 할 수 "
                                 "있습니다.\n룰렛을 획득하여\n대박 행운의 주인공이 되어보세요!!"),
              nullptr);
    removeRootPopups();
    roulette->setTouchEnabled(true);
    // Six gold: the spin goes out, and a gold prize of the first matching sector lands.
    g_STR_MyInfo.m_iUserCash = 6;
    roulette->openPopup();
    roulette->CallBackType(nullptr, kRouletteGold);
    ASSERT_TRUE(harness::pressButton("roulette_gold_btn_start_off.pvr.ccz", roulette));
    ASSERT_TRUE(waitForMessage(game, FN_CG_REQ_ROULETTE));
    EXPECT_EQ(bodiesOf(game, FN_CG_REQ_ROULETTE)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(2)));
    // Exactly one request in the whole test shows that the two turned-down starts sent nothing.
    EXPECT_EQ(countOf(game, FN_CG_REQ_ROULETTE), 1u);
    deliver(game, FN_GC_ACK_ROULETTE, Prize(kPrizeMoney, 5000000));
    EXPECT_EQ(roulette->prizeSector(), 1);
    // The spin cost all 6 gold and no ticket, as the stored count was 0 from the start.
    EXPECT_EQ(roulette->goldShown(), 0);
}

}  // namespace economytest
