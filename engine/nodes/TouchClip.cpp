/*
 * Walks up from a node's parent towards the root, asking the TouchClip ancestors until one settles
 * the answer, so nested clips all count but the node itself does not.
 */
#include "engine/nodes/TouchClip.h"

#include "engine/core/Node.h"

namespace mp {

// A null or parentless node has no clip to hide it and counts as shown.
bool shownThroughClips(const Node* node, Vec2 worldPoint) {
    for (const Node* n = node ? node->getParent() : nullptr; n; n = n->getParent()) {
        if (auto* clip = dynamic_cast<const TouchClip*>(n); clip && !clip->showsWorldPoint(worldPoint)) return false;
    }
    return true;
}

bool insideDraggedClip(const Node* node) {
    for (const Node* n = node ? node->getParent() : nullptr; n; n = n->getParent()) {
        if (auto* clip = dynamic_cast<const TouchClip*>(n); clip && clip->isDraggingContent()) return true;
    }
    return false;
}

}  // namespace mp
