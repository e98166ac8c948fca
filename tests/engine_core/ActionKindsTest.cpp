// What each action kind does to its node, clones, easings, and frame animations.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/actions/ProgressTarget.h"
#include "engine/resources/SpriteFrame.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using ActionKinds = EngineFixture;

// The tolerance allows for the rounding that builds up when a move is added in many small float
// steps.
void expectNear(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.y, want.y, 1e-4);
}

// One node type that is also a progress target lets every case of the table run on the same kind
// of node. The progress cases cast their Node back to Bar, which is valid only because the loop
// creates nothing else.
struct Bar : Node, ProgressTarget {
    float percentage = 0;
    void setPercentage(float p) override { percentage = p; }
    float getPercentage() const override { return percentage; }
};

// A sprite-like node that records the frames it is shown.
struct FrameSink : Node {
    // This keeps every call in order, repeats included, as plain pointers. The tests hold the
    // frames in their own references for as long as they compare them.
    std::vector<SpriteFrame*> shown;
    // The current frame is held by reference, so it stays valid while it is displayed.
    RefPtr<SpriteFrame> current;
    void setDisplayFrame(SpriteFrame* f) override {
        current = f;
        shown.push_back(f);
    }
    SpriteFrame* getDisplayFrame() const override { return current.get(); }
};

