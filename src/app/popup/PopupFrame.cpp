/*
 * Opens and closes popup boards on the root scene and fills them with sprites, texts and buttons.
 * The builders hand out plain pointers: the parent a node is added to keeps it alive, so a pointer
 * is good only while that node stays in the tree.
 */
#include "app/popup/PopupFrame.h"

#include <cstdarg>
#include <cstdio>

#include "app/MainScene.h"
#include "app/MoneyUtil.h"
#include "app/ParentLayer.h"
#include "engine/actions/Actions.h"
#include "engine/base/StringFormat.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

namespace popup {

mp::Vec2 WindowFactors() { return mp::Director::designScale(g_MainScene.m_tWinSize); }

// In a 1152 x 1024 window the factors are (2, 1), so design point (288, 512) becomes (576, 512).
mp::Vec2 ToWindow(mp::Vec2 design) {
    const mp::Vec2 f = WindowFactors();
    return mp::Vec2(design.x * f.x, design.y * f.y);
}

Board OpenBoard(const char* frame) {
    const mp::Vec2 f = WindowFactors();
    mp::RefPtr<mp::Sprite> board = mp::Sprite::create(frame);
    board->setPosition(ToWindow(mp::Vec2(288, 512)));
    // Starts at 0 because the action below grows the board to the window factors, which may differ
    // in x and y.
    board->setScale(0);
    mp::RefPtr<mp::Menu> menu = mp::Menu::create();
    board->addChild(menu.get(), CNotify::Z_POPUP_MENU);
    g_MainScene.addChild(board.get(), CNotify::Z_POPUP);
    board->runAction(mp::Ease::create(mp::ScaleTo::create(kGrowSeconds, f.x, f.y).get(), mp::easing::backOut).get());
    return Board{board.get(), menu.get()};
}

void ShrinkAndRemove(mp::Node* board, PopupAction between) {
    // Ends a grow action that may still be running; otherwise two actions would set the scale at
    // once.
    board->stopAllActions();
    std::vector<mp::ActionPtr> steps{mp::ScaleTo::create(kShrinkSeconds, 0.0f)};
    // Placed before RemoveSelf, so the board is still in the scene when the callback runs.
    if (between) steps.push_back(mp::CallFunc::create(std::move(between)));
    steps.push_back(mp::RemoveSelf::create());
    board->runAction(mp::Sequence::create(std::move(steps)).get());
}

mp::Sprite* AddSprite(mp::Node* parent, const std::string& frame, mp::Vec2 position, int z, mp::Vec2 anchor) {
    mp::RefPtr<mp::Sprite> sprite = mp::Sprite::create(frame);
    sprite->setAnchorPoint(anchor);
    sprite->setPosition(position);
    parent->addChild(sprite.get(), z);
    return sprite.get();
}

mp::Label* AddText(mp::Node* parent, const std::string& text, float size, mp::Vec2 position, float wrapWidth) {
    // Height 0 leaves the text's height open; only the width can be limited.
    mp::RefPtr<mp::Label> label = mp::Label::createWithTTF(text, kFontText, size, mp::Size(wrapWidth, 0),
                                                           mp::TextHAlign::Center, mp::TextVAlign::Center);
    label->setPosition(position);
    parent->addChild(label.get());
    return label.get();
}

void OutlineRequestText(mp::Label* label) { label->enableOutline(mp::Color4B{85, 152, 173, 255}, 2); }

void ScaleLargerSideTo(mp::Node* node, float side) {
    const mp::Size size = node->getContentSize();
    const float larger = size.width > size.height ? size.width : size.height;
    // Uses the unscaled content size and replaces any earlier scale: 212 x 106 with side 106 gets
    // 0.5 and shows as 106 x 53. An empty node keeps its scale, which avoids a division by zero.
    if (larger > 0) node->setScale(side / larger);
}

mp::MenuItemSprite* AddButton(mp::Menu* menu, const char* normal, const char* selected, mp::Vec2 anchor,
                              mp::Vec2 position, mp::MenuCallback callback) {
    mp::RefPtr<mp::MenuItemImage> button = mp::MenuItemImage::create(normal, selected, std::move(callback));
    button->setAnchorPoint(anchor);
    button->setPosition(position);
    menu->addChild(button.get());
    return button.get();
}

void SetCurrentScreenTouch(bool enabled) {
    if (CParentLayer* screen = g_MainScene.GetCurLayer()) screen->setTouchEnabled(enabled);
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = mp::formatTextV(format, args);
    va_end(args);
    return text;
}

std::string MoneyText(long long money) {
    char text[MONEY_FORMAT_MAX];
    // MoneyFormat reads the amount as decimal text and writes into the buffer, hence the detour
    // through to_string.
    MoneyFormat(text, std::to_string(money).c_str(), 1);
    return text;
}

}  // namespace popup
