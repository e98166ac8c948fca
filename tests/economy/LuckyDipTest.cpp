// The lucky dip: the points check and its lock, the server's prize in the chosen box, decoys
// of the table in the others, popup 9 after 3 s.
#include "net/MessageCatalogue.h"
#include "tests/economy/EconomyScreenFixture.h"

namespace economytest {

namespace {

// Feeds the popup server answers directly and reads back box texts, toasts and the points gauge.
// The gauge in g_STR_MyInfo is set before each opening, since it decides whether a request is
// sent.
class LuckyDipTest : public EconomyScreenTest {};

// Every text a decoy may show.
std::vector<std::string> DecoyTexts() {
    std::vector<std::string> texts;
    // Row 0 of the table is read as kPrizeHearts and the next rows as the kinds after it, so the
    // table order must follow the enum values.
    for (int kind = 0; kind < 3; ++kind)
        for (int value : g_nLuckyDipDecoys[kind]) texts.push_back(LuckyDipText(kPrizeHearts + kind, value));
    return texts;
}

}  // namespace

TEST_F(LuckyDipTest, FourPointsShowTheToastFiveSendOnceInThreeSeconds) {
    g_STR_MyInfo.m_nLuckyDipGauge = 4;
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    menu->CallBackOpenLuckyDip();
    step(2);
    EXPECT_TRUE(toastShown("포인트가 부족합니다!\n친구를 초대해서 포인트를 모아보세요!"));
    g_STR_MyInfo.m_nLuckyDipGauge = 5;
    menu->CallBackOpenLuckyDip();
    // Falls inside the lock: of the three calls with 5 points, only the first and the one after
    // 3.1 s send a request.
    menu->CallBackOpenLuckyDip();
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_OPEN_LUCKYDIP));
    stepSeconds(3.1);
    menu->CallBackOpenLuckyDip();
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_OPEN_LUCKYDIP, 2));
    EXPECT_EQ(countOf(social, FN_CS_REQ_OPEN_LUCKYDIP), 2u);
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_OPEN_LUCKYDIP)[0], harness::Bytes(harness::Body().i64(kOwnId)));
    // A refusal shows the shortage toast and no boxes.
    removeRootPopups();
    // A first field of 0 is the refusal. The gauge stays at 5, as points are taken only when a
    // prize arrives.
    deliver(social, FN_SC_ACK_OPEN_LUCKYDIP, harness::Body().i32(0).i32(0).i32(0));
    EXPECT_TRUE(toastShown("포인트가 부족합니다!\n친구를 초대해서 포인트를 모아보세요!"));
    EXPECT_FALSE(menu->luckyDipPopup()->isVisible());
    EXPECT_EQ(g_STR_MyInfo.m_nLuckyDipGauge, 5);
}

TEST_F(LuckyDipTest, TheChosenBoxShowsTheServersMoneyPrizeAndTheOthersDecoys) {
    g_STR_MyInfo.m_nLuckyDipGauge = 7;
    CMainMenu* menu = enterLobby();
    ASSERT_NE(menu, nullptr);
    // The answer alone opens the popup and takes 5 points: 7 - 5 = 2, so the gauge fills 2/5.
    // Money comes in units of 10000, so 100 means 1000000.
    deliver(social, FN_SC_ACK_OPEN_LUCKYDIP, harness::Body().i32(1).i32(kPrizeMoney).i32(100));
    CPopupLuckyDip* dip = menu->luckyDipPopup();
    ASSERT_TRUE(dip->isVisible());
    EXPECT_EQ(g_STR_MyInfo.m_nLuckyDipGauge, 2);
    EXPECT_FLOAT_EQ(menu->friendListPage()->gaugeFraction(), 2.0f / 5.0f);
    EXPECT_FALSE(menu->isScreenTouchable());
    ASSERT_TRUE(harness::pressButton("LuckyDip_Box02_off.pvr.ccz", dip));
    step(2);
    EXPECT_EQ(dip->boxText(2), "게임머니 100만냥");  // 1 000 000 in one group
    const std::vector<std::string> decoys = DecoyTexts();
    for (int box : {0, 1, 3})
        EXPECT_NE(std::find(decoys.begin(), decoys.end(), dip->boxText(box)), decoys.end()) << dip->boxText(box);
    // Either animation frame may be showing at this step, so one visible is enough.
    EXPECT_TRUE(harness::isVisibleOnScreen(harness::findSprite("lottery_ani00.pvr.ccz", dip)) ||
                harness::isVisibleOnScreen(harness::findSprite("lottery_ani01.pvr.ccz", dip)));
    const size_t userData = countOf(game, FN_CG_REQ_USER_DATA);
    // 2.8 s and then 0.4 s more bracket the 3-s close, which also unlocks the screen and empties
    // the boxes.
    stepSeconds(2.8);
    EXPECT_TRUE(dip->isVisible());
    stepSeconds(0.4);
    EXPECT_FALSE(dip->isVisible());
    EXPECT_NE(harness::findLabel("게임머니 100만냥"), nullptr);  // popup 9
    EXPECT_TRUE(waitForMessage(game, FN_CG_REQ_USER_DATA, userData + 1));
    EXPECT_TRUE(menu->isScreenTouchable());
    EXPECT_EQ(dip->boxText(2), "");
}

TEST_F(LuckyDipTest, PrizeTextsOfEachKind) {
    enterLobby();  // the fixture expects the lobby\'s social connection
    EXPECT_EQ(LuckyDipText(kPrizeHearts, 5), "하트 5개");
    EXPECT_EQ(LuckyDipText(kPrizeGold, 30), "황금 30개");
    // 10000 units of 10000 make 100000000, where the text moves up to the next Korean number
    // group.
    EXPECT_EQ(LuckyDipText(kPrizeMoney, 10000), "게임머니 1억냥");
    EXPECT_STREQ(LuckyDipIcon(kPrizeGold), "gift_gold.pvr.ccz");
}

}  // namespace economytest
