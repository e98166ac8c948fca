// Toasts over time: fade in, stay, fade out, gone; no queue.
#include "engine/nodes/Scale9Sprite.h"
#include "tests/popup/PopupFixture.h"

namespace popuptest {
namespace {

// Opens toasts with CNotify::ViewToast and follows them while the test moves the clock. A toast is
// a box on the root scene at Z_TOAST with its label as a child, so searching that z-order finds
// the toasts still alive, oldest first, and an empty result means they have ended. The pointers
// are not owned and go stale when a toast removes itself, so the boxes are looked up again after
// time has passed.
std::vector<mp::Scale9Sprite*> ToastBoxes() {
    std::vector<mp::Scale9Sprite*> out;
    for (mp::Node* node : PopupTest::RootChildrenAt(CNotify::Z_TOAST))
        if (auto* box = dynamic_cast<mp::Scale9Sprite*>(node)) out.push_back(box);
    return out;
}

// Looks at direct children only and gives null if none of them is a label.
mp::Label* LabelOf(mp::Node* box) {
    for (const auto& child : box->getChildren())
        if (auto* label = dynamic_cast<mp::Label*>(child.get())) return label;
    return nullptr;
}

class ToastTest : public PopupTest {
protected:
    // Opacity of the box and its label at the given times (seconds after the toast opened),
    // or -1 once the toast is gone.
    std::vector<int> OpacitiesAt(const char* text, float seconds, const std::vector<double>& times) {
        CNotify::ViewToast(text, seconds);
        std::vector<int> out;
        double now = 0;
        // The times must ascend, since the clock moves by the difference: 0.0, 0.30, 1.5 advances
        // by 0, 0.30 and 1.2.
        for (double t : times) {
            Advance(t - now);
            now = t;
            auto boxes = ToastBoxes();
            if (boxes.empty()) {
                // -1 and not 0, because a toast that has just opened has opacity 0 too.
                out.push_back(-1);
                continue;
            }
            EXPECT_EQ(LabelOf(boxes[0])->getOpacity(), boxes[0]->getOpacity()) << "box and label fade together";
            out.push_back(boxes[0]->getOpacity());
        }
        return out;
    }
};

TEST_F(ToastTest, ThreeSecondToastIsFullyVisibleFromAQuarterSecondToTwoAndThreeQuartersAndGoneAtThree) {
    // With fades of 0.25 s, 0.30 lies just after the fade-in and 2.70 just before the fade-out at
    // 2.75; 2.90 falls inside it.
    const auto seen = OpacitiesAt("삼초", 3.0f, {0.0, 0.30, 1.5, 2.70, 2.90, 3.05});
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0], 0) << "starts transparent";
    EXPECT_EQ(seen[1], 255);
    EXPECT_EQ(seen[2], 255);
    EXPECT_EQ(seen[3], 255);
    EXPECT_GT(seen[4], 0) << "fading out";
    EXPECT_LT(seen[4], 255) << "fading out";
    EXPECT_EQ(seen[5], -1) << "removed itself";
}

TEST_F(ToastTest, HalfSecondToastOnlyFadesInAndOut) {
    // 0.25 s in and 0.25 s out use up the whole 0.5 s, so no time is left at full opacity.
    const auto seen = OpacitiesAt("짧게", 0.5f, {0.10, 0.25 + 2 * harness::kFrame, 0.40, 0.55});
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_GT(seen[0], 0);
    EXPECT_LT(seen[0], 255) << "fading in";
    EXPECT_LT(seen[1], 255) << "turns straight into the fade-out";
    EXPECT_GT(seen[2], 0);
    EXPECT_LT(seen[2], seen[1]) << "fading out";
    EXPECT_EQ(seen[3], -1);
}

TEST_F(ToastTest, BoxFitsItsTextAndSitsLowInTheMiddle) {
    CNotify::ViewToast(std::string("잠시만 기다려 주세요."), 2.0f);
    auto boxes = ToastBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    mp::Label* label = LabelOf(boxes[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "잠시만 기다려 주세요.");
    EXPECT_EQ(label->getFont().file, "fonts/NanumGothic.ttf");
    EXPECT_EQ(boxes[0]->getImageName(), "Toast_Rect.pvr.ccz");
    EXPECT_EQ(boxes[0]->getPosition(), mp::Vec2(288, 192));
    EXPECT_EQ(label->getPosition(), mp::Vec2(10, 5));
    const mp::Size text = label->getContentSize();
    EXPECT_GT(text.width, 0);
    // The margin is 10 on the left and right and 5 above and below: a text of 200 by 30 gives a
    // box of 220 by 40.
    EXPECT_EQ(boxes[0]->getContentSize(), mp::Size(text.width + 20, text.height + 10));
}

TEST_F(ToastTest, SecondToastOverlapsTheFirstAtTheSamePlaceAndEachKeepsItsOwnTime) {
    CNotify::ViewToast("첫째", 1.0f);
    Advance(0.5);
    CNotify::ViewToast("둘째", 1.0f);
    Advance(harness::kFrame);
    auto boxes = ToastBoxes();
    ASSERT_EQ(boxes.size(), 2u) << "not queued: both are on screen";
    EXPECT_EQ(LabelOf(boxes[0])->getString(), "첫째");
    EXPECT_EQ(LabelOf(boxes[1])->getString(), "둘째") << "the second is drawn on top";
    EXPECT_EQ(boxes[0]->getPosition(), boxes[1]->getPosition());

    // The first toast ends at 1.0 s and the second at 1.5 s. This step reaches just past 1.05 s,
    // and the last one just past 1.55 s.
    Advance(0.55);
    boxes = ToastBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "the first ended on its own time";
    EXPECT_EQ(LabelOf(boxes[0])->getString(), "둘째");
    Advance(0.5);
    EXPECT_TRUE(ToastBoxes().empty());
}

}  // namespace
}  // namespace popuptest
