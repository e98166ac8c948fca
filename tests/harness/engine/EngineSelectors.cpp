/*
 * Finds nodes by walking the scene tree in drawing order, decides whether a node can be seen, and
 * sends touches through the director. The searches all rest on findAll, so results run from back
 * to front; findSprite and findLabel take the first of them, while pressButton starts from the
 * last. A press checks visibility, then taps the node's centre in points, which Finger converts to
 * pixels.
 */
#include "EngineSelectors.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"

using namespace mp;

namespace harness {
namespace {

Node* rootOr(Node* root) { return root ? root : Director::instance().getRunningScene(); }

// Children below zero come before the node itself, the others after it: with orders -1, 0 and 2
// the result is child -1, the node, child 0, child 2. This relies on the children being sorted by
// local order, as the first loop stops at the first one not below zero. `match` must not add or
// remove children, since the list is walked by reference.
void collect(Node* node, const std::function<bool(Node*)>& match, std::vector<Node*>& out) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) collect(children[i], match, out);
    if (match(node)) out.push_back(node);
    for (; i < children.size(); ++i) collect(children[i], match, out);
}

bool spriteShows(const Sprite* sprite, const std::string& name) {
    if (!sprite) return false;
    if (sprite->getImageName() == name) return true;
    const SpriteFrame* cached = SpriteFrameCache::instance().getSpriteFrameByName(name);
    // Without the null check, a sprite that has no frame would match any name the cache lacks.
    return cached && sprite->getSpriteFrame() == cached;
}

bool showsFrame(const Node* node, const std::string& name) {
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) return spriteShows(sprite, name);
    if (auto* box = dynamic_cast<const Scale9Sprite*>(node)) return box->getImageName() == name;
    if (auto* bar = dynamic_cast<const ProgressTimer*>(node)) return spriteShows(bar->getSprite(), name);
    return false;
}

// Goes up with each Finger, so fingers that are down together have different ids. A plain int,
// meant for use from one thread.
int nextTouchId = 7000;

}  // namespace

// ---- finding --------------------------------------------------------------------------------

std::vector<Node*> findAll(const std::function<bool(Node*)>& match, Node* root) {
    std::vector<Node*> out;
    // With neither a root nor a running scene the result is empty.
    if (Node* r = rootOr(root)) collect(r, match, out);
    return out;
}

std::vector<Node*> findBySpriteFrame(const std::string& frameName, Node* root) {
    return findAll([&](Node* n) { return showsFrame(n, frameName); }, root);
}

std::vector<Label*> findByLabelText(const std::string& text, Node* root) {
    std::vector<Label*> labels;
    for (Node* n : findAll(
             [&](Node* n) {
                 auto* label = dynamic_cast<Label*>(n);
                 return label && label->getString() == text;
             },
             root)) {
        // static_cast is enough, because the match has already checked the type.
        labels.push_back(static_cast<Label*>(n));
    }
    return labels;
}

std::vector<Node*> findByTag(int tag, Node* root) {
    return findAll([tag](Node* n) { return n->getTag() == tag; }, root);
}

Node* findSprite(const std::string& frameName, Node* root) {
    std::vector<Node*> found = findBySpriteFrame(frameName, root);
    return found.empty() ? nullptr : found.front();
}

Label* findLabel(const std::string& text, Node* root) {
    std::vector<Label*> found = findByLabelText(text, root);
    return found.empty() ? nullptr : found.front();
}

std::vector<MenuItemSprite*> findButtons(const std::string& normalImage, Node* root) {
    std::vector<MenuItemSprite*> buttons;
    for (Node* n : findAll(
             [&](Node* n) {
                 auto* item = dynamic_cast<MenuItemSprite*>(n);
                 return item && item->getNormalImage() && imageNameOf(item->getNormalImage()) == normalImage;
             },
             root)) {
        buttons.push_back(static_cast<MenuItemSprite*>(n));
    }
    return buttons;
}

// ---- seeing ---------------------------------------------------------------------------------

Rect worldBox(const Node* node) {
    const Size size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

Vec2 worldCentre(const Node* node) {
    const Size size = node->getContentSize();
    return node->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
}

bool isVisibleOnScreen(const Node* node) {
    if (!node || !node->isRunning()) return false;
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
    }
    if (node->getDisplayedOpacity() == 0) return false;
    const Size win = Director::instance().getWinSize();
    const Rect window(0, 0, win.width, win.height);
    const Rect box = worldBox(node);
    // Only a node without width and height is treated as a point. A box of 0 by 10 still goes
    // through the edge comparisons.
    const bool point = box.size.width <= 0 && box.size.height <= 0;
    // Sharing only an edge is not showing.
    auto overlaps = [&](const Rect& area) {
        if (point) return area.contains(box.origin);
        // The comparisons are strict: in a window ending at x = 480, a box from 480 to 500 fails
        // 480 < 480 and does not count.
        return box.minX() < area.maxX() && area.minX() < box.maxX() && box.minY() < area.maxY() &&
               area.minY() < box.maxY();
    };
    if (!overlaps(window)) return false;
    // Scrolled out of a scroll view's window is not on screen either.
    for (const Node* n = node->getParent(); n; n = n->getParent()) {
        if (auto* view = dynamic_cast<const ScrollView*>(n); view && !overlaps(worldBox(view))) return false;
    }
    return true;
}

// ---- touching -------------------------------------------------------------------------------

Finger::Finger() : id_(nextTouchId++) {}

void Finger::down(Vec2 points) {
    // Kept so that up() without a point and cancel() can end the touch where the finger last was.
    last_ = points;
    Director::instance().touchBegan(id_, Director::instance().pointsToPixels(points));
}

void Finger::move(Vec2 points) {
    last_ = points;
    Director::instance().touchMoved(id_, Director::instance().pointsToPixels(points));
}

void Finger::up(Vec2 points) {
    last_ = points;
    Director::instance().touchEnded(id_, Director::instance().pointsToPixels(points));
}

void Finger::cancel() { Director::instance().touchCancelled(id_, Director::instance().pointsToPixels(last_)); }

void tap(Vec2 points) {
    // Each tap is a new finger with its own id, and no frame is stepped between down and up.
    Finger finger;
    finger.down(points);
    finger.up(points);
}

bool buttonOnScreen(const std::string& normalImage, Node* root) {
    for (const MenuItemSprite* button : findButtons(normalImage, root))
        if (isVisibleOnScreen(button)) return true;
    return false;
}

bool pressButton(const std::string& normalImage, Node* root) {
    std::vector<MenuItemSprite*> buttons = findButtons(normalImage, root);
    // Walks from the last drawn to the first. A button that cannot be seen sends nothing, and the
    // search goes on to the one behind it.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
        if (pressItem(*it)) return true;
    }
    return false;
}

bool pressItem(const Node* item) {
    if (!isVisibleOnScreen(item)) return false;
    tap(worldCentre(item));
    // True means that the touch was sent, not that the item reacted: something above it may have
    // taken the touch.
    return true;
}

// ---- time -----------------------------------------------------------------------------------

void stepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Director::instance().step(dt);
}

void stepSeconds(double seconds, float dt) { Director::instance().advance(seconds, dt); }

}  // namespace harness
