#include "app/NodeHelpers.h"

#include <cstdio>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/core/Node.h"

void NodeChildrenClear(mp::Node* node) {
    if (!node) return;
    // Copy first: removing a child changes the list being walked.
    const std::vector<mp::RefPtr<mp::Node>> children = node->getChildren();
    for (const auto& child : children) NodeChildrenClear(child.get());
    node->removeAllChildren(true);
}
