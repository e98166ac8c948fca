/*
 * Builds the badge tab of a home page: two scrolling lists of rows, one for badges in use and one
 * for expired ones, each with a counter. A server list enters through setBadgeList, which empties
 * both lists, sorts the entries by state and passes them on; the receiving list makes a row for
 * the badge and lays out all its rows again. The visit callback goes down the same way, from the
 * tab to the lists to the rows, so the lists must have it before rows are added. A tap on a
 * giver's photo ends in that callback or, without one, in a request to the social server.
 */
#include "items/BadgePage.h"

#include <cstring>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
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

namespace {

constexpr float kListWidth = 481;
constexpr float kListHeight = 560;
constexpr float kSpacer = 10;
constexpr float kPhotoSide = 69;
const mp::Color3B kYellow{255, 246, 0};
const mp::Color3B kInUse{159, 217, 58};
const mp::Color3B kExpired{151, 151, 151};

}  // namespace

// --- one badge ---------------------------------------------------------------------------------

mp::RefPtr<CBadgePageItem> CBadgePageItem::create(_tagBadgeInfo& info, VisitCallback onVisit) {
    if (!FindBadgeData(info.m_nBadgeID)) return nullptr;
    return mp::createNode<CBadgePageItem>(info, std::move(onVisit));
}

CBadgePageItem::CBadgePageItem(const _tagBadgeInfo& info, VisitCallback onVisit)
    : m_tInfo(info), m_fnVisit(std::move(onVisit)) {}

bool CBadgePageItem::init() {
    if (!mp::Node::init()) return false;
    // Looked up again because the constructor is public, so a row made without create has had no
    // check. It comes before the first addChild, so a failing row is left without children.
    const stBadgeData* badge = FindBadgeData(m_tInfo.m_nBadgeID);
    if (!badge) return false;
    setContentSize(mp::Size(WIDTH, HEIGHT));
    const bool inUse = m_tInfo.m_nState == BADGE_STATE_IN_USE;
    auto back = mp::Sprite::create("ico_badge_back.pvr.ccz");
    back->setPosition(70, HEIGHT / 2);
    addChild(back.get());
    // The file name holds the id in four digits, and a badge that is not in use takes the _use
    // picture: id 12 gives badge0012.pvr.ccz while in use and badge0012_use.pvr.ccz when expired.
    auto picture = mp::Sprite::create(mp::formatText("badge%04d%s.pvr.ccz", m_tInfo.m_nBadgeID, inUse ? "" : "_use"));
    picture->setPosition(70, HEIGHT / 2);
    addChild(picture.get(), 1);
    m_pPicture = picture.get();

    auto texts = mp::Sprite::create("badge_text_bg.pvr.ccz");
    texts->setAnchorPoint(mp::Vec2(0, 0.5f));
    texts->setPosition(132, 80);
    addChild(texts.get());
    mp::Label* name = items::AddLabel(texts.get(), badge->m_szName, 20, mp::Vec2(10, 44), mp::Vec2(0, 0.5f));
    name->setColor(kYellow);
    mp::Label* description =
        items::AddLabel(texts.get(), badge->m_szDescription, 16, mp::Vec2(10, 18), mp::Vec2(0, 0.5f));
    description->setDimensions(243, 0);

    auto timerBack = mp::Sprite::create("badge_timer_bg.pvr.ccz");
    timerBack->setAnchorPoint(mp::Vec2(0, 0.5f));
    timerBack->setPosition(132, 28);
    addChild(timerBack.get());
    // Written once from the record as received. No timer in this class counts it down; a fresh
    // text comes with the new row that the next setBadgeList makes.
    m_pTimer = items::AddLabel(timerBack.get(), items::RemainTimeText(m_tInfo.m_nRemainTime), 13, mp::Vec2(70, 16),
                               mp::Vec2(0.5f, 0.5f));
    m_pTimer->setColor(inUse ? kInUse : kExpired);

    auto photo = mp::Sprite::create("userphoto_default.pvr.ccz");
    m_pGiverPhoto = photo.get();
    auto giver = mp::MenuItemSprite::create(photo.get(), nullptr, [this](mp::MenuItem*) { CallBackGiver(this); });
    giver->setPosition(WIDTH - 44, HEIGHT / 2);
    auto menu = mp::Menu::create({giver.get()});
    // With the menu at the origin, the button's position counts in the row's own coordinates: 481
    // - 44 = 437 across and 127 / 2 = 63.5 up.
    menu->setPosition(0, 0);
    addChild(menu.get(), 1);
    items::ShowPlayerPhoto(m_pGiverPhoto, m_tInfo.m_llGiverID, kPhotoSide, this);

    auto line = mp::Sprite::create("badge_line.pvr.ccz");
    line->setPosition(WIDTH / 2, 0);
    addChild(line.get(), 1);
    return true;
}

void CBadgePageItem::CallBackGiver(mp::Node*) {
    const int64_t giverId = m_tInfo.m_llGiverID;
    // An id of 0 means there is nobody to visit, so the tap ends before the callback, the loading
    // indicator and the request.
    if (giverId == 0) return;
    if (m_fnVisit) {
        m_fnVisit(giverId);
        return;
    }
    CNotify::setLoading(true);
    // The body is 16 bytes in host byte order: the own id in bytes 0 to 7, the giver's id in bytes
    // 8 to 15.
    uint8_t body[16];
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    std::memcpy(body, &ownId, 8);
    std::memcpy(body + 8, &giverId, 8);
    SendToSocialServer(FN_CS_REQ_VISIT_USER, body, sizeof body);
}

// --- the lists -----------------------------------------------------------------------------------

