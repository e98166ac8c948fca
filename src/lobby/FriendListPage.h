#pragma once
// The lobby's friend page: the player's friends (2052), then the phone contacts that can be
// invited by SMS (twenty more as the end of the list comes near), the lucky-dip gauge and
// its gift box, and the two invitation banners.
#include <functional>
#include <vector>

#include "app/popup/TabView.h"
#include "lobby/LobbyRecords.h"

namespace mp {
class MenuItemSprite;
class ScrollView;
class Sprite;
}  // namespace mp

class CFriendListPage : public CTabLayer {
public:
    static constexpr int CONTACT_PAGE = 20;
    static constexpr int LUCKY_DIP_FULL = 5;
    using OpenHomePage = std::function<void(_tagNewUserListInfo& record)>;
    using Action = std::function<void()>;

    static mp::RefPtr<CFriendListPage> create(OpenHomePage openHomePage, Action openLuckyDip);
    CFriendListPage(OpenHomePage openHomePage, Action openLuckyDip);
    bool init() override;

    // 2052: the friends replace the list.
    void setUserList(int count, const _tagBuddyInfoNew* list);
    // The lucky-dip bar (0..5 of 5) and the gift box (pulsing when full).
    void setLuckyDipGauge(int points);
    // Twenty more contacts of the phone book.
    void LoadContact();
    // 2040: the answer to the SMS invitation sent last.
    void RecvSmsInvite(const _tagRetSmsInvite& answer);

    const std::vector<_tagNewUserListInfo>& friends() const { return m_vecFriends; }
    int shownContacts() const { return m_nShownContacts; }
    float gaugeFraction() const { return m_fGauge; }

private:
    void rebuild();
    void inviteContact(size_t index, mp::MenuItemSprite* button);

    OpenHomePage m_fnOpenHomePage;
    Action m_fnOpenLuckyDip;
    std::vector<_tagNewUserListInfo> m_vecFriends;
    int m_nShownContacts = 0;
    int m_nPendingContact = -1;  // the contact the last 1040 was for
    float m_fGauge = 0;
    mp::ScrollView* m_pScroll = nullptr;
    mp::Sprite* m_pGaugeBar = nullptr;
    mp::MenuItemSprite* m_pGiftBox = nullptr;
};
