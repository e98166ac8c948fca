#pragma once
// Delivers touches and keys to the listeners attached to nodes of the running scene
// (see TouchListener.h and KeyListener.h for the rules). Touch locations arrive in window
// points, y up; the director converts from pixels.
//
// Listener order is the scene graph's drawing order, reversed: the node drawn last (on top)
// is asked first. It is worked out when a touch begins, so listeners added, removed,
// hidden or disabled at any time take effect with the next touch.
#include <map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/KeyListener.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchListener.h"

namespace mp {

class Node;

class InputDispatcher {
public:
    // `root` is the running scene (may be null: nothing is delivered).
    void touchBegan(Node* root, int id, Vec2 points, Vec2 pixels);
    void touchMoved(Node* root, int id, Vec2 points, Vec2 pixels);
    void touchEnded(Node* root, int id, Vec2 points, Vec2 pixels);
    void touchCancelled(Node* root, int id, Vec2 points, Vec2 pixels);
    void keyPressed(Node* root, KeyCode key);
    void keyReleased(Node* root, KeyCode key);

    // Touches that began and have not ended.
    size_t activeTouches() const { return touches_.size(); }
    // Forgets every active touch without telling anyone (the director's reset).
    void clear() { touches_.clear(); }

    // The listeners of `root`'s subtree in dispatch order (topmost first), with their
    // nodes. Exposed for tests and tools.
    struct Attached {
        Node* node;
        TouchListener* listener;
    };
    static std::vector<Attached> touchListenersInOrder(Node* root);

private:
    enum class Phase { Moved, Ended, Cancelled };
    struct Claim {
        WeakRef<Node> node;
        RefPtr<TouchListener> listener;
    };
    struct ActiveTouch {
        Touch touch;
        std::vector<Claim> claims;  // in dispatch order
    };
    void finishOrMove(int id, Vec2 points, Vec2 pixels, Phase phase);
    void deliverKey(Node* root, KeyCode key, bool pressed);

    std::map<int, ActiveTouch> touches_;
};

}  // namespace mp
