/*
 * Shows the waiting presents as a scrolling list and sends the player's answer for each one to the
 * social server. setGiftData parses the packet, replaces the rows and keeps the player's own
 * badges; a row's button then leads to CallBackRecive, which asks for an ordinary present at once
 * and puts a confirmation before a badge. The kept badges are read only when that confirmation is
 * accepted. Sending a request changes nothing in the box: rows and badges stay until the next
 * setGiftData.
 */
#include "items/GiftBox.h"

#include <cstring>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/StoreBoard.h"
#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "items/ItemCatalogue.h"
#include "items/ItemFrame.h"
#include "items/ItemText.h"
#include "items/ItemWidgets.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"

namespace {

constexpr float kListWidth = 470;
constexpr float kListHeight = 460;
constexpr float kSpacer = 12;
constexpr float kPhotoSide = 69;
const mp::Color3B kTextColour{49, 49, 49};

// The body is packed by hand, the id in bytes 0 to 7 and the key in bytes 8 to 11. A plain struct
// of the two could be padded to 16 bytes.
void SendOwnIdAndKey(int32_t msgId, int32_t giftKey) {
    uint8_t body[12];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &giftKey, 4);
    SendToSocialServer(msgId, body, sizeof body);
}

}  // namespace

std::string GiftText(const _tagGiftInfo& gift) {
    if (gift.m_nKind == GIFT_KIND_BADGE) {
        if (const stBadgeData* badge = FindBadgeData(gift.m_nItemID))
            return mp::formatText("%s 뱃지 도착", badge->m_szName);
        // A badge in no catalogue has no name to show: its own text stands for it.
    }
    // The record's text may fill its field without a terminator; the extra zeroed byte supplies
    // one.
    char source[sizeof gift.m_szText + 1] = {};
    std::memcpy(source, gift.m_szText, strnlen(gift.m_szText, sizeof gift.m_szText));
    // A two-byte EUC-KR Hangul syllable takes three bytes in UTF-8, hence the factor 3/2: 10 bytes
    // with 5 syllables become 15. The 4 more leave room for the terminator.
    char utf8[sizeof gift.m_szText * 3 / 2 + 4] = {};
    EUCKRtoUTF8(source, utf8, static_cast<int>(sizeof utf8));
    std::string text = utf8;
    // The kind is tested too, because a badge's item id is a badge number and must not be read as
    // money. The amount is widened before it is multiplied, so the product is computed in 64 bits.
    if (gift.m_nKind != GIFT_KIND_BADGE && gift.m_nItemID == GIFT_ITEM_MONEY)
        text += " " + items::MoneyText(static_cast<long long>(gift.m_nAmount) * GIFT_MONEY_UNIT);
    return text;
}

// --- one present ---------------------------------------------------------------------------------

mp::RefPtr<CItemGift> CItemGift::create(_tagGiftInfo& info, ReceiveCallback onReceive) {
    return mp::createNode<CItemGift>(info, std::move(onReceive));
}

// The item keeps its own copy of the record, since setGiftData creates it from a list that ends
// with that call.
CItemGift::CItemGift(const _tagGiftInfo& info, ReceiveCallback onReceive)
    : m_tInfo(info), m_fnReceive(std::move(onReceive)) {}

bool CItemGift::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(WIDTH, HEIGHT));
    auto background = mp::Sprite::create("giftbox_bg.pvr.ccz");
    background->setPosition(WIDTH / 2, HEIGHT / 2);
    addChild(background.get());
    auto photo = mp::Sprite::create("userphoto_default.pvr.ccz");
    photo->setPosition(50, HEIGHT / 2);
    addChild(photo.get(), 1);
    items::ShowPlayerPhoto(photo.get(), m_tInfo.m_llSenderID, kPhotoSide, this);
    m_pDate = items::AddLabel(this, items::GiftDateText(m_tInfo), 18, mp::Vec2(100, 66), mp::Vec2(0, 0.5f));
    m_pDate->setColor(kTextColour);
    m_pText = items::AddLabel(this, GiftText(m_tInfo), 18, mp::Vec2(100, 32), mp::Vec2(0, 0.5f));
    m_pText->setColor(kTextColour);
    auto receive = MenuItemImage_createWithSpriteFrameName("gift_recive_off.pvr.ccz", "gift_recive_on.pvr.ccz",
                                                           [this](mp::MenuItem*) {
                                                               // Hands over the item's copy by reference, so it is
                                                               // valid only as long as the item.
                                                               if (m_fnReceive) m_fnReceive(m_tInfo);
                                                           });
    receive->setAnchorPoint(mp::Vec2(0, 0));
    receive->setPosition(377, 12);
    auto icon = mp::Sprite::create("ico_gift02.pvr.ccz");
    // Centred on the button's left edge, so half of the icon stands out of it.
    icon->setPosition(0, receive->getContentSize().height / 2);
    receive->addChild(icon.get(), 1);
    auto menu = mp::Menu::create({receive.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 2);
    return true;
}

