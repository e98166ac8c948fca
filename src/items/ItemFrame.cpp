#include "items/ItemFrame.h"

#include "app/NodeHelpers.h"
#include "app/popup/TabView.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

namespace items {

void AddStoreFrame(mp::Node* popup, const char* title, const char* tipBar, std::function<void()> onClose,
                   mp::Vec2 titlePosition, mp::Vec2 tipPosition) {
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
    popup->addChild(shade.get());
    auto board = mp::Sprite::create("store_popup_bg.pvr.ccz");
    board->setPosition(288, 496);
    popup->addChild(board.get());
    auto titleSprite = mp::Sprite::create(title);
    titleSprite->setPosition(titlePosition);
    popup->addChild(titleSprite.get(), 1);
    auto tip = mp::Sprite::create(tipBar);
    tip->setPosition(tipPosition);
    popup->addChild(tip.get(), 1);
    auto close = MenuItemImage_createWithSpriteFrameName("hompy_btn_close_off.pvr.ccz", "hompy_btn_close_on.pvr.ccz",
                                                         [onClose = std::move(onClose)](mp::MenuItem*) {
                                                             if (onClose) onClose();
                                                         });
    close->setPosition(489, 877);
    auto menu = mp::Menu::create({close.get()});
    menu->setPosition(0, 0);
    popup->addChild(menu.get(), 5);
}

mp::Label* AddLabel(mp::Node* parent, const std::string& text, float size, mp::Vec2 position, mp::Vec2 anchor) {
    auto label = mp::Label::createWithTTF(text, kItemFont, size);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label.get(), 2);
    return label.get();
}

void PlaceTabs(CTabView* tabs, mp::Vec2 first) {
    float left = first.x;
    for (int i = 0; i < tabs->getTabCount(); ++i) {
        mp::MenuItemImage* button = tabs->getButton(i);
        button->setAnchorPoint(mp::Vec2(0, 0.5f));
        button->setPosition(left, first.y);
        left += button->getContentSize().width + 3;
    }
}

}  // namespace items
