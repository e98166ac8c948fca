/*
 * Strips node subtrees, builds menu buttons from sprite frames and makes endless frame animations.
 * The shorter button overloads forward to the one with three names and a callback, which alone
 * creates the item.
 */
#include "app/NodeHelpers.h"

#include <cstdio>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Node.h"
#include "engine/nodes/Sprite.h"

void NodeChildrenClear(mp::Node* node) {
    if (!node) return;
    // Copy first: removing a child changes the list being walked.
    const std::vector<mp::RefPtr<mp::Node>> children = node->getChildren();
    // Each child's own subtree is emptied before the child is removed, and the copied references
    // keep the children alive during the walk.
    for (const auto& child : children) NodeChildrenClear(child.get());
    node->removeAllChildren(true);
}

namespace {

mp::RefPtr<mp::Node> frameImage(const char* name) {
    // A null name gives a null image; the shorter overloads rely on this for the images they leave
    // out.
    if (!name) return nullptr;
    return mp::RefPtr<mp::Node>(mp::Sprite::createWithSpriteFrameName(name));
}

}  // namespace

mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, const char* selected,
                                                                       const char* disabled,
                                                                       MenuItemCallback callback) {
    // These references hold the sprites while create receives them as raw pointers.
    const mp::RefPtr<mp::Node> n = frameImage(normal), s = frameImage(selected), d = frameImage(disabled);
    return mp::MenuItemSprite::create(n.get(), s.get(), d.get(), std::move(callback));
}

mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, MenuItemCallback callback) {
    return MenuItemImage_createWithSpriteFrameName(normal, nullptr, nullptr, std::move(callback));
}

mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, const char* selected,
                                                                       MenuItemCallback callback) {
    return MenuItemImage_createWithSpriteFrameName(normal, selected, nullptr, std::move(callback));
}

mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, const char* selected,
                                                                       const char* disabled) {
    return MenuItemImage_createWithSpriteFrameName(normal, selected, disabled, nullptr);
}

std::vector<std::string> NumberedFrameNames(const char* pattern, int first, int last) {
    std::vector<std::string> names;
    // Both ends are included: "loading%02d.pvr.ccz" with 1 to 2 gives loading01.pvr.ccz and
    // loading02.pvr.ccz. If first is above last the list is empty. A name longer than 127
    // characters is cut to fit the buffer.
    for (int i = first; i <= last; ++i) {
        char name[128];
        // The pattern is a caller's literal; it cannot be checked here, only where it is written.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(name, sizeof name, pattern, i);
#pragma GCC diagnostic pop
        names.push_back(name);
    }
    return names;
}

mp::RefPtr<mp::Action> MakeRepeatingFrameAnimation(const char* pattern, int first, int last, float delay) {
    mp::RefPtr<mp::Animation> animation =
        mp::Animation::createWithFrameNames(NumberedFrameNames(pattern, first, last), delay);
    // The temporary reference to the Animate lasts until the end of this statement, so its raw
    // pointer is valid throughout the RepeatForever::create call.
    return mp::RepeatForever::create(mp::Animate::create(animation.get()).get());
}
