// Removal while actions and timers are pending: nothing runs on a node after it was
// removed with clean-up, even when the removal happens in the middle of a pass, and
// nothing leaks.
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

using Removal = EngineFixture;

// Counts its deaths so that tests can see it was freed.
struct Tracked : Node {
    // The counter is borrowed and may be shared by several nodes, so it must outlive all of them.
    explicit Tracked(int* deaths) : deaths_(deaths) {}
    ~Tracked() override { ++*deaths_; }
    int* deaths_;
};

// Gives the screen and its child an action and a timer each, and the screen a per-frame update as
// well, so removal has to clear every kind of pending work across a subtree.
TEST_F(Removal, RemovedWithCleanupWhileActionAndTimerPendNothingRunsAndItIsFreed) {
    int deaths = 0, ran = 0;
    auto screen = makeRef<Tracked>(&deaths);
    auto child = makeRef<Tracked>(&deaths);
    screen->addChild(child);
    scene->addChild(screen);
    screen->runAction(Sequence::create({DelayTime::create(1.0), CallFunc::create([&] { ++ran; })}));
    child->runAction(Sequence::create({DelayTime::create(1.0), CallFunc::create([&] { ++ran; })}));
    screen->scheduleOnce(
        "retry", [&](float) { ++ran; }, 1.0f);
    child->schedule(
        "tick", [&](float) { ++ran; }, 0.25f);
    screen->scheduleUpdate();
    // Taken while the strong references still exist. Once those are dropped, the scene's tree owns
    // the screen and the screen owns the child, so a removal can free both.
    WeakRef<Node> weakScreen(screen.get()), weakChild(child.get());
    screen = nullptr;
    child = nullptr;

    frames(10);  // 1/6 s: nothing was due yet
    EXPECT_EQ(ran, 0);
    // The screen is destroyed in the course of this call, and the child with it. From here on the
    // weak references may only be asked whether they are alive.
    weakScreen->removeFromParent();  // with clean-up
    EXPECT_FALSE(weakScreen.alive());
    EXPECT_FALSE(weakChild.alive());
    EXPECT_EQ(deaths, 2);
    // Two seconds, well past the 1 s delays and several periods of the 0.25 s timer, so anything
    // left behind would have shown up in the count.
    frames(120);
    EXPECT_EQ(ran, 0);
    // Zero counts show that the entries are gone, not merely skipped when their turn comes.
    EXPECT_EQ(director().getScheduler().timerCount(), 0u);
    EXPECT_EQ(director().getActionManager().totalRunningActions(), 0);
}

// Both timers and the action fall due at 0.5 s, around frame 30. The killer's timer was scheduled
// first and so runs first, and the victim must then be passed over within that same frame.
TEST_F(Removal, TimerRemovingAnotherNodeMidPassStopsItsLaterTimerAndActionInThatFrame) {
    auto killer = Node::create();
    auto victim = Node::create();
    scene->addChild(killer);
    scene->addChild(victim);
    std::vector<std::string> ran;
    killer->scheduleOnce(
        "swap",
        [&](float) {
            ran.push_back("swap");
            // The test still holds a reference to the victim, so it stays alive after this. Its
            // timer and action stop because of the clean-up, not because the node died.
            victim->removeFromParent(true);
        },
        0.5f);
    victim->scheduleOnce(
        "late", [&](float) { ran.push_back("victim timer"); }, 0.5f);
    victim->runAction(
        Sequence::create({DelayTime::create(0.5), CallFunc::create([&] { ran.push_back("victim action"); })}));
    frames(60);
    EXPECT_EQ(ran, std::vector<std::string>{"swap"});
}

