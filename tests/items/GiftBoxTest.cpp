// The lobby's gift box from 2018: the presents' texts and dates, taking a present, using a
// received badge after its confirmation, and the same-kind check over the kept own badges.
#include <cstring>

#include "engine/nodes/Label.h"
#include "tests/items/ItemsScreenFixture.h"

namespace itemstest {

namespace {

_tagGiftInfo Gift(int32_t key, int32_t kind, int32_t item, int32_t amount, const char* text, int64_t sender = 5) {
    _tagGiftInfo gift{};
    gift.m_nKey = key;
    gift.m_nKind = kind;
    gift.m_nItemID = item;
    gift.m_nAmount = amount;
    gift.m_llSenderID = sender;
    std::snprintf(gift.m_szText, sizeof gift.m_szText, "%s", text);
    const int32_t date[5] = {2026, 12, 24, 9, 5};
    std::memcpy(gift.m_nDate, date, sizeof date);
    return gift;
}

class GiftBoxTest : public ItemsScreenTest {
protected:
    CPopupGiftBox* openBox(const std::vector<_tagGiftInfo>& gifts, const std::vector<_tagBadgeInfo>& own = {}) {
        CMainMenu* menu = lobby() ? lobby() : enterLobby();
        if (!menu) return nullptr;
        EXPECT_TRUE(harness::pressButton("btn_topmenu02_off.pvr.ccz"));
        harness::Body body;
        body.i32(static_cast<int32_t>(gifts.size()));
        for (const _tagGiftInfo& gift : gifts) body.record(gift);
        const harness::Bytes badges = BadgeBlock(own);
        body.raw(badges.data(), badges.size());
        deliverAtOnce(social, FN_SC_ACK_GIFT_LIST, body);
        return menu->giftBox();
    }
    // Receives the present `index` and answers request popup 8 with yes when it opens.
    void receive(CPopupGiftBox* box, size_t index) {
        ASSERT_NE(box->gift(index), nullptr);
        ASSERT_TRUE(harness::pressButton("gift_recive_off.pvr.ccz", box->gift(index)));
        stepSeconds(0.3);
        if (harness::findLabel("지금 사용하시겠습니까?")) {
            ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));
            stepSeconds(0.3);
        }
    }
};

}  // namespace

TEST_F(GiftBoxTest, PresentsOfEveryKindShowTheirTextAndDate) {
    CPopupGiftBox* box = openBox({});
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->giftCount(), 0u);
    closePopupOf(box);
    box = openBox({Gift(9, GIFT_KIND_BADGE, 7002, 0, "대저택 뱃지"), Gift(8, 1, GIFT_ITEM_MONEY, 50, "출석 보상"),
                   Gift(7, 1, GIFT_ITEM_HEARTS, 3, "출석 보상"), Gift(6, 1, GIFT_ITEM_GOLD, 2, "룰렛 당첨"),
                   Gift(5, GIFT_KIND_BADGE, 9999, 0, "새 뱃지")});
    ASSERT_EQ(box->giftCount(), 5u);
    const char* texts[] = {"대저택 뱃지 도착", "출석 보상 5만 0000냥", "출석 보상", "룰렛 당첨", "새 뱃지"};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(box->gift(i)->text(), texts[i]) << i;
        EXPECT_EQ(box->gift(i)->dateText(), "2026.12.24 09:05");
    }
    // A body that does not hold its count of presents and the badges leaves the box as it was.
    deliverAtOnce(social, FN_SC_ACK_GIFT_LIST, harness::Body().i32(3).record(Gift(1, 1, GIFT_ITEM_GOLD, 1, "x")));
    EXPECT_EQ(box->giftCount(), 5u);
}

