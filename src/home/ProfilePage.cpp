/*
 * Shows the profile tab for the own page and for a visited player with one set of nodes. init
 * creates the buttons of both cases, partly at the same positions, and setUserData chooses between
 * them by permission; setUserState may then add an invite button. Likes and favourites are sent
 * from here, but the display follows only when the page hands the answer back through addLike or
 * setFavorite. A timer counts the minutes since the last like and releases the like button when
 * the interval is over.
 */
#include "home/ProfilePage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/option/InviteSwitch.h"
#include "app/popup/PopupFrame.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "home/HomeText.h"
#include "net/MessageCatalogue.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
// The single key under which the like timer is scheduled and stopped; with different names a
// running timer could not be cancelled.
constexpr const char* kLikeTimer = "LikeTimer";
constexpr float kPhotoSide = 150;

// Turns the number into plain decimal digits, which MoneyFormat then groups into text. A 64-bit
// value takes at most 20 characters with its sign, so 32 leave room for the terminator.
std::string MoneyDigits(long long value, int groups) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", value);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, groups);
    return text;
}

}  // namespace

// Actions may be null. A missing present, bank or bag action hides its button in setUserData; the
// remaining ones are checked when tapped.
mp::RefPtr<CProfilePage> CProfilePage::create(Action present, Action edit, Action bank, Action report,
                                              Action invitePlay, Action bag) {
    return mp::createNode<CProfilePage>(std::move(present), std::move(edit), std::move(bank), std::move(report),
                                        std::move(invitePlay), std::move(bag));
}

CProfilePage::CProfilePage(Action present, Action edit, Action bank, Action report, Action invitePlay, Action bag)
    : m_fnPresent(std::move(present)),
      m_fnEdit(std::move(edit)),
      m_fnBank(std::move(bank)),
      m_fnReport(std::move(report)),
      m_fnInvitePlay(std::move(invitePlay)),
      m_fnBag(std::move(bag)) {}

// Returns a plain pointer to a label that the layer now owns. With anchorX 0 the text starts at x
// and grows to the right, which keeps the values beside the photo aligned whatever their length.
mp::Label* CProfilePage::addLabel(const char* font, float size, float x, float y, float anchorX) {
    auto label = mp::Label::createWithTTF("", font, size);
    label->setAnchorPoint(mp::Vec2(anchorX, 0.5f));
    label->setPosition(x, y);
    addChild(label.get(), 2);
    return label.get();
}

