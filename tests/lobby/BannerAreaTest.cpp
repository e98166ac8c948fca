// The banner strip of the player list against a loopback banner service: the question it asks,
// the small banners the answer chooses, the big banners that join the roulette banner's
// rotation once their pictures are in, their links, and answers it cannot use.
#include <memory>
#include <string>

#include "app/NodeHelpers.h"
#include "app/PlatformBridge.h"
#include "engine/nodes/MenuItem.h"
#include "engine/resources/Image.h"
#include "engine/resources/TextureCache.h"
#include "lobby/ItemBannerArea.h"
#include "net/http/WebServices.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/engine/EngineSelectors.h"
#include "tests/harness/http/HttpTestServer.h"

namespace lobbytest {
namespace {

class LinkBridge : public CNoPlatformBridge {
public:
    std::optional<std::string> getPhoneNum() override { return "+821012345678"; }
    void openURL(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

std::string Png(int wide, int high) {
    const std::vector<uint8_t> bytes =
        mp::encodePng(mp::Image{wide, high, std::vector<uint8_t>(static_cast<size_t>(wide * high * 4), 200)});
    return std::string(bytes.begin(), bytes.end());
}

class BannerAreaTest : public apptest::RootSceneTest {
protected:
    void SetUp() override {
        apptest::RootSceneTest::SetUp();
        CItemBannerArea::ResetBannerList();
        savedWeb = g_strURLWeb;
        g_strURLWeb = web.baseUrl();
        previousBridge = SetPlatformBridge(&bridge);
        screen = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override {
        area = nullptr;
        apptest::RootSceneTest::TearDown();
        SetPlatformBridge(previousBridge);
        g_strURLWeb = savedWeb;
        CItemBannerArea::ResetBannerList();
    }
    CItemBannerArea* open() {
        auto made = CItemBannerArea::create([this] { ++roulette; }, [this] { ++charge; }, [this] { ++lowHigh; });
        screen->addChild(made.get());
        area = made.get();
        return area;
    }
    // Steps frames until `done`, with a bound only a fault reaches.
    bool stepUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void serveBanners(const std::string& json) { web.serve(WEB_PATH_BANNER, json, "application/json"); }
    bool answered() { return web.requestCount(WEB_PATH_BANNER) > 0; }

    harness::HttpTestServer web;
    LinkBridge bridge;
    CPlatformBridge* previousBridge = nullptr;
    std::string savedWeb;
    CParentLayer* screen = nullptr;
    CItemBannerArea* area = nullptr;
    int roulette = 0, charge = 0, lowHigh = 0;
};

TEST_F(BannerAreaTest, BigBannersJoinTheRotationAndTheAnswerChoosesTheSmallOnes) {
    web.serve("/b/one.png", Png(540, 120), "image/png");
    web.serve("/b/two.png", Png(1080, 240), "image/png");
    serveBanners(R"({"bigbanner": {"count": 2, "data": [
        {"imgurl": ")" +
                 web.url("/b/one.png") + R"(", "linkurl": "https://example.test/one"},
        {"imgurl": ")" +
                 web.url("/b/two.png") + R"(", "linkurl": "https://example.test/two"}]},
        "smallbanner": {"idx_1": 2, "idx_2": 0}})");
    open();
    // Before the answer: the roulette banner alone, the free charge and the high-low game.
    EXPECT_EQ(area->pageCount(), 1u);
    EXPECT_EQ(area->smallBanner(0), CItemBannerArea::SMALL_FREE_CHARGE);
    EXPECT_EQ(area->smallBanner(1), CItemBannerArea::SMALL_LOW_HIGH);

    ASSERT_TRUE(stepUntil([this] { return area->pageCount() == 3; }));
    const std::vector<harness::HttpTestServer::Received> asked = web.received();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.front().query, "number=0821012345678") << "a leading + becomes 0";
    EXPECT_EQ(area->smallBanner(0), CItemBannerArea::SMALL_LOW_HIGH);
    EXPECT_EQ(area->smallBanner(1), 0) << "0 leaves the place empty";
    // The second picture is twice the row's size: shown at the roulette banner's size.
    EXPECT_FLOAT_EQ(area->page(2)->getScale(), 0.5f);

