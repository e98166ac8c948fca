/*
 * Shows a two-row strip of tappable banners and keeps it in step with a list fetched over HTTP.
 * init builds both rows from the stored or default list, starts the rotation timer and sends the
 * request; RecvBannerList then stores the parsed answer for the whole run and rebuilds what is
 * shown. Big banners join m_vecPages hidden, and showPage alone decides which page is seen. The
 * rows own the nodes while m_vecPages holds bare pointers to them, so the vector and the upper
 * row's children have to change together.
 */
#include "lobby/ItemBannerArea.h"

#include <algorithm>
#include <optional>

#include "app/NodeHelpers.h"
#include "app/PlatformBridge.h"
#include "engine/core/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureCache.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"

namespace {

constexpr const char* kRotateTimer = "rotateBanners";
constexpr const char* kRouletteBanner = "roulette_banner.pvr.ccz";
constexpr const char* kFreeChargeBanner = "Main/Banner/banner01.pvr.ccz";
constexpr const char* kLowHighBanner = "Main/Banner/lowhighSmallBanner4444.pvr.ccz";
// The upper row's place and size (the roulette banner's), the small banners' places.
const mp::Vec2 kTopCentre(288, 175);
const mp::Size kTopSize(540, 120);
const mp::Vec2 kSmallCentres[2] = {mp::Vec2(150, 50), mp::Vec2(426, 50)};
constexpr float kFreeChargeScale = 0.46f;

// An empty optional means that no answer has come yet, which differs from a received list without
// banners. The static lives outside the strip, so a rebuilt strip finds the list again.
std::optional<stBannerList>& StoredList() {
    static std::optional<stBannerList> list;
    return list;
}

// The banner service's default before any answer: the free charge and the high-low game.
const stBannerList& DefaultList() {
    static const stBannerList list = [] {
        stBannerList defaults;
        defaults.idx1 = CItemBannerArea::SMALL_FREE_CHARGE;
        defaults.idx2 = CItemBannerArea::SMALL_LOW_HIGH;
        return defaults;
    }();
    return list;
}

// The phone number the banner service is asked with: a leading "+" becomes "0".
std::string BannerPhoneNumber() {
    // Without a phone number the request goes out with an empty one. One character is replaced and
    // none removed: "+82" becomes "082".
    std::string number = GetPlatformBridge().getPhoneNum().value_or("");
    if (!number.empty() && number[0] == '+') number[0] = '0';
    return number;
}

// Scales `node` to fit the upper row's size, keeping its proportions.
void FitTopRow(mp::Node* node) {
    const mp::Size size = node->getContentSize();
    // A node without a size would make the divisions below divide by zero; it keeps its scale.
    if (size.width <= 0 || size.height <= 0) return;
    // The smaller ratio wins, so neither side exceeds the row. A picture of 1080 by 120 gives
    // 540/1080 = 0.5 and 120/120 = 1, and is shown at 0.5 as 540 by 60.
    node->setScale(std::min(kTopSize.width / size.width, kTopSize.height / size.height));
}

}  // namespace

mp::RefPtr<CItemBannerArea> CItemBannerArea::create(Action openRoulette, Action openCharge, Action openLowHigh) {
    return mp::createNode<CItemBannerArea>(std::move(openRoulette), std::move(openCharge), std::move(openLowHigh));
}

CItemBannerArea::CItemBannerArea(Action openRoulette, Action openCharge, Action openLowHigh)
    : m_fnOpenRoulette(std::move(openRoulette)),
      m_fnOpenCharge(std::move(openCharge)),
      m_fnOpenLowHigh(std::move(openLowHigh)) {}

// The reference points into the static list, so don't hold it across RecvBannerList or
// ResetBannerList, which overwrite or destroy what it refers to.
const stBannerList& CItemBannerArea::LastBannerList() { return StoredList() ? *StoredList() : DefaultList(); }

void CItemBannerArea::ResetBannerList() { StoredList().reset(); }

bool CItemBannerArea::init() {
    if (!mp::Node::init()) return false;
    setContentSize(mp::Size(mp::Director::kDesignSize.width, HEIGHT));
    auto top = mp::Menu::create();
    top->setPosition(0, 0);
    addChild(top.get());
    m_pTopRow = top.get();
    auto bottom = mp::Menu::create();
    bottom->setPosition(0, 0);
    addChild(bottom.get());
    m_pBottomRow = bottom.get();

    auto roulette = MenuItemImage_createWithSpriteFrameName(kRouletteBanner, [this](mp::MenuItem*) {
        if (m_fnOpenRoulette) m_fnOpenRoulette();
    });
    roulette->setPosition(kTopCentre);
    m_pTopRow->addChild(roulette.get());
    // The roulette banner has to stay the first entry: page 0 is the fallback of showPage and the
    // one page RecvBannerList keeps.
    m_vecPages.push_back(roulette.get());

    const stBannerList& shown = LastBannerList();
    showSmallBanners(shown.idx1, shown.idx2);
    // Here big banners appear without loading: a picture still in the texture cache becomes a page
    // at once, and the others wait for the service's answer.
    for (const stBannerData& banner : shown.banners)
        if (mp::Texture* texture =
                mp::TextureCache::instance().getTextureForKey(NetUtil::ImageKeyFromUrl(banner.imgurl)))
            addBigBanner(banner, texture);
    showPage(0);
    schedule(
        kRotateTimer, [this](float) { rotate(); }, ROTATE_SECONDS);

    // Sent last, because the handler works on both rows and on m_vecPages and needs them built.
    NetUtil::HttpRequestGet(GetBannerURL(BannerPhoneNumber()).c_str(), this, &CItemBannerArea::RecvBannerList);
    return true;
}