bool CProfilePage::init() {
    if (!CTabLayer::init()) return false;
    auto board = mp::Sprite::create("profile_msg_bg.pvr.ccz");
    board->setPosition(288, 720);
    addChild(board.get(), 1);
    m_pGreeting = addLabel(kFontBold, 22, 288, 720);
    auto photo = mp::Sprite::create("profile_photo_default.pvr.ccz");
    photo->setPosition(130, 560);
    addChild(photo.get(), 1);
    m_pPhoto = photo.get();
    auto favoriteMark = mp::Sprite::create("profile_favorite.pvr.ccz");
    favoriteMark->setPosition(190, 620);
    favoriteMark->setVisible(false);
    addChild(favoriteMark.get(), 3);
    m_pFavoriteMark = favoriteMark.get();

    // The positions have to be filled in before build, which creates the rank and level nodes in
    // this layer. Their contents come later from show.
    RankLevelLayout rankLevel;
    rankLevel.rankIcon = mp::Vec2(250, 630);
    rankLevel.rankText = mp::Vec2(320, 630);
    rankLevel.level = mp::Vec2(225, 595);
    rankLevel.expBar = mp::Vec2(240, 595);
    rankLevel.percent = mp::Vec2(470, 595);
    rankLevel.percentSign = mp::Vec2(495, 595);
    rankLevel.z = 1;
    m_tRankLevel.build(this, rankLevel);

    m_pNickname = addLabel(kFontBold, 24, 240, 560, 0);
    m_pMoney = addLabel(kFontBold, 20, 240, 525, 0);
    m_pRank = addLabel(kFontBold, 20, 240, 495, 0);
    m_pLikes = addLabel(kFontBold, 20, 420, 495, 0);
    m_pCount1 = addLabel(kFontBold, 20, 420, 525, 0);
    auto today = mp::Sprite::create("profile_today_bg.pvr.ccz");
    today->setPosition(288, 420);
    addChild(today.get(), 1);
    m_pTodayMoney = addLabel(kFontBold, 20, 288, 440);
    m_pCount2 = addLabel(kFontBold, 20, 160, 400);
    m_pCount3 = addLabel(kFontBold, 20, 416, 400);
    m_pLocation = addLabel(kFontBold, 20, 288, 400);

    // No pressed picture is given, but a disabled one is: showLikeState switches to it while the
    // player has to wait.
    auto like =
        MenuItemImage_createWithSpriteFrameName("hompy_btn_like_off.pvr.ccz", nullptr, "hompy_btn_like_disable.pvr.ccz",
                                                [this](mp::MenuItem*) { CallBackLike(); });
    like->setPosition(110, 300);
    m_pLike = like.get();
    m_pLikeWait = addLabel(kFontBold, 18, 110, 262);
    auto favorite = MenuItemImage_createWithSpriteFrameName("hompy_btn_favorite_off.pvr.ccz", nullptr,
                                                            "hompy_btn_favorite_lock.pvr.ccz",
                                                            [this](mp::MenuItem*) { CallBackFavorite(); });
    favorite->setPosition(230, 300);
    m_pFavorite = favorite.get();
    auto present = MenuItemImage_createWithSpriteFrameName("hompy_btn_present_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnPresent) m_fnPresent();
    });
    present->setPosition(350, 300);
    m_pPresent = present.get();
    auto report = MenuItemImage_createWithSpriteFrameName("btn_report_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnReport) m_fnReport();
    });
    report->setPosition(470, 300);
    m_pReport = report.get();
    // This button and the match button below share one place and one action. setUserState shows at
    // most one of them, and only this one has a disabled picture, for states in which an
    // invitation is not possible.
    auto invite = MenuItemImage_createWithSpriteFrameName("btn_match01_off.pvr.ccz", nullptr, "btn_match02_off.pvr.ccz",
                                                          [this](mp::MenuItem*) {
                                                              if (m_fnInvitePlay) m_fnInvitePlay();
                                                          });
    invite->setPosition(288, 200);
    m_pInvite = invite.get();
    auto match = MenuItemImage_createWithSpriteFrameName("btn_match00_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnInvitePlay) m_fnInvitePlay();
    });
    match->setPosition(288, 200);
    m_pMatch = match.get();

    // The four own-page buttons use the same places (x = 110, 230, 350, 470) as the four visitor
    // buttons above. They do not collide because setUserData shows either one group or the other.
    auto edit = MenuItemImage_createWithSpriteFrameName("hompy_btn_profile_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnEdit) m_fnEdit();
    });
    edit->setPosition(110, 300);
    m_pEdit = edit.get();
    auto shop = MenuItemImage_createWithSpriteFrameName("hompy_btn_shop_off.pvr.ccz",
                                                        [this](mp::MenuItem*) { CallBackShop(); });
    shop->setPosition(230, 300);
    m_pShop = shop.get();
    auto bank = MenuItemImage_createWithSpriteFrameName("hompy_btn_bank_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnBank) m_fnBank();
    });
    bank->setPosition(350, 300);
    m_pBank = bank.get();
    auto bag = MenuItemImage_createWithSpriteFrameName("hompy_btn_mybag_off.pvr.ccz", [this](mp::MenuItem*) {
        if (m_fnBag) m_fnBag();
    });
    bag->setPosition(470, 300);
    m_pBag = bag.get();

    auto menu = mp::Menu::create({like.get(), favorite.get(), present.get(), report.get(), invite.get(), match.get(),
                                  edit.get(), shop.get(), bank.get(), bag.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 3);
    return true;
}

