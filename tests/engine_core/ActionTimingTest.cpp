// When actions act: the toast's fade-in / stay / fade-out, call-function order inside
// sequences, carry-over of a long frame, and sequences that end in an endless action.
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using ActionTiming = EngineFixture;

// Both fades take 0.25 s, so the stay is the rest: 2.5 s for a toast of 3 s, nothing for 0.5 s,
// and -0.2 s for 0.3 s, which counts as no stay. The fade-in starts from the current opacity, so
// callers set the node to 0 first. RemoveSelf has to be last, as it takes the node away along with
// its actions.
RefPtr<Action> toastSequence(float seconds) {
    return Sequence::create(
        {FadeIn::create(0.25), DelayTime::create(seconds - 0.5), FadeOut::create(0.25), RemoveSelf::create()});
}

TEST_F(ActionTiming, ThreeSecondToastIsFullyVisibleFromQuarterSecondToTwoPointSevenFiveAndGoneAtThree) {
    auto box = Node::create();
    auto label = Node::create();
    box->setOpacity(0);
    label->setOpacity(0);
    box->addChild(label);
    scene->addChild(box, 128);
    box->runAction(toastSequence(3.0f));
    // The label gets a fade of its own with the same times. It has no RemoveSelf, because it goes
    // when its box does.
    label->runAction(Sequence::create({FadeIn::create(0.25), DelayTime::create(2.5), FadeOut::create(0.25)}));
    // The weak reference does not keep the box alive, so it can tell whether the box was destroyed
    // after its removal.
    WeakRef<Node> weakBox(box.get());
    box = nullptr;  // the scene owns it now, as with a real toast

    // There is one slot more than there are frames, so that the index is the frame number. The
    // value -1 marks a frame in which the box was already gone.
    std::vector<int> boxOpacity(181, -1), labelOpacity(181, -1);
    std::vector<bool> attached(181, false);
    for (size_t f = 1; f <= 180; ++f) {
        frames(1);
        attached[f] = weakBox.alive() && weakBox->getParent() == scene.get();
        if (weakBox.alive()) boxOpacity[f] = weakBox->getOpacity();
        // The test still owns the label, so it can be read even in the frame that destroys the
        // box.
        labelOpacity[f] = label->getOpacity();
    }
    EXPECT_GT(boxOpacity[1], 0);
    // Frame 15 is 0.25 s. Before it each frame must be brighter than the last, which rules out a
    // sudden jump to full opacity.
    for (size_t f = 2; f < 15; ++f) {
        EXPECT_GT(boxOpacity[f], boxOpacity[f - 1]) << "frame " << f;
        EXPECT_LT(boxOpacity[f], 255) << "still fading in at frame " << f;
    }
    // Frames 15 and 165 are 0.25 s and 2.75 s, and both ends of the stay are included at full
    // opacity.
    for (size_t f = 15; f <= 165; ++f) {
        EXPECT_EQ(boxOpacity[f], 255) << "frame " << f << " (" << static_cast<double>(f) / 60.0 << " s)";
        EXPECT_EQ(labelOpacity[f], 255) << "frame " << f;
    }
    for (size_t f = 166; f < 180; ++f) {
        EXPECT_TRUE(attached[f]) << "frame " << f;
        EXPECT_LT(boxOpacity[f], 255) << "fading out at frame " << f;
        EXPECT_GT(boxOpacity[f], 0) << "frame " << f;
    }
    EXPECT_FALSE(attached[180]) << "the toast removes itself at exactly 3 s";
    EXPECT_FALSE(weakBox.alive()) << "removed with clean-up and owned by nobody: destroyed";
    EXPECT_GT(labelOpacity[179], 0);
    EXPECT_EQ(label->getParent(), nullptr);
    EXPECT_EQ(label->getNumberOfRunningActions(), 0) << "its fade stopped with the box's clean-up";
    // The total over all nodes is zero, so the removed box left no action behind in the manager.
    EXPECT_EQ(director().getActionManager().totalRunningActions(), 0);
}