const std::string& CItemGift::text() const { return m_pText->getString(); }
const std::string& CItemGift::dateText() const { return m_pDate->getString(); }

// --- the box -------------------------------------------------------------------------------------

mp::RefPtr<CPopupGiftBox> CPopupGiftBox::create(CloseCallback onClose) {
    return mp::createNode<CPopupGiftBox>(std::move(onClose));
}

CPopupGiftBox::CPopupGiftBox(CloseCallback onClose) : m_fnClose(std::move(onClose)) {}

bool CPopupGiftBox::init() {
    if (!CPopupLayer::init()) return false;
    popup::StoreBoardPlaces places;
    places.title = mp::Vec2(288, 880);
    places.close = mp::Vec2(466, 768 + 110);
    popup::AddStoreBoard(this, "giftbox_ttl.pvr.ccz", places, [this] {
        if (m_fnClose) m_fnClose();
    });
    auto tip = mp::Sprite::create("giftbox_tip.pvr.ccz");
    tip->setPosition(288, 150);
    addChild(tip.get(), 1);
    auto scroll = mp::ScrollView::create(mp::Size(kListWidth, kListHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(53, 200);
    addChild(scroll.get(), 1);
    m_pScroll = scroll.get();
    return true;
}

void CPopupGiftBox::openPopup() { CPopupLayer::openPopup(); }

void CPopupGiftBox::closePopup() { CPopupLayer::closePopup(); }

// Consumes the key only while the box is visible; closing is left to the owner's callback.
bool CPopupGiftBox::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}

bool CPopupGiftBox::setGiftData(_TPacket* packet) {
    if (!packet) return false;
    PacketReader reader(*packet);
    std::vector<_tagGiftInfo> gifts;
    _tagRetBadgeList badges{};
    // The presents come before the badges in the body, so the order of the two reads matters. Both
    // go into locals, which leaves the rows and the kept badges untouched when either read fails.
    if (!reader.readList(gifts, GIFT_LIST_MAX * 2) || !reader.readRecord(badges)) {
        mp::log("gift box: 2018 of %u bytes does not hold its presents and badges; the box stays as it was",
                packet->m_nBodySize);
        return false;
    }
    for (CItemGift* item : m_vItems) item->removeFromParent();
    m_vItems.clear();
    for (_tagGiftInfo& gift : gifts) {
        auto item = CItemGift::create(gift, [this](_tagGiftInfo& chosen) { CallBackRecive(chosen); });
        m_pScroll->getContainer()->addChild(item.get());
        m_vItems.push_back(item.get());
    }
    m_tBadges = badges;
    // Has to follow the filling of m_vItems, from which the rows are laid out.
    ScrollRefresh();
    return true;
}

void CPopupGiftBox::ScrollRefresh() {
    std::vector<mp::Node*> rows(m_vItems.begin(), m_vItems.end());
    items::LayOutList(m_pScroll, rows, kSpacer);
}

// Compares kinds, not ids, and across both catalogues: with 7101 in use, 7107 is refused because
// both give hearts, and 7005 in use blocks 7109 because both are for likes. A badge in neither
// catalogue has no known kind and matches nothing.
bool CPopupGiftBox::sameKindInUse(int32_t badgeId) const {
    const stBadgeData* received = FindBadgeData(badgeId);
    if (!received) return false;
    for (const _tagBadgeInfo& held : m_tBadges.m_tBadge) {
        // Key 0 marks the end of the used entries in the fixed-size array.
        if (held.m_nKey == 0) break;
        if (held.m_nState != BADGE_STATE_IN_USE) continue;
        const stBadgeData* badge = FindBadgeData(held.m_nBadgeID);
        if (badge && badge->m_nKind == received->m_nKind) return true;
    }
    return false;
}

void CPopupGiftBox::useBadge(int32_t giftKey) { SendOwnIdAndKey(FN_CS_REQ_USE_GIFT, giftKey); }

void CPopupGiftBox::CallBackRecive(_tagGiftInfo& gift) {
    if (gift.m_nKind != GIFT_KIND_BADGE) {
        SendOwnIdAndKey(FN_CS_REQ_RECV_GIFT, gift.m_nKey);
        return;
    }
    // The key is copied because `gift` belongs to a row, and a new list may remove that row while
    // the confirmation is open.
    const int32_t giftKey = gift.m_nKey;
    const stBadgeData* badge = FindBadgeData(gift.m_nItemID);
    if (!badge) {
        // Nothing to show in the confirmation: the server decides alone.
        useBadge(giftKey);
        return;
    }
    const int32_t badgeId = badge->m_nBadgeID;
    CNotify::RequestPopup(
        8,
        [this, giftKey, badgeId] {
            // Checked on acceptance rather than on opening, so a list that arrived in between
            // counts. The toast replaces the request, and the present stays in the box.
            if (sameKindInUse(badgeId)) {
                CNotify::ViewToast("같은 종류의 뱃지를 사용중입니다.", TOAST_SECONDS);
                return;
            }
            useBadge(giftKey);
        },
        nullptr, badge);
}
