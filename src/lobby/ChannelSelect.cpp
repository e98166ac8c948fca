/*
 * Shows the betting channels as a grid of buttons and tells the owner which one was picked. Both
 * an open and a locked button are built for a channel, in the same place, and an opening only
 * switches which of the two is visible. What decides is the player's money against
 * g_llChannelTable and, when another player is invited, that player's money too. Picking and
 * closing go to the owner's callbacks, while a locked channel brings up a message over the popup.
 */
#include "lobby/ChannelSelect.h"

#include <cstdio>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"

namespace {

constexpr float kColumnGap = 242;
constexpr float kRowGap = 92;
constexpr mp::Vec2 kFirstButton(167, 690);

// The index has two digits in the picture name: 3 with "_off.pvr.ccz" gives
// "btn_betting03_off.pvr.ccz".
std::string ButtonImage(int index, const char* ending) {
    char name[48];
    std::snprintf(name, sizeof name, "btn_betting%02d%s", index, ending);
    return name;
}

}  // namespace

CPopupChannelSelect::CPopupChannelSelect(CloseCallback onClose, SelectCallback onSelect)
    : m_fnClose(std::move(onClose)), m_fnSelect(std::move(onSelect)) {}

mp::RefPtr<CPopupChannelSelect> CPopupChannelSelect::create(CloseCallback onClose, SelectCallback onSelect) {
    return mp::createNode<CPopupChannelSelect>(std::move(onClose), std::move(onSelect));
}

bool CPopupChannelSelect::init() {
    if (!CPopupLayer::init()) return false;
    build();
    return true;
}

void CPopupChannelSelect::build() {
    // A second run would add another set of nodes over the first and redirect the member pointers
    // to it.
    if (m_bBuilt) return;
    m_bBuilt = true;
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, mp::Director::kDesignSize);
    addChild(shade.get());
    auto board = mp::Sprite::create("betting_popup_bg.pvr.ccz");
    board->setPosition(288, 512);
    addChild(board.get());

    auto notice = mp::Sprite::create("match_betting_noti.pvr.ccz");
    notice->setPosition(288, 850);
    notice->setVisible(false);
    addChild(notice.get(), 1);
    m_pInviteNotice = notice.get();
    auto label = mp::Label::createWithTTF("", "fonts/NanumGothicBold.ttf", 16);
    label->setColor(mp::Color3B{0, 0, 0});
    // Relative to the notice, whose child the label is, so it is centred there and is hidden along
    // with it.
    label->setPosition(notice->getContentSize().width / 2, notice->getContentSize().height / 2);
    notice->addChild(label.get());
    m_pInviteLabel = label.get();

    std::vector<mp::MenuItem*> items;
    std::vector<mp::RefPtr<mp::MenuItemSprite>> held;  // alive until the menu holds them
    auto close = MenuItemImage_createWithSpriteFrameName("btn_close_off.pvr.ccz", "btn_close_on.pvr.ccz",
                                                         [this](mp::MenuItem* sender) {
                                                             if (m_fnClose) m_fnClose(sender);
                                                         });
    close->setPosition(530, 890);
    items.push_back(close.get());
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        // Two columns, filled row by row: index 5 is in column 1 of row 2, at (167 + 242, 690 - 2
        // * 92) = (409, 506).
        const mp::Vec2 at(kFirstButton.x + static_cast<float>(i % 2) * kColumnGap,
                          kFirstButton.y - static_cast<float>(i / 2) * kRowGap);
        const std::string lock = ButtonImage(i, "_lock.pvr.ccz");
        auto channel = MenuItemImage_createWithSpriteFrameName(
            ButtonImage(i, "_off.pvr.ccz").c_str(), ButtonImage(i, "_on.pvr.ccz").c_str(), lock.c_str(),
            [this, i](mp::MenuItem* sender) { CallBackSelectChannel(sender, i); });
        auto locked = MenuItemImage_createWithSpriteFrameName(
            lock.c_str(), lock.c_str(), [this, i](mp::MenuItem* sender) { CallBackSelectLock(sender, i); });
        for (mp::MenuItemSprite* item : {channel.get(), locked.get()}) {
            item->setPosition(at);
            // Both start hidden; showChannels picks one of them at each opening.
            item->setVisible(false);
            items.push_back(item);
        }
        held.push_back(channel);
        held.push_back(locked);
        m_pChannelButtons[i] = channel.get();
        m_pLockButtons[i] = locked.get();
    }
    auto menu = mp::Menu::createWithArray(items);
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    m_pMenu = menu.get();
}

