/*
 * Builds a player's home page and routes between its tabs, its popups, the lobby and the server.
 * init creates the whole node tree once; the members are raw pointers to children that the tree
 * keeps alive. setProfileData stores the shown player's id and permission, which later requests
 * and owner checks read, so it has to run before openPopup. Opening a popup usually turns content
 * touch off, and the path that closes it turns it on again. Server answers enter through
 * onRecvPacket, which decodes them and passes them to the tab or popup concerned.
 */
#include "home/PopupHomePage.h"

#include <cstring>
#include <memory>

#include "account/PopupSelect.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "app/popup/ReportReasons.h"
#include "app/popup/TabView.h"
#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "home/BoardPage.h"
#include "home/HomeText.h"
#include "home/PhotoPage.h"
#include "home/PopupEdit.h"
#include "items/BadgePage.h"
#include "items/BadgeShop.h"
#include "items/Bag.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "net/http/NetUtil.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
constexpr const char* kReportTitle = "신고 사유를 선택해주세요.";
constexpr int kPopupZ = 40;
// Far above kPopupZ, so the photo viewer covers the page contents (0 to 5) as well as the popups
// (40, and 41 for the tool selection).
constexpr int kViewerZ = 255;

}  // namespace

mp::RefPtr<CPopupHomePage> CPopupHomePage::create(Actions actions) {
    return mp::createNode<CPopupHomePage>(std::move(actions));
}

CPopupHomePage::CPopupHomePage(Actions actions) : m_actions(std::move(actions)) {}