TEST_F(ActionKinds, EachKindReachesItsEndStateAndHalfwayState) {
    // A case prepares the node, builds its action and checks it at 0.5 s and at 1 s. Some numbers
    // show a rule: RotateTo from 170 to -170 passes 180, a turn of 20 degrees and not 340, and
    // ends on -170 exactly. ScaleBy 0.5 from 2 ends at 1, so halfway is 1.5. A fade from 0 to 255
    // is at 127.5 halfway and reads 128. Place waits 0.75 s, so halfway the node has not moved.
    struct Case {
        std::string name;
        std::function<void(Node&)> prepare;
        // A function and not a ready action, so that the action is built after the set-up of its
        // own case.
        std::function<RefPtr<Action>()> make;
        std::function<void(const Node&)> halfway;  // after 0.5 of 1 s
        std::function<void(const Node&)> end;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"MoveTo", [](Node& n) { n.setPosition(10, 10); }, [] { return MoveTo::create(1, {30, -10}); },
         [](const Node& n) { expectNear(n.getPosition(), Vec2(20, 0)); },
         [](const Node& n) { expectNear(n.getPosition(), Vec2(30, -10)); }},
        {"MoveBy", [](Node& n) { n.setPosition(10, 10); }, [] { return MoveBy::create(1, {-20, 4}); },
         [](const Node& n) { expectNear(n.getPosition(), Vec2(0, 12)); },
         [](const Node& n) { expectNear(n.getPosition(), Vec2(-10, 14)); }},
        {"ScaleTo xy", [](Node& n) { n.setScale(0); }, [] { return ScaleTo::create(1, 1.25f, 2.0f); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getScaleX(), 0.625f); EXPECT_FLOAT_EQ(n.getScaleY(), 1.0f); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getScaleX(), 1.25f); EXPECT_FLOAT_EQ(n.getScaleY(), 2.0f); }},
        {"ScaleBy", [](Node& n) { n.setScale(2); }, [] { return ScaleBy::create(1, 0.5f); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getScale(), 1.5f); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getScale(), 1.0f); }},
        {"RotateTo short way", [](Node& n) { n.setRotation(170); }, [] { return RotateTo::create(1, -170); },
         [](const Node& n) { EXPECT_NEAR(n.getRotation(), 180, 1e-3); },
         [](const Node& n) { EXPECT_FLOAT_EQ(n.getRotation(), -170); }},
        {"RotateBy", [](Node& n) { n.setRotation(10); }, [] { return RotateBy::create(1, 1440); },
         [](const Node& n) { EXPECT_NEAR(n.getRotation(), 730, 1e-3); },
         [](const Node& n) { EXPECT_NEAR(n.getRotation(), 1450, 1e-3); }},
        {"RotateBy about y", [](Node&) {}, [] { return RotateBy::create(1, -90, RotationAxis::Y); },
         [](const Node& n) { EXPECT_NEAR(n.getRotationY(), -45, 1e-3); EXPECT_FLOAT_EQ(n.getRotation(), 0); },
         [](const Node& n) { EXPECT_NEAR(n.getRotationY(), -90, 1e-3); }},
        {"OrbitTurn", [](Node&) {}, [] { return OrbitTurn::create(1, 90, -90); },
         [](const Node& n) { EXPECT_NEAR(n.getRotationY(), 45, 1e-3); },
         [](const Node& n) { EXPECT_NEAR(n.getRotationY(), 0, 1e-3); EXPECT_FLOAT_EQ(n.getScaleX(), 1); }},
        {"FadeIn from current", [](Node& n) { n.setOpacity(0); }, [] { return FadeIn::create(1); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 128); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 255); }},
        {"FadeOut", [](Node& n) { n.setOpacity(200); }, [] { return FadeOut::create(1); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 100); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 0); }},
        {"FadeTo", [](Node& n) { n.setOpacity(0); }, [] { return FadeTo::create(1, 192); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 96); },
         [](const Node& n) { EXPECT_EQ(n.getOpacity(), 192); }},
        {"TintTo", [](Node&) {}, [] { return TintTo::create(1, 127, 127, 127); },
         [](const Node& n) { EXPECT_EQ(n.getColor(), (Color3B{191, 191, 191})); },
         [](const Node& n) { EXPECT_EQ(n.getColor(), (Color3B{127, 127, 127})); }},
        {"Hide then Show", [](Node&) {},
         [] { return Sequence::create({Hide::create(), DelayTime::create(1), Show::create()}); },
         [](const Node& n) { EXPECT_FALSE(n.isVisible()); }, [](const Node& n) { EXPECT_TRUE(n.isVisible()); }},
        {"Place", [](Node&) {}, [] { return Sequence::create({DelayTime::create(0.75), Place::create({7, 8})}); },
         [](const Node& n) { expectNear(n.getPosition(), Vec2()); },
         [](const Node& n) { expectNear(n.getPosition(), Vec2(7, 8)); }},
        {"ProgressTo", [](Node& n) { static_cast<Bar&>(n).percentage = 100; }, [] { return ProgressTo::create(1, 0); },
         [](const Node& n) { EXPECT_FLOAT_EQ(static_cast<const Bar&>(n).percentage, 50); },
         [](const Node& n) { EXPECT_FLOAT_EQ(static_cast<const Bar&>(n).percentage, 0); }},
        {"ProgressFromTo", [](Node&) {}, [] { return ProgressFromTo::create(1, 20, 60); },
         [](const Node& n) { EXPECT_FLOAT_EQ(static_cast<const Bar&>(n).percentage, 40); },
         [](const Node& n) { EXPECT_FLOAT_EQ(static_cast<const Bar&>(n).percentage, 60); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The set-up is run again for each case, so that a case does not start from what the last
        // one left behind. The scene has to be used after this call.
        SetUp();
        auto node = makeRef<Bar>();
        scene->addChild(node);
        c.prepare(*node);
        node->runAction(c.make());
        // Half a second passes in steps of 0.05 s, so the halfway state is reached through ten
        // updates and not in one jump.
        director().advance(0.5, 0.05f);
        c.halfway(*node);
        director().advance(0.5, 0.05f);
        c.end(*node);
        // An action that has reached its end must also leave the node, or it would go on holding
        // it.
        EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    }
}