TEST_F(ActionTiming, HalfSecondToastOnlyFadesInAndOut) {
    auto box = Node::create();
    box->setOpacity(0);
    scene->addChild(box);
    box->runAction(toastSequence(0.5f));
    frames(15);
    EXPECT_EQ(box->getOpacity(), 255);
    // The fade-in ends on frame 15 and the fade-out is already visible on frame 16, so the stay of
    // zero takes no frame of its own.
    frames(1);
    EXPECT_LT(box->getOpacity(), 255) << "no stay: the fade-out starts right away";
    frames(14);
    // The test still owns this box, so its removal shows in the missing parent and not in its
    // destruction.
    EXPECT_EQ(box->getParent(), nullptr);
}

// A toast asked for less than its two fades: the stay would be negative and counts as no
// stay at all; the toast still fades in and out fully and is gone after 0.5 s.
TEST_F(ActionTiming, ToastShorterThanItsFadesHasNoStayAndLastsHalfASecond) {
    auto box = Node::create();
    box->setOpacity(0);
    scene->addChild(box);
    WeakRef<Node> weakBox(box.get());
    box->runAction(toastSequence(0.3f));
    box = nullptr;
    frames(15);
    ASSERT_TRUE(weakBox.alive());
    EXPECT_EQ(weakBox->getOpacity(), 255);
    // Together with the 15 frames before, this is frame 29, the last one before the end. If the
    // negative stay shortened the whole, the box would be gone by now.
    frames(14);
    ASSERT_TRUE(weakBox.alive()) << "still fading out just before 0.5 s";
    EXPECT_GT(weakBox->getOpacity(), 0);
    frames(1);
    EXPECT_FALSE(weakBox.alive()) << "removed at 0.5 s, not earlier";
}

// Actions and timers start at once, whether or not the node is in the running scene: a
// popup built ahead and kept off the scene (or the root scene before it runs) is already
// moving and counting when it is added, and adding it does not restart anything.
TEST_F(ActionTiming, NodesOutsideTheRunningSceneRunTheirActionsAndTimersAtOnce) {
    auto popup = Node::create();
    int ticks = 0;
    popup->schedule(
        "tick", [&](float) { ++ticks; }, 0.5f);
    popup->runAction(MoveBy::create(1.0, {60, 0}));
    frames(30);
    // The popup is not part of the running scene, yet its timer and move have both advanced by
    // half a second.
    EXPECT_FALSE(popup->isRunning());
    EXPECT_EQ(ticks, 1);
    EXPECT_NEAR(popup->getPositionX(), 30, 1e-3);
    scene->addChild(popup);
    frames(30);
    EXPECT_EQ(ticks, 2);
    // 30 frames outside and 30 inside the scene add up to the whole 1 s move. A restart on adding
    // would leave it only halfway through its second run.
    EXPECT_FLOAT_EQ(popup->getPositionX(), 60);
    EXPECT_EQ(popup->getNumberOfRunningActions(), 0);
}

TEST_F(ActionTiming, CallFuncAfterAnActionRunsInTheFrameTheActionEnds) {
    auto node = Node::create();
    scene->addChild(node);
    std::vector<std::string> events;
    int frame = 0;
    // The text is copied into the callback because the callback runs long after this call has
    // returned. The list and the frame counter are taken by reference, so the callback notes the
    // frame in which it really runs.
    auto note = [&](const std::string& what) {
        return CallFunc::create([&events, &frame, what] { events.push_back(what + "@" + std::to_string(frame)); });
    };
    node->runAction(Sequence::create({note("first"), MoveTo::create(0.1, {30, 40}), CallFunc::create([&] {
                                          // The move is complete when the callback runs.
                                          events.push_back("moved=" + std::to_string(int(node->getPositionX())) + "," +
                                                           std::to_string(int(node->getPositionY())));
                                      }),
                                      note("a"), DelayTime::create(0.05), note("b"), note("c")}));
    EXPECT_TRUE(events.empty()) << "nothing runs inside runAction";
    for (frame = 1; frame <= 12; ++frame) director().step(kFrame);
    // The opening callback takes no time, so the move gets all of frame 1 and ends on frame 6,
    // which is 0.1 s. The position is noted before a in that same frame. The delay of 0.05 s adds
    // three frames, and b and c then run together in the order given.
    const std::vector<std::string> expected{"first@1", "moved=30,40", "a@6", "b@9", "c@9"};
    EXPECT_EQ(events, expected);
}

