#pragma once
// The delete button of an album photo and of a guestbook message: "hompy_del_off.pvr.ccz" /
// "hompy_del_on.pvr.ccz", hidden until the page's delete mode shows it.
#include <functional>

#include "engine/base/Types.h"
#include "engine/nodes/MenuItem.h"

namespace home {

// The button with its `anchor` point at `position`; a tap runs `onTap`.
mp::RefPtr<mp::MenuItemSprite> CreateDeleteButton(mp::Vec2 position, mp::Vec2 anchor, std::function<void()> onTap);

}  // namespace home