TEST_F(Removal, TimerRemovingItsOwnNodeFreesItAfterTheCallAndItsOtherTimersStop) {
    int deaths = 0;
    auto screen = makeRef<Tracked>(&deaths);
    scene->addChild(screen);
    // The counter is reached through a pointer that has no default, so it must be set before
    // updates are scheduled.
    struct Updater : Node {
        int* updates;
        void update(float) override { ++*updates; }
    };
    int updates = 0, late = 0;
    auto later = makeRef<Updater>();
    later->updates = &updates;
    screen->addChild(later);
    // The callback is stored for the node itself, so it captures a raw pointer. A strong reference
    // in there would make the node keep itself alive, and it could never be freed on its own.
    Tracked* raw = screen.get();
    screen->schedule(
        "timeout",
        [raw, &deaths](float) {
            raw->removeFromParent(true);
            // The node has already left the tree and no reference of the test remains, so the
            // scheduler must be what holds it while its callback is on the stack.
            EXPECT_EQ(deaths, 0) << "kept alive until its callback returns";
        },
        0.5f);
    screen->schedule(
        "late", [&](float) { ++late; }, 0.5f);
    later->scheduleUpdate();
    later = nullptr;
    screen = nullptr;
    // 29 frames are about 0.483 s, just short of the time-out, so the update has run 29 times and
    // nothing has been removed.
    frames(29);
    EXPECT_EQ(updates, 29);
    frames(1);  // the time-out removes the screen in the timer pass
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(late, 0) << "scheduled after the time-out on the same node, in the same frame";
    frames(5);
    // 29 updates plus the one in frame 30, which came before the timer pass of that frame. The
    // five further frames add none.
    EXPECT_EQ(updates, 30) << "the per-frame update ran earlier in that frame, never again";
}

TEST_F(Removal, UpdateRemovingANodeWhoseUpdateComesLaterInThePassSkipsIt) {
    struct Updater : Node {
        std::function<void()> fn;
        // Calling an empty std::function throws, so fn must be set before the update is scheduled.
        void update(float) override { fn(); }
    };
    auto first = makeRef<Updater>();
    auto second = makeRef<Updater>();
    scene->addChild(first);
    scene->addChild(second);
    int secondRan = 0;
    WeakRef<Node> weakSecond(second.get());
    // The weak reference is captured by value. In the first frame it finds the second node and
    // removes it, and in the later frames it gives null and the callback does nothing.
    first->fn = [weakSecond] {
        if (Node* s = weakSecond.get()) s->removeFromParent(true);
    };
    second->fn = [&] { ++secondRan; };
    first->scheduleUpdate();
    second->scheduleUpdate();
    // Leaves the tree as the owner, so the removal in the middle of the update pass really
    // destroys a node that is still waiting for its turn.
    second = nullptr;
    frames(3);
    EXPECT_EQ(secondRan, 0);
    EXPECT_FALSE(weakSecond.alive());
}

// The test keeps references to the card and its sibling, so both outlive the screen. Their actions
// must be stopped by the clean-up running down the subtree.
TEST_F(Removal, CallFuncRemovingItsAncestorStopsTheRestOfTheSequenceAndSiblings) {
    int deaths = 0;
    auto screen = makeRef<Tracked>(&deaths);
    auto card = Node::create();
    auto other = Node::create();
    screen->addChild(card);
    screen->addChild(other);
    scene->addChild(screen);
    std::vector<std::string> ran;
    Node* screenRaw = screen.get();
    // The first three steps take no time and could all run in one pass. Only a check between steps
    // keeps the third from running once the second has removed the screen.
    card->runAction(Sequence::create({CallFunc::create([&] { ran.push_back("before"); }),
                                      CallFunc::create([screenRaw] { screenRaw->removeFromParent(true); }),
                                      CallFunc::create([&] { ran.push_back("after"); }), MoveBy::create(1, {10, 0})}));
    // Started later, stepped later in the same pass: must not run either.
    other->runAction(CallFunc::create([&] { ran.push_back("sibling"); }));
    // With this reference gone, the removal inside the action frees the screen.
    screen = nullptr;
    frames(5);
    EXPECT_EQ(ran, std::vector<std::string>{"before"});
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(director().getActionManager().totalRunningActions(), 0);
}

TEST_F(Removal, RemoveSelfInsideASequenceEndsItAndTheNodeIsGone) {
    int deaths = 0;
    auto popup = makeRef<Tracked>(&deaths);
    scene->addChild(popup);
    int after = 0;
    // The scaling takes 0.1 s, or 6 frames, so 10 frames are enough to reach the removal and the
    // step behind it, had the sequence gone on.
    popup->runAction(
        Sequence::create({ScaleTo::create(0.1, 0), RemoveSelf::create(), CallFunc::create([&] { ++after; })}));
    popup = nullptr;
    frames(10);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(after, 0);
}

