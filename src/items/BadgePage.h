#pragma once
// The badge tab of a home page: the visited player's badges in use and expired (2010), each
// with its picture, texts, remaining time and the giver's photo, which opens the giver's page.
#include <cstdint>
#include <functional>
#include <vector>

#include "app/popup/TabView.h"
#include "items/ItemRecords.h"

namespace mp {
class Label;
class ScrollView;
class Sprite;
}  // namespace mp

class CTabView;

// Opens the home page of a player (the lobby's visit: the loading indicator, 1001, its time-out).
using VisitCallback = std::function<void(int64_t userId)>;

class CBadgePageItem : public mp::Node {
public:
    static constexpr float WIDTH = 481;
    static constexpr float HEIGHT = 127;
    // Null for a badge in neither catalogue (nothing to show).
    static mp::RefPtr<CBadgePageItem> create(_tagBadgeInfo& info, VisitCallback onVisit = nullptr);
    CBadgePageItem(const _tagBadgeInfo& info, VisitCallback onVisit);
    bool init() override;
    // The giver's photo: the giver's home page (without a visit callback: the loading
    // indicator and 1001 straight away).
    void CallBackGiver(mp::Node* sender);
    const _tagBadgeInfo& info() const { return m_tInfo; }
    mp::Label* timerLabel() const { return m_pTimer; }
    mp::Sprite* picture() const { return m_pPicture; }

private:
    _tagBadgeInfo m_tInfo;
    VisitCallback m_fnVisit;
    mp::Label* m_pTimer = nullptr;
    mp::Sprite* m_pPicture = nullptr;
    mp::Sprite* m_pGiverPhoto = nullptr;
};

// One list of badges (in use, or expired) in a scroll view.
class CBadgeListPage : public CTabLayer {
public:
    bool init() override;
    void setVisitCallback(VisitCallback onVisit) { m_fnVisit = std::move(onVisit); }
    void addBadge(_tagBadgeInfo& info);
    void clearList();
    void setScrollTop();
    size_t count() const { return m_vItems.size(); }
    CBadgePageItem* item(size_t index) const { return index < m_vItems.size() ? m_vItems[index] : nullptr; }

private:
    mp::ScrollView* m_pScroll = nullptr;
    std::vector<CBadgePageItem*> m_vItems;
    VisitCallback m_fnVisit;
};

class CUsingBadgePage : public CBadgeListPage {
public:
    static mp::RefPtr<CUsingBadgePage> create();
};

class CExpriedBadgePage : public CBadgeListPage {
public:
    static mp::RefPtr<CExpriedBadgePage> create();
};

class CBadgePage : public CTabLayer {
public:
    static constexpr int TAB_USING = 0;
    static constexpr int TAB_EXPIRED = 1;
    static mp::RefPtr<CBadgePage> create(VisitCallback onVisit = nullptr);
    explicit CBadgePage(VisitCallback onVisit) : m_fnVisit(std::move(onVisit)) {}
    bool init() override;
    // Selecting the page shows the in-use list.
    void SelectCallback() override;
    // 2010: the entries up to the first key 0 (at most 400); state 1 in use, state 2 expired,
    // any other state and any badge in no catalogue left out.
    void setBadgeList(_tagRetBadgeList* list);

    CUsingBadgePage* usingPage() const { return m_pUsing; }
    CExpriedBadgePage* expiredPage() const { return m_pExpired; }
    int usingCount() const { return m_nUsingCount; }
    int expiredCount() const { return m_nExpiredCount; }
    mp::Label* usingCountLabel() const { return m_pUsingCount; }
    mp::Label* expiredCountLabel() const { return m_pExpiredCount; }
    CTabView* tabs() const { return m_pTabs; }

private:
    VisitCallback m_fnVisit;
    CTabView* m_pTabs = nullptr;
    CUsingBadgePage* m_pUsing = nullptr;
    CExpriedBadgePage* m_pExpired = nullptr;
    int m_nUsingCount = 0;
    int m_nExpiredCount = 0;
    mp::Label* m_pUsingCount = nullptr;
    mp::Label* m_pExpiredCount = nullptr;
};
