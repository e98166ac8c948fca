#pragma once
// The lobby's main page: the channel button and badge, the quick-start button with the
// number of players in the channel, and a scroll view with the banner area and the players:
// those of the channel (20003), then the suggested ones (2051) that are not in the channel.
// Players come twenty a page; the next page is added as the end of the list comes near. The
// channel list is asked again 20 s after each one arrives, and again 20 s after any scroll.
#include <functional>
#include <vector>

#include "app/popup/TabView.h"
#include "lobby/LobbyRecords.h"
#include "rules/ChannelTable.h"

namespace mp {
class Label;
class ScrollView;
class Sprite;
}  // namespace mp

class CItemUserIcon;

class CUserListPage : public CTabLayer {
public:
    static constexpr int PAGE_SIZE = 20;
    static constexpr int ICONS_PER_ROW = 4;
    static constexpr float REFRESH_SECONDS = 20.0f;
    static constexpr float NEAR_END_OFFSET = -139.0f;
    static constexpr const char* REFRESH_TIMER = "ListRefresh";

    using Action = std::function<void()>;
    using OpenHomePage = std::function<void(_tagNewUserListInfo& record)>;

    static mp::RefPtr<CUserListPage> create(Action start, Action openChannel, OpenHomePage openHomePage,
                                            Action openCharge, Action openRoulette, Action openLowHigh);
    CUserListPage(Action start, Action openChannel, OpenHomePage openHomePage, Action openCharge, Action openRoulette,
                  Action openLowHigh);
    bool init() override;

    // 20003: the channel's players replace the list.
    void setUserList(int count, const _tagNewUserListInfo* list);
    // 2051: the suggested players up to the first zero id.
    void setJoinableUserList(const _tagRetChannelUserList* list);
    // Shows the badge of channel `index` and hides the other seven.
    void ChannelSelect(int index);
    // Sends 10003.
    void ListRefresh();
    // Adds page `page` of the players to the scroll view.
    void LoadPage(int page);
    // Clears the scroll view and shows page 0 from the top.
    void ScrollRefresh();

    // What the page shows, for the lobby and its tests.
    const std::vector<_tagNewUserListInfo>& channelUsers() const { return m_vecChannelUsers; }
    std::vector<_tagNewUserListInfo> extraUsers() const;
    int loadedPages() const { return m_nLoadedPages; }
    std::vector<CItemUserIcon*> icons() const;
    mp::ScrollView* scrollView() const { return m_pScroll; }
    mp::Label* playingLabel() const { return m_pPlaying; }

private:
    void onScroll();
    void layoutIcons();
    void armRefresh();

    Action m_fnStart, m_fnOpenChannel, m_fnOpenCharge, m_fnOpenRoulette, m_fnOpenLowHigh;
    OpenHomePage m_fnOpenHomePage;
    std::vector<_tagNewUserListInfo> m_vecChannelUsers;
    std::vector<_tagNewUserListInfo> m_vecSuggested;
    std::vector<mp::Node*> m_vecIcons;
    int m_nLoadedPages = 0;
    bool m_bLayingOut = false;
    mp::ScrollView* m_pScroll = nullptr;
    mp::Node* m_pBannerArea = nullptr;
    mp::Label* m_pPlaying = nullptr;
    mp::Sprite* m_pBadges[CHANNEL_COUNT] = {};
};