TEST_F(Removal, WithoutCleanupActionsAndTimersKeepRunningAfterReparenting) {
    auto card = Node::create();
    auto boardA = Node::create();
    auto boardB = Node::create();
    scene->addChild(boardA);
    scene->addChild(boardB);
    boardA->addChild(card);
    int ticks = 0;
    // Interval 0 fires once per frame, so the ticks count the frames in which the timer was alive.
    card->schedule(
        "tick", [&](float) { ++ticks; }, 0);
    card->runAction(MoveTo::create(0.5, {50, 0}));
    frames(15);
    // Between removal and re-adding the card has no parent, and strong references held here are
    // what keep it alive.
    RefPtr<Node> keep = card;
    // Passing false leaves the actions and timers registered, so the new parent takes over the
    // card with its movement half done.
    card->removeFromParent(false);
    boardB->addChild(card, 10);
    frames(15);
    // 15 frames under each board make 30 ticks and 0.5 s of movement, so the card has just arrived
    // at x 50. A restarted action would be halfway there.
    EXPECT_EQ(ticks, 30);
    EXPECT_FLOAT_EQ(card->getPositionX(), 50);
}

TEST_F(Removal, DestroyedNodeDropsItsActionsAndTimersWithoutCleanup) {
    int ran = 0;
    {
        // The one strong reference ends with this block, before any frame has run. The destructor
        // therefore has to unregister the action and the timer, as no removal ever takes place.
        auto loose = Node::create();  // never added anywhere
        loose->runAction(RepeatForever::create(CallFunc::create([&] { ++ran; })));
        loose->schedule(
            "t", [&](float) { ++ran; }, 0);
    }
    frames(3);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(director().getScheduler().timerCount(), 0u);
    EXPECT_EQ(director().getActionManager().totalRunningActions(), 0);
}

TEST_F(Removal, WeakReferenceTellsAPopupCallbackThatItsScreenIsGone) {
    auto popup = Node::create();
    scene->addChild(popup, 127);
    auto screen = Node::create();
    scene->addChild(screen, 0);
    WeakRef<Node> owner(screen.get());
    int touchedScreen = 0, skipped = 0;
    // The callback holds the screen weakly, so the pending action does not keep it alive. Asking
    // for the pointer at the moment of use gives null once the screen is gone.
    popup->runAction(Sequence::create({DelayTime::create(0.1), CallFunc::create([owner, &touchedScreen, &skipped] {
                                           if (Node* s = owner.get()) {
                                               s->setVisible(false);
                                               ++touchedScreen;
                                           } else {
                                               ++skipped;
                                           }
                                       })}));
    screen->removeFromParent(true);
    // Removal alone would leave the node alive through this reference, and the callback would
    // still find it.
    screen = nullptr;
    frames(10);
    EXPECT_EQ(touchedScreen, 0);
    EXPECT_EQ(skipped, 1) << "the popup outlived the screen and its callback still ran, safely";
}

TEST_F(Removal, RemoveAllChildrenFromInsideAChildsCallbackIsSafe) {
    auto board = Node::create();
    scene->addChild(board);
    std::vector<WeakRef<Node>> kids;
    int ran = 0;
    for (int i = 0; i < 5; ++i) {
        auto c = Node::create();
        board->addChild(c);
        kids.emplace_back(c.get());
        // The raw board pointer is copied in, so the child's action does not own its own parent.
        // The first callback removes the child it belongs to as well as four siblings whose
        // actions are due in the same pass.
        c->runAction(CallFunc::create([&, b = board.get()] {
            ++ran;
            b->removeAllChildren(true);
        }));
    }
    frames(2);
    EXPECT_EQ(ran, 1) << "the first callback empties the board; the others never run";
    EXPECT_EQ(board->getChildrenCount(), 0u);
    // The child whose callback was running is freed too, once the pass is over.
    for (auto& k : kids) EXPECT_FALSE(k.alive());
}

}  // namespace
}  // namespace mp::test
