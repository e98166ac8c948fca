/*
 * Walks a node tree depth first and writes a line for each visible node, the parent before its
 * children. nodeKind and nodeShows find a node's name and content by trying dynamic_cast against
 * the engine's classes, and dumpNode joins them with place and size. The kind string also decides
 * which point of the node is reported, so renaming a kind can change the geometry printed for it.
 */
#include "shell/desktop/NodeDump.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"

using namespace mp;

namespace desktop {

std::string nodeKind(const Node* node) {
    // Most derived first.
    if (dynamic_cast<const Scene*>(node)) return "Scene";
    // A dynamic_cast to a base class succeeds too, so with Layer tried first a LayerColor would be
    // reported as Layer. A new kind belongs above the classes it derives from.
    if (dynamic_cast<const LayerColor*>(node)) return "LayerColor";
    if (dynamic_cast<const Layer*>(node)) return "Layer";
    if (dynamic_cast<const Label*>(node)) return "Label";
    if (dynamic_cast<const Scale9Sprite*>(node)) return "Scale9Sprite";
    if (dynamic_cast<const ProgressTimer*>(node)) return "ProgressTimer";
    if (dynamic_cast<const Sprite*>(node)) return "Sprite";
    if (dynamic_cast<const MenuItemImage*>(node)) return "MenuItemImage";
    if (dynamic_cast<const MenuItemSprite*>(node)) return "MenuItemSprite";
    if (dynamic_cast<const MenuItem*>(node)) return "MenuItem";
    if (dynamic_cast<const Menu*>(node)) return "Menu";
    if (dynamic_cast<const EditBox*>(node)) return "EditBox";
    if (dynamic_cast<const ScrollView*>(node)) return "ScrollView";
    return "Node";
}

std::string nodeShows(const Node* node) {
    if (auto* label = dynamic_cast<const Label*>(node)) return label->getString();
    if (auto* box = dynamic_cast<const Scale9Sprite*>(node)) return box->getImageName();
    if (auto* bar = dynamic_cast<const ProgressTimer*>(node))
        return bar->getSprite() ? bar->getSprite()->getImageName() : "";
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) return sprite->getImageName();
    if (auto* item = dynamic_cast<const MenuItemSprite*>(node)) {
        return item->getNormalImage() ? imageNameOf(item->getNormalImage()) : "";
    }
    if (auto* edit = dynamic_cast<const EditBox*>(node)) return edit->getText();
    // dumpNode leaves out the quotes as well when this is empty.
    return "";
}

namespace {

void dumpNode(const Node* node, int depth, std::string& out) {
    // Returning before the recursion is what drops the whole subtree, even children that are
    // themselves marked visible.
    if (!node->isVisible()) return;
    const Size size = node->getContentSize();
    // What shows is placed by its centre (where a tap lands); containers by their origin,
    // the point their children are laid out from.
    const std::string kind = nodeKind(node);
    const bool container =
        kind == "Scene" || kind == "Layer" || kind == "Menu" || kind == "ScrollView" || kind == "Node";
    // Both points are in the node's own coordinates before the conversion: a 100 by 40 sprite
    // gives (50, 20), a container (0, 0).
    const Vec2 place = node->convertToWorldSpace(container ? Vec2() : Vec2(size.width / 2, size.height / 2));
    char geometry[96];
    // The size takes in the node's own scale but not that of its ancestors. fabs keeps a mirrored
    // node's size positive: width 100 at scale -0.5 prints as 50.
    std::snprintf(geometry, sizeof geometry, " %s (%ld, %ld) %ldx%ld", container ? "origin" : "at",
                  std::lround(place.x), std::lround(place.y), std::lround(size.width * std::fabs(node->getScaleX())),
                  std::lround(size.height * std::fabs(node->getScaleY())));
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += kind;
    const std::string shows = nodeShows(node);
    if (!shows.empty()) out += " \"" + shows + "\"";
    out += geometry;
    if (node->getTag() != Node::kInvalidTag) out += " tag " + std::to_string(node->getTag());
    if (auto* sprite = dynamic_cast<const Sprite*>(node); sprite && sprite->isPlaceholder()) out += " (missing art)";
    out += '\n';

    // Children are kept in z order, which is their drawing order.
    for (const RefPtr<Node>& child : node->getChildren()) dumpNode(child.get(), depth + 1, out);
}

}  // namespace

std::string dumpVisibleTree(const Node* root) {
    std::string out;
    // A null root gives an empty text.
    if (root) dumpNode(root, 0, out);
    return out;
}

}  // namespace desktop