// Refills the whole tab for one player. The permission and id are stored first because
// setFavorite, showLikeState and the photo callback read them. It can be called again for another
// player without rebuilding any node.
void CProfilePage::setUserData(E_HOMEPAGE_PERMISSIONS permission, const stUserData& data) {
    m_ePermission = permission;
    m_llUserID = data.userId;
    m_pGreeting->setString(data.greeting);

    const std::string key = GetProfilePhotoName(data.userId, 1);
    // Set before loading begins, so the previous player's photo disappears at once and does not
    // stand beside the new name.
    m_pPhoto->setSpriteFrame("profile_photo_default.pvr.ccz");
    // The load may finish after the tab is gone. The weak reference then yields null, where a
    // captured this would point to freed memory.
    mp::WeakRef<CProfilePage> self(this);
    // The id is copied because data is only a reference and may no longer exist when the picture
    // arrives. If player 7 was requested and the tab has moved on to player 9, the comparison
    // discards the picture of 7.
    const int64_t shown = data.userId;
    NetUtil::LoadImage(
        GetProfilePhotoURL(data.userId, 1), key, this,
        [self, shown](mp::Texture* texture) {
            CProfilePage* page = self.get();
            // A photo that cannot be fetched leaves the default picture; a late one of an
            // earlier visit is not shown.
            if (!page || !texture || page->m_llUserID != shown) return;
            page->m_pPhoto->setTexture(texture);
            popup::ScaleLargerSideTo(page->m_pPhoto, kPhotoSide);
        },
        false);

    m_tRankLevel.show(data.money, data.exp);

    m_pNickname->setString(data.nickname);
    setMoney(data.money);
    m_pRank->setString(mp::formatText("%d등", data.rank));
    m_nLikeCount = data.likeCount;
    m_pLikes->setString(mp::formatText("%d", m_nLikeCount));
    m_pCount1->setString(mp::formatText("%d", data.count1));
    const long long today = data.todayMoney;
    // The sign is written separately and the digits come from the absolute value, so a loss of 500
    // becomes a minus sign followed by the text for 500. Zero counts as a gain and gets a plus.
    m_pTodayMoney->setString(std::string(today < 0 ? "-" : "+") + MoneyDigits(std::llabs(today), 2) + "냥");
    m_pCount2->setString(mp::formatText("%d", data.count2));
    m_pCount3->setString(mp::formatText("%d", data.count3));
    m_pLocation->setString(home::LocationName(data.location));

    const bool own = permission == HOMEPAGE_OWN;
    // Visitor buttons and own buttons exclude each other. Present, bank and bag additionally need
    // an action behind them.
    for (mp::MenuItemSprite* other : {m_pLike, m_pFavorite, m_pReport}) other->setVisible(!own);
    m_pPresent->setVisible(!own && m_fnPresent != nullptr);
    m_pEdit->setVisible(own);
    m_pShop->setVisible(own);
    m_pBank->setVisible(own && m_fnBank != nullptr);
    m_pBag->setVisible(own && m_fnBag != nullptr);
    // Whether the player can be invited is not part of this data. Both buttons stay hidden until
    // setUserState is called, so a state from an earlier visit cannot linger.
    m_pInvite->setVisible(false);
    m_pMatch->setVisible(false);
    setFavorite(data.favorite);

    m_nLikeMinutes = data.likeMinutes;
    // Stops the countdown of the player shown before; otherwise it would go on adding minutes to
    // the new player's value.
    unschedule(kLikeTimer);
    showLikeState();
    // No timer is needed on the own page or once the interval has passed, since the like button is
    // then hidden or already enabled.
    if (!own && m_nLikeMinutes < LIKE_INTERVAL_MINUTES)
        schedule(
            kLikeTimer, [this](float dt) { LikeTimer(dt); }, LIKE_TICK_SECONDS);
}

// Derives button and waiting text from m_nLikeMinutes alone, so it can be called after any change
// to it. One minute short of LIKE_INTERVAL_MINUTES the button is still disabled; on reaching that
// value it is enabled and the text is emptied.
void CProfilePage::showLikeState() {
    const bool own = m_ePermission == HOMEPAGE_OWN;
    const bool waiting = m_nLikeMinutes < LIKE_INTERVAL_MINUTES;
    m_pLike->setEnabled(!waiting);
    m_pLikeWait->setVisible(!own && waiting);
    m_pLikeWait->setString(waiting ? home::LikeWaitText(m_nLikeMinutes) : "");
}