// The base layer has to be set up before children are added. Nodes are created as local references
// and survive the end of this method only because addChild hands them to the tree; the members
// saved here must not be used after their node is removed.
bool CPopupHomePage::init() {
    if (!CPopupLayer::init()) return false;
    // Dims whatever lies behind the page: alpha 192 of 255 is about 75 percent opaque, over the
    // full 576 x 1024 area.
    auto shade = mp::LayerColor::create(mp::Color4B{0, 0, 0, 192}, 576, 1024);
    addChild(shade.get());
    auto board = mp::Sprite::create("hompy_popup_bg.pvr.ccz");
    board->setPosition(288, 512);
    addChild(board.get());
    auto title = mp::Sprite::create("minihompy_ttl.pvr.ccz");
    title->setPosition(288, 940);
    addChild(title.get(), 1);
    m_pTitle = title.get();
    auto tip = mp::Sprite::create("hompy_tip_bg.pvr.ccz");
    tip->setPosition(288, 70);
    addChild(tip.get(), 1);

    // The callbacks are positional: present, edit, bank, report, invite, bag. They read members
    // such as m_pBadgeShop when tapped, not now, which is why they can be wired before those
    // popups exist further down. The bank action is null, so the profile tab keeps that button
    // hidden until setBankAction supplies one.
    auto profile = CProfilePage::create(
        [this] {
            setContentTouch(false);
            m_pBadgeShop->openPopup(m_llUserID, m_strNickname.c_str());
        },
        [this] {
            setContentTouch(false);
            m_pEdit->openPopup(m_strGreeting, m_nLocation);
        },
        nullptr,
        [this] {
            setContentTouch(false);
            m_pReportSelect->openPopup();
        },
        [this] {
            if (m_actions.invite) m_actions.invite(m_llUserID, m_llMoney, m_strNickname, m_nAllowInvite);
        },
        [this] {
            setContentTouch(false);
            m_pBag->openPopup(CPopupBag::PAGE_EMOTICON);
        });
    profile->m_fnShop = [this] { openShop(); };
    // The photo tab asks for a tool through the shared selection popup and gets the choice back in
    // CallBackReadPhoto. A picture opened large comes back here to showPhoto, because the viewer
    // has to cover the whole page and not just the tab.
    auto photo = CPhotoPage::create(
        [this] { openToolSelect([this](int tool) { m_pPhoto->CallBackReadPhoto(tool); }); },
        [this](mp::Texture* texture, int index, bool liked, int likes) { showPhoto(texture, index, liked, likes); });
    photo->m_fnSetTouch = [this](bool on) { setContentTouch(on); };
    photo->m_fnShop = [this] { openShop(); };
    auto wall =
        CBoardPage::create([this](mp::Node* sender, int kind) { CallBackOpenPopupBoardMsgCompose(sender, kind); });
    // A badge leads to another player's page. The page does not load that player itself; it passes
    // the id to the lobby, which is expected to refill it through setProfileData.
    auto badges = CBadgePage::create([this](int64_t userId) {
        if (m_actions.visit) m_actions.visit(userId);
    });
    m_pBadges = badges.get();
    m_pProfile = profile.get();
    m_pPhoto = photo.get();
    m_pBoard = wall.get();
    // The order of the four pages must match TAB_PROFILE to TAB_BADGE, since SelectCallback and
    // the marker loop below address tabs by those numbers.
    auto tabs = CTabView::create(profile.get(), photo.get(), wall.get(), badges.get());
    // File names count from 1 while tabs count from 0: i = 0 loads hompy_tab01 at x = 108, and i =
    // 3 loads hompy_tab04 at x = 108 + 360 = 468.
    for (int i = 0; i < 4; ++i) {
        const std::string off = mp::formatText("hompy_tab%02d_off.pvr.ccz", i + 1);
        const std::string on = mp::formatText("hompy_tab%02d_on.pvr.ccz", i + 1);
        tabs->setButtonImages(i, off.c_str(), on.c_str());
        tabs->getButton(i)->setPosition(108 + 120 * static_cast<float>(i), 866);
    }
    addChild(tabs.get(), 2);
    m_pTabs = tabs.get();
    // Markers for new entries sit 42 to the right of and 22 above their tab button: the photo tab
    // (i = 1) is at x = 228 and its marker at 270. They start hidden and are shown only by the
    // visit count answer.
    for (int i : {TAB_PHOTO, TAB_BOARD}) {
        auto badge = mp::Sprite::create("gift_new.pvr.ccz");
        badge->setPosition(150 + 120 * static_cast<float>(i), 888);
        badge->setVisible(false);
        addChild(badge.get(), 3);
        (i == TAB_PHOTO ? m_pPhotoNew : m_pBoardNew) = badge.get();
    }

    auto close = MenuItemImage_createWithSpriteFrameName("hompy_btn_close_off.pvr.ccz", "hompy_btn_close_on.pvr.ccz",
                                                         [this](mp::MenuItem*) { closeHomePage(); });
    close->setPosition(530, 940);
    auto menu = mp::Menu::create({close.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 5);
    m_pCloseMenu = menu.get();

    // The popup gets its own copy of the texts. The position in this list is the number that
    // reaches report, so the order of g_strReportReason is part of what the server receives.
    std::vector<std::string> reasons(g_strReportReason, g_strReportReason + REPORT_REASON_COUNT);
    auto reportSelect = CPopupSelect::create([this](int reason) { report(reason); }, kReportTitle, std::move(reasons));
    reportSelect->setPosition(mp::Vec2(288, 512));
    addChild(reportSelect.get(), kPopupZ);
    m_pReportSelect = reportSelect.get();
    // The composer only collects the text. Registering it is left to the guestbook tab, which also
    // receives the kind the composer was opened with.
    auto compose =
        CPopupBoardMsgCompose::create([this] { CallBackClosePopupBoardMsgCompose(); },
                                      [this](const char* text, int kind) { m_pBoard->CallBackRegister(text, kind); });
    addChild(compose.get(), kPopupZ);
    m_pCompose = compose.get();
    auto edit = CPopupEdit::create([this] { closePopupAndTouch(m_pEdit); });
    edit->m_fnGreeting = [this](const std::string& greeting) {
        m_strGreeting = greeting;
        m_pProfile->setGreeting(greeting);
    };
    // The name on the page changes only while the own page is shown; otherwise the visited player
    // would be displayed under the own new name. The lobby is told in both cases, because its
    // label shows the own name whatever page is open.
    edit->m_fnNickname = [this](const std::string& nickname) {
        if (m_ePermission == HOMEPAGE_OWN) {
            m_strNickname = nickname;
            m_pProfile->setNickname(nickname);
        }
        if (m_actions.nicknameChanged) m_actions.nicknameChanged(nickname);
    };
    edit->m_fnPhoto = [this] { openToolSelect([this](int tool) { m_pEdit->CallBackReadPhoto(tool); }); };
    addChild(edit.get(), kPopupZ);
    m_pEdit = edit.get();
    // The first callback is a plain close and gives touch back. The second leads to the shop: it
    // closes only the popup and leaves touch off, because openShop closes the page right after and
    // the next openPopup turns touch on.
    auto badgeShop = CPopupBadgeShop::create([this] { closePopupAndTouch(m_pBadgeShop); },
                                             [this] {
                                                 m_pBadgeShop->closePopup();
                                                 openShop();
                                             });
    addChild(badgeShop.get(), kPopupZ);
    m_pBadgeShop = badgeShop.get();
    auto bag = CPopupBag::create([this] { closePopupAndTouch(m_pBag); });
    addChild(bag.get(), kPopupZ);
    m_pBag = bag.get();
    // Created without a selection callback, since openToolSelect sets one before each opening.
    // Closing leaves the touch state alone: the popup can lie over the editor, which still needs
    // the tabs quiet. The extra z step puts it above that editor.
    auto tools = CPopupPhotoToolSelect::create([this] { m_pToolSelect->closePopup(); }, nullptr);
    addChild(tools.get(), kPopupZ + 1);
    m_pToolSelect = tools.get();
    return true;
}

void CPopupHomePage::setContentTouch(bool on) {
    // The popups the home page owns lie inside it: only the tabs and the close button go quiet.
    m_bContentTouch = on;
    m_pTabs->setTouchEnabled(on);
    m_pCloseMenu->setTouchEnabled(on);
}

// The page holds at most one invitation popup: the previous one leaves the tree before the new one
// is added. Null just clears the slot, after which clickBackButton skips it.
void CPopupHomePage::setInvitationPopup(CPopupLayer* popup) {
    if (m_pInvite) m_pInvite->removeFromParent();
    m_pInvite = popup;
    if (popup) addChild(popup, kPopupZ);
}

void CPopupHomePage::closePopupAndTouch(CPopupLayer* popup) {
    popup->closePopup();
    setContentTouch(true);
}

// The viewer is removed first so that the page does not reopen with an old photo on top. Content
// touch is not restored here; openPopup does that.
void CPopupHomePage::closeHomePage() {
    if (m_pViewer) {
        m_pViewer->removeFromParent();
        m_pViewer = nullptr;
    }
    if (m_actions.close) m_actions.close();
}

void CPopupHomePage::openShop() {
    closeHomePage();
    if (m_actions.openShop) m_actions.openShop();
}

// One popup serves both the photo tab and the editor. The callback is replaced before opening, so
// the chosen tool goes to whoever asked last and not to the previous caller.
void CPopupHomePage::openToolSelect(std::function<void(int tool)> onSelect) {
    m_pToolSelect->setSelectCallback(std::move(onSelect));
    m_pToolSelect->openPopup();
}

// Null is ignored and leaves the previous player on the page. Otherwise the identity fields are
// set first, because the visit count request and the permission passed to the profile tab depend
// on them. The photo and guestbook lists are not requested until openPopup.
void CPopupHomePage::setProfileData(const _tagRetVisitUserInfo* info) {
    if (!info) return;
    ++m_nProfiles;
    m_llUserID = info->m_llUserID;
    m_llMoney = info->m_llMoney;
    m_nAllowInvite = info->m_nAllowInvite;
    m_nLocation = info->m_nLocation;
    // Ownership is decided by comparing ids alone. It selects the button set of the profile tab,
    // whether composing asks for confirmation and whether a nickname change shows on the page.
    m_ePermission = info->m_llUserID == g_STR_MyInfo.m_llUserID ? HOMEPAGE_OWN : HOMEPAGE_OTHER;
    // Hidden until the answer to the request below arrives, so markers of the player shown before
    // do not stay on the new page.
    m_pPhotoNew->setVisible(false);
    m_pBoardNew->setVisible(false);
    SendToSocialServer(FN_CS_REQ_VISIT_COUNT, &m_llUserID, sizeof m_llUserID);
    // Converted into texts of their own: the UTF-8 forms do not fit the fixed fields.
    m_strNickname = home::EucKrFieldToUtf8(info->m_szNickName, sizeof info->m_szNickName);
    // The field size is passed along because the source is a fixed-size array; the conversion
    // needs that bound in case the text fills it completely.
    m_strGreeting = home::EucKrFieldToUtf8(info->m_szGreeting, sizeof info->m_szGreeting);
    stUserData data;
    data.userId = info->m_llUserID;
    data.money = info->m_llMoney;
    data.count1 = info->m_nCount1;
    data.count2 = info->m_nCount2;
    data.count3 = info->m_nCount3;
    data.likeCount = info->m_nLikeCount;
    data.likeMinutes = info->m_nLikeMinutes;
    data.exp = info->m_nExp;
    data.rank = info->m_nRank;
    data.favorite = info->m_nFavorite != 0;
    data.todayMoney = info->m_llTodayMoney;
    data.location = info->m_nLocation;
    data.allowInvite = info->m_nAllowInvite;
    data.nickname = m_strNickname;
    data.greeting = m_strGreeting;
    m_pProfile->setUserData(m_ePermission, data);
}

void CPopupHomePage::setAsset(long long money, int gold) { m_pBadgeShop->setAsset(money, gold); }

// Has to follow setProfileData: the profile tab judges the state by the permission stored there,
// and each new profile hides the invite buttons until a state arrives.
void CPopupHomePage::setUserState(eUserState state) {
    ++m_nStates;
    m_nState = state;
    m_pProfile->setUserState(state);
}

// Each tab gets the player id before its refresh, otherwise it would load the list of the player
// visited earlier. The page always opens on the profile tab, whichever tab was selected when it
// was closed.
void CPopupHomePage::openPopup() {
    m_pPhoto->setUserID(m_llUserID);
    m_pPhoto->RefreshList();
    m_pBoard->setUserID(m_llUserID);
    m_pBoard->RefreshList();
    SendToSocialServer(FN_CS_REQ_BADGE_LIST, &m_llUserID, sizeof m_llUserID);
    m_pTabs->SelectCallback(nullptr, TAB_PROFILE);
    CPopupLayer::openPopup();
    // A previous visit may have ended with touch off, for example when the shop was opened from a
    // popup, so it is switched on again here.
    setContentTouch(true);
}

// On the own page the composer opens at once. On another player's page kind is also the amount
// measured against the own cash: with 5 cash and kind 10 the shop is offered, with 10 cash the
// confirmation appears.
void CPopupHomePage::CallBackOpenPopupBoardMsgCompose(mp::Node*, int kind) {
    if (m_ePermission == HOMEPAGE_OWN) {
        setContentTouch(false);
        m_pCompose->openPopup(kind);
        return;
    }
    // Touch goes off before the question is shown and stays off if the answer is yes: the composer
    // then opens in its place and restores touch when it closes. Only a refusal turns it on here.
    setContentTouch(false);
    if (g_STR_MyInfo.m_iUserCash < kind) {
        CNotify::RequestPopup(
            2, [this] { openShop(); }, [this] { setContentTouch(true); });
        return;
    }
    CNotify::RequestPopup(
        6, [this, kind] { m_pCompose->openPopup(kind); }, [this] { setContentTouch(true); }, &kind);
}

void CPopupHomePage::CallBackClosePopupBoardMsgCompose() { closePopupAndTouch(m_pCompose); }

// Numbers outside the reason list are dropped without a message. Nothing is sent until the player
// confirms.
void CPopupHomePage::report(int reason) {
    if (reason < 0 || reason >= REPORT_REASON_COUNT) return;
    // Copied now and captured by value: the page may be filled with another profile while the
    // question is open, and the report must still name the player it was started for.
    const int64_t reported = m_llUserID;
    CNotify::RequestPopup(
        11,
        [this, reported, reason] {
            setContentTouch(true);
            // Packed by hand as own id (bytes 0 to 7), reported id (8 to 15) and reason (16 to
            // 19). A struct with these fields would usually be padded to 24 bytes, which would
            // change the size of the message.
            uint8_t body[20];
            const int64_t ownId = g_STR_MyInfo.m_llUserID;
            const int32_t reason32 = reason;
            std::memcpy(body, &ownId, 8);
            std::memcpy(body + 8, &reported, 8);
            std::memcpy(body + 16, &reason32, 4);
            SendToSocialServer(FN_CS_REQ_REPORT_USER, body, sizeof body);
            CNotify::ViewToast("신고가 접수되었습니다!", TOAST_SECONDS);
        },
        [this] { setContentTouch(true); }, m_strNickname.c_str(), &reason);
}

// Builds a fresh viewer for each photo and replaces one that is still open, so m_pViewer refers to
// the one on screen. The like count and state are those known at opening; later changes come only
// from the button below.
void CPopupHomePage::showPhoto(mp::Texture* photo, int index, bool liked, int likes) {
    if (m_pViewer) m_pViewer->removeFromParent();
    auto viewer = mp::LayerColor::create(mp::Color4B{0, 0, 0, 255}, 576, 1024);
    viewer->setName("PhotoViewer");
    auto picture = mp::Sprite::createWithTexture(photo);
    picture->setPosition(288, 512);
    const mp::Size size = picture->getContentSize();
    // Only the width is limited, and smaller pictures keep their size. A photo of 1024 x 768 gets
    // the scale 576 / 1024 = 0.5625 and is shown at 576 x 432.
    if (size.width > 576 && size.width > 0) picture->setScale(576 / size.width);
    viewer->addChild(picture.get());
    auto bar = mp::Sprite::create("photoview_favorite_bg.pvr.ccz");
    bar->setPosition(288, 120);
    viewer->addChild(bar.get(), 1);
    auto count = mp::Label::createWithTTF(mp::formatText("%d명 좋아요!", likes), kFontBold, 20);
    count->setPosition(250, 120);
    viewer->addChild(count.get(), 2);
    mp::Label* countLabel = count.get();
    auto like =
        MenuItemImage_createWithSpriteFrameName("photoview_favorite_off.pvr.ccz", "photoview_favorite_on.pvr.ccz",
                                                "photoview_favorite_disable.pvr.ccz", nullptr);
    mp::MenuItemSprite* likeButton = like.get();
    // The callback is set after creation because it needs the button's own pointer. Button and
    // label both belong to the viewer, so they exist as long as the button can be tapped.
    // Disabling it first allows one like per viewing; the label moves from 12 to 13, say, without
    // waiting for the server.
    like->setCallback([this, likeButton, countLabel, likes](mp::MenuItem*) {
        likeButton->setEnabled(false);
        countLabel->setString(mp::formatText("%d명 좋아요!", likes + 1));
        m_pPhoto->likeViewedPhoto();
    });
    like->setEnabled(!liked);
    like->setPosition(430, 120);
    auto close = MenuItemImage_createWithSpriteFrameName("photoview_close_off.pvr.ccz", "photoview_close_on.pvr.ccz",
                                                         [this](mp::MenuItem*) {
                                                             if (m_pViewer) m_pViewer->removeFromParent();
                                                             m_pViewer = nullptr;
                                                             setContentTouch(true);
                                                         });
    close->setPosition(530, 980);
    auto menu = mp::Menu::create({like.get(), close.get()});
    menu->setPosition(0, 0);
    // Taps anywhere else on the viewer are swallowed: the page's tabs and buttons lie under it.
    auto swallow = mp::MenuItem::create(mp::Director::kDesignSize);
    swallow->setPosition(288, 512);
    // Placed at -1, below the like and close buttons, so that those two get their taps first.
    menu->addChild(swallow.get(), -1);
    viewer->addChild(menu.get(), 3);
    addChild(viewer.get(), kViewerZ);
    m_pViewer = viewer.get();
    (void)index;
}

// Tests the popups one after another and handles just the first one found open, so each press of
// Back peels off one layer. The order matters where popups overlap: the tool selection is tested
// before the editor because it opens on top of it.
bool CPopupHomePage::clickBackButton() {
    if (m_pInvite && m_pInvite->isVisible()) {
        closePopupAndTouch(m_pInvite);
        return true;
    }
    if (m_pViewer) {
        m_pViewer->removeFromParent();
        m_pViewer = nullptr;
        setContentTouch(true);
        return true;
    }
    if (m_pReportSelect->isVisible()) {
        closePopupAndTouch(m_pReportSelect);
        return true;
    }
    if (m_pCompose->isVisible()) {
        CallBackClosePopupBoardMsgCompose();
        return true;
    }
    if (m_pToolSelect->isVisible()) {
        // Touch is not restored here, unlike in the other branches: the editor may still be open
        // underneath.
        m_pToolSelect->closePopup();
        return true;
    }
    // The editor handles Back itself. Its result is passed on, so a false from it would make
    // onBackButton close the whole page.
    if (m_pEdit->isVisible()) return m_pEdit->clickBackButton();
    for (CPopupLayer* popup : {static_cast<CPopupLayer*>(m_pBadgeShop), static_cast<CPopupLayer*>(m_pBag)}) {
        if (popup->isVisible()) {
            closePopupAndTouch(popup);
            return true;
        }
    }
    return false;
}

// A hidden page leaves the key to others. A visible one always consumes it, closing either a popup
// or, when none took the key, itself.
bool CPopupHomePage::onBackButton() {
    if (!isVisible()) return false;
    if (!clickBackButton()) closeHomePage();
    return true;
}

// True means the message belongs to the home page, even if its body was too short to read and
// nothing changed. Whole records go through ReadPacketRecord, while short answers are read number
// by number from reader, in the order they were sent.
bool CPopupHomePage::onRecvPacket(_TPacket* packet) {
    PacketReader reader(*packet);
    int32_t result = 0;
    switch (packet->m_nMsgID) {
        case FN_SC_ACK_PHOTO_LIST: {
            _tagRetCheckPhotoList list{};
            if (ReadPacketRecord(*packet, list)) m_pPhoto->RecvPhotoList(&list);
            return true;
        }
        case FN_SC_ACK_VIEW_PHOTO: {
            _tagRetViewLargePhoto view{};
            if (ReadPacketRecord(*packet, view)) m_pPhoto->RecvViewPhoto(&view);
            return true;
        }
        case FN_SC_ACK_MEMO_LIST: {
            // The record is kept on the heap and freed at the end of the case; RecvList gets a
            // plain pointer that is valid only during the call.
            auto list = std::make_unique<_tagRetMemoListNew>();
            if (ReadPacketRecord(*packet, *list)) m_pBoard->RecvList(list.get());
            return true;
        }
        case FN_SC_ACK_FAVORITE_ADD:
            if (!reader.readInt32(result)) return true;
            // Result 1 sets the mark. Result 2 means the player was already registered, so only
            // the message appears and the mark stays as it is. Other results are silent.
            if (result == 1) {
                m_pProfile->setFavorite(true);
                CNotify::ViewToast("관심친구로 등록되었습니다.", TOAST_SECONDS);
            } else if (result == 2) {
                CNotify::ViewToast("이미 등록되었습니다.", TOAST_SECONDS);
            }
            return true;
        case FN_SC_ACK_FAVORITE_DEL:
            if (reader.readInt32(result) && result == 1) {
                m_pProfile->setFavorite(false);
                CNotify::ViewToast("관심친구가 해제되었습니다.", TOAST_SECONDS);
            }
            return true;
        case FN_SC_ACK_LIKE:
            if (reader.readInt32(result) && result == 1) {
                m_pProfile->addLike();
                CNotify::ViewToast("좋아요!", TOAST_SECONDS);
            }
            return true;
        case FN_SC_ACK_CHECK_NICK: {
            _tagRetCheckNickName answer{};
            if (ReadPacketRecord(*packet, answer)) m_pEdit->RecvCheckNick(&answer);
            return true;
        }
        case FN_SC_ACK_CHANGE_NICK: {
            _tagRetUpdateNickname answer{};
            if (ReadPacketRecord(*packet, answer)) m_pEdit->RecvChangekNick(&answer);
            return true;
        }
        case FN_SC_ACK_BADGE_LIST: {
            auto list = std::make_unique<_tagRetBadgeList>();
            if (ReadPacketRecord(*packet, *list)) m_pBadges->setBadgeList(list.get());
            return true;
        }
        case FN_SC_ACK_VISIT_COUNT: {
            int32_t photoNew = 0;
            int32_t boardNew = 0;
            // Both numbers must be readable before either marker changes, so a cut-off answer
            // leaves them as they were. Only the value 1 shows a marker.
            if (reader.readInt32(photoNew) && reader.readInt32(boardNew)) {
                m_pPhotoNew->setVisible(photoNew == 1);
                m_pBoardNew->setVisible(boardNew == 1);
            }
            return true;
        }
        // The answer's body is not examined: the guestbook is loaded again from the server instead
        // of being patched locally, and the user data is requested along with it.
        case FN_SC_ACK_WRITE_MEMO:
        case FN_SC_ACK_DELETE_MEMO:
            m_pBoard->RefreshList();
            UserDataRefresh();
            return true;
        case FN_SC_ACK_DELETE_PHOTO: {
            int32_t index = 0;
            // Both numbers are read before the result is tested, because the index follows the
            // result in the packet. The photo is removed under the own id, whichever player the
            // page shows.
            if (reader.readInt32(result) && reader.readInt32(index) && result == 1)
                NetUtil::DeletePhoto(g_STR_MyInfo.m_llUserID, index);
            return true;
        }
        default: return false;
    }
}