mp::MenuItemSprite* CItemBannerArea::page(size_t index) const {
    return index < m_vecPages.size() ? m_vecPages[index] : nullptr;
}

void CItemBannerArea::RecvBannerList(mp::HttpClient*, mp::HttpResponse* response) {
    std::unique_ptr<char[]> text;
    if (!NetUtil::takeTextAnswer(response, text)) return;
    stBannerList list;
    if (!text || !ParseBannerList(text.get(), list)) return;  // what is shown stays
    // Stored before the running check below, so an answer that finds this strip gone still serves
    // the next one.
    StoredList() = list;
    // The request keeps this strip alive, not its rows: a lobby rebuilt or left meanwhile has
    // already cleared them (the next strip shows the list).
    if (!isRunning()) return;

    showSmallBanners(list.idx1, list.idx2);
    // The big banners of this answer replace the earlier ones, each once its picture is in.
    for (size_t i = m_vecPages.size(); i > 1; --i) m_vecPages[i - 1]->removeFromParent();
    // The loop above took the nodes of pages 1 and up out of the row; their pointers have to leave
    // the vector before showPage walks it.
    m_vecPages.resize(1);
    // The page that was up may have been one of those removed, so the index starts again at the
    // roulette banner.
    showPage(0);
    for (const stBannerData& banner : list.banners) {
        // The lambda copies the banner because the list is a local that ends with this method.
        // Pages are appended as their pictures arrive, so their order can differ from the list's.
        NetUtil::LoadImage(
            banner.imgurl, NetUtil::ImageKeyFromUrl(banner.imgurl), this,
            [this, banner](mp::Texture* texture) {
                if (texture && isRunning()) addBigBanner(banner, texture);
            },
            true);
    }
}

void CItemBannerArea::showSmallBanners(int idx1, int idx2) {
    m_pBottomRow->removeAllChildren(true);
    // Cleared first, so that a place skipped by the continue below reads as 0, an empty place.
    m_nSmall1 = m_nSmall2 = 0;
    const int chosen[2] = {idx1, idx2};
    for (int place = 0; place < 2; ++place) {
        mp::RefPtr<mp::MenuItemSprite> item;
        if (chosen[place] == SMALL_FREE_CHARGE) {
            item = mp::MenuItemImage::create(kFreeChargeBanner, [this](mp::MenuItem*) {
                if (m_fnOpenCharge) m_fnOpenCharge();
            });
            item->setScale(kFreeChargeScale);
        } else if (chosen[place] == SMALL_LOW_HIGH) {
            item = mp::MenuItemImage::create(kLowHighBanner, [this](mp::MenuItem*) {
                if (m_fnOpenLowHigh) m_fnOpenLowHigh();
            });
        } else {
            continue;  // a number this client does not know: the place stays empty
        }
        item->setPosition(kSmallCentres[place]);
        m_pBottomRow->addChild(item.get());
        (place == 0 ? m_nSmall1 : m_nSmall2) = chosen[place];
    }
}

void CItemBannerArea::addBigBanner(const stBannerData& banner, mp::Texture* texture) {
    auto picture = mp::Sprite::createWithTexture(texture);
    // The tap comes long after this call, so the lambda keeps its own copy of the link instead of
    // the banner reference.
    const std::string link = banner.linkurl;
    auto item = mp::MenuItemSprite::create(picture.get(), nullptr, nullptr, [link](mp::MenuItem*) {
        if (!link.empty()) GetPlatformBridge().openURL(link);
    });
    FitTopRow(item.get());
    item->setPosition(kTopCentre);
    // Joins hidden; showPage turns it on when the rotation reaches it, so two pages don't overlap
    // at the same centre.
    item->setVisible(false);
    m_pTopRow->addChild(item.get());
    m_vecPages.push_back(item.get());
}

void CItemBannerArea::showPage(size_t index) {
    // An index past the end falls back to page 0, which exists once init has run.
    m_nCurrentPage = index < m_vecPages.size() ? index : 0;
    for (size_t i = 0; i < m_vecPages.size(); ++i) m_vecPages[i]->setVisible(i == m_nCurrentPage);
}

void CItemBannerArea::rotate() {
    // Wraps round: with three pages the order is 0, 1, 2, 0. With the roulette banner alone
    // nothing changes.
    if (m_vecPages.size() > 1) showPage((m_nCurrentPage + 1) % m_vecPages.size());
}
