// The easing curves the screens use, checked between their ends (where a wrong formula
// shows), and the named wrappers checked to drive their action along the right curve.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/actions/Actions.h"

namespace mp::test {
namespace {

using Curve = std::function<float(float)>;

// Values worked out by hand from the closed forms: back-out with overshoot 1.70158, the
// four-arc bounce, the sine quarter and half waves, t^rate and t^(1/rate).
TEST(EasingCurves, ValuesBetweenTheEnds) {
    struct Case {
        const char* name;
        Curve curve;
        float t;
        float expected;
    } cases[] = {
        {"backOut", easing::backOut, 0.25f, 0.8174100f},
        {"backOut", easing::backOut, 0.5f, 1.0876975f},
        {"bounceOut first arc", easing::bounceOut, 0.2f, 0.3025f},
        {"bounceOut second arc", easing::bounceOut, 0.5f, 0.765625f},
        {"bounceOut third arc", easing::bounceOut, 0.8f, 0.94f},
        {"bounceOut last arc", easing::bounceOut, 0.95f, 0.98453125f},
        {"bounceInOut first half", easing::bounceInOut, 0.25f, 0.1171875f},
        {"bounceInOut second half", easing::bounceInOut, 0.75f, 0.8828125f},
        {"sineIn", easing::sineIn, 0.5f, 0.29289322f},
        {"sineOut", easing::sineOut, 0.5f, 0.70710678f},
        {"sineInOut", easing::sineInOut, 0.25f, 0.14644661f},
        {"sineInOut", easing::sineInOut, 0.75f, 0.85355339f},
        {"in 0.25", [](float t) { return easing::in(t, 0.25f); }, 0.5f, 0.84089642f},
        {"in 2", [](float t) { return easing::in(t, 2); }, 0.5f, 0.25f},
        {"out 0.4", [](float t) { return easing::out(t, 0.4f); }, 0.5f, 0.17677670f},
        {"out 0.5", [](float t) { return easing::out(t, 0.5f); }, 0.3f, 0.09f},
    };
    for (const Case& c : cases) { EXPECT_NEAR(c.curve(c.t), c.expected, 2e-5f) << c.name << " at " << c.t; }
}

// Bounce-out never overshoots and touches down (reaches 1 - its arc's rise) at each arc's end.
TEST(EasingCurves, BounceOutStaysWithinTheRangeAndIsContinuous) {
    float previous = easing::bounceOut(0);
    for (int i = 1; i <= 1000; ++i) {
        const float t = static_cast<float>(i) / 1000.0f;
        const float v = easing::bounceOut(t);
        EXPECT_GE(v, 0.0f) << t;
        EXPECT_LE(v, 1.0f + 1e-6f) << t;
        EXPECT_LT(std::abs(v - previous), 0.02f) << "jump at " << t;
        previous = v;
    }
    for (float arcEnd : {1 / 2.75f, 2 / 2.75f, 2.5f / 2.75f}) {
        EXPECT_NEAR(easing::bounceOut(arcEnd), 1.0f, 1e-5f) << arcEnd;
    }
}

class EaseWrappers : public EngineFixture {};

// Each named wrapper moves a node along its own curve: halfway through a 1-s move from 0
// to 100 the node is at 100 * curve(0.5).
TEST_F(EaseWrappers, EachDrivesItsActionAlongItsCurve) {
    struct Case {
        const char* name;
        std::function<RefPtr<Ease>(Action*)> wrap;
        Curve curve;
    } cases[] = {
        {"EaseBackOut", EaseBackOut, easing::backOut},
        {"EaseBounceOut", EaseBounceOut, easing::bounceOut},
        {"EaseBounceInOut", EaseBounceInOut, easing::bounceInOut},
        {"EaseSineIn", EaseSineIn, easing::sineIn},
        {"EaseSineOut", EaseSineOut, easing::sineOut},
        {"EaseSineInOut", EaseSineInOut, easing::sineInOut},
        {"EaseExponentialIn", EaseExponentialIn, easing::exponentialIn},
        {"EaseExponentialOut", EaseExponentialOut, easing::exponentialOut},
        {"EaseIn 0.25", [](Action* a) { return EaseIn(a, 0.25f); }, [](float t) { return easing::in(t, 0.25f); }},
        {"EaseOut 0.4", [](Action* a) { return EaseOut(a, 0.4f); }, [](float t) { return easing::out(t, 0.4f); }},
        {"EaseElasticOut", [](Action* a) { return EaseElasticOut(a); }, [](float t) { return easing::elasticOut(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto node = Node::create();
        scene->addChild(node);
        node->runAction(c.wrap(MoveTo::create(1.0, {100, 0})));
        frames(30);
        EXPECT_NEAR(node->getPositionX(), 100 * c.curve(0.5f), 0.05f);
        frames(30);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100) << "ends exactly on its end value";
        EXPECT_EQ(node->getNumberOfRunningActions(), 0);
        node->removeFromParent();
    }
}

// The emoticon base: bounce-in-out wrapped in sine-in-out. The outer curve is applied
// first, the inner one to its result.
TEST_F(EaseWrappers, NestedWrappersApplyTheOuterCurveFirst) {
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(EaseSineInOut(EaseBounceInOut(MoveTo::create(1.0, {100, 0}))));
    frames(15);  // t = 0.25: sineInOut gives 0.1464466, bounceInOut of that 0.0261905
    EXPECT_NEAR(node->getPositionX(), 2.61905f, 0.01f);
    frames(45);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
}

}  // namespace
}  // namespace mp::test
