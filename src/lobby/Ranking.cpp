/*
 * Builds the ranking popup as nested tabs (a page per measure, in it a total and a weekly list, in
 * each list the rows) and fills it with received rankings. Data goes down from the popup's setters
 * to setRankingData, which writes the player's own line through setOwn and lets LayOutRows create,
 * place or hide rows, each filled through setRankInfo. Taps go the other way: the callback given
 * to the popup is copied down to each row, which calls it with its player's id. Child nodes are
 * kept as raw pointers set in init, so init has to succeed before data is set.
 */
#include "lobby/Ranking.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/MoneyUtil.h"
#include "app/NodeHelpers.h"
#include "app/PlatformBridge.h"
#include "app/UserRecord.h"
#include "app/popup/PopupFrame.h"
#include "app/popup/StoreBoard.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/ScrollView.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/TextureCache.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kFontBold = "fonts/NanumGothicBold.ttf";
constexpr float kViewHeight = 560;
constexpr float kPhotoSide = 69;

// The rank computed from the money picks the picture, padded to two digits: rank 7 gives
// "user_level_ico07.pvr.ccz".
std::string RankIcon(long long money) {
    char name[40];
    std::snprintf(name, sizeof name, "user_level_ico%02d.pvr.ccz", calcRank(money));
    return name;
}

}  // namespace

std::string RankingNickname(const char (&field)[32]) {
    // One byte more than the field, zeroed first, so a nickname that fills all 32 bytes still ends
    // in a zero for the converter.
    char euckr[33] = {};
    std::memcpy(euckr, field, sizeof field);
    // Room for the worst case: 16 two-byte characters become at most 16 * 3 = 48 bytes of UTF-8,
    // plus the terminator.
    char utf8[64] = {};
    EUCKRtoUTF8(euckr, utf8, static_cast<int>(sizeof utf8));
    return utf8;
}

std::string RankingValueText(int measure, long long value) {
    if (measure == RANKING_LIKES) return std::to_string(value) + "좋아요";
    // MoneyFormat takes the amount as decimal text. The longest long long has 19 digits and a
    // sign, which fits with its terminator.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lld", value);
    char text[MONEY_FORMAT_MAX];
    MoneyFormat(text, digits, 2);
    return std::string(text) + "냥";
}

// --- a row ------------------------------------------------------------------------------------

CItemRanking::CItemRanking(int measure, int index, TapCallback onTap)
    : m_nMeasure(measure), m_nIndex(index), m_fnTap(std::move(onTap)) {}

mp::RefPtr<CItemRanking> CItemRanking::create(int measure, int index, TapCallback onTap) {
    return mp::createNode<CItemRanking>(measure, index, std::move(onTap));
}

bool CItemRanking::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(WIDTH, HEIGHT));
    auto background = MenuItemImage_createWithSpriteFrameName("ranking_bg.pvr.ccz", [this](mp::MenuItem*) {
        // The id is read at the moment of the tap, so a row reused for another player opens the
        // current one. Id 0 marks a row not filled yet, which ignores taps.
        if (m_llUserID != 0 && m_fnTap) m_fnTap(m_llUserID);
    });
    background->setPosition(WIDTH / 2, HEIGHT / 2);
    auto menu = mp::Menu::create({background.get()});
    menu->setPosition(0, 0);
    addChild(menu.get());
    // The place comes from the fixed index, not from the data, so the medal or number is drawn
    // once and survives every refill: index 2 gets the third medal, index 3 the number "4".
    const int place = m_nIndex + 1;
    if (place <= 3) {
        auto medal = mp::Sprite::create(this->medal());
        medal->setPosition(40, HEIGHT / 2);
        addChild(medal.get(), 1);
    } else {
        auto number = mp::Label::createWithBMFont("fonts/ranking_user_num.fnt", std::to_string(place));
        number->setPosition(40, HEIGHT / 2);
        addChild(number.get(), 1);
    }
    auto photo = mp::Sprite::create("userphoto_default.pvr.ccz");
    photo->setPosition(115, HEIGHT / 2);
    popup::ScaleLargerSideTo(photo.get(), kPhotoSide);
    addChild(photo.get(), 1);
    m_pPhoto = photo.get();
    // Starts with the icon for no money; fill swaps the picture once the player is known.
    auto rankIcon = mp::Sprite::create(RankIcon(0));
    rankIcon->setPosition(175, HEIGHT / 2);
    addChild(rankIcon.get(), 1);
    m_pRankIcon = rankIcon.get();
    auto nickname = mp::Label::createWithTTF("", kFontBold, 18);
    // Anchored at its left edge, so names of different length all start at x 200. The value below
    // is anchored at its right edge and ends at 500 - 16 = 484.
    nickname->setAnchorPoint(mp::Vec2(0, 0.5f));
    nickname->setPosition(200, HEIGHT / 2);
    addChild(nickname.get(), 1);
    m_pNickname = nickname.get();
    auto value = mp::Label::createWithTTF("", kFontBold, 18);
    value->setAnchorPoint(mp::Vec2(1, 0.5f));
    value->setPosition(WIDTH - 16, HEIGHT / 2);
    addChild(value.get(), 1);
    m_pValue = value.get();
    return true;
}

