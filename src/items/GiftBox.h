#pragma once
// The gift box of the lobby: the presents waiting for the player (2018), each taken with one
// button (1017) or, for a badge, put into use after a confirmation (1009). The gift list also
// carries the player's own badges, kept for the check that no badge of the same kind is in use.
#include <functional>
#include <string>
#include <vector>

#include "app/popup/PopupLayer.h"
#include "items/ItemRecords.h"
#include "net/Packet.h"

namespace mp {
class Label;
class ScrollView;
class Sprite;
}  // namespace mp

class CItemGift : public mp::Node {
public:
    using ReceiveCallback = std::function<void(_tagGiftInfo&)>;
    static constexpr float WIDTH = 484;
    static constexpr float HEIGHT = 92;
    static mp::RefPtr<CItemGift> create(_tagGiftInfo& info, ReceiveCallback onReceive);
    CItemGift(const _tagGiftInfo& info, ReceiveCallback onReceive);
    bool init() override;
    const _tagGiftInfo& info() const { return m_tInfo; }
    const std::string& text() const;
    const std::string& dateText() const;

private:
    _tagGiftInfo m_tInfo;
    ReceiveCallback m_fnReceive;
    mp::Label* m_pText = nullptr;
    mp::Label* m_pDate = nullptr;
};

// The text of a present: "%s 뱃지 도착" for a badge of a catalogue; otherwise the record's text
// (EUC-KR through the shell), for game money followed by the amount.
std::string GiftText(const _tagGiftInfo& gift);

class CPopupGiftBox : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    static constexpr float TOAST_SECONDS = 3.0f;
    static mp::RefPtr<CPopupGiftBox> create(CloseCallback onClose);
    explicit CPopupGiftBox(CloseCallback onClose);
    bool init() override;
    void openPopup() override;
    void closePopup() override;
    bool onBackButton() override;
    // 2018: false (one log line, the box as it was) for a body that does not hold its count of
    // presents and the 400 badges.
    bool setGiftData(_TPacket* packet);
    void CallBackRecive(_tagGiftInfo& gift);
    void ScrollRefresh();

    size_t giftCount() const { return m_vItems.size(); }
    CItemGift* gift(size_t index) const { return index < m_vItems.size() ? m_vItems[index] : nullptr; }

private:
    // Whether a kept own badge in use has the kind of `badgeId` (the list ends at key 0).
    bool sameKindInUse(int32_t badgeId) const;
    void useBadge(int32_t giftKey);

    CloseCallback m_fnClose;
    mp::ScrollView* m_pScroll = nullptr;
    std::vector<CItemGift*> m_vItems;
    _tagRetBadgeList m_tBadges{};
};