TEST_F(ActionTiming, LongFrameCarriesTheRemainderThroughSeveralItemsInOrder) {
    struct Case {
        float dt;
        int frames;
        float expectScaleAfter;  // after frames * dt seconds
    };
    // Items: fade 0.25, call, move 0.5, call, scale 1 -> 3 over 1 s (ends at 1.75 s).
    const Case cases[] = {{1.0f, 1, 1.5f}, {0.75f, 1, 1.0f}, {2.0f, 1, 3.0f}, {0.3f, 4, 1.9f}};
    for (const Case& c : cases) {
        SetUp();
        auto node = Node::create();
        scene->addChild(node);
        std::vector<std::string> calls;
        node->runAction(Sequence::create(
            {FadeTo::create(0.25, 0),
             CallFunc::create([&] { calls.push_back("faded:" + std::to_string(node->getOpacity())); }),
             MoveBy::create(0.5, {100, 0}),
             CallFunc::create([&] { calls.push_back("moved:" + std::to_string(int(node->getPositionX()))); }),
             ScaleTo::create(1.0, 3.0f)}));
        for (int i = 0; i < c.frames; ++i) director().step(c.dt);
        const std::vector<std::string> expected{"faded:0", "moved:100"};
        // Each callback runs once and sees the finished result of the item before it, even when
        // one frame covers several items.
        EXPECT_EQ(calls, expected) << "dt " << c.dt;
        EXPECT_EQ(node->getOpacity(), 0);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100);
        EXPECT_NEAR(node->getScale(), c.expectScaleAfter, 1e-4) << "dt " << c.dt;
        // Only the 2 s case has passed the end at 1.75 s; in the others the scaling is still
        // running.
        EXPECT_EQ(node->getNumberOfRunningActions(), c.expectScaleAfter == 3.0f ? 0 : 1) << "dt " << c.dt;
    }
}

TEST_F(ActionTiming, SequenceEndingInAnEndlessActionRunsItsHeadOnceThenLoopsTheTail) {
    auto node = Node::create();
    scene->addChild(node);
    int headDone = 0, loops = 0;
    auto loop =
        RepeatForever::create(Sequence::create({MoveBy::create(0.1, {1, 0}), CallFunc::create([&] { ++loops; })}));
    auto seq = Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ++headDone; }), loop});
    ASSERT_TRUE(seq);
    EXPECT_TRUE(seq->isEndless());
    node->runAction(seq);

    frames(29);
    EXPECT_EQ(headDone, 0);
    frames(1);  // 0.5 s
    EXPECT_EQ(headDone, 1);
    // The head uses up the half second exactly, so the tail has begun but has not finished a
    // round.
    EXPECT_EQ(loops, 0);
    frames(30);  // 1.0 s: five rounds of 0.1 s
    EXPECT_EQ(headDone, 1);
    EXPECT_EQ(loops, 5);
    EXPECT_NEAR(node->getPositionX(), 5, 1e-3);
    director().step(1.0f);  // a long frame runs ten whole rounds of the tail
    // One step of 1 s holds ten rounds of 0.1 s, and the callback must run for each of them and
    // not just once per frame. Five rounds before and ten now make 15.
    EXPECT_EQ(loops, 15);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1) << "an endless sequence never ends";
}

TEST_F(ActionTiming, LongFirstFrameReachesTheEndlessTailWithTheLeftover) {
    auto node = Node::create();
    scene->addChild(node);
    int loops = 0;
    node->runAction(Sequence::create(
        {DelayTime::create(0.5),
         RepeatForever::create(Sequence::create({DelayTime::create(0.2), CallFunc::create([&] { ++loops; })}))}));
    // The head and the tail are reached in the same update, so the 0.6 s left over must be handed
    // on to the loop and not lost.
    director().step(1.1f);  // 0.5 head + 0.6 = three rounds of 0.2
    EXPECT_EQ(loops, 3);
}

