/*
 * Keeps one Entry per target node, each with a list of action slots, and steps them from update().
 * index_ points at a node's live entry; a dead one is out of index_ but stays in entries_ until
 * compact(). Removal has two stages: removeSlot() marks the slot and stops the action, compact()
 * erases later, and passDepth_ holds that back while update() runs. beginFrame() has to come
 * before update() in a frame, because new slots wait for frame_ to grow.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace mp {

ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target) {
    if (!action || !target) return;
    if (action->getTarget() && !action->isDone()) {
        log("ActionManager: an action already runs on another node; run a clone instead");
        return;
    }
    Entry* entry = entryFor(target);
    if (!entry) {
        // Entries sit behind unique_ptr, so the raw pointers in index_ and in a running update()
        // survive a reallocation of entries_.
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        entry->paused = paused_.count(target) != 0;
        index_[target] = entry;
    }
    // Keep the action alive across startWithTarget (which may run user code).
    RefPtr<Action> keep(action);
    // The slot goes in before the start, so code run by startWithTarget() can already find or
    // remove the action. With frame_ at 7 it gets firstFrame 8 and is skipped until beginFrame()
    // makes frame_ 8.
    entry->actions.push_back({keep, frame_ + 1});
    action->startWithTarget(target);
}

void ActionManager::removeSlot(Entry& entry, size_t index) {
    Slot& slot = entry.actions[index];
    if (slot.removed) return;
    // Marked before stop(), so a nested removal of the same action returns at the check above.
    // `slot` may dangle once stop() runs, as an added action can reallocate the vector.
    slot.removed = true;
    needsCompact_ = true;
    RefPtr<Action> action = slot.action;  // stop() may run code that touches the list
    action->stop();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (auto& entry : entries_) {
        if (entry->dead) continue;
        for (size_t i = 0; i < entry->actions.size(); ++i) {
            if (entry->actions[i].action.get() == action && !entry->actions[i].removed) {
                removeSlot(*entry, i);
                if (passDepth_ == 0) compact();
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        // The first match in start order goes; others with the same tag stay.
        if (!entry->actions[i].removed && entry->actions[i].action->getTag() == tag) {
            removeSlot(*entry, i);
            break;
        }
    }
    if (passDepth_ == 0) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    paused_.erase(target);
    Entry* entry = entryFor(target);
    if (!entry) return;
    // Out of index_ before the stops: an action that stop() starts on this same node gets a new
    // entry instead of joining the dying one.
    index_.erase(target);
    entry->dead = true;
    needsCompact_ = true;
    // Index loop: stop() may start actions on other nodes (never on this dead entry).
    for (size_t i = 0; i < entry->actions.size(); ++i) removeSlot(*entry, i);
    if (passDepth_ == 0) compact();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Entry* entry = entryFor(target);
    if (!entry) return nullptr;
    for (const Slot& slot : entry->actions) {
        if (!slot.removed && slot.action->getTag() == tag) return slot.action.get();
    }
    return nullptr;
}

int ActionManager::numberOfRunningActions(const Node* target) const {
    const Entry* entry = entryFor(target);
    if (!entry) return 0;
    return static_cast<int>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](const Slot& s) { return !s.removed; }));
}

int ActionManager::totalRunningActions() const {
    int n = 0;
    for (const auto& entry : entries_) {
        // The count goes through index_, so a node with both a dead and a new entry would
        // otherwise be counted twice.
        if (!entry->dead) n += numberOfRunningActions(entry->target);
    }
    return n;
}

void ActionManager::pauseTarget(Node* target) {
    if (!target) return;
    // Recorded even when the node has no entry yet; addAction() copies the pause into a new one.
    paused_.insert(target);
    if (Entry* entry = entryFor(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    paused_.erase(target);
    if (Entry* entry = entryFor(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    ++passDepth_;
    // Entries and slots are never erased during the pass (only marked), so indices stay
    // valid while actions add and remove others.
    const size_t entryCount = entries_.size();
    for (size_t e = 0; e < entryCount; ++e) {
        Entry* entry = entries_[e].get();
        if (entry->dead || entry->paused) continue;
        RefPtr<Node> keepTarget(entry->target);
        for (size_t i = 0; i < entry->actions.size() && !entry->dead; ++i) {
            if (entry->actions[i].removed || entry->actions[i].firstFrame > frame_) continue;
            // A local reference, since step() may grow the slot vector and move its elements.
            RefPtr<Action> action = entry->actions[i].action;
            action->step(dt);
            if (entry->dead || entry->actions[i].removed) continue;
            if (action->isDone()) removeSlot(*entry, i);
        }
    }
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) compact();
}

void ActionManager::compact() {
    for (auto& entry : entries_) {
        auto& a = entry->actions;
        a.erase(std::remove_if(a.begin(), a.end(), [](const Slot& s) { return s.removed; }), a.end());
        if (!entry->dead && a.empty()) {
            // Only an entry that empties here leaves index_; for one already dead, the node's key
            // may belong to a newer entry.
            index_.erase(entry->target);
            entry->dead = true;
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->dead; }),
                   entries_.end());
    needsCompact_ = false;
}

void ActionManager::clear() {
    paused_.clear();
    for (auto& entry : entries_) {
        if (entry->dead) continue;
        index_.erase(entry->target);
        entry->dead = true;
        for (size_t i = 0; i < entry->actions.size(); ++i) removeSlot(*entry, i);
    }
    needsCompact_ = true;
    if (passDepth_ == 0) compact();
}

}  // namespace mp
