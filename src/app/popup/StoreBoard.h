#pragma once
// The frame of the lobby's and the home page's list popups (gift box, rankings, the item
// shops): a black layer of alpha 192 over the screen, the board "store_popup_bg.pvr.ccz", a
// title over it and the close button "hompy_btn_close_off.pvr.ccz".
#include <functional>

#include "engine/base/Types.h"

namespace mp {
class Menu;
class Node;
}  // namespace mp

namespace popup {

struct StoreBoardPlaces {
    mp::Vec2 title;
    mp::Vec2 close;
    mp::Vec2 board = mp::Vec2(288, 512);
};

// Adds the frame to `popup` (the title at z-order 1, the close button's menu at 5); the close
// button runs `onClose`. Returns the menu, for more buttons.
mp::Menu* AddStoreBoard(mp::Node* popup, const char* title, const StoreBoardPlaces& places,
                        std::function<void()> onClose);

}  // namespace popup
