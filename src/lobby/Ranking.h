#pragma once
// The rankings: money and likes, each as an all-time and a weekly list of the top 100 with
// the player's own place. The lobby fetches the four lists one after the other (1067 total,
// 1067 weekly, 1068 total, 1068 weekly) and opens the popup on the last; a tapped row opens
// that player's home page.
#include <functional>
#include <string>

#include "app/popup/PopupLayer.h"
#include "app/popup/TabView.h"
#include "rules/Economy.h"

namespace mp {
class Label;
class ScrollView;
class Sprite;
}  // namespace mp

constexpr int RANKING_MONEY = 0;
constexpr int RANKING_LIKES = 1;

// A nickname field of a ranking row (EUC-KR, at most 32 bytes, not always zero-terminated) as
// UTF-8, converted into a text of its own: the UTF-8 form may be half as long again.
std::string RankingNickname(const char (&field)[32]);
// The value as shown: money "…냥", likes "%d좋아요".
std::string RankingValueText(int measure, long long value);

// One row: the place (a medal for the first three), the photo, the rank icon, the nickname and
// the value. A tap opens the player's home page.
class CItemRanking : public mp::Node {
public:
    using TapCallback = std::function<void(int64_t userId)>;
    static constexpr float WIDTH = 500;
    static constexpr float HEIGHT = 90;
    static mp::RefPtr<CItemRanking> create(int measure, int index, TapCallback onTap);
    CItemRanking(int measure, int index, TapCallback onTap);
    bool init() override;
    void setRankInfo(const _tagRankInfoMoney2& info);
    void setRankInfo(const _tagRankInfoGood2& info);

    int64_t userId() const { return m_llUserID; }
    const std::string& nickname() const { return m_strNickname; }
    const std::string& valueText() const;
    // "ico_no1.pvr.ccz".. for the first three places, "" otherwise.
    std::string medal() const;

private:
    void fill(int64_t userId, long long value, long long rankMoney, const std::string& nickname);

    int m_nMeasure;
    int m_nIndex;
    TapCallback m_fnTap;
    int64_t m_llUserID = 0;
    std::string m_strNickname;
    mp::Sprite* m_pPhoto = nullptr;
    mp::Sprite* m_pRankIcon = nullptr;
    mp::Label* m_pNickname = nullptr;
    mp::Label* m_pValue = nullptr;
};

// One list (total or weekly): the own row over a scrolling list of 100 rows.
class CRankingTypePage : public CTabLayer {
public:
    static mp::RefPtr<CRankingTypePage> create(int measure, CItemRanking::TapCallback onTap);
    CRankingTypePage(int measure, CItemRanking::TapCallback onTap);
    bool init() override;
    void setRankingData(const _tagRetCheckRankMoney& list);
    void setRankingData(const _tagRetCheckRankGood& list);

    int shownRows() const;
    CItemRanking* row(int index) const { return m_pRows[index]; }
    const std::string& ownPlaceText() const;
    const std::string& ownValueText() const;

private:
    void setOwn(int32_t place, long long value);

    int m_nMeasure;
    CItemRanking::TapCallback m_fnTap;
    mp::ScrollView* m_pScroll = nullptr;
    CItemRanking* m_pRows[kRankingRows] = {};
    mp::Label* m_pOwnPlace = nullptr;
    mp::Label* m_pOwnValue = nullptr;
    mp::Sprite* m_pOwnRankIcon = nullptr;
    mp::Node* m_pMeasureIcon = nullptr;
};

// One measure's tab page with its total and weekly sub-pages.
class CRankingPage : public CTabLayer {
public:
    static mp::RefPtr<CRankingPage> create(int measure, CItemRanking::TapCallback onTap);
    CRankingPage(int measure, CItemRanking::TapCallback onTap);
    bool init() override;
    template <class List>
    void setRankingTotal(const List& list) {
        m_pTotal->setRankingData(list);
    }
    template <class List>
    void setRankingWeekly(const List& list) {
        m_pWeekly->setRankingData(list);
    }
    CRankingTypePage* total() const { return m_pTotal; }
    CRankingTypePage* weekly() const { return m_pWeekly; }
    CTabView* tabs() const { return m_pTabs; }

private:
    int m_nMeasure;
    CItemRanking::TapCallback m_fnTap;
    CTabView* m_pTabs = nullptr;
    CRankingTypePage* m_pTotal = nullptr;
    CRankingTypePage* m_pWeekly = nullptr;
};

class CPopupRanking : public CPopupLayer {
public:
    using CloseCallback = std::function<void()>;
    static mp::RefPtr<CPopupRanking> create(CloseCallback onClose, CItemRanking::TapCallback onTap);
    CPopupRanking(CloseCallback onClose, CItemRanking::TapCallback onTap);
    bool init() override;
    // Selects the money tab and shows the popup.
    void openPopup() override;
    bool onBackButton() override;
    void setRankingTotal(const _tagRetCheckRankMoney& list) { m_pPages[RANKING_MONEY]->setRankingTotal(list); }
    void setRankingWeekly(const _tagRetCheckRankMoney& list) { m_pPages[RANKING_MONEY]->setRankingWeekly(list); }
    void setRankingTotal(const _tagRetCheckRankGood& list) { m_pPages[RANKING_LIKES]->setRankingTotal(list); }
    void setRankingWeekly(const _tagRetCheckRankGood& list) { m_pPages[RANKING_LIKES]->setRankingWeekly(list); }
    CRankingPage* page(int measure) const { return m_pPages[measure]; }
    CTabView* tabs() const { return m_pTabs; }

private:
    CloseCallback m_fnClose;
    CItemRanking::TapCallback m_fnTap;
    CTabView* m_pTabs = nullptr;
    CRankingPage* m_pPages[2] = {};
};
