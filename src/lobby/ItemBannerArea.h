#pragma once
// The banner strip at the top of the player list. The upper row rotates through the fixed
// roulette banner and the big banners of the banner web service (each shown once its picture
// is in; a tap opens its link outside the app); the lower row holds the two small banners the
// service chooses with "idx_1" and "idx_2": 1 the free charge, 2 the high-low game (any other
// number leaves that place empty). Until the service answers, the last list this run received
// is shown, or the free charge and the high-low game.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "net/http/WebJson.h"

namespace mp {
class HttpClient;
class HttpResponse;
class MenuItemSprite;
class Texture;
}  // namespace mp

class CItemBannerArea : public mp::Node {
public:
    static constexpr float HEIGHT = 260;
    static constexpr float ROTATE_SECONDS = 4.0f;
    static constexpr int SMALL_FREE_CHARGE = 1;
    static constexpr int SMALL_LOW_HIGH = 2;
    using Action = std::function<void()>;

    static mp::RefPtr<CItemBannerArea> create(Action openRoulette, Action openCharge, Action openLowHigh);
    CItemBannerArea(Action openRoulette, Action openCharge, Action openLowHigh);
    bool init() override;

    // The banner service's answer (public for the tests' fake answers).
    void RecvBannerList(mp::HttpClient* client, mp::HttpResponse* response);

    // What is shown: the upper row's pages (0 the roulette banner) and the one up now, and the
    // small banners' numbers in their places (0 for an empty place).
    size_t pageCount() const { return m_vecPages.size(); }
    size_t currentPage() const { return m_nCurrentPage; }
    mp::MenuItemSprite* page(size_t index) const;
    int smallBanner(int place) const { return place == 0 ? m_nSmall1 : m_nSmall2; }

    // The last list received this run (kept across the lobby's rebuilds of the strip).
    static const stBannerList& LastBannerList();
    static void ResetBannerList();  // tests: as before any answer

private:
    void showSmallBanners(int idx1, int idx2);
    void addBigBanner(const stBannerData& banner, mp::Texture* texture);
    void showPage(size_t index);
    void rotate();

    Action m_fnOpenRoulette, m_fnOpenCharge, m_fnOpenLowHigh;
    mp::Node* m_pTopRow = nullptr;
    mp::Node* m_pBottomRow = nullptr;
    std::vector<mp::MenuItemSprite*> m_vecPages;
    size_t m_nCurrentPage = 0;
    int m_nSmall1 = 0, m_nSmall2 = 0;
};