TEST_F(ActionKinds, CloneRunsIndependentlyOnAnotherNode) {
    // The prepared sequence is never run itself. It serves as a pattern, and each node gets its
    // own clone with its own clock.
    auto prepared = Sequence::create({MoveBy::create(0.5, {10, 0}), FadeOut::create(0.5)});
    prepared->setTag(7);
    auto a = Node::create();
    auto b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    a->runAction(prepared->clone());
    director().advance(0.5);
    // The second clone starts half a second after the first. At 1 s the first node has moved and
    // faded, while the second has moved to 10 but is still at opacity 255. Shared progress would
    // give both the same state.
    b->runAction(prepared->clone());
    EXPECT_NE(b->getActionByTag(7), nullptr) << "the tag comes along";
    director().advance(0.5);
    EXPECT_FLOAT_EQ(a->getPositionX(), 10);
    EXPECT_EQ(a->getOpacity(), 0);
    EXPECT_FLOAT_EQ(b->getPositionX(), 10);
    EXPECT_EQ(b->getOpacity(), 255);
    // The same object cannot run on two nodes at once.
    auto once = MoveBy::create(1, {1, 0});
    a->runAction(once);
    // The second node may still have its own sequence running, so the count is compared before and
    // after, not with zero.
    const int onB = b->getNumberOfRunningActions();
    b->runAction(once);
    // Starting an action that already runs elsewhere has no effect: it keeps its first target and
    // the other node gains nothing.
    EXPECT_EQ(once->getTarget(), a.get());
    EXPECT_EQ(b->getNumberOfRunningActions(), onB);
}

TEST_F(ActionKinds, BlinkTogglesTheGivenNumberOfTimesAndEndsAsItWas) {
    auto node = Node::create();
    scene->addChild(node);
    node->runAction(Blink::create(1, 2));
    int changes = 0;
    // A new node is visible, so the first change counted is the first hiding.
    bool last = true;
    // The blink lasts 60 frames. The ten extra frames would show a change that came after its end.
    for (int i = 0; i < 70; ++i) {
        frames(1);
        if (node->isVisible() != last) ++changes;
        last = node->isVisible();
    }
    EXPECT_EQ(changes, 4) << "hidden, shown, hidden, shown";
    EXPECT_TRUE(node->isVisible());
    // The second blink starts on a hidden node, so going back to how it was means hidden, and
    // merely showing the node at the end would fail.
    node->setVisible(false);
    node->runAction(Blink::create(1, 3));
    // 20 frames are a third of a second, so the blink is cut off well before its end.
    frames(20);
    node->stopAllActions();
    EXPECT_FALSE(node->isVisible()) << "stopped early: back to how it was";
}

// A paused node holds its actions where they are: those it had, those started while it is
// paused (even on a node that had none yet), and those started after its last action
// ended. Resuming carries on from there; a clean-up ends the pause with the actions.
TEST_F(ActionKinds, PausedNodeHoldsEveryActionUntilResumed) {
    auto node = Node::create();
    scene->addChild(node);
    node->pause();
    node->runAction(MoveBy::create(1.0, {60, 0}));
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0) << "started while paused";
    node->resume();
    frames(30);
    // Only the 30 frames after resuming count: half of the 1 s move gives half of the 60 units.
    // The 30 paused frames before must not be made up for in a jump.
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    node->pause();
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    node->resume();
    frames(30);
    // The move ends after 60 frames of running time in all, however long the pauses were.
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);

    node->pause();  // no action left: the next one still waits
    node->runAction(FadeOut::create(0.5));
    frames(30);
    EXPECT_EQ(node->getOpacity(), 255);
    node->cleanup();
    // The clean-up also dropped the fade that was waiting, so a new one is started to show that
    // the node is no longer paused.
    node->runAction(FadeOut::create(0.5));
    frames(30);
    EXPECT_EQ(node->getOpacity(), 0) << "the clean-up ended the pause";
}