// Each tick counts as one minute and the elapsed time passed in is ignored. The display is updated
// before the timer is stopped, so the last tick still enables the button.
void CProfilePage::LikeTimer(float) {
    ++m_nLikeMinutes;
    showLikeState();
    if (m_nLikeMinutes >= LIKE_INTERVAL_MINUTES) unschedule(kLikeTimer);
}

// Nothing happens on the own page, where both buttons stay hidden as setUserData left them. With
// invitations switched off they are hidden for every state.
void CProfilePage::setUserState(eUserState state) {
    if (m_ePermission == HOMEPAGE_OWN) return;
    if (g_bInviteEnable != 1) {
        m_pInvite->setVisible(false);
        m_pMatch->setVisible(false);
        return;
    }
    // State 5 shows the match button alone. Any other state shows the invite button, which can be
    // tapped only in state 1: state 1 gives an active button, state 2 a disabled one.
    m_pMatch->setVisible(state == 5);
    m_pInvite->setVisible(state != 5);
    m_pInvite->setEnabled(state == 1);
}

// The flag is kept even where the mark is not shown, because CallBackFavorite uses it to choose
// between adding and removing.
void CProfilePage::setFavorite(bool favorite) {
    m_bFavorite = favorite;
    m_pFavoriteMark->setVisible(favorite && m_ePermission == HOMEPAGE_OTHER);
}

// Called when the server has accepted a like. The count rises by one and the waiting time starts
// again at zero.
void CProfilePage::addLike() {
    ++m_nLikeCount;
    m_pLikes->setString(mp::formatText("%d", m_nLikeCount));
    m_nLikeMinutes = 0;
    showLikeState();
    // The old timer is dropped before the new one is scheduled, so the first minute is counted
    // from this moment and not from an earlier start.
    unschedule(kLikeTimer);
    schedule(
        kLikeTimer, [this](float dt) { LikeTimer(dt); }, LIKE_TICK_SECONDS);
}

void CProfilePage::setMoney(long long money) { m_pMoney->setString(MoneyDigits(money, 2) + "냥"); }

void CProfilePage::setGreeting(const std::string& greeting) { m_pGreeting->setString(greeting); }

void CProfilePage::setNickname(const std::string& nickname) { m_pNickname->setString(nickname); }

// Allows the bank action to be supplied after creation. The visibility rule is the one in
// setUserData, so it makes no difference whether the profile was set before or after; passing null
// hides the button again.
void CProfilePage::setBankAction(Action bank) {
    m_fnBank = std::move(bank);
    m_pBank->setVisible(m_ePermission == HOMEPAGE_OWN && m_fnBank != nullptr);
}

// The button is disabled before sending, so a second tap cannot send another like while the answer
// is pending. The count stays unchanged until addLike.
void CProfilePage::CallBackLike() {
    m_pLike->setEnabled(false);
    uint8_t body[16];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    // The message is the own id in the first 8 bytes and the shown player's id in the next 8.
    // Swapping them would credit the like to the wrong side.
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &m_llUserID, 8);
    SendToSocialServer(FN_CS_REQ_LIKE, body, sizeof body);
}

// Sends the opposite of the current state, using the same layout of two ids as the like. The flag
// does not change here: until the answer arrives, another tap repeats the same request.
void CProfilePage::CallBackFavorite() {
    uint8_t body[16];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &m_llUserID, 8);
    SendToSocialServer(m_bFavorite ? FN_CS_REQ_FAVORITE_DEL : FN_CS_REQ_FAVORITE_ADD, body, sizeof body);
}

// The hook is assigned from outside after creation and is not one of the constructor's actions, so
// it may still be empty.
void CProfilePage::CallBackShop() {
    if (m_fnShop) m_fnShop();
}
