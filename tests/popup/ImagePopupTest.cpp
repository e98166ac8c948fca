// The full-screen image popup and the notice popup.
#include "app/PlatformBridge.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Menu.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureCache.h"
#include "tests/popup/PopupFixture.h"

namespace popuptest {
namespace {

// Replaces the platform bridge with one that records links instead of opening them, then opens
// CNotify popups on the root scene and checks what taps and time do to them. SetUp runs the base
// fixture first, installs the bridge and builds a picture the size of the screen; TearDown puts
// the earlier bridge back before the base fixture is torn down. The tests move the animations on
// with Advance and look at the popup's colour layer, whose first child is the picture.
class LinkBridge : public CNoPlatformBridge {
public:
    void openURL(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

class NoticePopupTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        previous = SetPlatformBridge(&bridge);
        // Four bytes for each of 576 x 1024 pixels, 2,359,296 in all, which matches the size given
        // before it.
        notice = mp::Texture::create("notice.png", 576, 1024, std::vector<uint8_t>(4 * 576 * 1024, 200));
        ASSERT_NE(notice, nullptr);
    }
    void TearDown() override {
        // The bridge is a member of this fixture, so the global pointer must be set back before
        // the fixture is destroyed, or it would point at a dead object.
        SetPlatformBridge(previous);
        PopupTest::TearDown();
    }
    // The notices' colour layers on the root scene.
    static std::vector<mp::Node*> Notices() { return harness::findByTag(CNotify::TAG_NOTICE, &g_MainScene); }
    // The picture must stay the first child: at(0) throws on a layer without children and would
    // return another node if something were added before it.
    static mp::Node* ImageOf(mp::Node* dim) { return dim->getChildren().at(0).get(); }

