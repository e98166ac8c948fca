// Many nodes whose actions and timers add, remove, re-parent and stop one another at random
// (a fixed seed): no callback ever runs for a node after it was removed with clean-up, and
// when the scene is emptied everything is freed and nothing stays scheduled.
#include <random>
#include <set>
#include <vector>

#include "engine/actions/Actions.h"
#include "tests/engine_core/EngineFixture.h"

namespace mp::test {
namespace {

// Grows a tree of nodes whose actions and timers call act(), which makes a random change to that
// same tree, possibly to the very node whose callback is running. The callbacks carry an id
// instead of the node, and heard() compares it with the ids markSubtree() recorded before a
// removal. The list of nodes holds weak references only, so the test itself keeps no node alive
// when the end state is checked.
struct Churn : EngineFixture {
    struct Tracked : Node {
        int id = 0;
    };

    std::mt19937 rng{20261223};
    std::vector<WeakRef<Tracked>> all;
    std::set<int> cleanedUp;
    int violations = 0, callbacks = 0, nextId = 0;

    // Both ends are inclusive, so n must be at least 1; randomLive() tests for an empty list
    // before it draws.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    float seconds(float max) { return std::uniform_real_distribution<float>(0, max)(rng); }

    // Null is a normal result, after eight misses or with an empty list, and callers check for it.
    // A node that is still referenced but has no parent counts as a miss.
    Tracked* randomLive() {
        for (int tries = 0; tries < 8 && !all.empty(); ++tries) {
            Tracked* n = all[static_cast<size_t>(pick(static_cast<int>(all.size())))].get();
            if (n && n->getParent()) return n;
        }
        return nullptr;
    }

    // Has to run before the removal, which may free the nodes and leave nothing to walk. Ids are
    // not reused, so a recorded id can't later match a new node.
    void markSubtree(Node* n) {
        if (auto* t = dynamic_cast<Tracked*>(n)) cleanedUp.insert(t->id);
        for (const auto& c : n->getChildren()) markSubtree(c);
    }

    void heard(int id) {
        ++callbacks;
        if (cleanedUp.count(id)) ++violations;
    }

    void spawn(Node* parent) {
        auto n = makeRef<Tracked>();
        n->id = nextId++;
        parent->addChild(n, pick(5) - 2);
        all.emplace_back(n.get());
        const int id = n->id;
        n->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(seconds(0.1f)), CallFuncN::create([this, id](Node*) {
                                  heard(id);
                                  act();
                              })})));
        n->runAction(Sequence::create({MoveBy::create(seconds(0.5f), {1, 1}), CallFunc::create([this, id] {
                                           heard(id);
                                           act();
                                       })}));
        // A strong reference captured in the node's own timer would form a cycle and keep the node
        // alive.
        WeakRef<Tracked> self(n.get());
        n->schedule(
            "tick",
            [this, id](float) {
                heard(id);
                act();
            },
            seconds(0.2f));
        n->scheduleOnce(
            "once",
            [this, id, self](float) {
                heard(id);
                // Schedules the same key again from inside its own callback, while the first
                // "once" is still being delivered.
                if (Tracked* s = self.get())
                    s->scheduleOnce(
                        "once", [this, id](float) { heard(id); }, 0);
            },
            seconds(0.3f));
    }

    void act() {
        // Values 8 to 19 do nothing, so 60% of calls leave the tree alone.
        switch (pick(20)) {
            case 0:
            case 1: {  // remove with clean-up
                if (Tracked* victim = randomLive()) {
                    markSubtree(victim);
                    victim->removeFromParent(true);
                }
                break;
            }
            case 2:
            case 3: {  // grow
                // Entries are never erased, so this limits the nodes ever spawned, not those alive
                // now.
                if (all.size() < 400) {
                    Tracked* parent = randomLive();
                    spawn(parent ? static_cast<Node*>(parent) : scene.get());
                }
                break;
            }
            case 4:
                if (Tracked* n = randomLive()) n->stopAllActions();
                break;
            case 5:
                if (Tracked* n = randomLive()) n->unschedule("tick");
                break;
            case 6: {  // move to another parent without clean-up
                Tracked* n = randomLive();
                Tracked* to = randomLive();
                if (!n || !to || n == to) break;
                for (Node* p = to; p; p = p->getParent()) {
                    // A break here would leave only the loop and go on to attach n below its own
                    // descendant.
                    if (p == n) return;  // would make a cycle
                }
                // The parent may hold the last reference, so this one carries n across the gap
                // between the two parents.
                RefPtr<Node> keep(n);
                n->removeFromParent(false);
                to->addChild(n, pick(3));
                break;
            }
            case 7:
                if (Tracked* n = randomLive()) n->setVisible(!n->isVisible());
                break;
            default: break;
        }
    }
};

TEST_F(Churn, NothingRunsForANodeAfterItsCleanUpAndEverythingIsFreedAtTheEnd) {
    for (int i = 0; i < 60; ++i) {
        // Indices 0, 3, 6 and so on go directly under the scene, which gives 20 top-level nodes
        // out of 60.
        Tracked* parent = i % 3 ? randomLive() : nullptr;
        spawn(parent ? static_cast<Node*>(parent) : scene.get());
    }
    for (int f = 0; f < 600; ++f) {
        frames(1);
        // Changes the tree from outside a callback as well, and keeps it changing if few callbacks
        // are left.
        if (f % 10 == 0) act();
    }
    EXPECT_GT(callbacks, 1000) << "the churn actually ran";
    EXPECT_GT(cleanedUp.size(), 20u) << "and removed nodes along the way";
    EXPECT_EQ(violations, 0);

    scene->removeAllChildren(true);
    frames(2);
    EXPECT_EQ(violations, 0);
    for (const auto& w : all) EXPECT_FALSE(w.alive());
    EXPECT_EQ(director().getActionManager().totalRunningActions(), 0);
    EXPECT_EQ(director().getScheduler().timerCount(), 0u);
}

}  // namespace
}  // namespace mp::test
