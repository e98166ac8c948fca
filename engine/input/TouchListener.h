#pragma once
// Touch listeners attached to nodes (Node::addTouchListener).
//
// One-by-one listeners see each touch on its own. When a touch begins, the dispatcher
// asks the listeners of the running scene in scene-graph order, topmost drawn first
// (a node's children with higher z before the node, the node before its children with
// z < 0). A listener that wants the touch returns true from onBegan; it then receives that
// touch's moved, ended and cancelled events. A claiming listener with `swallow` set stops
// the touch there: listeners below never see it begin. Listeners that did not claim the
// touch never see its other events.
//
// All-at-once listeners (mode AllAtOnce) see every touch that reaches them (not swallowed
// above them), in all four phases, as a list; they never swallow.
//
// A listener takes no touch while its node cannot receive touches: outside the running
// scene, hidden (itself or an ancestor), under a node with touch disabled, or while the
// listener itself is disabled. If that happens while it holds a claimed touch, it gets no
// more moves and the touch ends for it as cancelled (a button hidden or disabled under the
// finger never fires); if its node left the running scene or died, it hears nothing more.
#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/input/Touch.h"

namespace mp {

class TouchListener : public Ref {
public:
    enum class Mode { OneByOne, AllAtOnce };

    static RefPtr<TouchListener> create(Mode mode = Mode::OneByOne) {
        auto listener = makeRef<TouchListener>();
        listener->mode = mode;
        return listener;
    }

    Mode mode = Mode::OneByOne;
    bool swallow = false;
    bool enabled = true;

    // One-by-one callbacks. onBegan returns whether the listener claims the touch.
    std::function<bool(const Touch&)> onBegan;
    std::function<void(const Touch&)> onMoved;
    std::function<void(const Touch&)> onEnded;
    std::function<void(const Touch&)> onCancelled;

    // All-at-once callbacks.
    std::function<void(const std::vector<const Touch*>&)> onTouchesBegan;
    std::function<void(const std::vector<const Touch*>&)> onTouchesMoved;
    std::function<void(const std::vector<const Touch*>&)> onTouchesEnded;
    std::function<void(const std::vector<const Touch*>&)> onTouchesCancelled;
};

}  // namespace mp