std::string CItemRanking::medal() const {
    if (m_nIndex >= 3) return "";
    char name[32];
    std::snprintf(name, sizeof name, "ico_no%d.pvr.ccz", m_nIndex + 1);
    return name;
}

const std::string& CItemRanking::valueText() const { return m_pValue->getString(); }

// Shared by both setRankInfo overloads. Texts and rank icon are rewritten on every call, while the
// photo is touched only when the row changes to another player.
void CItemRanking::fill(int64_t userId, long long value, long long rankMoney, const std::string& nickname) {
    // Has to be compared before the id is overwritten on the next line, otherwise each refill
    // would look like the same player and the photo would never change.
    const bool samePlayer = userId == m_llUserID;
    m_llUserID = userId;
    m_strNickname = nickname;
    m_pNickname->setString(nickname);
    m_pValue->setString(RankingValueText(m_nMeasure, value));
    m_pRankIcon->setSpriteFrame(RankIcon(rankMoney));
    // The photo shown stays, and so does a load still under way for this player, since its id
    // check will match.
    if (samePlayer) return;
    const std::string key = GetProfilePhotoName(userId, 1);
    if (mp::Texture* cached = mp::TextureCache::instance().getTextureForKey(key)) {
        m_pPhoto->setTexture(cached);
        // Scaled again after every picture change, as the new picture can have other dimensions
        // than the last one.
        popup::ScaleLargerSideTo(m_pPhoto, kPhotoSide);
        return;
    }
    // Puts the default picture back first, so the previous player's photo isn't shown beside the
    // new name while the load runs.
    m_pPhoto->setSpriteFrame("userphoto_default.pvr.ccz");
    popup::ScaleLargerSideTo(m_pPhoto, kPhotoSide);
    // The id this load belongs to. If the row moves from player 5 to player 8 before the photo of
    // 5 arrives, the callback finds 8 instead of 5 and drops it.
    const int64_t wanted = userId;
    NetUtil::LoadImage(
        GetProfilePhotoURL(userId, 1), key, this,
        [this, wanted](mp::Texture* texture) {
            // The loader holds the row, not its children: a list cleared meanwhile stops it running.
            if (!texture || m_llUserID != wanted || !isRunning()) return;
            m_pPhoto->setTexture(texture);
            popup::ScaleLargerSideTo(m_pPhoto, kPhotoSide);
        },
        false);
}

// The shown value and the money behind the rank icon are separate fields; only m_llMoney appears
// as text.
void CItemRanking::setRankInfo(const _tagRankInfoMoney2& info) {
    fill(info.m_llUserID, info.m_llMoney, info.m_llRankMoney, RankingNickname(info.m_szNickName));
}

// The number shown is the likes, but the rank icon still follows the player's money.
void CItemRanking::setRankInfo(const _tagRankInfoGood2& info) {
    fill(info.m_llUserID, info.m_nGood, info.m_llRankMoney, RankingNickname(info.m_szNickName));
}

// --- a list -----------------------------------------------------------------------------------

CRankingTypePage::CRankingTypePage(int measure, CItemRanking::TapCallback onTap)
    : m_nMeasure(measure), m_fnTap(std::move(onTap)) {}

mp::RefPtr<CRankingTypePage> CRankingTypePage::create(int measure, CItemRanking::TapCallback onTap) {
    return mp::createNode<CRankingTypePage>(measure, std::move(onTap));
}

