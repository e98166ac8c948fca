/*
 * Builds a hidden board of picture buttons for one emoticon set, pops it up for a few seconds on
 * request, and reports a tapped picture as a single number through the callback given at
 * construction. init must have succeeded before openPopup, which animates the board init creates.
 */
#include "table/PopupEmoticon.h"

#include <cstdio>

#include "app/NodeHelpers.h"
#include "engine/actions/Actions.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

namespace {

struct EmoticonSet {
    int32_t id;
    int pictures;
};
// The catalogue's sets, the first owned by every player.
constexpr EmoticonSet kEmoticonSets[] = {{0, 5}, {3001, 6}, {3002, 6}, {3003, 6}, {3004, 6}, {3005, 6}};

}  // namespace

int EmoticonSetSize(int32_t setId) {
    for (const EmoticonSet& set : kEmoticonSets)
        if (set.id == setId) return set.pictures;
    // An id outside the table gets the first set's count, 5, so the result is never zero.
    return kEmoticonSets[0].pictures;
}

CPopupEmoticon::CPopupEmoticon(int32_t setId, std::function<void(int32_t)> onPick)
    : m_nSetId(setId), m_fnPick(std::move(onPick)) {}

bool CPopupEmoticon::init() {
    if (!mp::Layer::init()) return false;
    auto board = mp::Node::create();
    board->setScale(0);
    board->setVisible(false);
    addChild(board.get());
    m_pBoard = board.get();
    std::vector<mp::MenuItem*> items;
    // items holds bare pointers, so keep holds a reference to each button until the menu has been
    // built from them.
    std::vector<mp::RefPtr<mp::MenuItemSprite>> keep;
    const int count = EmoticonSetSize(m_nSetId);
    for (int i = 0; i < count; ++i) {
        auto button = MenuItemImage_createWithSpriteFrameName("btn_emoticon_off.pvr.ccz", "btn_emoticon_on.pvr.ccz",
                                                              [this, i](mp::MenuItem*) { pick(i); });
        button->setAnchorPoint(mp::Vec2(0, 0));
        // Two columns, filled left to right, with rows 73 apart going down: index 5 lands at x 88,
        // y 157 - 146 = 11.
        button->setPosition(i % 2 == 0 ? 9.0f : 88.0f, 157.0f - 73.0f * static_cast<float>(i / 2));
        char picture[48];
        std::snprintf(picture, sizeof picture, "btn_emoticon%04d%02d.pvr.ccz", static_cast<int>(m_nSetId), i);
        auto face = mp::Sprite::create(picture);
        face->setPosition(button->getContentSize().width / 2, button->getContentSize().height / 2);
        button->addChild(face.get(), 1);
        items.push_back(button.get());
        keep.push_back(button);
    }
    auto menu = mp::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    board->addChild(menu.get());
    return true;
}

void CPopupEmoticon::openPopup() {
    // Reopening restarts the show; otherwise the earlier sequence's shrink and hide would close
    // the board early. Untouched, it closes itself after 5.65 s.
    m_pBoard->stopAllActions();
    m_pBoard->setScale(0);
    m_pBoard->runAction(
        mp::Sequence::create({mp::Show::create(),
                              mp::Ease::create(mp::ScaleTo::create(0.5, 1.0f).get(), mp::easing::bounceOut),
                              mp::DelayTime::create(5.0), mp::ScaleTo::create(0.15, 0.0f), mp::Hide::create()})
            .get());
}

void CPopupEmoticon::pick(int index) {
    if (!m_pBoard->isVisible() || m_pBoard->getScale() <= 0.0f) return;
    m_pBoard->stopAllActions();
    m_pBoard->runAction(mp::Sequence::create({mp::ScaleTo::create(0.15, 0.0f), mp::Hide::create()}).get());
    // Picture 2 of set 3001 is reported as 300102, and picture 4 of set 0 as plain 4.
    if (m_fnPick) m_fnPick(m_nSetId * 100 + index);
}
