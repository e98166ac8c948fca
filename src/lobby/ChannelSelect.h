#pragma once
// The channel choice: eight stake channels, each either a channel button (the money is
// admitted) or a lock button that explains the entry condition (message popup 22). In its
// invitation variant a channel is open only when it admits both players' money.
#include <functional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "engine/nodes/MenuItem.h"
#include "rules/ChannelTable.h"

namespace mp {
class Label;
class Menu;
class Sprite;
}  // namespace mp

class CPopupChannelSelect : public CPopupLayer {
public:
    using CloseCallback = std::function<void(mp::Node* sender)>;
    using SelectCallback = std::function<void(int channelIndex)>;

    static mp::RefPtr<CPopupChannelSelect> create(CloseCallback onClose, SelectCallback onSelect);
    CPopupChannelSelect(CloseCallback onClose, SelectCallback onSelect);

    bool init() override;

    using CPopupLayer::openPopup;
    // The player's own choice: the channels that admit `money` are open.
    void openPopup(long long money);
    // The invitation variant: only the channels that admit both amounts are open.
    void openPopup(long long money, long long otherMoney, const char* nickname, int unused);

    void CallBackSelectChannel(mp::Node* sender, int index);
    void CallBackSelectLock(mp::Node* sender, int index);
    bool onBackButton() override;
    void setTouchEnabled(bool enabled) override;

    // Whether channel `index` is open for `money` (the lock rule of the buttons).
    static bool IsOpenFor(int index, long long money);
    int mode() const { return m_nMode; }
    bool isLocked(int index) const;

private:
    void build();
    void showChannels(const std::function<bool(int)>& open);

    CloseCallback m_fnClose;
    SelectCallback m_fnSelect;
    mp::Menu* m_pMenu = nullptr;
    mp::MenuItemSprite* m_pChannelButtons[CHANNEL_COUNT] = {};
    mp::MenuItemSprite* m_pLockButtons[CHANNEL_COUNT] = {};
    mp::Sprite* m_pInviteNotice = nullptr;
    mp::Label* m_pInviteLabel = nullptr;
    int m_nMode = 0;
    bool m_bBuilt = false;
};
