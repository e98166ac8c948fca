/*
 * Shows friends and phone contacts in one scrolling grid of four columns, and sends SMS or Kakao
 * invitations. Friends arrive through setUserList and contacts are revealed page by page through
 * LoadContact; both end in rebuild, which recreates every cell from the stored lists. An SMS
 * invitation runs from the cell's button through a confirmation popup to the social server, and
 * RecvSmsInvite completes it using the index remembered in m_nPendingContact. That answer also
 * refreshes the hearts and the lucky-dip gauge.
 */
#include "lobby/FriendListPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/HeartCounter.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/shell/Contact.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "lobby/ItemUserIcon.h"
#include "net/MessageCatalogue.h"
#include "net/http/BuildConfig.h"

namespace {

constexpr float kViewWidth = mp::Director::kDesignSize.width;
constexpr float kViewHeight = 560;
constexpr float kTopGap = 31;
// Distance from one cell to the next, in both directions: the icon plus a gap of 16.
constexpr float kCell = CItemUserIcon::SIZE + 16;
// The invitation texts are settings of the build; these are their defaults.
constexpr const char* kInviteTextKey = "invite.sms_text";
constexpr const char* kKakaoTextKey = "invite.kakao_text";
constexpr const char* kStoreLinkKey = "invite.store_url";
constexpr const char* kInviteTextDefault = "맞고 한판 어때요? 같이 해요!";
constexpr const char* kStoreLinkDefault = "https://moonpine.local/store";

std::string Setting(const char* key, const char* fallback) {
    const CBuildConfig& config = CBuildConfig::instance();
    return config.has(key) ? config.get(key) : fallback;
}

// "<nickname>: <sentence> <store link>", in EUC-KR for the shell.
std::string InvitationMessage(const char* sentenceKey) {
    // The wording is looked up in three steps: the requested key, then the SMS text, then the
    // built-in default. The inner temporary string lives until the outer call has returned its own
    // copy, so passing its c_str() is valid.
    const std::string sentence = Setting(sentenceKey, Setting(kInviteTextKey, kInviteTextDefault).c_str());
    std::string text;
    GetPlatformBridge().UTF8ToEUCKR(
        std::string(g_STR_MyInfo.m_szNickName) + ": " + sentence + " " + Setting(kStoreLinkKey, kStoreLinkDefault),
        text);
    return text;
}

}  // namespace

mp::RefPtr<CFriendListPage> CFriendListPage::create(OpenHomePage openHomePage, Action openLuckyDip) {
    return mp::createNode<CFriendListPage>(std::move(openHomePage), std::move(openLuckyDip));
}

CFriendListPage::CFriendListPage(OpenHomePage openHomePage, Action openLuckyDip)
    : m_fnOpenHomePage(std::move(openHomePage)), m_fnOpenLuckyDip(std::move(openLuckyDip)) {}

