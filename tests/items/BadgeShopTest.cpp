// The badge shop of another player's home page: the panel's texts, the price checks before
// asking, the request it sends, and the selection of each item class.
#include "app/PlatformBridge.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "lobby/LobbyPopups.h"
#include "tests/items/ItemsScreenFixture.h"

namespace itemstest {

namespace {

// Records the analytics events.
class EventBridge : public CNoPlatformBridge {
public:
    void logEvent(const char* category, const char* action, const char* label) override {
        events.push_back(std::string(category) + "/" + action + "/" + label);
    }
    std::vector<std::string> events;
};

class BadgeShopTest : public ItemsScreenTest {
protected:
    void SetUp() override {
        ItemsScreenTest::SetUp();
        m_pSavedBridge = SetPlatformBridge(&bridge);
    }
    void TearDown() override {
        SetPlatformBridge(m_pSavedBridge);
        ItemsScreenTest::TearDown();
    }
    EventBridge bridge;
    CPlatformBridge* m_pSavedBridge = nullptr;
    CPopupBadgeShop* openShop(const hometest::Profile& profile = {}) {
        CPopupHomePage* page = open(profile);
        if (!page) return nullptr;
        EXPECT_TRUE(harness::pressButton("hompy_btn_present_off.pvr.ccz"));
        step();
        return page->badgeShop();
    }
    static CBadgeShopItem* itemOf(CBadgeShopPage* page, int32_t badgeId) {
        for (size_t i = 0; i < page->itemCount(); ++i)
            if (page->item(i)->data().m_nBadgeID == badgeId) return page->item(i);
        return nullptr;
    }
};

}  // namespace

TEST_F(BadgeShopTest, ThePresentButtonOpensThePremiumPageWithItsFirstBadgeDescribed) {
    g_STR_MyInfo.m_iUserCash = 37;
    g_STR_MyInfo.m_llMoney = 123456789;
    CPopupBadgeShop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->isVisible());
    EXPECT_FALSE(lobby()->homePage()->contentTouch());
    CBadgeShopPremium* premium = shop->premiumPage();
    EXPECT_TRUE(premium->isVisible());
    EXPECT_EQ(premium->receiverId(), kOtherId);
    EXPECT_EQ(premium->nickname(), "이웃");
    EXPECT_EQ(shop->commonPage()->receiverId(), kOtherId);
    EXPECT_EQ(premium->itemCount(), size_t(PREMIUM_BADGE_COUNT));
    EXPECT_EQ(CBadgeShopPremiumItem::getSelect(), premium->item(0));
    EXPECT_EQ(premium->nameLabel()->getString(), "광산");
    EXPECT_EQ(premium->priceLabel()->getString(), "110");
    EXPECT_FALSE(premium->useTimeLabel()->isVisible());  // a gold badge has no use time
    EXPECT_FALSE(premium->useTimeIcon()->isVisible());
    EXPECT_EQ(premium->balanceLabel()->getString(), "37");
    EXPECT_EQ(shop->commonPage()->balanceLabel()->getString(), "1억 2345만냥");

    // A win-bonus badge shows its hourly cap and its use time.
    ASSERT_TRUE(harness::pressItem(itemOf(premium, 7007)));
    EXPECT_EQ(premium->nameLabel()->getString(), "명품시계");
    EXPECT_EQ(premium->extraLabel()->getString(), "(시간당 최대 5천만냥까지 획득가능)");
    EXPECT_EQ(premium->useTimeLabel()->getString(), "사용시간:1시간");
    EXPECT_TRUE(premium->useTimeLabel()->isVisible());
    EXPECT_FALSE(selected(premium->item(0)));

    // The common page: price in 만/억 and the use time in hours and minutes.
    shop->tabs()->SelectCallback(nullptr, CPopupBadgeShop::TAB_COMMON);
    CBadgeShopCommon* common = shop->commonPage();
    EXPECT_EQ(CBadgeShopCommonItem::getSelect(), common->item(0));
    EXPECT_EQ(common->priceLabel()->getString(), "1억");
    EXPECT_EQ(common->useTimeLabel()->getString(), "사용시간:2시간 30분");
    ASSERT_TRUE(harness::pressItem(itemOf(common, 7109)));
    EXPECT_EQ(common->priceLabel()->getString(), "50만");
    EXPECT_EQ(common->useTimeLabel()->getString(), "사용시간:10분");
    EXPECT_EQ(common->extraLabel()->getString(), "");
    // The premium class kept its own selection.
    EXPECT_EQ(CBadgeShopPremiumItem::getSelect(), itemOf(premium, 7007));

    // 20023 updates the balances of an open shop.
    deliver(game, FN_GC_ACK_USER_DATA, lobbytest::UserData(5000000, 30, 12));
    EXPECT_EQ(premium->balanceLabel()->getString(), "12");
    EXPECT_EQ(common->balanceLabel()->getString(), "500만 0000냥");
}