    // The rotation: one page at a time, every 4 s, round again to the roulette banner.
    EXPECT_EQ(area->currentPage(), 0u);
    for (size_t expected : {1u, 2u, 0u, 1u}) {
        harness::stepSeconds(CItemBannerArea::ROTATE_SECONDS);
        EXPECT_EQ(area->currentPage(), expected);
        for (size_t i = 0; i < area->pageCount(); ++i) EXPECT_EQ(area->page(i)->isVisible(), i == expected) << i;
    }
    // The page up now takes the tap: a big banner's link opens outside the app.
    ASSERT_TRUE(harness::pressItem(area->page(1)));
    EXPECT_EQ(bridge.opened, std::vector<std::string>{"https://example.test/one"});
    EXPECT_EQ(roulette, 0);
    ASSERT_TRUE(harness::pressButton("Main/Banner/lowhighSmallBanner4444.pvr.ccz"));
    EXPECT_EQ(lowHigh, 1);

    // A rebuilt strip shows the last answer at once.
    area->removeFromParent();
    open();
    EXPECT_EQ(area->pageCount(), 3u);
    EXPECT_EQ(area->smallBanner(0), CItemBannerArea::SMALL_LOW_HIGH);
}

TEST_F(BannerAreaTest, AnswersItCannotUseKeepWhatIsShown) {
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"not JSON", "<html>busy</html>"},
        {"a banner without its picture", R"({"bigbanner": {"count": 1, "data": [{"linkurl": "x"}]}})"},
        {"a count past the list", R"({"bigbanner": {"count": 3, "data": []}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        serveBanners(c.body);
        const size_t before = web.requestCount(WEB_PATH_BANNER);
        open();
        ASSERT_TRUE(stepUntil([&] { return web.requestCount(WEB_PATH_BANNER) > before; }));
        step(30);
        EXPECT_EQ(area->pageCount(), 1u);
        EXPECT_EQ(area->smallBanner(0), CItemBannerArea::SMALL_FREE_CHARGE);
        EXPECT_EQ(area->smallBanner(1), CItemBannerArea::SMALL_LOW_HIGH);
        ASSERT_TRUE(harness::pressButton("roulette_banner.pvr.ccz"));
        area->removeFromParent();
    }
    EXPECT_EQ(roulette, 3);
}

TEST_F(BannerAreaTest, ABannerWhosePictureNeverComesIsNotShown) {
    web.failNext("/b/gone.png", 100);
    serveBanners(R"({"bigbanner": {"count": 1, "data": [{"imgurl": ")" + web.url("/b/gone.png") +
                 R"(", "linkurl": ""}]}, "smallbanner": {"idx_1": 1, "idx_2": 2}})");
    open();
    ASSERT_TRUE(stepUntil([this] { return web.requestCount("/b/gone.png") >= 10; }));
    step(30);
    EXPECT_EQ(area->pageCount(), 1u);
    harness::stepSeconds(CItemBannerArea::ROTATE_SECONDS * 2);
    EXPECT_EQ(area->currentPage(), 0u);
}

TEST_F(BannerAreaTest, AnAnswerAfterTheLobbyClearedTheStripOnlyKeepsTheList) {
    web.setDelay(WEB_PATH_BANNER, std::chrono::milliseconds(200));
    serveBanners(R"({"bigbanner": {"count": 0, "data": []}, "smallbanner": {"idx_1": 2, "idx_2": 0}})");
    open();
    const mp::RefPtr<CItemBannerArea> kept(area);
    NodeChildrenClear(screen);  // as the lobby's rebuild of its list does, the answer still on its way
    ASSERT_FALSE(area->isRunning());
    ASSERT_TRUE(stepUntil([] { return CItemBannerArea::LastBannerList().idx1 == CItemBannerArea::SMALL_LOW_HIGH; }));
    EXPECT_EQ(kept->smallBanner(0), CItemBannerArea::SMALL_FREE_CHARGE) << "the cleared strip is left as it was";
    open();
    EXPECT_EQ(area->smallBanner(0), CItemBannerArea::SMALL_LOW_HIGH) << "the next strip shows the answer";
}

}  // namespace
}  // namespace lobbytest
