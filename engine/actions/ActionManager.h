#pragma once
// Runs every action of every node, once per frame (Director::step: after the timers).
//
// Targets are visited in the order they got their first action, and each target's actions
// in the order they were started; several actions on one node run independently.
//
// Safe against anything an action does while the pass runs (a CallFunc may remove its own
// node or an ancestor, clean up a whole screen, start or stop actions, open popups):
// - the node being stepped is kept alive until its actions are done for the frame;
// - actions removed during the pass (stopped, or their node cleaned up or destroyed) are
//   not stepped again, not even later in the same pass;
// - actions started during the pass first advance in the next frame.
// Nodes are referenced weakly: destroying a node drops its actions.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/actions/Action.h"

namespace mp {

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts `action` on `target`. An action already running elsewhere is refused (clone it).
    void addAction(Action* action, Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int numberOfRunningActions(const Node* target) const;
    int totalRunningActions() const;

    // A paused target's actions do not advance, also those started while it is paused,
    // until resumeTarget. Removing all of its actions (clean-up) ends the pause, as
    // unscheduling all of its timers does in the scheduler.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Marks the start of a frame: actions started from now on wait for the next frame.
    void beginFrame() { ++frame_; }
    void update(float dt);

    // Stops and drops everything (the director's reset).
    void clear();

private:
    struct Slot {
        RefPtr<Action> action;
        uint64_t firstFrame;
        bool removed = false;
    };
    struct Entry {
        Node* target;
        std::vector<Slot> actions;
        bool paused = false;
        bool dead = false;
    };

    Entry* entryFor(const Node* target) const;
    void removeSlot(Entry& entry, size_t index);
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> index_;
    // Paused targets, kept apart from their entries: an entry comes and goes with the
    // target's actions, the pause stays until resumed.
    std::unordered_set<const Node*> paused_;
    uint64_t frame_ = 0;
    int passDepth_ = 0;
    bool needsCompact_ = false;
};

}  // namespace mp