TEST_F(ActionKinds, StopByTagAndStopOneOfSeveralIndependentActions) {
    auto timer = Node::create();
    scene->addChild(timer);
    // This name hides the fixture's frames() helper in this test, so time is moved on through the
    // director below.
    auto frames = RepeatForever::create(DelayTime::create(0.1));
    frames->setTag(1);
    timer->runAction(frames);
    // The returned pointer is kept because this action has no tag and can only be stopped by
    // identity.
    auto shake = timer->runAction(RepeatForever::create(MoveBy::create(0.05, {3, 0})));
    EXPECT_EQ(timer->getNumberOfRunningActions(), 2);
    timer->stopActionByTag(1);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 1);
    director().advance(0.1);
    // Two rounds of 0.05 s move the node by 3 each. The untagged action therefore went on at full
    // speed after the tagged one was stopped.
    EXPECT_NEAR(timer->getPositionX(), 6, 1e-3);
    timer->stopAction(shake);
    EXPECT_EQ(timer->getNumberOfRunningActions(), 0);
}

TEST_F(ActionKinds, EasingsStartAtZeroEndAtOneAndNest) {
    // The curves share the shape of one float in and one float out. The ones with a rate are
    // wrapped to fix that rate, and elasticOut is wrapped so that it is called with the time
    // alone.
    const std::vector<std::pair<std::string, std::function<float(float)>>> curves = {
        {"backOut", easing::backOut},
        {"bounceOut", easing::bounceOut},
        {"bounceInOut", easing::bounceInOut},
        {"sineIn", easing::sineIn},
        {"sineOut", easing::sineOut},
        {"sineInOut", easing::sineInOut},
        {"expIn", easing::exponentialIn},
        {"expOut", easing::exponentialOut},
        {"in 0.25", [](float t) { return easing::in(t, 0.25f); }},
        {"out 0.4", [](float t) { return easing::out(t, 0.4f); }},
        {"elasticOut", [](float t) { return easing::elasticOut(t); }},
    };
    for (const auto& [name, f] : curves) {
        // The tolerance of 0.002 accepts curves that come very close to their ends without meeting
        // them exactly.
        EXPECT_NEAR(f(0), 0, 2e-3) << name;
        EXPECT_NEAR(f(1), 1, 2e-3) << name;
    }
    // A value above 1 is intended here, so code that uses an eased time must not assume that it
    // stays between 0 and 1.
    EXPECT_GT(easing::backOut(0.7f), 1.0f) << "back-out overshoots";
    // At half time the out curve is ahead of a steady pace and the in curve is behind it.
    EXPECT_GT(easing::sineOut(0.5f), 0.5f);
    EXPECT_LT(easing::sineIn(0.5f), 0.5f);
    EXPECT_NEAR(easing::sineInOut(0.5f), 0.5f, 1e-6);

    // The log-in popup grows with back-out applied twice; it ends exactly on its scale.
    auto popup = Node::create();
    popup->setScale(0);
    scene->addChild(popup);
    popup->runAction(EaseBackOut(EaseBackOut(ScaleTo::create(0.75, 1))));
    bool overshot = false;
    // 45 frames are the whole 0.75 s. The scale is looked at in each frame because the overshoot
    // lies in the middle and has gone by the end.
    for (int i = 0; i < 45; ++i) {
        frames(1);
        overshot = overshot || popup->getScale() > 1.0f;
    }
    EXPECT_TRUE(overshot);
    // The end value is checked closely, since a popup left at a slightly wrong scale would stay
    // that way.
    EXPECT_FLOAT_EQ(popup->getScale(), 1);
    EXPECT_EQ(popup->getNumberOfRunningActions(), 0);
}

