/*
 * Builds a delete button that starts hidden and, when tapped, runs the caller's callback without
 * passing on the menu item.
 */
#include "home/DeleteButton.h"

#include "app/NodeHelpers.h"

namespace home {

mp::RefPtr<mp::MenuItemSprite> CreateDeleteButton(mp::Vec2 position, mp::Vec2 anchor, std::function<void()> onTap) {
    auto button = MenuItemImage_createWithSpriteFrameName("hompy_del_off.pvr.ccz", "hompy_del_on.pvr.ccz",
                                                          [tap = std::move(onTap)](mp::MenuItem*) {
                                                              // An empty callback makes the tap do nothing; called
                                                              // unchecked, it would throw.
                                                              if (tap) tap();
                                                          });
    button->setAnchorPoint(anchor);
    button->setPosition(position);
    button->setVisible(false);
    return button;
}

}  // namespace home