    LinkBridge bridge;
    CPlatformBridge* previous = nullptr;
    mp::RefPtr<mp::Texture> notice;
};

TEST_F(NoticePopupTest, NoticeDropsInOverADimmedScreenThatCannotBeTouched) {
    CNotify::openNoticePopup(notice.get(), "http://moonpine.local/event", nullptr);
    EXPECT_FALSE(screen->isTouchEnabled());
    auto notices = Notices();
    ASSERT_EQ(notices.size(), 1u);
    mp::Node* dim = notices[0];
    EXPECT_EQ(dim->getParent(), &g_MainScene);
    EXPECT_EQ(dim->getLocalZOrder(), CNotify::Z_IMAGE_POPUP);
    mp::Node* image = ImageOf(dim);
    EXPECT_GT(image->getPositionY(), 1024) << "starts above the top edge";
    Advance(0.16);
    EXPECT_EQ(dim->getOpacity(), 192);
    Advance(0.4);
    EXPECT_EQ(image->getPosition(), mp::Vec2(288, 512));
}

TEST_F(NoticePopupTest, WithAnEmptyLinkTappingTheImageDoesNothingAndOnlyTheCloseButtonCloses) {
    int closed = 0;
    CNotify::openNoticePopup(notice.get(), "", [&] { ++closed; });
    Advance(0.6);
    mp::Node* dim = Notices().at(0);
    // Keeps the layer alive after it leaves the scene, so that getParent() can still be read.
    mp::RefPtr<mp::Node> watch(dim);
    harness::tap(mp::Vec2(288, 400));
    Advance(0.3);
    EXPECT_EQ(dim->getParent(), &g_MainScene) << "still open";
    EXPECT_EQ(ImageOf(dim)->getPosition(), mp::Vec2(288, 512));
    EXPECT_TRUE(bridge.opened.empty());
    EXPECT_EQ(closed, 0);

    auto close = harness::findButtons("popup_btn_close_off.pvr.ccz", dim);
    ASSERT_EQ(close.size(), 1u);
    // Ten in from the right and top edges: 576 - 10 = 566 and 1024 - 10 = 1014. Anchor (1, 1)
    // makes this the button's top right corner.
    EXPECT_EQ(close[0]->getPosition(), mp::Vec2(566, 1014));
    EXPECT_EQ(close[0]->getAnchorPoint(), mp::Vec2(1, 1));
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", dim));
    EXPECT_EQ(dim->getParent(), nullptr) << "removed at once";
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(NoticePopupTest, ALinkTapOpensTheLinkAndTakesTheNoticeAwayWithoutTheCloseAction) {
    int closed = 0;
    CNotify::openNoticePopup(notice.get(), "http://moonpine.local/event", [&] { ++closed; });
    Advance(0.6);
    mp::Node* dim = Notices().at(0);
    mp::RefPtr<mp::Node> watch(dim);
    harness::tap(mp::Vec2(288, 400));
    EXPECT_EQ(bridge.opened, std::vector<std::string>{"http://moonpine.local/event"});
    EXPECT_TRUE(screen->isTouchEnabled());
    // The notice is still on its way out here, as no time has passed since the first tap.
    harness::tap(mp::Vec2(288, 400));
    EXPECT_EQ(bridge.opened.size(), 1u) << "one tap, one link";
    Advance(0.25);
    EXPECT_EQ(dim->getParent(), nullptr);
    EXPECT_EQ(closed, 0);
}

TEST_F(NoticePopupTest, ClosingOneOfSeveralNoticesLeavesTheOthersTagged) {
    std::vector<size_t> openWhenClosed;
    for (int i = 0; i < 2; ++i)
        CNotify::openNoticePopup(notice.get(), "", [&] { openWhenClosed.push_back(Notices().size()); });
    Advance(0.6);
    ASSERT_EQ(Notices().size(), 2u);
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz"));
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz"));
    // The close action runs after its own notice has left the list: the first close sees 1 left of
    // 2, the second sees 0.
    EXPECT_EQ(openWhenClosed, (std::vector<size_t>{1, 0}));
}

TEST_F(NoticePopupTest, ANoticeWithoutItsPictureStillOpensAndCloses) {
    int closed = 0;
    CNotify::openNoticePopup(nullptr, nullptr, [&] { ++closed; });
    Advance(0.6);
    ASSERT_EQ(Notices().size(), 1u);
    ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz"));
    EXPECT_EQ(closed, 1);
}

TEST_F(NoticePopupTest, ImagePopupSlidesInFromTheLeftAndATapAnywhereSlidesItOutRight) {
    mp::TextureCache::instance().addTexture(notice.get(), "guide_image.png");
    const size_t before = g_MainScene.getChildrenCount();
    CNotify::openImgPopup("guide_image.png");
    EXPECT_FALSE(screen->isTouchEnabled());
    ASSERT_EQ(g_MainScene.getChildrenCount(), before + 1);
    mp::Node* dim = g_MainScene.getChildren().back().get();
    mp::RefPtr<mp::Node> watch(dim);
    EXPECT_NE(dynamic_cast<mp::LayerColor*>(dim), nullptr);
    EXPECT_EQ(dim->getLocalZOrder(), CNotify::Z_IMAGE_POPUP);
    mp::Node* image = ImageOf(dim);
    mp::RefPtr<mp::Node> imageWatch(image);
    // -288 is minus half the picture's width of 576, so its right edge lies at x = 0.
    EXPECT_EQ(image->getPosition(), mp::Vec2(-288, 512)) << "just off the left edge";
    Advance(0.3);
    EXPECT_EQ(image->getPosition(), mp::Vec2(288, 512));
    EXPECT_EQ(dim->getOpacity(), 192);

    harness::tap(mp::Vec2(30, 990));
    EXPECT_TRUE(screen->isTouchEnabled());
    Advance(0.12);
    EXPECT_EQ(dim->getParent(), nullptr);
    EXPECT_GT(image->getPositionX(), 576) << "slid off to the right";
    // The cache is shared by the whole process, so the entry is taken out again for the tests that
    // follow.
    mp::TextureCache::instance().removeTexture(notice.get());
}

}  // namespace
}  // namespace popuptest
