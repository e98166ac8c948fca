#pragma once
// The profile tab of a home page: photo, rank, level, nickname, money, ranking place, likes,
// the visit counters, today's money and the location. On another player's page: like (once
// every 180 minutes, counted down a minute at a time), favourite, report, invite to play (as
// the presence state allows) and the present button (the badge shop); on
// the own page: edit, shop, bank and bag.
#include <cstdint>
#include <functional>
#include <string>

#include "app/RankLevelView.h"
#include "app/popup/TabView.h"
#include "home/HomeRecords.h"

namespace mp {
class Label;
class MenuItemSprite;
class Sprite;
}  // namespace mp

// What the profile shows of a player (texts in UTF-8).
struct stUserData {
    int64_t userId = 0;
    int64_t money = 0;
    int32_t count1 = 0;
    int32_t count2 = 0;
    int32_t count3 = 0;
    int32_t likeCount = 0;
    int32_t likeMinutes = 0;
    int32_t exp = 0;
    int32_t rank = 0;
    bool favorite = false;
    int64_t todayMoney = 0;
    int32_t location = 0;
    int32_t allowInvite = 0;
    std::string nickname;
    std::string greeting;
};

class CProfilePage : public CTabLayer {
public:
    static constexpr int LIKE_INTERVAL_MINUTES = 180;
    static constexpr float LIKE_TICK_SECONDS = 60.0f;
    static constexpr float TOAST_SECONDS = 3.0f;
    using Action = std::function<void()>;

    static mp::RefPtr<CProfilePage> create(Action present, Action edit, Action bank, Action report, Action invitePlay,
                                           Action bag);
    CProfilePage(Action present, Action edit, Action bank, Action report, Action invitePlay, Action bag);
    bool init() override;

    void setUserData(E_HOMEPAGE_PERMISSIONS permission, const stUserData& data);
    void setUserState(eUserState state);
    void setFavorite(bool favorite);
    // A like was taken (2028 result 1).
    void addLike();
    void setMoney(long long money);
    void setGreeting(const std::string& greeting);
    void setNickname(const std::string& nickname);
    // Shows the shop and the bank buttons' owners: the bank button appears once it has an action.
    void setBankAction(Action bank);

    void CallBackLike();
    void CallBackFavorite();
    void CallBackShop();
    void LikeTimer(float dt);

    bool favorite() const { return m_bFavorite; }
    int likeCount() const { return m_nLikeCount; }
    int likeMinutes() const { return m_nLikeMinutes; }
    mp::MenuItemSprite* likeButton() const { return m_pLike; }
    mp::Label* likeWaitLabel() const { return m_pLikeWait; }
    mp::MenuItemSprite* inviteButton() const { return m_pInvite; }
    mp::MenuItemSprite* matchButton() const { return m_pMatch; }

    Action m_fnShop;  // closes the home page and opens the lobby's shop

private:
    void showLikeState();
    mp::Label* addLabel(const char* font, float size, float x, float y, float anchorX = 0.5f);

    Action m_fnPresent, m_fnEdit, m_fnBank, m_fnReport, m_fnInvitePlay, m_fnBag;
    E_HOMEPAGE_PERMISSIONS m_ePermission = HOMEPAGE_OTHER;
    int64_t m_llUserID = 0;
    int m_nLikeCount = 0;
    int m_nLikeMinutes = 0;
    bool m_bFavorite = false;

    mp::Sprite* m_pPhoto = nullptr;
    mp::Sprite* m_pFavoriteMark = nullptr;
    mp::Label* m_pGreeting = nullptr;
    RankLevelView m_tRankLevel;
    mp::Label* m_pNickname = nullptr;
    mp::Label* m_pMoney = nullptr;
    mp::Label* m_pRank = nullptr;
    mp::Label* m_pLikes = nullptr;
    mp::Label* m_pCount1 = nullptr;
    mp::Label* m_pCount2 = nullptr;
    mp::Label* m_pCount3 = nullptr;
    mp::Label* m_pTodayMoney = nullptr;
    mp::Label* m_pLocation = nullptr;
    mp::Label* m_pLikeWait = nullptr;
    mp::MenuItemSprite* m_pLike = nullptr;
    mp::MenuItemSprite* m_pFavorite = nullptr;
    mp::MenuItemSprite* m_pPresent = nullptr;
    mp::MenuItemSprite* m_pReport = nullptr;
    mp::MenuItemSprite* m_pInvite = nullptr;
    mp::MenuItemSprite* m_pMatch = nullptr;
    mp::MenuItemSprite* m_pEdit = nullptr;
    mp::MenuItemSprite* m_pShop = nullptr;
    mp::MenuItemSprite* m_pBank = nullptr;
    mp::MenuItemSprite* m_pBag = nullptr;
};