bool CRankingTypePage::init() {
    if (!CTabLayer::init()) return false;
    auto own = mp::Sprite::create("myranking_bg.pvr.ccz");
    own->setPosition(288, 730);
    addChild(own.get());
    auto place = mp::Label::createWithBMFont("fonts/ranking_my_num.fnt", "");
    place->setPosition(80, 730);
    addChild(place.get(), 1);
    m_pOwnPlace = place.get();
    // An empty holder: setOwn puts the icon of the measure into it.
    auto measureIcon = mp::Node::create();
    measureIcon->setPosition(330, 730);
    addChild(measureIcon.get(), 1);
    m_pMeasureIcon = measureIcon.get();
    auto rankIcon = mp::Sprite::create(RankIcon(g_STR_MyInfo.m_llMoney));
    rankIcon->setPosition(140, 730);
    addChild(rankIcon.get(), 1);
    m_pOwnRankIcon = rankIcon.get();
    auto nickname = mp::Label::createWithTTF(g_STR_MyInfo.m_szNickName, kFontBold, 18);
    nickname->setAnchorPoint(mp::Vec2(0, 0.5f));
    nickname->setPosition(165, 730);
    addChild(nickname.get(), 1);
    auto value = mp::Label::createWithTTF("", kFontBold, 18);
    value->setAnchorPoint(mp::Vec2(1, 0.5f));
    value->setPosition(520, 730);
    addChild(value.get(), 1);
    m_pOwnValue = value.get();

    // The window is 560 high and a row 90, so about six rows are in view at a time.
    auto scroll = mp::ScrollView::create(mp::Size(CItemRanking::WIDTH, kViewHeight));
    scroll->setDirection(mp::ScrollView::Direction::Vertical);
    scroll->setPosition(38, 120);
    addChild(scroll.get(), 1);
    m_pScroll = scroll.get();
    return true;
}

// Refreshes the player's own line above the list. Place and value come from the reply, the rank
// icon from the money in g_STR_MyInfo.
void CRankingTypePage::setOwn(int32_t place, long long value) {
    // Place 12 becomes "12A", and ownPlaceText returns it with that letter.
    m_pOwnPlace->setString(std::to_string(place) + "A");
    // Without clearing, each new reply would stack another icon on the last one.
    NodeChildrenClear(m_pMeasureIcon);
    auto icon = mp::Sprite::create(m_nMeasure == RANKING_LIKES ? "ico_like.pvr.ccz" : "ico_money.pvr.ccz");
    m_pMeasureIcon->addChild(icon.get());
    m_pOwnRankIcon->setSpriteFrame(RankIcon(g_STR_MyInfo.m_llMoney));
    m_pOwnValue->setString(RankingValueText(m_nMeasure, value));
}

// Works for both reply types, because their rows share m_llUserID and each has a setRankInfo
// overload. The page's row array is passed by reference, so rows made here are found again on the
// next call.
template <class Row>
static void LayOutRows(mp::ScrollView* scroll, CItemRanking* (&rows)[kRankingRows], int measure,
                       const CItemRanking::TapCallback& onTap, const Row (&list)[kRankingRows]) {
    // Ends as the last used index plus one, not as a count: with entries 0, 1 and 3 filled it is
    // 4, and the gap at 2 keeps its space.
    int shown = 0;
    for (int i = 0; i < kRankingRows; ++i)
        if (list[i].m_llUserID != 0) shown = i + 1;
    // Never lower than the window, so a short list hangs from the top: 3 rows need 270 but get
    // 560, while 100 rows get 9000.
    const float height = std::max(kViewHeight, static_cast<float>(shown) * CItemRanking::HEIGHT);
    scroll->setContainerSize(mp::Size(CItemRanking::WIDTH, height));
    for (int i = 0; i < kRankingRows; ++i) {
        if (list[i].m_llUserID == 0) {
            // An entry with id 0 is empty. Its row is hidden rather than removed, ready for a
            // later reply.
            if (rows[i]) rows[i]->setVisible(false);
            continue;
        }
        // Rows are made on first use, so a short list doesn't build all of them.
        if (!rows[i]) {
            auto row = CItemRanking::create(measure, i, onTap);
            scroll->getContainer()->addChild(row.get());
            rows[i] = row.get();
        }
        // Y grows upwards, so place 1 gets the highest position: in a container of 9000, row 0
        // sits at 8910 and row 99 at 0.
        rows[i]->setPosition(0, height - static_cast<float>(i + 1) * CItemRanking::HEIGHT);
        rows[i]->setRankInfo(list[i]);
        rows[i]->setVisible(true);
    }
    scroll->scrollToTop();
}

void CRankingTypePage::setRankingData(const _tagRetCheckRankMoney& list) {
    setOwn(list.m_nMyRank, list.m_llMyMoney);
    LayOutRows(m_pScroll, m_pRows, m_nMeasure, m_fnTap, list.m_tList);
}