bool CBadgeListPage::init() {
    if (!CTabLayer::init()) return false;
    auto scroll = mp::ScrollView::create(mp::Size(kListWidth, kListHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(48, 120);
    addChild(scroll.get());
    m_pScroll = scroll.get();
    return true;
}

// The row gets its own copy of the visit callback, so a later setVisitCallback does not reach rows
// that already exist. A badge without catalogue data adds nothing.
void CBadgeListPage::addBadge(_tagBadgeInfo& info) {
    mp::RefPtr<CBadgePageItem> item = CBadgePageItem::create(info, m_fnVisit);
    if (!item) return;
    m_pScroll->getContainer()->addChild(item.get());
    m_vItems.push_back(item.get());
    // The layout works on the complete list in order of arrival, so the node pointers are gathered
    // anew for each added badge.
    std::vector<mp::Node*> rows(m_vItems.begin(), m_vItems.end());
    items::LayOutList(m_pScroll, rows, kSpacer);
}

// The rows leave the container before their pointers are dropped, because m_vItems is what finds
// them. The layout of an empty list then brings the scroll view in line with it.
void CBadgeListPage::clearList() {
    for (CBadgePageItem* item : m_vItems) item->removeFromParent();
    m_vItems.clear();
    items::LayOutList(m_pScroll, {}, kSpacer);
}

void CBadgeListPage::setScrollTop() { m_pScroll->scrollToTop(); }

mp::RefPtr<CUsingBadgePage> CUsingBadgePage::create() { return mp::createNode<CUsingBadgePage>(); }

mp::RefPtr<CExpriedBadgePage> CExpriedBadgePage::create() { return mp::createNode<CExpriedBadgePage>(); }

// --- the tab -------------------------------------------------------------------------------------

mp::RefPtr<CBadgePage> CBadgePage::create(VisitCallback onVisit) {
    return mp::createNode<CBadgePage>(std::move(onVisit));
}

bool CBadgePage::init() {
    if (!CTabLayer::init()) return false;
    auto title = mp::Sprite::create("badge_title.pvr.ccz");
    title->setPosition(389, 811);
    addChild(title.get());
    auto bar = mp::Sprite::create("badge_tab_bg.pvr.ccz");
    bar->setAnchorPoint(mp::Vec2(0, 0.5f));
    bar->setPosition(42, 706 + 30);
    addChild(bar.get());
    auto usingPage = CUsingBadgePage::create();
    auto expiredPage = CExpriedBadgePage::create();
    m_pUsing = usingPage.get();
    m_pExpired = expiredPage.get();
    m_pUsing->setVisitCallback(m_fnVisit);
    m_pExpired->setVisitCallback(m_fnVisit);
    // The order of the two pages must match TAB_USING (0) and TAB_EXPIRED (1), which pick the
    // button images and positions below.
    auto tabs = CTabView::create(usingPage.get(), expiredPage.get());
    tabs->setButtonImages(TAB_USING, "badge_using_off.pvr.ccz", "badge_using_on.pvr.ccz");
    tabs->setButtonImages(TAB_EXPIRED, "badge_expried_off.pvr.ccz", "badge_expried_on.pvr.ccz");
    tabs->getButton(TAB_USING)->setPosition(127, 736);
    tabs->getButton(TAB_EXPIRED)->setPosition(372, 736);
    addChild(tabs.get(), 1);
    m_pTabs = tabs.get();
    auto usingCount = mp::Label::createWithBMFont("fonts/num_badge.fnt", "0");
    usingCount->setPosition(239, 736);
    addChild(usingCount.get(), 2);
    m_pUsingCount = usingCount.get();
    auto expiredCount = mp::Label::createWithBMFont("fonts/num_badge.fnt", "0");
    expiredCount->setPosition(486, 736);
    addChild(expiredCount.get(), 2);
    m_pExpiredCount = expiredCount.get();
    return true;
}

void CBadgePage::SelectCallback() { m_pTabs->SelectCallback(nullptr, TAB_USING); }

// Replaces all that was shown before. A null list is allowed and leaves both lists empty with both
// counters at 0.
void CBadgePage::setBadgeList(_tagRetBadgeList* list) {
    m_pUsing->clearList();
    m_pExpired->clearList();
    m_nUsingCount = 0;
    m_nExpiredCount = 0;
    if (list) {
        for (_tagBadgeInfo& entry : list->m_tBadge) {
            // Entries behind the first key 0 are not looked at: keys 5, 6, 0, 9 yield at most two
            // rows, even if the entry with key 9 is filled in.
            if (entry.m_nKey == 0) break;
            if (entry.m_nState != BADGE_STATE_IN_USE && entry.m_nState != BADGE_STATE_EXPIRED) continue;
            // Tested here as well as in create, because addBadge drops an unknown badge silently
            // and the counter would then run ahead of the rows.
            if (!FindBadgeData(entry.m_nBadgeID)) {
                mp::log("badge page: badge %d of entry %d is in no catalogue; left out", entry.m_nBadgeID,
                        entry.m_nKey);
                continue;
            }
            if (entry.m_nState == BADGE_STATE_IN_USE) {
                m_pUsing->addBadge(entry);
                ++m_nUsingCount;
            } else {
                m_pExpired->addBadge(entry);
                ++m_nExpiredCount;
            }
        }
    }
    m_pUsingCount->setString(std::to_string(m_nUsingCount));
    m_pExpiredCount->setString(std::to_string(m_nExpiredCount));
    // Both lists return to the top, the hidden one too, since the old scroll position belonged to
    // rows that are gone.
    m_pUsing->setScrollTop();
    m_pExpired->setScrollTop();
}
