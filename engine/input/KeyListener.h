#pragma once
// Key listeners attached to nodes (Node::addKeyListener). A key event goes to every
// enabled key listener of the running scene, topmost drawn first; visibility and touch
// gating do not matter for keys. The phone's Back key is KeyCode::Back (Escape on the
// desktop).
#include <functional>

#include "engine/base/Ref.h"

namespace mp {

enum class KeyCode { Unknown, Back, Menu, Enter, Space, Left, Right, Up, Down };

class KeyListener : public Ref {
public:
    static RefPtr<KeyListener> create() { return makeRef<KeyListener>(); }

    bool enabled = true;
    std::function<void(KeyCode)> onKeyPressed;
    std::function<void(KeyCode)> onKeyReleased;
};

}  // namespace mp