// The table has the lower bounds in its first CHANNEL_COUNT entries and the upper bounds in the
// next ones. The lower bound is included and the upper is not: with 100 and 500, money of 100 or
// 499 fits and 500 doesn't. An upper bound of 0 means no ceiling.
bool CPopupChannelSelect::IsOpenFor(int index, long long money) {
    if (index < 0 || index >= CHANNEL_COUNT) return false;
    const long long upper = g_llChannelTable[index + CHANNEL_COUNT];
    return !(money < g_llChannelTable[index] || (money >= upper && upper != 0));
}

// Sets both buttons from one answer, so exactly one of the pair is visible, and does it before the
// popup is shown.
void CPopupChannelSelect::showChannels(const std::function<bool(int)>& open) {
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        const bool isOpen = open(i);
        m_pChannelButtons[i]->setVisible(isOpen);
        m_pLockButtons[i]->setVisible(!isOpen);
    }
    CPopupLayer::openPopup();
}

void CPopupChannelSelect::openPopup(long long money) {
    m_nMode = 0;
    // The nodes are reused, so the notice of an earlier invitation would otherwise still be there.
    m_pInviteNotice->setVisible(false);
    showChannels([money](int i) { return IsOpenFor(i, money); });
}

// A channel opens only if it suits both players. With bounds 100 and 500, money of 300 and 700
// leaves it locked although the first player fits. A null nickname is treated as empty.
void CPopupChannelSelect::openPopup(long long money, long long otherMoney, const char* nickname, int) {
    m_nMode = 1;
    m_pInviteLabel->setString(std::string(nickname ? nickname : "") + "님과 플레이 할 판돈을 선택해주세요");
    m_pInviteNotice->setVisible(true);
    showChannels([money, otherMoney](int i) { return IsOpenFor(i, money) && IsOpenFor(i, otherMoney); });
}

// Answers from the visible buttons, so it reflects the last opening; before the first one, and for
// an index out of range, it is false.
bool CPopupChannelSelect::isLocked(int index) const {
    return index >= 0 && index < CHANNEL_COUNT && m_pLockButtons[index]->isVisible();
}

// Just passes the index on; closing the popup is left to the owner.
void CPopupChannelSelect::CallBackSelectChannel(mp::Node*, int index) {
    if (m_fnSelect) m_fnSelect(index);
}

void CPopupChannelSelect::CallBackSelectLock(mp::Node*, int index) {
    // Touch stays off under the message and returns through its last callback, so that callback
    // has to be kept if the call changes.
    setTouchEnabled(false);
    // The pointer is to this call's own parameter, so the index has to be read before the method
    // returns.
    CNotify::openMsgPopup(22, &index, nullptr, nullptr, [this] { setTouchEnabled(true); });
}

bool CPopupChannelSelect::onBackButton() {
    if (!isVisible()) return false;
    // Passes the popup itself as sender, where the close button passes its menu item.
    if (m_fnClose) m_fnClose(this);
    return true;
}

void CPopupChannelSelect::setTouchEnabled(bool enabled) {
    CPopupLayer::setTouchEnabled(enabled);
    // The menu is switched along with the layer, so the buttons stop reacting too. The test allows
    // a call before build() has made the menu.
    if (m_pMenu) m_pMenu->setEnabled(enabled);
}