TEST_F(ActionKinds, AnimateShowsFramesOnTimeAndRestoresOrKeepsTheLastFrame) {
    // The frames have no texture, as only their identity and order are compared.
    std::vector<RefPtr<SpriteFrame>> frames6;
    for (int i = 0; i < 6; ++i)
        frames6.push_back(SpriteFrame::create(nullptr, Rect(0, 0, 10, 10), false, {}, {10, 10}));
    auto original = SpriteFrame::create(nullptr, Rect(0, 0, 4, 4), false, {}, {4, 4});

    auto animation = Animation::create(frames6, 0.1f);
    auto sink = makeRef<FrameSink>();
    sink->setDisplayFrame(original);
    // Setting the original frame was recorded as well, so the list is cleared to leave only what
    // the animation shows.
    sink->shown.clear();
    scene->addChild(sink);
    int doneAt = -1, frame = 0;
    auto animate = Animate::create(animation);
    EXPECT_NEAR(animate->getDuration(), 0.6, 1e-6) << "the heart cover waits duration + 0.2 s";
    sink->runAction(Sequence::create({animate, CallFunc::create([&] { doneAt = frame; })}));
    std::vector<int> changes;
    // The loop counts in the outer variable, because the callback reads it to note the frame in
    // which it ran.
    for (frame = 1; frame <= 40; ++frame) {
        const size_t before = sink->shown.size();
        director().step(kFrame);
        if (sink->shown.size() != before) changes.push_back(frame);
    }
    // The first picture appears with the first update. After that one picture lasts 0.1 s or 6
    // frames, so picture 2 comes at frame 12 and picture 5 at frame 30.
    EXPECT_EQ(changes, (std::vector<int>{1, 6, 12, 18, 24, 30})) << "frame i from i * 0.1 s on";
    // The last picture also gets its full 0.1 s, so the callback waits until 0.6 s, which is frame
    // 36.
    EXPECT_EQ(doneAt, 36);
    ASSERT_EQ(sink->shown.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(sink->shown[i], frames6[i].get());
    EXPECT_EQ(sink->current.get(), frames6[5].get()) << "the last frame stays";

    // Restoring, looping twice, shared by two nodes through clones.
    auto looping = Animation::create(frames6, 0.1f, 2);
    looping->setRestoreOriginalFrame(true);
    auto other = makeRef<FrameSink>();
    other->setDisplayFrame(original);
    scene->addChild(other);
    // The first animation left its last picture on the node, so the original is put back for the
    // restore to have something to return to.
    sink->setDisplayFrame(original);
    sink->shown.clear();
    other->shown.clear();
    auto shared = Animate::create(looping);
    sink->runAction(shared->clone());
    other->runAction(shared->clone());
    // 1.3 s goes just past the end at 1.2 s, so that the restoring step is included.
    director().advance(1.3);
    EXPECT_EQ(sink->shown.size(), 13u) << "12 frames, then the original again";
    EXPECT_EQ(sink->current.get(), original.get());
    EXPECT_EQ(other->current.get(), original.get());
    EXPECT_EQ(other->shown.size(), 13u);
}

TEST_F(ActionKinds, TurnTimerSequencesRunTogetherAndTimeOutAtElevenPointSevenSeconds) {
    std::vector<RefPtr<SpriteFrame>> timerFrames;
    for (int i = 0; i < 13; ++i)
        timerFrames.push_back(SpriteFrame::create(nullptr, Rect(0, 0, 8, 8), false, {}, {8, 8}));
    // The first seven pictures change quickly, 7 x 0.1 s = 0.7 s, and the other six slowly, 6 x 1
    // s = 6 s. With the 5 s wait this gives the time-out at 11.7 s.
    auto fast = Animation::create({timerFrames.begin(), timerFrames.begin() + 7}, 0.1f);
    auto slow = Animation::create({timerFrames.begin() + 7, timerFrames.end()}, 1.0f);
    // The reverse range skips the last six pictures and runs from picture 6 down to picture 0,
    // again 0.7 s.
    auto back = Animation::create({timerFrames.rbegin() + 6, timerFrames.rend()}, 0.1f);

    auto timer = makeRef<FrameSink>();
    scene->addChild(timer, 204);
    int frame = 0, timeoutAt = -1, soundAt = -1, shakeEndAt = -1, hiddenAgainAt = -1;
    // Two sequences run on one node and do not wait for each other. This one shows the pictures,
    // the second plays the sound mark and the shake, and they have to meet at the time-out.
    timer->runAction(
        Sequence::create({Hide::create(), DelayTime::create(5), Show::create(), Animate::create(fast),
                          Animate::create(slow), CallFunc::create([&] { timeoutAt = frame; }), Animate::create(back),
                          Hide::create(), CallFunc::create([&] { hiddenAgainAt = frame; })}));
    std::vector<ActionPtr> round;
    // Each push is undone by its opposite, so a round brings the node back to where it was. Eight
    // moves of 0.05 s take 0.4 s, and ten rounds take 4 s.
    for (float px : {3.0f, 5.0f, 10.0f, 15.0f}) {
        round.push_back(MoveBy::create(0.05, {px, 0}));
        round.push_back(MoveBy::create(0.05, {-px, 0}));
    }
    timer->runAction(
        Sequence::create({DelayTime::create(5.7), CallFunc::create([&] { soundAt = frame; }), DelayTime::create(2),
                          Repeat::create(Sequence::create(round), 10), CallFunc::create([&] { shakeEndAt = frame; })}));
    bool visibleBefore5 = false;
    // 800 frames go beyond the last event at frame 744, so a late or repeated callback would
    // change the recorded numbers.
    for (frame = 1; frame <= 800; ++frame) {
        director().step(kFrame);
        if (frame < 300) visibleBefore5 = visibleBefore5 || timer->isVisible();
        if (frame == 300) { EXPECT_TRUE(timer->isVisible()) << "shown at 5 s"; }
    }
    EXPECT_FALSE(visibleBefore5) << "hidden nodes still run their actions";
    // 5 s + 0.7 s = 5.7 s is frame 342, the moment when the slow pictures begin.
    EXPECT_EQ(soundAt, 342);
    EXPECT_EQ(timeoutAt, 702);
    // 5.7 s + 2 s + 4 s of shaking = 11.7 s, the same frame as the time-out reached through the
    // other sequence.
    EXPECT_EQ(shakeEndAt, 702);
    // The backward run adds 0.7 s to 11.7 s, which gives 12.4 s or frame 744.
    EXPECT_EQ(hiddenAgainAt, 744);
    EXPECT_FALSE(timer->isVisible());
    EXPECT_NEAR(timer->getPositionX(), 0, 1e-3);
    // 7 + 6 + 7 pictures are shown. Index 12 is therefore the last slow one, and index 19 ends the
    // backward run on picture 0.
    ASSERT_EQ(timer->shown.size(), 20u);
    EXPECT_EQ(timer->shown[12], timerFrames[12].get());
    EXPECT_EQ(timer->shown[19], timerFrames[0].get());
}

TEST_F(ActionKinds, AnimationFromUnknownFrameNamesKeepsItsLength) {
    // Names that are not found still take up their time slots. Dropping them would shorten the
    // animation and make whatever follows it in a sequence run too early.
    auto animation = Animation::createWithFrameNames({"no_such_frame00", "no_such_frame01", "no_such_frame02"}, 0.1f);
    EXPECT_EQ(animation->getFrameCount(), 3u);
    EXPECT_NEAR(animation->getDuration(), 0.3, 1e-6);
    auto sink = makeRef<FrameSink>();
    scene->addChild(sink);
    int done = 0;
    sink->runAction(Sequence::create({Animate::create(animation), CallFunc::create([&] { ++done; })}));
    // 3 x 0.1 s are 18 frames, so the callback must be absent after 17 and present after one more.
    frames(17);
    EXPECT_EQ(done, 0);
    frames(1);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(sink->shown.empty()) << "missing art shows nothing new";

    AnimationCache::instance().addAnimation(animation, "heart_use");
    // The cache returns the same object and not a copy. The test still holds its own reference, so
    // removing the entry only ends the lookup by name.
    EXPECT_EQ(AnimationCache::instance().getAnimation("heart_use"), animation.get());
    AnimationCache::instance().removeAnimation("heart_use");
    EXPECT_EQ(AnimationCache::instance().getAnimation("heart_use"), nullptr);
}

}  // namespace
}  // namespace mp::test
