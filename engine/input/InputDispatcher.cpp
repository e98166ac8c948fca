/*
 * Routes touches and keys to the listeners of a scene graph. touchBegan walks the graph, asks the
 * listeners topmost first and stores those that take the touch as claims under its id in touches_.
 * Later events of that id go through finishOrMove to the stored claims alone, so their root
 * argument is unused and the graph is not walked again. Keys keep no state: deliverKey gathers the
 * listeners anew for each press and release.
 */
#include "engine/input/InputDispatcher.h"

#include <algorithm>

#include "engine/core/Node.h"

namespace mp {
namespace {

// Drawing order: children with z < 0, the node, the other children. Subtrees that are
// hidden or closed to touches are skipped whole.
void collectTouchListeners(Node* node, std::vector<InputDispatcher::Attached>& out) {
    if (!node->isVisible() || node->blocksTouchesOfSubtree()) return;
    const auto& children = node->getChildren();
    size_t i = 0;
    // Relies on children being sorted by z: the loop stops at the first child with z >= 0, and a
    // negative one after it would count as drawn over the node.
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectTouchListeners(children[i], out);
    for (const auto& l : node->getTouchListeners()) out.push_back({node, l.get()});
    for (; i < children.size(); ++i) collectTouchListeners(children[i], out);
}

void collectKeyListeners(Node* node, std::vector<std::pair<RefPtr<Node>, RefPtr<KeyListener>>>& out) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collectKeyListeners(children[i], out);
    for (const auto& l : node->getKeyListeners()) out.emplace_back(node, l);
    for (; i < children.size(); ++i) collectKeyListeners(children[i], out);
}

bool listening(Node* node, const TouchListener* listener) { return listener->enabled && node->canReceiveTouches(); }

}  // namespace

std::vector<InputDispatcher::Attached> InputDispatcher::touchListenersInOrder(Node* root) {
    std::vector<Attached> out;
    if (root) collectTouchListeners(root, out);
    // Children with z -1 and 2 are collected as -1, node, 2 and so asked as 2, node, -1.
    std::reverse(out.begin(), out.end());
    return out;
}

void InputDispatcher::touchBegan(Node* root, int id, Vec2 points, Vec2 pixels) {
    // An id that begins again while still active first ends as cancelled for its old claimants, so
    // they are not left waiting for an end.
    if (touches_.count(id)) finishOrMove(id, points, pixels, Phase::Cancelled);
    if (!root) return;

    ActiveTouch active;
    active.touch.id = id;
    active.touch.location = active.touch.previousLocation = active.touch.startLocation = points;
    active.touch.locationInPixels = pixels;

    // Hold every candidate: a callback may remove nodes or listeners further down the list.
    std::vector<Claim> candidates;
    for (const Attached& a : touchListenersInOrder(root)) candidates.push_back({WeakRef<Node>(a.node), a.listener});

    for (const Claim& c : candidates) {
        RefPtr<Node> node = c.node.lock();
        // Checked at each turn, since an earlier callback may have destroyed the node or hidden or
        // disabled it.
        if (!node || !listening(node, c.listener)) continue;
        TouchListener& l = *c.listener;
        if (l.mode == TouchListener::Mode::AllAtOnce) {
            // Claimed whether or not onTouchesBegan is set, so a listener with only onTouchesMoved
            // still gets its moves.
            active.claims.push_back(c);
            if (l.onTouchesBegan) l.onTouchesBegan({&active.touch});
            continue;
        }
        if (l.onBegan && l.onBegan(active.touch)) {
            active.claims.push_back(c);
            if (l.swallow) break;
        }
    }
    // With no claim nothing is stored, and later events of this id return early in finishOrMove.
    if (!active.claims.empty()) touches_[id] = std::move(active);
}

void InputDispatcher::touchMoved(Node*, int id, Vec2 points, Vec2 pixels) {
    finishOrMove(id, points, pixels, Phase::Moved);
}

void InputDispatcher::touchEnded(Node*, int id, Vec2 points, Vec2 pixels) {
    finishOrMove(id, points, pixels, Phase::Ended);
}

void InputDispatcher::touchCancelled(Node*, int id, Vec2 points, Vec2 pixels) {
    finishOrMove(id, points, pixels, Phase::Cancelled);
}

void InputDispatcher::finishOrMove(int id, Vec2 points, Vec2 pixels, Phase phase) {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;
    // Work on a copy: callbacks may start new touches or clear the dispatcher.
    ActiveTouch active = it->second;
    // Erased before the callbacks run, so one that begins a touch with the same id does not find
    // this one still active.
    if (phase != Phase::Moved) touches_.erase(it);
    active.touch.previousLocation = active.touch.location;
    active.touch.location = points;
    active.touch.locationInPixels = pixels;
    if (phase == Phase::Moved) {
        auto again = touches_.find(id);
        // Stored for the next event's previousLocation: a touch going from x 10 to 14 to 20
        // reports deltas of 4, then 6.
        if (again != touches_.end()) again->second.touch = active.touch;
    }

    for (Claim& c : active.claims) {
        RefPtr<Node> node = c.node.lock();
        if (!node || !node->isRunning()) continue;
        TouchListener& l = *c.listener;
        const bool live = listening(node, c.listener);
        const std::vector<const Touch*> list{&active.touch};
        if (phase == Phase::Moved) {
            if (!live) continue;
            if (l.mode == TouchListener::Mode::AllAtOnce) {
                if (l.onTouchesMoved) l.onTouchesMoved(list);
            } else if (l.onMoved) {
                l.onMoved(active.touch);
            }
            continue;
        }
        const bool ended = phase == Phase::Ended && live;
        if (l.mode == TouchListener::Mode::AllAtOnce) {
            if (ended && l.onTouchesEnded) l.onTouchesEnded(list);
            if (!ended && l.onTouchesCancelled) l.onTouchesCancelled(list);
        } else {
            if (ended && l.onEnded) l.onEnded(active.touch);
            if (!ended && l.onCancelled) l.onCancelled(active.touch);
        }
    }
}

void InputDispatcher::keyPressed(Node* root, KeyCode key) { deliverKey(root, key, true); }

void InputDispatcher::keyReleased(Node* root, KeyCode key) { deliverKey(root, key, false); }

void InputDispatcher::deliverKey(Node* root, KeyCode key, bool pressed) {
    if (!root) return;
    // References keep nodes and listeners alive while callbacks change the graph; a node taken out
    // of the scene before its turn is skipped by isRunning.
    std::vector<std::pair<RefPtr<Node>, RefPtr<KeyListener>>> listeners;
    collectKeyListeners(root, listeners);
    std::reverse(listeners.begin(), listeners.end());
    for (auto& [node, listener] : listeners) {
        if (!listener->enabled || !node->isRunning()) continue;
        if (pressed && listener->onKeyPressed) listener->onKeyPressed(key);
        if (!pressed && listener->onKeyReleased) listener->onKeyReleased(key);
    }
}

}  // namespace mp
