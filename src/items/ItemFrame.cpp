/*
 * Puts the parts that the item popups have in common onto a node handed in by the caller: the
 * store board with its close button, a tip bar, texts and a row of tab buttons.
 */
#include "items/ItemFrame.h"

#include <utility>

#include "app/popup/StoreBoard.h"
#include "app/popup/TabView.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace items {

void AddStoreFrame(mp::Node* popup, const char* title, const char* tipBar, std::function<void()> onClose,
                   mp::Vec2 titlePosition, mp::Vec2 tipPosition) {
    popup::StoreBoardPlaces places;
    places.title = titlePosition;
    places.close = mp::Vec2(489, 877);
    places.board = mp::Vec2(288, 496);
    popup::AddStoreBoard(popup, title, places, std::move(onClose));
    auto tip = mp::Sprite::create(tipBar);
    tip->setPosition(tipPosition);
    popup->addChild(tip.get(), 1);
}

// The parent owns the label, so the returned pointer is good only while the label stays its child.
mp::Label* AddLabel(mp::Node* parent, const std::string& text, float size, mp::Vec2 position, mp::Vec2 anchor) {
    auto label = mp::Label::createWithTTF(text, kItemFont, size);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label.get(), 2);
    return label.get();
}

// The anchor (0, 0.5) makes x the left edge, so widths simply add up: from x = 20, a button 100
// wide puts the next one at 123.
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
