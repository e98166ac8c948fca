/*
 * Builds a scrolling list of player icons from two stored record lists and keeps it in step with
 * the server and the player's scrolling. setUserList and setJoinableUserList store new records and
 * go through ScrollRefresh, which empties the container and loads page 0; onScroll later asks
 * LoadPage for the page after the last one loaded. layoutIcons places whatever icons exist, and
 * m_bLayingOut keeps its own changes from being taken for scrolling. init must have succeeded
 * before a list is handed over, because the setters use the label and scroll view it makes.
 */
#include "lobby/UserListPage.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "app/NodeHelpers.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "lobby/ItemBannerArea.h"
#include "lobby/ItemUserIcon.h"
#include "net/MessageCatalogue.h"

namespace {

constexpr float kViewWidth = mp::Director::kDesignSize.width;
constexpr float kViewHeight = 629;
constexpr float kGap = 20;
constexpr float kTickerHeight = 30;
constexpr float kItemGap = 16;
constexpr float kRowStart = 23;
// A row's pitch includes the gap, so layoutIcons adds kItemGap back to put the first row exactly
// one icon height below the top line.
constexpr float kRowHeight = CItemUserIcon::SIZE + kItemGap;

// The buffer holds the longest text: up to 11 characters for an int, 17 bytes of UTF-8 and the
// terminator make 29 of the 48 bytes.
std::string PlayingText(int count) {
    char text[48];
    std::snprintf(text, sizeof text, "%d명 플레이 중", count);
    return text;
}

}  // namespace

mp::RefPtr<CUserListPage> CUserListPage::create(Action start, Action openChannel, OpenHomePage openHomePage,
                                                Action openCharge, Action openRoulette, Action openLowHigh) {
    return mp::createNode<CUserListPage>(std::move(start), std::move(openChannel), std::move(openHomePage),
                                         std::move(openCharge), std::move(openRoulette), std::move(openLowHigh));
}

CUserListPage::CUserListPage(Action start, Action openChannel, OpenHomePage openHomePage, Action openCharge,
                             Action openRoulette, Action openLowHigh)
    : m_fnStart(std::move(start)),
      m_fnOpenChannel(std::move(openChannel)),
      m_fnOpenCharge(std::move(openCharge)),
      m_fnOpenRoulette(std::move(openRoulette)),
      m_fnOpenLowHigh(std::move(openLowHigh)),
      m_fnOpenHomePage(std::move(openHomePage)) {}

