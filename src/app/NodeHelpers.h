#pragma once
// Small helpers over the engine's nodes that every screen uses.
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Ref.h"
#include "engine/nodes/MenuItem.h"

namespace mp {
class Node;
}  // namespace mp

// Removes, depth first, every descendant of `node` (with clean-up: their actions and timers
// stop). The node itself stays where it is.
void NodeChildrenClear(mp::Node* node);

using MenuItemCallback = mp::MenuCallback;

// A menu button whose images are sprite frames from the frame cache. Any of the three names
// may be null: that image is not set.
mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, const char* selected,
                                                                       const char* disabled, MenuItemCallback callback);
mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, MenuItemCallback callback);
mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, const char* selected,
                                                                       MenuItemCallback callback);
mp::RefPtr<mp::MenuItemSprite> MenuItemImage_createWithSpriteFrameName(const char* normal, const char* selected,
                                                                       const char* disabled);

// The frame names printf(pattern, first..last): the pattern is a literal with one integer
// conversion ("loading%02d.pvr.ccz").
std::vector<std::string> NumberedFrameNames(const char* pattern, int first, int last);
// An endless frame animation over the frames NumberedFrameNames(pattern, first, last), `delay`
// seconds each (the busy indicator, spinners).
mp::RefPtr<mp::Action> MakeRepeatingFrameAnimation(const char* pattern, int first, int last, float delay);
