/*
 * Builds a popup's frame as children of the given node and hands back the menu so that the caller
 * can add buttons. Shade and board are added without a z-order, so the order of those two calls
 * puts the board over the shade.
 */
#include "app/popup/StoreBoard.h"

#include <utility>

#include "app/NodeHelpers.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

namespace popup {

mp::Menu* AddStoreBoard(mp::Node* popup, const char* title, const StoreBoardPlaces& places,
                        std::function<void()> onClose) {
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
    popup->addChild(shade.get());
    auto board = mp::Sprite::create("store_popup_bg.pvr.ccz");
    board->setPosition(places.board);
    popup->addChild(board.get());
    auto titleSprite = mp::Sprite::create(title);
    titleSprite->setPosition(places.title);
    popup->addChild(titleSprite.get(), 1);
    auto close = MenuItemImage_createWithSpriteFrameName("hompy_btn_close_off.pvr.ccz", "hompy_btn_close_on.pvr.ccz",
                                                         [onClose = std::move(onClose)](mp::MenuItem*) {
                                                             // An empty onClose is allowed; pressing the button
                                                             // then does nothing.
                                                             if (onClose) onClose();
                                                         });
    close->setPosition(places.close);
    auto menu = mp::Menu::create({close.get()});
    menu->setPosition(0, 0);
    popup->addChild(menu.get(), 5);
    // The local reference ends here, so the pointer is good only while popup keeps the menu as its
    // child.
    return menu.get();
}

}  // namespace popup