bool CUserListPage::init() {
    if (!CTabLayer::init()) return false;
    auto background = mp::Sprite::create("board_body_bg.pvr.ccz");
    background->setAnchorPoint(mp::Vec2(0, 0));
    background->setPosition(0, 0);
    addChild(background.get(), -1);

    auto openChannel = [this](mp::MenuItem*) {
        if (m_fnOpenChannel) m_fnOpenChannel();
    };
    auto channel =
        MenuItemImage_createWithSpriteFrameName("btn_betting_off.pvr.ccz", "btn_betting_on.pvr.ccz", openChannel);
    channel->setPosition(150, 700);
    auto blink = mp::Sprite::create("btn_betting_ani.pvr.ccz");
    blink->setPosition(channel->getContentSize().width / 2, channel->getContentSize().height / 2);
    channel->addChild(blink.get());
    // One cycle lasts a second: half a second down to opacity 0 and half a second back to 255,
    // repeated for as long as the sprite runs.
    blink->runAction(mp::RepeatForever::create(
                         mp::Sequence::create({mp::FadeTo::create(0.5, 0), mp::FadeTo::create(0.5, 255)}).get())
                         .get());
    // An invisible hit box beside the button opens the channel choice as well.
    auto hitBox = mp::MenuItem::create(mp::Size(252, 94), openChannel);
    hitBox->setPosition(150, 700);
    auto start =
        MenuItemImage_createWithSpriteFrameName("btn_start_off.pvr.ccz", "btn_start_on.pvr.ccz", [this](mp::MenuItem*) {
            if (m_fnStart) m_fnStart();
        });
    start->setPosition(420, 700);
    auto menu = mp::Menu::create({hitBox.get(), channel.get(), start.get()});
    menu->setPosition(0, 0);
    addChild(menu.get(), 1);

    // The badges lie on top of each other at one spot, all hidden until ChannelSelect shows one.
    // The file name comes from the index, so channel 3 uses betting03.pvr.ccz.
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "betting%02d.pvr.ccz", i);
        auto badge = mp::Sprite::create(name);
        badge->setPosition(150, 650);
        badge->setVisible(false);
        addChild(badge.get(), 2);
        m_pBadges[i] = badge.get();
    }
    auto playing = mp::Label::createWithTTF(PlayingText(0), "fonts/NanumGothic.ttf", 13);
    playing->setPosition(420, 650);
    addChild(playing.get(), 2);
    m_pPlaying = playing.get();

    auto scroll = mp::ScrollView::create(mp::Size(kViewWidth, kViewHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(0, 0);
    scroll->setOnScroll([this](mp::ScrollView*) { onScroll(); });
    addChild(scroll.get());
    m_pScroll = scroll.get();
    // Needs m_pScroll, so it comes after the scroll view is stored. With both lists still empty it
    // shows just the banner area.
    ScrollRefresh();
    return true;
}

// The label shows `count` itself, while the stored list is filled only when `list` is not null.
// Rebuilding the scroll view also takes the player back to the top.
void CUserListPage::setUserList(int count, const _tagNewUserListInfo* list) {
    m_vecChannelUsers.clear();
    for (int i = 0; i < count && list; ++i) m_vecChannelUsers.push_back(list[i]);
    m_pPlaying->setString(PlayingText(count));
    ScrollRefresh();
    armRefresh();
}

void CUserListPage::setJoinableUserList(const _tagRetChannelUserList* list) {
    m_vecSuggested.clear();
    // The list ends at a zero id or at SUGGESTED_LIST_SIZE, whichever comes first; a null list
    // leaves no suggestions.
    for (int i = 0; list && i < SUGGESTED_LIST_SIZE && list->m_tList[i].m_llUserID != 0; ++i) {
        _tagNewUserListInfo entry = list->m_tList[i];
        // The mark is cleared in a copy, so the caller's record stays as it was.
        entry.m_nInChannel = 0;
        m_vecSuggested.push_back(entry);
    }
    ScrollRefresh();
}

// Filters the suggestions against a set of channel ids and keeps their order. It works from the
// current lists on each call, so nothing has to be updated when either list changes.
std::vector<_tagNewUserListInfo> CUserListPage::extraUsers() const {
    std::unordered_set<int64_t> inChannel;
    // The records are packed: their ids are copied out, never bound by reference (misaligned).
    for (const _tagNewUserListInfo& user : m_vecChannelUsers) inChannel.insert(int64_t{user.m_llUserID});
    std::vector<_tagNewUserListInfo> extra;
    for (const _tagNewUserListInfo& user : m_vecSuggested)
        if (!inChannel.count(int64_t{user.m_llUserID})) extra.push_back(user);
    return extra;
}

// An index outside 0..CHANNEL_COUNT-1 matches no badge and so hides them all.
void CUserListPage::ChannelSelect(int index) {
    for (int i = 0; i < CHANNEL_COUNT; ++i) m_pBadges[i]->setVisible(i == index);
}

// The timer that leads here fires once. The next one is armed by setUserList when the answer
// arrives, so a request without an answer is not repeated by the timer.
void CUserListPage::ListRefresh() {
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    SendToGameServer(FN_CG_REQ_USER_LIST, &ownId, sizeof ownId);
}

void CUserListPage::armRefresh() {
    scheduleOnce(
        REFRESH_TIMER, [this](float) { ListRefresh(); }, REFRESH_SECONDS);
}

void CUserListPage::ScrollRefresh() {
    mp::Node* container = m_pScroll->getContainer();
    // The icons and the banner area are children of this container and are held here as raw
    // pointers. The icon list must therefore be emptied along with it, and the banner pointer
    // replaced before layoutIcons reads it.
    NodeChildrenClear(container);
    m_vecIcons.clear();
    m_nLoadedPages = 0;
    auto banners = CItemBannerArea::create(m_fnOpenRoulette, m_fnOpenCharge, m_fnOpenLowHigh);
    container->addChild(banners.get());
    m_pBannerArea = banners.get();
    LoadPage(0);
    layoutIcons();
    const mp::Size size = m_pScroll->getContainerSize();
    m_bLayingOut = true;
    // Offsets count from the bottom, so the top of the list is at view height minus content
    // height: content 1000 high gives 629 - 1000 = -371.
    m_pScroll->setContentOffset(mp::Vec2(0, kViewHeight - size.height));
    m_bLayingOut = false;
}

// Pages load strictly in order, and a page that starts past the channel's players is refused. With
// 45 players, page 2 holds 40..44 and the suggestions, and page 3 (first = 60) returns at once.
// Page 0 is let through even for an empty channel, so that the suggestions still appear.
void CUserListPage::LoadPage(int page) {
    const int channelCount = static_cast<int>(m_vecChannelUsers.size());
    const int first = page * PAGE_SIZE;
    if (page != m_nLoadedPages || (first >= channelCount && page > 0)) return;
    std::vector<_tagNewUserListInfo> shown(m_vecChannelUsers.begin() + std::min(first, channelCount),
                                           m_vecChannelUsers.begin() + std::min(first + PAGE_SIZE, channelCount));
    // The suggested players follow the last page of the channel's.
    if (first + PAGE_SIZE >= channelCount)
        for (const _tagNewUserListInfo& extra : extraUsers()) shown.push_back(extra);
    for (const _tagNewUserListInfo& user : shown) {
        auto icon = CItemUserIcon::create(user, [this](_tagNewUserListInfo& record) {
            if (m_fnOpenHomePage) m_fnOpenHomePage(record);
        });
        m_pScroll->getContainer()->addChild(icon.get());
        m_vecIcons.push_back(icon.get());
    }
    ++m_nLoadedPages;
    layoutIcons();
}

void CUserListPage::layoutIcons() {
    // Rounds up to whole rows: 21 icons at four a row give (21 + 3) / 4 = 6 rows.
    const int rows = (static_cast<int>(m_vecIcons.size()) + ICONS_PER_ROW - 1) / ICONS_PER_ROW;
    const float bannerHeight = m_pBannerArea ? m_pBannerArea->getContentSize().height : 0;
    const float height =
        std::max(kViewHeight, bannerHeight + kGap + kTickerHeight + static_cast<float>(rows) * kRowHeight);
    // Resizing and moving the content may report a scroll; without this flag onScroll could load
    // another page in the middle of the layout.
    m_bLayingOut = true;
    const float previousHeight = m_pScroll->getContainerSize().height;
    // Size and offset are taken before the resize because the correction below needs the old
    // values. Growing from 1000 to 1500 turns an offset of -100 into -600, which leaves the top
    // rows in place on the screen.
    const mp::Vec2 offset = m_pScroll->getContentOffset();
    m_pScroll->setContainerSize(mp::Size(kViewWidth, height));
    if (m_pBannerArea) m_pBannerArea->setPosition(0, height - bannerHeight);
    const float top = height - bannerHeight - kGap - kTickerHeight;
    for (size_t i = 0; i < m_vecIcons.size(); ++i) {
        const int row = static_cast<int>(i) / ICONS_PER_ROW;
        const int column = static_cast<int>(i) % ICONS_PER_ROW;
        m_vecIcons[i]->setPosition(kRowStart + static_cast<float>(column) * (CItemUserIcon::SIZE + kItemGap),
                                   top - static_cast<float>(row + 1) * kRowHeight + kItemGap);
    }
    // A page added at the end keeps what the player sees where it was.
    if (previousHeight > 0 && height != previousHeight)
        m_pScroll->setContentOffset(mp::Vec2(offset.x, offset.y - (height - previousHeight)));
    m_bLayingOut = false;
}

// The downcast holds because LoadPage is where the list is filled, and it adds nothing but
// CItemUserIcon objects.
std::vector<CItemUserIcon*> CUserListPage::icons() const {
    std::vector<CItemUserIcon*> out;
    for (mp::Node* node : m_vecIcons) out.push_back(static_cast<CItemUserIcon*>(node));
    return out;
}

void CUserListPage::onScroll() {
    if (m_bLayingOut) return;  // the page's own offset changes are no scroll of the player
    // Only a pending timer is put off. If the request has already gone out, scrolling starts no
    // second one.
    if (isScheduled(REFRESH_TIMER)) armRefresh();
    // The offset rises towards 0 as the end comes near, so -100 loads the next page and -200 does
    // not. Past the last page LoadPage simply returns.
    if (m_pScroll->getContentOffset().y > NEAR_END_OFFSET) LoadPage(m_nLoadedPages);
}