bool CFriendListPage::init() {
    if (!CTabLayer::init()) return false;
    auto background = mp::Sprite::create("board_body_bg.pvr.ccz");
    background->setAnchorPoint(mp::Vec2(0, 0));
    addChild(background.get(), -1);

    auto bar = mp::Sprite::create("invitebar.pvr.ccz");
    // Anchored at its left edge, so scaling the bar in setLuckyDipGauge makes it grow to the right
    // from x = 60.
    bar->setAnchorPoint(mp::Vec2(0, 0.5f));
    bar->setPosition(60, 700);
    addChild(bar.get(), 1);
    m_pGaugeBar = bar.get();
    auto giftBox = MenuItemImage_createWithSpriteFrameName("giftbox_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnOpenLuckyDip) m_fnOpenLuckyDip();
    });
    giftBox->setPosition(500, 700);
    m_pGiftBox = giftBox.get();
    auto smsBanner = MenuItemImage_createWithSpriteFrameName("Friend_Banner_Invite.pvr.ccz",
                                                             [this](mp::MenuItem*) { LoadContact(); });
    smsBanner->setPosition(150, 620);
    auto kakaoBanner = MenuItemImage_createWithSpriteFrameName("Friend_Banner_KakaoLink.pvr.ccz", [](mp::MenuItem*) {
        GetPlatformBridge().kakaolink(InvitationMessage(kKakaoTextKey));
    });
    kakaoBanner->setPosition(426, 620);
    auto menu = mp::Menu::create({giftBox.get(), smsBanner.get(), kakaoBanner.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 1);

    auto scroll = mp::ScrollView::create(mp::Size(kViewWidth, kViewHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setOnScroll([this](mp::ScrollView* view) {
        // The offset is negative at the top of a long list and rises to 0 at its end, so this
        // fires within 139 points of the end. The count check stops further rebuilds once every
        // contact is shown.
        if (view->getContentOffset().y > -139 && m_nShownContacts < static_cast<int>(CContact::m_vecContact.size()))
            LoadContact();
    });
    addChild(scroll.get());
    m_pScroll = scroll.get();
    // These two calls come last because they use the gauge bar, the gift box and the scroll view
    // created above.
    setLuckyDipGauge(g_STR_MyInfo.m_nLuckyDipGauge);
    LoadContact();
    return true;
}

void CFriendListPage::setUserList(int count, const _tagBuddyInfoNew* list) {
    m_vecFriends.clear();
    // A null list is treated as empty, so the page then shows contacts only.
    for (int i = 0; list && i < count; ++i) {
        _tagNewUserListInfo entry{};
        entry.m_llUserID = list[i].m_llUserID;
        entry.m_nInChannel = list[i].m_nInChannel;
        entry.m_llMoney = list[i].m_nMoney;  // sign-extended
        entry.m_nNewReply = list[i].m_nNewReply;
        entry.m_nNewPhoto = list[i].m_nNewPhoto;
        // The copy length is that of the destination, so the source field must be at least as
        // long. The last byte is then forced to zero, because a name that fills the field would
        // otherwise have no terminator.
        std::memcpy(entry.m_szNickName, list[i].m_szNickName, sizeof entry.m_szNickName);
        entry.m_szNickName[sizeof entry.m_szNickName - 1] = '\0';
        m_vecFriends.push_back(entry);
    }
    rebuild();
}

void CFriendListPage::LoadContact() {
    const int total = static_cast<int>(CContact::m_vecContact.size());
    // With 45 contacts, successive calls show 20, 40 and then 45. With an empty phone book the
    // count stays 0 and only the friends are laid out.
    m_nShownContacts = std::min(total, m_nShownContacts + CONTACT_PAGE);
    rebuild();
}

// Lays the whole grid out anew, friends first and contacts after them under one running index. The
// old cells are removed, so state that must survive, such as an invitation already made, has to be
// in the records and not in the nodes.
void CFriendListPage::rebuild() {
    mp::Node* container = m_pScroll->getContainer();
    NodeChildrenClear(container);
    const int items = static_cast<int>(m_vecFriends.size()) + m_nShownContacts;
    // Rounds up to whole rows: 9 items give (9 + 3) / 4 = 3. The height never falls below the
    // view's, so a short list still starts at the top edge.
    const int rows = (items + 3) / 4;
    const float height = std::max(kViewHeight, kTopGap + static_cast<float>(rows) * kCell);
    m_pScroll->setContainerSize(mp::Size(kViewWidth, height));
    auto place = [&](mp::Node* node, int index) {
        // The y axis points up, so rows are counted down from the container's height. Index 5
        // lands in column 1 of the second row.
        node->setPosition(23 + static_cast<float>(index % 4) * kCell,
                          height - kTopGap - static_cast<float>(index / 4 + 1) * kCell);
        container->addChild(node);
    };
    int index = 0;
    for (const _tagNewUserListInfo& user : m_vecFriends) {
        auto icon = CItemUserIcon::create(user, [this](_tagNewUserListInfo& record) {
            if (m_fnOpenHomePage) m_fnOpenHomePage(record);
        });
        place(icon.get(), index++);
    }
    for (int i = 0; i < m_nShownContacts; ++i) {
        const CContact& contact = CContact::m_vecContact[static_cast<size_t>(i)];
        auto item = mp::Node::create();
        item->setContentSize(mp::Size(CItemUserIcon::SIZE, CItemUserIcon::SIZE));
        auto photo = mp::Sprite::create("userphoto_default.pvr.ccz");
        photo->setPosition(60, 70);
        item->addChild(photo.get());
        auto frame = mp::Sprite::create("friend_frame.pvr.ccz");
        frame->setPosition(60, 70);
        item->addChild(frame.get());
        auto name = mp::Label::createWithTTF(contact.m_szName, "fonts/NanumGothic.ttf", 13);
        name->setPosition(60, 22);
        item->addChild(name.get());
        // Created without a callback, because the callback has to capture the button that this
        // call returns.
        auto invite = MenuItemImage_createWithSpriteFrameName("btn_invite_off.pvr.ccz", "btn_invite_on.pvr.ccz",
                                                              "btn_invite_off.pvr.ccz", nullptr);
        mp::MenuItemSprite* button = invite.get();
        invite->setCallback([this, i, button](mp::MenuItem*) { inviteContact(static_cast<size_t>(i), button); });
        invite->setPosition(60, 0);
        invite->setEnabled(!contact.m_bInvitedThisMonth);
        auto menu = mp::Menu::create({invite.get()});
        menu->setPosition(0, 0);
        item->addChild(menu.get());
        place(item.get(), index++);
    }
    // Puts the top of the list in view: a height of 1000 gives an offset of -440, and a list that
    // just fits gives 0. Each rebuild therefore returns the list to its start.
    m_pScroll->setContentOffset(mp::Vec2(0, kViewHeight - height));
}

void CFriendListPage::inviteContact(size_t index, mp::MenuItemSprite* button) {
    if (index >= CContact::m_vecContact.size()) return;
    const CContact& contact = CContact::m_vecContact[index];
    // Nothing is sent until the player confirms; the request is built inside the confirm callback.
    CNotify::RequestPopup(
        4,
        [this, index, button] {
            const CContact& chosen = CContact::m_vecContact[index];
            // 1040: the own id, then the number read as a decimal integer (the leading 0 is lost).
            uint8_t request[12];
            const int64_t ownId = g_STR_MyInfo.m_llUserID;
            // An eleven-digit number starting with 010 becomes at most 1099999999, which fits an
            // int32_t (maximum 2147483647). Parsing stops at the first character that is not a
            // digit.
            const auto phone = static_cast<int32_t>(std::strtol(chosen.m_szPhone, nullptr, 10));
            // The fields are copied into a byte array to get exactly 12 bytes, the id in 0-7 and
            // the number in 8-11. A plain struct of the two could be padded to 16.
            std::memcpy(request, &ownId, sizeof ownId);
            std::memcpy(request + 8, &phone, sizeof phone);
            SendToSocialServer(FN_CS_REQ_SMS_INVITE, request, sizeof request);
            m_nPendingContact = static_cast<int>(index);
            button->setEnabled(false);
        },
        nullptr, contact.m_szName);
}

void CFriendListPage::RecvSmsInvite(const _tagRetSmsInvite& answer) {
    // The pending index is taken and cleared before the result is examined, so a refused
    // invitation does not leave it behind for a later answer.
    const int pending = m_nPendingContact;
    m_nPendingContact = -1;
    if (answer.m_nResult != 1) {
        CNotify::ViewToast("이미 초대한 사람입니다.\n한달 뒤 다시 초대하실 수 있습니다.", 3.0f);
        return;
    }
    // Without a valid pending index no contact is marked and no SMS goes out, but the hearts and
    // the gauge below are still updated.
    if (pending >= 0 && pending < static_cast<int>(CContact::m_vecContact.size())) {
        CContact& contact = CContact::m_vecContact[static_cast<size_t>(pending)];
        contact.m_bInvitedThisMonth = true;
        // Stores the month under the phone number in the settings, beside the flag in memory that
        // rebuild reads to disable the button.
        mp::Settings::instance().setInt(contact.m_szPhone, CurrentLocalMonth());
        CNotify::ViewToast("초대 SMS를 발송했습니다.", 3.0f);
        // The text message leaves the phone only after the server has accepted the invitation.
        GetPlatformBridge().sendSMS(contact.m_szPhone, InvitationMessage(kInviteTextKey));
    }
    if (IHeartCounter* hearts = GetHeartCounter()) hearts->setHeart(answer.m_nHeart);
    g_STR_MyInfo.m_nLuckyDipGauge = answer.m_nLuckyDipPoints;
    setLuckyDipGauge(answer.m_nLuckyDipPoints);
}

void CFriendListPage::setLuckyDipGauge(int points) {
    // Only the display is clamped: 3 points scale the bar to 0.6, and 7 points count as 5 and
    // scale it to 1.0.
    const int clamped = std::clamp(points, 0, LUCKY_DIP_FULL);
    m_fGauge = static_cast<float>(clamped) / static_cast<float>(LUCKY_DIP_FULL);
    m_pGaugeBar->setScaleX(m_fGauge);
    // Any running pulse is stopped and the scale reset first. Otherwise repeated calls at full
    // would stack pulses, and leaving full could freeze the box partly enlarged.
    m_pGiftBox->stopAllActions();
    m_pGiftBox->setScale(1.0f);
    if (clamped == LUCKY_DIP_FULL) {
        m_pGiftBox->setNormalImage(mp::Sprite::create("giftbox_on.pvr.ccz").get());
        // One pulse takes half a second, 0.25 s up to 1.25 and 0.25 s back, and repeats until the
        // next call stops it.
        m_pGiftBox->runAction(
            mp::RepeatForever::create(mp::Sequence::create({mp::EaseOut(mp::ScaleTo::create(0.25, 1.25f).get(), 0.5f),
                                                            mp::EaseOut(mp::ScaleTo::create(0.25, 1.0f).get(), 0.5f)})
                                          .get())
                .get());
    } else {
        m_pGiftBox->setNormalImage(mp::Sprite::create("giftbox_off.pvr.ccz").get());
    }
}