TEST_F(GiftBoxTest, APresentIsTakenAndABadgeUsedAfterItsConfirmation) {
    CPopupGiftBox* box = openBox({Gift(4, 1, GIFT_ITEM_GOLD, 2, "룰렛 당첨"), Gift(3, GIFT_KIND_BADGE, 7101, 0, "x"),
                                  Gift(2, GIFT_KIND_BADGE, 9999, 0, "새 뱃지")});
    ASSERT_NE(box, nullptr);
    receive(box, 0);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_RECV_GIFT));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_RECV_GIFT)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(4)));

    // A badge: the confirmation with its record; no sends nothing.
    ASSERT_TRUE(harness::pressButton("gift_recive_off.pvr.ccz", box->gift(1)));
    stepSeconds(0.3);
    EXPECT_NE(harness::findLabel("지금 사용하시겠습니까?"), nullptr);
    EXPECT_NE(harness::findLabel("황금돼지"), nullptr);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    stepSeconds(0.3);
    receive(box, 1);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_USE_GIFT));
    ASSERT_EQ(bodiesOf(social, FN_CS_REQ_USE_GIFT).size(), 1u);
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_USE_GIFT)[0], harness::Bytes(harness::Body().i64(kOwnId).i32(3)));

    // A badge in no catalogue goes to the server without a confirmation.
    ASSERT_TRUE(harness::pressButton("gift_recive_off.pvr.ccz", box->gift(2)));
    stepSeconds(0.3);
    EXPECT_EQ(harness::findLabel("지금 사용하시겠습니까?"), nullptr);
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_USE_GIFT, 2));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_USE_GIFT)[1], harness::Bytes(harness::Body().i64(kOwnId).i32(2)));

    // 2017 or 2009 with result 2: the box stays as it is, its presents still there.
    for (int32_t answer : {FN_SC_ACK_RECV_GIFT, FN_SC_ACK_USE_GIFT}) {
        deliverAtOnce(social, answer, harness::Body().i32(2));
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->giftCount(), 3u);
    }
    // 2009 other than 2: the box is asked for again.
    const size_t lists = bodiesOf(social, FN_CS_REQ_GIFT_LIST).size();
    deliverAtOnce(social, FN_SC_ACK_USE_GIFT, harness::Body().i32(1));
    EXPECT_TRUE(waitForMessage(social, FN_CS_REQ_GIFT_LIST, lists + 1));
}

TEST_F(GiftBoxTest, ABadgeOfAKindInUseIsRefusedWhateverTheTwoIds) {
    const struct {
        const char* name;
        int32_t received;
        std::vector<_tagBadgeInfo> own;
        bool refused;
    } cases[] = {
        {"two win-bonus badges", 7006, {Badge(1, 7003, BADGE_STATE_IN_USE)}, true},
        {"the same badge", 7003, {Badge(1, 7003, BADGE_STATE_IN_USE)}, true},
        {"two like badges of both shops", 7109, {Badge(1, 2, 2), Badge(2, 7005, BADGE_STATE_IN_USE)}, true},
        {"the same kind expired", 7006, {Badge(1, 7003, BADGE_STATE_EXPIRED)}, false},
        {"another kind in use", 7006, {Badge(1, 7001, BADGE_STATE_IN_USE)}, false},
        {"in use past the list's end", 7006, {Badge(1, 7001, 1), Badge(0, 0, 0), Badge(3, 7003, 1)}, false},
        {"an unknown badge in use", 7006, {Badge(1, 9999, BADGE_STATE_IN_USE)}, false},
    };
    size_t sent = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CPopupGiftBox* box = openBox({Gift(11, GIFT_KIND_BADGE, c.received, 0, "x")}, c.own);
        ASSERT_NE(box, nullptr);
        receive(box, 0);
        EXPECT_EQ(toastShown("같은 종류의 뱃지를 사용중입니다."), c.refused);
        if (!c.refused) {
            ++sent;
            EXPECT_TRUE(waitForMessage(social, FN_CS_REQ_USE_GIFT, sent));
        }
        stepSeconds(3.5);  // the toast goes
        closePopupOf(box);
    }
    // A refusal sent nothing: every 1009 is one of the allowed cases.
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_USE_GIFT).size(), sent);
}

}  // namespace itemstest