TEST_F(ActionTiming, EndlessActionOnlyStandsLast) {
    auto forever = RepeatForever::create(DelayTime::create(1));
    // Nothing placed after an endless action could ever start, so no action is built and the
    // result is empty. Spawn, Repeat and the easing refuse it too, so callers have to check what
    // they get back.
    EXPECT_FALSE(Sequence::create({forever, DelayTime::create(1)}));
    EXPECT_FALSE(Spawn::create({forever, DelayTime::create(1)}));
    EXPECT_FALSE(Repeat::create(forever, 2));
    EXPECT_FALSE(EaseSineOut(forever));
}

TEST_F(ActionTiming, ZeroDelayRunsInTheNextFrameNeverInsideTheCaller) {
    auto node = Node::create();
    scene->addChild(node);
    int ran = 0;
    node->runAction(Sequence::create({DelayTime::create(0), CallFunc::create([&] { ++ran; })}));
    // The callback may not run inside runAction, as the caller may not have finished its own work
    // yet.
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 1);
}

TEST_F(ActionTiming, ActionStartedDuringAFrameFirstAdvancesInTheNextFrame) {
    auto node = Node::create();
    scene->addChild(node);
    int ran = 0;
    // Started by a CallFunc during the action pass, and by a timer before it.
    node->runAction(CallFunc::create([&] { node->runAction(CallFunc::create([&] { ran += 10; })); }));
    // The two callbacks add 10 and 1, so the sum tells which of them ran. Neither may run in the
    // frame that started it, not even the one started by the timer ahead of the action pass, and
    // both run in the next frame.
    node->scheduleOnce(
        "start", [&](float) { node->runAction(CallFunc::create([&] { ran += 1; })); }, 0);
    frames(1);
    EXPECT_EQ(ran, 0);
    frames(1);
    EXPECT_EQ(ran, 11);
}

TEST_F(ActionTiming, SpawnLastsAsLongAsItsLongestPart) {
    auto node = Node::create();
    scene->addChild(node);
    int landed = -1, done = -1, frame = 0;
    // The first part takes 0.1 s and the second 0.1 + 0.25 + 0.05 = 0.4 s. The callback inside the
    // first part runs at its own end on frame 6, while the one after the spawn waits for frame 24.
    node->runAction(Sequence::create(
        {Spawn::create(
             {Sequence::create({MoveTo::create(0.1, {10, 0}), CallFunc::create([&] { landed = frame; })}),
              Sequence::create({ScaleTo::create(0.1, 2), DelayTime::create(0.25), ScaleTo::create(0.05, 1)})}),
         CallFunc::create([&] { done = frame; })}));
    for (frame = 1; frame <= 30; ++frame) director().step(kFrame);
    EXPECT_EQ(landed, 6) << "the move's own end, 0.1 s";
    EXPECT_EQ(done, 24) << "the spawn ends with its longest part, 0.4 s";
    EXPECT_FLOAT_EQ(node->getScale(), 1);
}

TEST_F(ActionTiming, RepeatRunsBackToBackAndEndsExactly) {
    auto node = Node::create();
    scene->addChild(node);
    int rounds = 0, after = -1, frame = 0;
    // The shake of the turn timer: 10 rounds of right / left at 0.05 s each way.
    node->runAction(
        Sequence::create({Repeat::create(Sequence::create({MoveBy::create(0.05, {3, 0}), MoveBy::create(0.05, {-3, 0}),
                                                           CallFunc::create([&] { ++rounds; })}),
                                         10),
                          CallFunc::create([&] { after = frame; })}));
    // Ten rounds of 0.1 s end on frame 60. The ten frames after that would reveal an eleventh
    // round.
    for (frame = 1; frame <= 70; ++frame) director().step(kFrame);
    EXPECT_EQ(rounds, 10);
    EXPECT_EQ(after, 60);
    // Each round moves by 3 and back, so the node has to end where it began, without drift from
    // the places where rounds meet.
    EXPECT_NEAR(node->getPositionX(), 0, 1e-4);
}

}  // namespace
}  // namespace mp::test
