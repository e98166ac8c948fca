#pragma once
// What a node that clips its content (the scroll view) tells the widgets inside it about
// touches. Menus and edit boxes ask every ancestor that implements it.
#include "engine/base/Types.h"

namespace mp {

class Node;

class TouchClip {
public:
    virtual ~TouchClip() = default;
    // Whether a world point (window points) lies in the visible part of the content.
    virtual bool showsWorldPoint(Vec2 worldPoint) const = 0;
    // True while the current touch moved the content: presses inside are cancelled.
    virtual bool isDraggingContent() const = 0;
};

// Every clipping ancestor of `node` shows the point.
bool shownThroughClips(const Node* node, Vec2 worldPoint);
// Some clipping ancestor of `node` is being dragged.
bool insideDraggedClip(const Node* node);

}  // namespace mp
