// The four high-low popups: their glyph rows and labels for the amounts they are given, and
// the closing animation that runs before a button's callback.
#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "minigame/LowHighPopups.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace minigametest {
namespace {

// Popups go onto the current layer in add() and come off again in TearDown, so no popup of one
// test is left on the scene for the next.
class LowHighPopupTest : public apptest::RootSceneTest {
protected:
    template <class Popup>
    Popup* add(mp::RefPtr<Popup> popup) {
        // The RefPtr parameter ends with this call, so the raw pointer returned and the one kept
        // in `added` rely on the layer holding its child.
        g_MainScene.GetCurLayer()->addChild(popup.get(), 200);
        added.push_back(popup.get());
        return popup.get();
    }
    void TearDown() override {
        // This must come before the base TearDown, while the scene that holds the popups is still
        // there.
        for (mp::Node* node : added) node->removeFromParent();
        apptest::RootSceneTest::TearDown();
    }
    // The frames of the glyph row on the holder image `holder` (found on the popup).
    static std::vector<std::string> RowOn(CLowHighPopup* popup, const char* holder) {
        std::vector<std::string> frames;
        mp::Node* image = harness::findSprite(holder, popup);
        // A missing holder image, or one without a "glyphs" child, gives an empty list, so the
        // caller's comparison fails with readable output instead of a crash.
        if (!image) return frames;
        if (mp::Node* row = image->getChildByName("glyphs"))
            for (const auto& glyph : row->getChildren())
                frames.push_back(static_cast<mp::Sprite*>(glyph.get())->getImageName());
        return frames;
    }
    // One frame name per character: "12" gives lhpopup1.pvr.ccz and lhpopup2.pvr.ccz. Small() does
    // the same with the _2 suffix.
    static std::vector<std::string> Large(const std::string& digits) {
        std::vector<std::string> out;
        for (char c : digits) out.push_back(std::string("lhpopup") + c + ".pvr.ccz");
        return out;
    }
    static std::vector<std::string> Small(const std::string& digits) {
        std::vector<std::string> out;
        for (char c : digits) out.push_back(std::string("lhpopup") + c + "_2.pvr.ccz");
        return out;
    }
    static std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    std::vector<mp::Node*> added;
};

// The rate is the multiplier already won, and the label promises one more doubling. 1,000,000 x 2
// is 2,000,000, shown as 200 units of 10,000, and the next win makes it 400. 10,000,000 x 128 is
// 1,280,000,000, drawn as 12, a unit glyph and 8000, and doubles to 2,560,000,000.
TEST_F(LowHighPopupTest, TheStopPopupShowsThePotAndWhatTheNextWinWouldBring) {
    struct Case {
        const char* what;
        long long bet;
        long long rate;
        std::vector<std::string> pot;
        std::vector<std::string> rateRow;
        const char* text;
    } cases[] = {
        {"one win with 1,000,000", 1000000, 2, Join(Large("200"), {"ex_2.pvr.ccz", "en_2.pvr.ccz"}),
         Join(Small("4"), {"ne_2.pvr.ccz"}), "400만냥 획득 가능\n그만하시겠습니까 ?"},
        {"seven wins with 10,000,000", 10000000, 128,
         Join(Join(Join(Large("12"), {"ex_3.pvr.ccz"}), Large("8000")), {"ex_2.pvr.ccz", "en_2.pvr.ccz"}),
         Join(Small("256"), {"ne_2.pvr.ccz"}), "25억6000만냥 획득 가능\n그만하시겠습니까 ?"},
    };
    for (const Case& c : cases) {
        // Popups of earlier cases stay on the layer until TearDown, so the lookups below are
        // confined to this one.
        CPopupLowHighStop* popup = add(CPopupLowHighStop::create(nullptr, nullptr));
        popup->SetBaseMoney(c.bet);
        popup->SetRate(c.rate);
        EXPECT_EQ(RowOn(popup, "en_1.pvr.ccz"), c.pot) << c.what;
        EXPECT_EQ(RowOn(popup, "ne_1.pvr.ccz"), c.rateRow) << c.what;
        EXPECT_TRUE(harness::findLabel(c.text, popup)) << c.what;
    }
}

TEST_F(LowHighPopupTest, TheDefeatPopupShowsTheBetTheOfferAndThePrice) {
    CPopupLowHighDefeat* popup = add(CPopupLowHighDefeat::create(nullptr, nullptr));
    // The bet row shows 5,000,000 as 500, and the label gives the bet times the rate: 5,000,000 x
    // 2 is 1000 units of 10,000.
    popup->SetBaseMoney(5000000);
    popup->SetRate(2);
    popup->SetRetryGold(3);
    EXPECT_EQ(RowOn(popup, "ex_1.pvr.ccz"), Join(Large("500"), {"ex_2.pvr.ccz"}));
    EXPECT_EQ(RowOn(popup, "ne_1.pvr.ccz"), Join(Small("2"), {"ne_2.pvr.ccz"}));
    EXPECT_TRUE(harness::findLabel("1000만냥 획득 가능", popup));
    EXPECT_EQ(harness::findByLabelText("3", popup).size(), 2u);  // on the button and by the gold bar
    popup->SetRetryGold(5);                                      // the gold-bar label is replaced, not added
    EXPECT_EQ(harness::findByLabelText("5", popup).size(), 2u);
    EXPECT_TRUE(harness::findByLabelText("3", popup).empty());
}

TEST_F(LowHighPopupTest, TheNoticesShowTheLostAndTheWonPot) {
    CPopupLowHighDefeatAfterFifthWin* lost = add(CPopupLowHighDefeatAfterFifthWin::create(nullptr));
    // Here the rate is a count of wins, not a multiplier: 1,000,000 x 2^6 is 64,000,000, and with
    // 7 it is 128,000,000.
    lost->SetRate(6);
    lost->SetBaseMoney(1000000);
    EXPECT_TRUE(harness::findLabel("소실 금액 : 6400만냥", lost));
    EXPECT_TRUE(harness::findSprite("lhpopup6_2.pvr.ccz", lost));
    lost->SetRate(7);
    // A new rate has to take the old digit off the row, or 6 and 7 would both be shown.
    EXPECT_FALSE(harness::findSprite("lhpopup6_2.pvr.ccz", lost));
    EXPECT_TRUE(harness::findLabel("소실 금액 : 1억2800만냥", lost));

    CPopupLowHighWinEightTimes* won = add(CPopupLowHighWinEightTimes::create(nullptr));
    // No rate is set for this popup: the amount is the bet times 256, so 10,000,000 gives
    // 2,560,000,000.
    won->SetBaseMoney(10000000);
    EXPECT_TRUE(harness::findLabel("획득 금액 : 25억6000만냥", won));
}

TEST_F(LowHighPopupTest, AButtonClosesThePopupBeforeItsCallbackRuns) {
    int yes = 0;
    CPopupLowHighStop* popup =
        add(CPopupLowHighStop::create([&](CLowHighPopup*) { ++yes; }, [](CLowHighPopup*) { FAIL(); }));
    popup->SetBaseMoney(1000000);
    popup->SetRate(2);
    popup->Show();
    EXPECT_TRUE(popup->isVisible());
    // Show() leaves the background at a quarter of its size, and ten steps are enough for it to
    // reach full size.
    EXPECT_FLOAT_EQ(popup->background()->getScale(), 0.25f);
    step(10);
    EXPECT_FLOAT_EQ(popup->background()->getScale(), 1.0f);
    ASSERT_TRUE(harness::pressButton("lowHighYesOffBtn.pvr.ccz", popup));
    step(4);
    EXPECT_EQ(yes, 0);  // still shrinking
    EXPECT_LT(popup->background()->getScale(), 1.0f);
    EXPECT_TRUE(popup->isVisible());
    // Ten steps after the press the shrinking is over: the callback has run once and the popup is
    // hidden and takes no more touches.
    step(6);
    EXPECT_EQ(yes, 1);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(popup->isTouchEnabled());
}

}  // namespace
}  // namespace minigametest