void CRankingTypePage::setRankingData(const _tagRetCheckRankGood& list) {
    setOwn(list.m_nMyRank, list.m_nMyGood);
    LayOutRows(m_pScroll, m_pRows, m_nMeasure, m_fnTap, list.m_tList);
}

// Counts rows that hold a player, including those scrolled out of the window, because only empty
// entries are hidden.
int CRankingTypePage::shownRows() const {
    int shown = 0;
    for (CItemRanking* row : m_pRows)
        if (row && row->isVisible()) ++shown;
    return shown;
}

const std::string& CRankingTypePage::ownPlaceText() const { return m_pOwnPlace->getString(); }
const std::string& CRankingTypePage::ownValueText() const { return m_pOwnValue->getString(); }

// --- a measure --------------------------------------------------------------------------------

CRankingPage::CRankingPage(int measure, CItemRanking::TapCallback onTap)
    : m_nMeasure(measure), m_fnTap(std::move(onTap)) {}

mp::RefPtr<CRankingPage> CRankingPage::create(int measure, CItemRanking::TapCallback onTap) {
    return mp::createNode<CRankingPage>(measure, std::move(onTap));
}

bool CRankingPage::init() {
    if (!CTabLayer::init()) return false;
    auto total = CRankingTypePage::create(m_nMeasure, m_fnTap);
    auto weekly = CRankingTypePage::create(m_nMeasure, m_fnTap);
    m_pTotal = total.get();
    m_pWeekly = weekly.get();
    // Total is tab 0 and weekly tab 1; the button pictures and positions below use the same
    // numbers.
    auto tabs = CTabView::create(total.get(), weekly.get());
    tabs->setButtonImages(0, "Ranking_Type_Total_off.pvr.ccz", "Ranking_Type_Total_on.pvr.ccz");
    tabs->setButtonImages(1, "Ranking_Type_Weekly_off.pvr.ccz", "Ranking_Type_Weekly_on.pvr.ccz");
    tabs->getButton(0)->setPosition(220, 800);
    tabs->getButton(1)->setPosition(356, 800);
    addChild(tabs.get());
    m_pTabs = tabs.get();
    return true;
}

// --- the popup --------------------------------------------------------------------------------

CPopupRanking::CPopupRanking(CloseCallback onClose, CItemRanking::TapCallback onTap)
    : m_fnClose(std::move(onClose)), m_fnTap(std::move(onTap)) {}

mp::RefPtr<CPopupRanking> CPopupRanking::create(CloseCallback onClose, CItemRanking::TapCallback onTap) {
    return mp::createNode<CPopupRanking>(std::move(onClose), std::move(onTap));
}

bool CPopupRanking::init() {
    if (!CPopupLayer::init()) return false;
    popup::StoreBoardPlaces places;
    places.title = mp::Vec2(288, 930);
    places.close = mp::Vec2(520, 950);
    // The close button only calls the callback; hiding the popup is left to its owner.
    popup::AddStoreBoard(this, "Ranking_Title.pvr.ccz", places, [this] {
        if (m_fnClose) m_fnClose();
    });
    auto note = mp::Label::createWithTTF("주간랭킹은 매주 수요일 24시 00분에 마감됩니다.", kFontBold, 16);
    note->setPosition(288, 90);
    addChild(note.get(), 1);
    auto money = CRankingPage::create(RANKING_MONEY, m_fnTap);
    auto likes = CRankingPage::create(RANKING_LIKES, m_fnTap);
    m_pPages[RANKING_MONEY] = money.get();
    m_pPages[RANKING_LIKES] = likes.get();
    // The page order has to match RANKING_MONEY = 0 and RANKING_LIKES = 1, since openPopup passes
    // the constant as the tab index.
    auto tabs = CTabView::create(money.get(), likes.get());
    tabs->setButtonImages(0, "ranking_tab01_off.pvr.ccz", "ranking_tab01_on.pvr.ccz");
    tabs->setButtonImages(1, "ranking_tab02_off.pvr.ccz", "ranking_tab02_on.pvr.ccz");
    tabs->getButton(0)->setPosition(210, 870);
    tabs->getButton(1)->setPosition(366, 870);
    addChild(tabs.get(), 1);
    m_pTabs = tabs.get();
    return true;
}

void CPopupRanking::openPopup() {
    m_pTabs->SelectCallback(nullptr, RANKING_MONEY);
    CPopupLayer::openPopup();
}

// A hidden popup returns false and leaves the key unhandled. A shown one uses it up, even if no
// close callback is set.
bool CPopupRanking::onBackButton() {
    if (!isVisible()) return false;
    if (m_fnClose) m_fnClose();
    return true;
}
