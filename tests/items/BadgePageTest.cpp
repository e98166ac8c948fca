// The badge tab of a home page from 2010: the two lists and their counts, the remaining times,
// badges the catalogues do not know, and the giver's photo.
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "tests/harness/engine/LoadedSheets.h"
#include "tests/items/ItemsScreenFixture.h"

namespace itemstest {

namespace {

class BadgePageTest : public ItemsScreenTest {
protected:
    CPopupHomePage* home = nullptr;
    CBadgePage* openBadges() {
        home = open(hometest::Profile{});
        if (!home) return nullptr;
        home->tabs()->SelectCallback(nullptr, CPopupHomePage::TAB_BADGE);
        return home->badgePage();
    }
    static std::vector<int32_t> idsOf(CBadgeListPage* list) {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < list->count(); ++i) ids.push_back(list->item(i)->info().m_nBadgeID);
        return ids;
    }
};

}  // namespace

TEST_F(BadgePageTest, BadgesGoToTheirListByStateAndOddEntriesAreLeftOut) {
    CBadgePage* badges = openBadges();
    ASSERT_NE(badges, nullptr);
    EXPECT_TRUE(badges->usingPage()->isVisible());
    deliverAtOnce(social, FN_SC_ACK_BADGE_LIST,
                  BadgeBlock({Badge(1, 7002, 1, 150), Badge(2, 7101, 2, -5), Badge(3, 7003, 0), Badge(4, 7004, 3),
                              Badge(5, 9999, 1), Badge(6, 7109, 1, 0), Badge(0, 7005, 1), Badge(8, 7006, 1)}));
    // States 0 and 3 and an unknown badge are counted nowhere; the list ends at key 0.
    EXPECT_EQ(idsOf(badges->usingPage()), (std::vector<int32_t>{7002, 7109}));
    EXPECT_EQ(idsOf(badges->expiredPage()), (std::vector<int32_t>{7101}));
    EXPECT_EQ(badges->usingCountLabel()->getString(), "2");
    EXPECT_EQ(badges->expiredCountLabel()->getString(), "1");

    const struct {
        CBadgePageItem* item;
        const char* timer;
        mp::Color3B colour;
        const char* picture;
    } rows[] = {
        {badges->usingPage()->item(0), "02:30", {159, 217, 58}, "badge7002.pvr.ccz"},
        {badges->expiredPage()->item(0), "00:00", {151, 151, 151}, "badge7101_use.pvr.ccz"},
    };
    for (const auto& row : rows) {
        ASSERT_NE(row.item, nullptr);
        EXPECT_EQ(row.item->timerLabel()->getString(), row.timer);
        const mp::Color3B colour = row.item->timerLabel()->getColor();
        EXPECT_TRUE(colour.r == row.colour.r && colour.g == row.colour.g && colour.b == row.colour.b) << row.timer;
        EXPECT_NE(harness::findSprite(row.picture, row.item), nullptr) << row.picture;
    }
    EXPECT_NE(harness::findLabel("대저택", badges), nullptr);

    // A new list replaces the old one; an empty list empties both.
    deliverAtOnce(social, FN_SC_ACK_BADGE_LIST, BadgeBlock({}));
    EXPECT_EQ(badges->usingPage()->count(), 0u);
    EXPECT_EQ(badges->expiredPage()->count(), 0u);
    EXPECT_EQ(badges->usingCountLabel()->getString(), "0");
    // A short body is dropped: the page stays as it was.
    deliverAtOnce(social, FN_SC_ACK_BADGE_LIST, harness::Body().record(Badge(1, 7002, 1)));
    EXPECT_EQ(badges->usingPage()->count(), 0u);
}

TEST_F(BadgePageTest, FourHundredEntriesWithoutAnEndAreAllShown) {
    CBadgePage* badges = openBadges();
    ASSERT_NE(badges, nullptr);
    std::vector<_tagBadgeInfo> entries;
    entries.reserve(BADGE_LIST_SIZE);
    for (int i = 0; i < BADGE_LIST_SIZE; ++i) entries.push_back(Badge(i + 1, i % 2 ? 7101 : 7001, i % 2 ? 2 : 1));
    deliverAtOnce(social, FN_SC_ACK_BADGE_LIST, BadgeBlock(entries));
    EXPECT_EQ(badges->usingCount(), 200);
    EXPECT_EQ(badges->expiredCount(), 200);
    EXPECT_EQ(badges->expiredCountLabel()->getString(), "200");
}

TEST_F(BadgePageTest, TheGiversPhotoOpensTheGiversHomePage) {
    CBadgePage* badges = openBadges();
    ASSERT_NE(badges, nullptr);
    deliverAtOnce(social, FN_SC_ACK_BADGE_LIST, BadgeBlock({Badge(3, 7005, 1, 60, 4242)}));
    const size_t visits = bodiesOf(social, FN_CS_REQ_VISIT_USER).size();
    CBadgePageItem* item = badges->usingPage()->item(0);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(harness::pressButton("userphoto_default.pvr.ccz", item));
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_VISIT_USER, visits + 1));
    EXPECT_EQ(bodiesOf(social, FN_CS_REQ_VISIT_USER).back(), harness::Bytes(harness::Body().i64(kOwnId).i64(4242)));
}

// The tab's title lies where the page puts it, under the home page's tab row and clear of it
// (it must not read as a second caption of a tab), and so do the sub-tabs. The home page's
// sheets are loaded so that every part has its real size.
TEST_F(BadgePageTest, TheTitleAndSubTabsLieClearOfTheHomePagesTabs) {
    const harness::LoadedSheets sheets{"HomePage.plist", "HomePage_Badge.plist"};
    CBadgePage* badges = openBadges();
    ASSERT_NE(badges, nullptr);
    const std::vector<mp::Node*> titles = harness::findBySpriteFrame("badge_title.pvr.ccz", badges);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_NEAR(harness::worldCentre(titles[0]).x, 389, 0.5);
    EXPECT_NEAR(harness::worldCentre(titles[0]).y, 811, 0.5);
    for (const char* frame :
         {"badge_title.pvr.ccz", "badge_tab_bg.pvr.ccz", "badge_using_on.pvr.ccz", "badge_expried_off.pvr.ccz"}) {
        const std::vector<mp::Node*> parts = harness::findBySpriteFrame(frame, badges);
        ASSERT_FALSE(parts.empty()) << frame;
        const mp::Rect part = harness::worldBox(parts[0]);
        for (int tab = 0; tab < 4; ++tab) {
            const mp::Rect button = harness::worldBox(home->tabs()->getButton(tab));
            EXPECT_FALSE(part.intersects(button))
                << frame << " (" << part.minY() << ".." << part.maxY() << ") overlaps home tab " << tab << " ("
                << button.minY() << ".." << button.maxY() << ")";
        }
    }
}

}  // namespace itemstest