TEST_F(BadgeShopTest, ExactGoldSendsThePresentAndOneGoldShortOffersTheShop) {
    g_STR_MyInfo.m_iUserCash = 110;
    CPopupBadgeShop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(harness::pressButton("cash_gift_off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_NE(harness::findLabel("이웃님에게\n광산 뱃지를 선물하시겠습니까?"), nullptr);
    EXPECT_FALSE(shop->premiumPage()->isTouchEnabled());
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_GIFT_BADGE));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_GIFT_BADGE)[0],
              harness::Bytes(harness::Body().i64(kOwnId).i64(kOtherId).i32(7009)));
    EXPECT_EQ(bridge.events, std::vector<std::string>{"MENU/GOLD_USE/뱃지선물(7009)"});
    EXPECT_TRUE(shop->premiumPage()->isTouchEnabled());
    // 2008: the toast and fresh user data; the server took the gold.
    const size_t refreshes = bodiesOf(game, FN_CG_REQ_USER_DATA).size();
    deliver(social, FN_SC_ACK_SEND_GIFT, harness::Body().i32(1));
    EXPECT_TRUE(toastShown("선물을 발송하였습니다!"));
    EXPECT_TRUE(waitForMessage(game, FN_CG_REQ_USER_DATA, refreshes + 1));

    // One gold short: request popup 2; yes closes the badge shop and the home page for the shop.
    g_STR_MyInfo.m_iUserCash = 109;
    shop->setAsset(g_STR_MyInfo.m_llMoney, 109);
    ASSERT_TRUE(harness::pressButton("cash_gift_off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_NE(harness::findLabel("황금이 부족합니다.\n황금을 구입하러 가시겠습니까?"), nullptr);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_FALSE(shop->isVisible());
    EXPECT_FALSE(lobby()->homePage()->isVisible());
    EXPECT_TRUE(lobby()->shopPopup()->isVisible());
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_GIFT_BADGE).size(), 1u);
}

TEST_F(BadgeShopTest, MoneyBelowTheCommonPriceSendsNothing) {
    g_STR_MyInfo.m_llMoney = 99999999;  // 7101 costs 100 000 000
    CPopupBadgeShop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    shop->tabs()->SelectCallback(nullptr, CPopupBadgeShop::TAB_COMMON);
    shop->commonPage()->item(0)->CallBackClick(nullptr);
    ASSERT_TRUE(harness::pressButton("money_gift_off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_NE(harness::findLabel("소지금이 부족합니다!"), nullptr);
    EXPECT_TRUE(shop->commonPage()->isTouchEnabled());
    // With the price in hand: request popup 7, and no answers no.
    shop->setAsset(100000000, 0);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
    stepSeconds(0.3);
    ASSERT_TRUE(harness::pressButton("money_gift_off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_NE(harness::findLabel("이웃님에게\n황금돼지 뱃지를 선물하시겠습니까?"), nullptr);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    stepSeconds(0.3);
    EXPECT_TRUE(shop->commonPage()->isTouchEnabled());
    // A later request shows that nothing went before it.
    shop->setAsset(100000000, 0);
    ASSERT_TRUE(harness::pressButton("money_gift_off.pvr.ccz"));
    stepSeconds(0.3);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_GIFT_BADGE));
    ASSERT_EQ(bodiesOf(social, FN_CS_REQ_GIFT_BADGE).size(), 1u);
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_GIFT_BADGE)[0],
              harness::Bytes(harness::Body().i64(kOwnId).i64(kOtherId).i32(7101)));
    // A refused purchase says so.
    deliver(social, FN_SC_ACK_SEND_GIFT, harness::Body().i32(3));
    EXPECT_TRUE(toastShown("구입에 실패하였습니다."));
}

TEST_F(BadgeShopTest, EachClassKeepsOneSelectionAcrossOpenings) {
    CPopupBadgeShop* shop = openShop();
    ASSERT_NE(shop, nullptr);
    CBadgeShopPremium* premium = shop->premiumPage();
    CBadgeShopItem* third = premium->item(2);
    ASSERT_TRUE(harness::pressItem(third));
    EXPECT_TRUE(selected(third));
    EXPECT_EQ(premium->nameLabel()->getString(), "골드바");
    // Clicking the selected item again changes nothing.
    premium->nameLabel()->setString("");
    third->CallBackClick(nullptr);
    EXPECT_EQ(premium->nameLabel()->getString(), "");
    third->CallBackClick(nullptr);
    // Closed with Back and opened again on another page: the class still has one selection,
    // the premium page's first badge, which the tab clicks.
    ASSERT_TRUE(lobby()->homePage()->clickBackButton());
    EXPECT_FALSE(shop->isVisible());
    EXPECT_TRUE(lobby()->homePage()->contentTouch());
    closeHome();
    hometest::Profile other;
    other.id = kOtherId + 1;
    other.nickname = "다른이";
    ASSERT_EQ(openShop(other), shop);
    EXPECT_EQ(shop->premiumPage()->receiverId(), kOtherId + 1);
    EXPECT_TRUE(premium->isVisible());
    int selectedCount = 0;
    for (size_t i = 0; i < premium->itemCount(); ++i) selectedCount += selected(premium->item(i)) ? 1 : 0;
    EXPECT_EQ(selectedCount, 1);
    EXPECT_EQ(CBadgeShopPremiumItem::getSelect(), premium->item(0));
    EXPECT_EQ(premium->nameLabel()->getString(), "광산");
    // Without a selection the present button does nothing.
    CBadgeShopPremiumItem::Unselect();
    EXPECT_EQ(CBadgeShopPremiumItem::getSelect(), nullptr);
    premium->CallBackItemBuy(nullptr);
    stepSeconds(0.3);
    EXPECT_EQ(harness::findLabel("이웃님에게\n광산 뱃지를 선물하시겠습니까?"), nullptr);
    EXPECT_TRUE(premium->isTouchEnabled());
}

}  // namespace itemstest
