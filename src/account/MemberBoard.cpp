/*
 * Supplies the building blocks of popups that share one look: the dimmed board, text boxes, fields
 * that open a choice, and the mail domain list. Each function creates its nodes, hangs them under
 * the parent or menu it is given and returns a plain pointer to the one the caller needs later.
 * The node tree owns them, so such a pointer is good only while its node stays in the tree.
 * Choices reach the caller through the callbacks passed in.
 */
#include "account/MemberBoard.h"

#include <string>
#include <utility>
#include <vector>

#include "account/LoginDomains.h"
#include "account/PopupSelect.h"
#include "engine/core/Director.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"

namespace member {

namespace {
const mp::Color3B kBoxText{255, 255, 255};
const mp::Color3B kPlaceholder{120, 120, 120};
constexpr const char* kDomainListTitle = "이메일을 선택해 주세요.";
constexpr int kDomainListZ = 128;
}  // namespace

mp::Sprite* AddBoard(mp::Node* popup, const char* titleFrame) {
    mp::RefPtr<mp::LayerColor> dim = mp::LayerColor::create(mp::Color4B{0, 0, 0, 127}, mp::Director::kDesignSize);
    popup->addChild(dim.get(), -1);
    mp::RefPtr<mp::Sprite> board = mp::Sprite::create("member_bg.pvr.ccz");
    // Unlike the log-in notice popups, whose board sits at (0, 0), this popup is laid out from a
    // corner, so the board is placed at (288, 512). The title below uses the board's own
    // coordinates.
    board->setPosition(mp::Vec2(288, 512));
    popup->addChild(board.get());
    mp::RefPtr<mp::Sprite> title = mp::Sprite::create(titleFrame);
    title->setAnchorPoint(mp::Vec2(0, 1));
    title->setPosition(mp::Vec2(14, 538));
    board->addChild(title.get());
    return board.get();
}

mp::EditBox* AddBox(mp::Node* parent, mp::Size size, mp::Vec2 position, mp::Vec2 anchor, const char* placeholder,
                    mp::EditBoxDelegate* delegate) {
    // The inset rectangle leaves 16 units at the left and one stretchable unit in the middle, so
    // the frame's corners keep their shape at any box size.
    mp::RefPtr<mp::Scale9Sprite> background = mp::Scale9Sprite::create("txt_area.pvr.ccz", mp::Rect(16, 16, 1, 1));
    mp::RefPtr<mp::EditBox> box = mp::EditBox::create(size, background.get());
    box->setAnchorPoint(anchor);
    box->setPosition(position);
    box->setFont(FONT, 20);
    box->setFontColor(kBoxText);
    box->setPlaceholderFont(FONT, 20);
    box->setPlaceholderFontColor(kPlaceholder);
    box->setPlaceHolder(placeholder);
    // The delegate is handed over as a plain pointer, so the caller remains its owner.
    box->setDelegate(delegate);
    parent->addChild(box.get());
    return box.get();
}

// The field is assembled from separate nodes: background and caption go under the parent, the
// shown value and the arrow under the background, and the touchable item under the menu. The
// returned label is the shown value, which the caller can change after a choice.
mp::Label* AddChoiceField(mp::Node* parent, mp::Menu* menu, mp::Size size, mp::Vec2 topLeft, const char* caption,
                          const char* shown, mp::MenuCallback callback) {
    mp::RefPtr<mp::Scale9Sprite> background = mp::Scale9Sprite::create("txt_area.pvr.ccz", mp::Rect(16, 16, 1, 1));
    background->setContentSize(size);
    background->setAnchorPoint(mp::Vec2(0, 1));
    background->setPosition(topLeft);
    parent->addChild(background.get());
    mp::RefPtr<mp::Label> title = mp::Label::createWithTTF(caption, FONT, 16);
    title->setColor(kPlaceholder);
    title->setAnchorPoint(mp::Vec2(0, 0));
    // The caption is anchored at its bottom left, so it stands 2 units above the field's top edge.
    title->setPosition(mp::Vec2(topLeft.x + 4, topLeft.y + 2));
    parent->addChild(title.get());
    mp::RefPtr<mp::Label> value = mp::Label::createWithTTF(shown, FONT, 20);
    value->setColor(kBoxText);
    value->setAnchorPoint(mp::Vec2(0, 0.5f));
    value->setPosition(mp::Vec2(14, size.height / 2));
    background->addChild(value.get());
    mp::RefPtr<mp::Sprite> arrow = mp::Sprite::create("arrow.pvr.ccz");
    arrow->setAnchorPoint(mp::Vec2(1, 0.5f));
    arrow->setPosition(mp::Vec2(size.width - 10, size.height / 2));
    background->addChild(arrow.get());
    mp::RefPtr<mp::MenuItem> opener = mp::MenuItem::create(size, std::move(callback));
    opener->setAnchorPoint(mp::Vec2(0, 1));
    // The item draws nothing itself and covers the background by having the same size, anchor and
    // position. The two coincide only if the menu's origin lies on the parent's.
    opener->setPosition(topLeft);
    menu->addChild(opener.get());
    return value.get();
}

mp::MenuItem* AddDomainOpener(mp::Menu* menu, mp::Size size, mp::Vec2 position, mp::Vec2 anchor,
                              mp::MenuCallback callback) {
    mp::RefPtr<mp::MenuItem> opener = mp::MenuItem::create(size, std::move(callback));
    opener->setAnchorPoint(anchor);
    opener->setPosition(position);
    mp::RefPtr<mp::Sprite> arrow = mp::Sprite::create("arrow.pvr.ccz");
    arrow->setAnchorPoint(mp::Vec2(1, 0.5f));
    // Here y is a fixed 28 from the item's bottom, the middle of an item 56 high; only x follows
    // the size.
    arrow->setPosition(mp::Vec2(size.width - 10, 28));
    opener->addChild(arrow.get());
    menu->addChild(opener.get());
    return opener.get();
}

CPopupSelect* AddDomainList(mp::Node* popup, std::function<void(int)> onSelect) {
    std::vector<std::string> labels;
    // LoadLoginDomains must have filled the table by now, because the labels are copied and later
    // changes do not reach this list.
    for (const char* label : g_strDomainName) labels.emplace_back(label);
    // The typed entry has to come last: after presets 0 to 6 it takes position 7, which equals
    // DOMAIN_TYPED_INDEX and makes ChosenDomain return the player's own text.
    labels.emplace_back(DOMAIN_TYPED_LABEL);
    mp::RefPtr<CPopupSelect> list = CPopupSelect::create(std::move(onSelect), kDomainListTitle, std::move(labels));
    list->setPosition(mp::Vec2(288, 512));
    // The high z order draws the list over the popup's other children, such as the board at the
    // default order.
    popup->addChild(list.get(), kDomainListZ);
    return list.get();
}

}  // namespace member
