/*
 * Checks when a web view turns a loaded address into a call of the platform's open hook. The
 * fixture replaces the static hook with one that records each address and box, and the tests
 * advance frames and count the records. A request made by loadURL stays pending until a frame
 * finds the view on screen. Hiding the popup delays it, and removal with clean-up drops it.
 */
#include "engine/nodes/WebView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NodesFixture.h"
#include "engine/core/Layer.h"

namespace mp::test {
namespace {

class WebViewTest : public NodesTest {
protected:
    struct Request {
        std::string url;
        Rect box;
    };

    void SetUp() override {
        NodesTest::SetUp();
        // setOpenHook hands back the hook it replaces. The hook is static and this lambda captures
        // the fixture, so the old one must be put back before the fixture is destroyed.
        previous = WebView::setOpenHook([this](const std::string& url, const Rect& box) {
            requests.push_back({url, box});
        });
    }
    void TearDown() override {
        WebView::setOpenHook(previous);
        NodesTest::TearDown();
    }

    std::vector<Request> requests;
    WebView::OpenHook previous;
};

const std::string kTerms = "http://127.0.0.1:8088/clause.asp";

// The registration popup's terms page: a popup at (-288, -512) of a screen centred in a
// 720 x 1280 point window and scaled by the window factors (1.25); the view at (43, 128),
// 490 x 768 inside the popup.
TEST_F(WebViewTest, TermsPageIsAskedForOnceWithItsBoxInWindowPoints) {
    director().setWindowSize(Size(720, 1280), Size(1440, 2560));
    RefPtr<Layer> screen = Layer::create();
    screen->setAnchorPoint(Vec2(0.5f, 0.5f));
    screen->setPosition(360, 640);
    screen->setScale(720.0f / 576, 1280.0f / 1024);
    scene->addChild(screen);
    RefPtr<Layer> popup = Layer::create();
    popup->setPosition(-288, -512);
    screen->addChild(popup);

    RefPtr<WebView> view = WebView::create(Size(490, 768));
    view->setPosition(43, 128);
    popup->addChild(view);
    view->loadURL(kTerms);
    EXPECT_TRUE(requests.empty()) << "never inside loadURL";
    EXPECT_TRUE(view->isRequestPending());

    frames(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].url, kTerms);
    // x is 360 + 1.25 * (-288 + 43) = 53.75 and y is 640 + 1.25 * (-512 + 128) = 160; the size is
    // 490 * 1.25 by 768 * 1.25. The second window size is twice the first and must not enter the
    // result.
    EXPECT_TRUE(rectNear(requests[0].box, Rect(53.75f, 160, 612.5f, 960)));
    EXPECT_FALSE(view->isRequestPending());

    frames(10);
    // Removal without clean-up; the local RefPtr keeps the view alive until it is added again.
    view->removeFromParent(false);
    popup->addChild(view);
    frames(2);
    EXPECT_EQ(requests.size(), 1u) << "re-entering does not open the page again";

    view->reload();
    frames(1);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].url, kTerms);
}

// What keeps a request waiting, and what drops it.
TEST_F(WebViewTest, RequestWaitsUntilTheViewIsOnScreenAndDiesWithItsPopup) {
    struct Case {
        const char* name;
        bool inScene;      // added to the popup before loading
        bool popupHidden;  // the popup is hidden while the page loads
        bool cleanedUp;    // removed with clean-up before it is shown
        size_t expected;   // requests at the end
    } cases[] = {
        {"on screen", true, false, false, 1},
        {"added later", false, false, false, 1},
        {"popup hidden, then shown", true, true, false, 1},
        {"removed with clean-up while waiting", true, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        RefPtr<Layer> popup = Layer::create();
        scene->addChild(popup);
        popup->setVisible(!c.popupHidden);
        RefPtr<WebView> view = WebView::create(Size(490, 768));
        if (c.inScene) popup->addChild(view);
        view->loadURL(kTerms);
        frames(3);
        // Only the cases that start off screen must still be waiting here; "on screen" has already
        // made its request.
        if (!c.inScene || c.popupHidden) { EXPECT_TRUE(requests.empty()) << "not on screen yet"; }
        if (c.cleanedUp) {
            view->removeFromParent(true);
            EXPECT_FALSE(view->isRequestPending());
            // Put back under a popup that is about to be shown, so the expected zero proves the
            // request was dropped and not merely still waiting.
            popup->addChild(view);
        }
        if (!c.inScene) popup->addChild(view);
        popup->setVisible(true);
        frames(3);
        EXPECT_EQ(requests.size(), c.expected);
        popup->removeFromParent();
    }
}

TEST_F(WebViewTest, WithoutAPlatformTheRequestIsLoggedAndAnEmptyAddressIsRefused) {
    WebView::setOpenHook(nullptr);
    LogCapture log;
    RefPtr<WebView> view = WebView::create(Size(490, 768));
    scene->addChild(view);
    view->loadURL("");
    EXPECT_EQ(log.count(), 1u);
    EXPECT_FALSE(view->isRequestPending());
    EXPECT_EQ(view->getURL(), "");

    view->loadURL(kTerms);
    frames(2);
    // One line from the refused empty address plus one for this request.
    EXPECT_EQ(log.count(), 2u) << "one line for the request";
    EXPECT_TRUE(log.contains(kTerms));
    view->loadURL("");
    EXPECT_EQ(view->getURL(), kTerms) << "an empty address keeps the page";
    // Stays empty because the recording hook was replaced by null at the start of the test.
    EXPECT_TRUE(requests.empty());
}

// A hook that removes the view (a platform that closes the popup as the browser opens).
TEST_F(WebViewTest, TheHookMayRemoveTheView) {
    RefPtr<Layer> popup = Layer::create();
    scene->addChild(popup);
    WeakRef<Node> watched;
    {
        RefPtr<WebView> view = WebView::create(Size(10, 10));
        popup->addChild(view);
        // The weak reference does not own the view, and the inner scope ends the local RefPtr, so
        // removal from the popup can free it.
        watched = view.get();
        view->loadURL(kTerms);
    }
    WebView::setOpenHook([&](const std::string& url, const Rect&) {
        requests.push_back({url, {}});
        // Runs while the view's own request is still being delivered, so the view has to survive
        // until the hook returns.
        popup->removeAllChildren();
    });
    frames(2);
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(watched.get(), nullptr) << "freed once the call returned";
}

}  // namespace
}  // namespace mp::test
