#pragma once
// The item screens in the real lobby and home page on the headless engine against the fake
// servers: the home page fixture, with the item requests recorded so that each test checks
// what it sent.
#include "items/BadgePage.h"
#include "items/BadgeShop.h"
#include "items/Bag.h"
#include "items/GiftBox.h"
#include "items/ItemCatalogue.h"
#include "tests/home/HomeFixture.h"

namespace itemstest {

using hometest::kOtherId;
using lobbytest::kOwnId;

class ItemsScreenTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        hometest::HomeTest::SetUp();
        for (int32_t id : {FN_CS_REQ_GIFT_BADGE, FN_CS_REQ_USE_GIFT, FN_CS_REQ_RECV_GIFT}) social.ignore(id);
    }
    // The close button's path back to the lobby (touch on again).
    void closePopupOf(CPopupGiftBox* box) {
        if (box->isVisible()) box->onBackButton();
        step();
    }
    static bool selected(items::CSelectableItem* item) { return item && item->isSelect(); }
    // A 2010 / the badge block of 2018.
    static harness::Bytes BadgeBlock(const std::vector<_tagBadgeInfo>& entries) {
        harness::Body body;
        for (const _tagBadgeInfo& entry : entries) body.record(entry);
        body.zeros(sizeof(_tagBadgeInfo) * (BADGE_LIST_SIZE - entries.size()));
        return body;
    }
    static _tagBadgeInfo Badge(int32_t key, int32_t badgeId, int32_t state, int32_t remain = 30, int64_t giver = 5) {
        return _tagBadgeInfo{key, giver, badgeId, remain, state, 0};
    }
};

}  // namespace itemstest
