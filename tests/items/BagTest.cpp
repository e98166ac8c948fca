// The bag of the own home page: the owned emoticon sets, the preview, and equipping a set.
#include <cstring>

#include "app/Options.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "tests/items/ItemsScreenFixture.h"

namespace itemstest {

namespace {

// Drives the emoticon bag through real button presses and checks its grid, preview, use button and
// the option record it saves. Each test first fills the owned sets with SetHaveEmoticons and the
// equipped id in g_STR_Option, then calls openBag, so the bag opens on that state. Both are
// globals that outlive a test, so TearDown puts them back to no sets and set 0 before the base
// class cleans up.
class BagTest : public ItemsScreenTest {
protected:
    void TearDown() override {
        SetHaveEmoticons({});
        g_STR_Option.m_nEmoticonSet = 0;
        ItemsScreenTest::TearDown();
    }
    // Returns nullptr only when the home page does not open, so callers assert on it. The EXPECT
    // checks inside record a failure but still let the function go on.
    CEmoticonBag* openBag() {
        CPopupHomePage* page = open(own());
        if (!page) return nullptr;
        EXPECT_TRUE(harness::pressButton("hompy_btn_mybag_off.pvr.ccz"));
        step();
        EXPECT_TRUE(page->bag()->isVisible());
        return page->bag()->emoticonBag();
    }
    static std::vector<int32_t> gridIds(CEmoticonBag* bag) {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < bag->itemCount(); ++i) ids.push_back(bag->item(i)->data().m_nID);
        return ids;
    }
};

}  // namespace

TEST_F(BagTest, TheGridShowsTheOwnedSetsAndSelectsTheEquippedOne) {
    SetHaveEmoticons({{3002, 7}, {3004, 2}});
    g_STR_Option.m_nEmoticonSet = 3004;
    CEmoticonBag* bag = openBag();
    ASSERT_NE(bag, nullptr);
    // Id 0, the basic set, leads the grid although it is not among the owned sets. That shifts the
    // owned ones by one: 3004 is the second owned set but item(2).
    EXPECT_EQ(gridIds(bag), (std::vector<int32_t>{0, 3002, 3004}));
    EXPECT_EQ(CEmoticonBagItem::getSelect(), bag->item(2));
    EXPECT_EQ(bag->nameLabel()->getString(), "졸라콘");
    EXPECT_EQ(bag->daysLabel()->getString(), "남은시간:2일");
    EXPECT_FALSE(bag->useButton()->isEnabled());  // the equipped set cannot be equipped again
    EXPECT_EQ(bag->pictures()->getChildrenCount(), 6u);
    EXPECT_NE(harness::findSprite("emoticon300405.pvr.ccz", bag), nullptr);

    // The basic set: no days shown, five pictures, the use button on.
    ASSERT_TRUE(harness::pressItem(bag->item(0)));
    EXPECT_EQ(bag->nameLabel()->getString(), "기본콘");
    EXPECT_FALSE(bag->daysLabel()->isVisible());
    EXPECT_FALSE(bag->daysIcon()->isVisible());
    EXPECT_EQ(bag->pictures()->getChildrenCount(), 5u);
    EXPECT_TRUE(bag->useButton()->isEnabled());
    // Selection is single: pressing item 0 must also clear the mark on the equipped set's item.
    EXPECT_FALSE(bag->item(2)->isSelect());
}

TEST_F(BagTest, EquippingSavesTheOptionsAndDisablesTheButton) {
    SetHaveEmoticons({{3001, 7}});
    g_STR_Option.m_nEmoticonSet = 0;
    CEmoticonBag* bag = openBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(CEmoticonBagItem::getSelect(), bag->item(0));
    ASSERT_TRUE(harness::pressItem(bag->item(1)));
    // Counted before the press, so waiting for saves + 1 cannot be satisfied by an option save
    // sent earlier.
    const size_t saves = bodiesOf(social, FN_CS_REQ_SAVE_OPTION).size();
    ASSERT_TRUE(harness::pressButton("btn_use_off.pvr.ccz", bag));
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 3001);
    EXPECT_FALSE(bag->useButton()->isEnabled());
    ASSERT_TRUE(waitForMessage(social, FN_CS_REQ_SAVE_OPTION, saves + 1));
    const harness::Bytes saved = bodiesOf(social, FN_CS_REQ_SAVE_OPTION).back();
    // The body is the 8-byte user id followed by the raw option record, hence the offset 8 in the
    // comparison below.
    ASSERT_EQ(saved.size(), 8 + sizeof g_STR_Option);
    EXPECT_EQ(harness::I64At(saved, 0), kOwnId);
    EXPECT_EQ(std::memcmp(saved.data() + 8, &g_STR_Option, sizeof g_STR_Option), 0);

    // The equipped set is gone with the next 20031: the bag selects the basic set again.
    ASSERT_TRUE(lobby()->homePage()->clickBackButton());
    // A count of zero means no owned sets, so the equipped 3001 falls back to 0 as soon as the
    // list arrives, before the bag is opened again.
    deliver(game, FN_GC_ACK_EMOTICON_LIST, harness::Body().i32(0));
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 0);
    lobby()->homePage()->bag()->openPopup(CPopupBag::PAGE_EMOTICON);
    EXPECT_EQ(gridIds(bag), (std::vector<int32_t>{0}));
    EXPECT_EQ(CEmoticonBagItem::getSelect(), bag->item(0));
    EXPECT_FALSE(bag->useButton()->isEnabled());
}

}  // namespace itemstest
