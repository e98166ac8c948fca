// Start-up: from the engine's "launched" to the logo screen with the game connection opening.
#include "app/AppDelegate.h"
#include "app/DisplayRatio.h"
#include "app/PlaceholderScreens.h"
#include "app/ServerRequests.h"
#include "net/MessageCatalogue.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "tests/app/RootSceneFixture.h"

namespace apptest {
namespace {

// Does not derive from RootSceneTest, because that fixture connects the sockets and starts the
// scene itself, which is the very work the launch has to do here.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director, sockets, queues and store number are process-wide, so whatever an earlier
        // test left in them is removed first.
        mp::Director::instance().reset();
        g_GameServerSocket.Close();
        g_SocialServerSocket.Close();
        g_NetworkPacket_Queue.Clear();
        g_SocialSendQueue.Clear();
        g_iServiceStore = 0;
        savedGamePort_ = g_nGameServerPort;
        savedSocialPort_ = g_nSocialServerPort;
        // The app is given only a host name; the ports come from these globals, which therefore
        // have to point at the fake servers before the launch.
        g_nGameServerPort = game.port();
        g_nSocialServerPort = social.port();
        game.ignore(FN_CG_HEARTBEAT);
    }
    void TearDown() override {
        // The bridge is a local of the test body and no longer exists at this point, so the global
        // pointer to it is dropped first.
        SetPlatformBridge(nullptr);
        g_GameServerSocket.Close();
        g_SocialServerSocket.Close();
        g_GameServerSocket.CloseThread();
        g_SocialServerSocket.CloseThread();
        SetSocialIdleRestart(nullptr);
        mp::Director::instance().reset();
        g_nGameServerPort = savedGamePort_;
        g_nSocialServerPort = savedSocialPort_;
        g_iServiceStore = 0;
        // The queues are emptied after the sockets are closed, so that messages received late do
        // not reach the next test.
        g_SocialSendQueue.Clear();
        g_NetworkPacket_Queue.Clear();
    }

    harness::FakeServer game{0, "game server"};
    harness::FakeServer social{0, "social server"};
    int savedGamePort_ = 0, savedSocialPort_ = 0;
};

TEST_F(LaunchTest, LogoScreenAndGameConnectionAfterLaunch) {
    DesktopBridgeSettings settings;
    settings.store = 1;
    CDesktopBridge bridge(settings);
    SetPlatformBridge(&bridge);
    // The window has 540 x 960 points but 1080 x 1920 pixels, so a mix-up of the two units would
    // double or halve the results below.
    mp::Director::instance().setWindowSize(mp::Size(540, 960), mp::Size(1080, 1920));
    // Launching opens the connection by itself, so it has to be expected beforehand.
    game.expectConnection();

    CAppDelegate app("127.0.0.1");
    ASSERT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_EQ(mp::Director::instance().getRunningScene(), &g_MainScene);
    auto* logo = dynamic_cast<CPlaceholderScreen*>(g_MainScene.GetCurLayer());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->name(), "CLogo");
    // The screen sits at the window centre in points, scaled from the design size.
    EXPECT_EQ(logo->getPosition(), mp::Vec2(270, 480));
    EXPECT_FLOAT_EQ(logo->getScaleX(), 540.0f / 576.0f);
    EXPECT_FLOAT_EQ(logo->getScaleY(), 960.0f / 1024.0f);
    // The ratios are in pixels.
    EXPECT_FLOAT_EQ(g_fDisplayRatio_Width, 1080.0f / 576.0f);
    EXPECT_FLOAT_EQ(g_fDisplayRatio_Height, 1920.0f / 1024.0f);
    EXPECT_EQ(g_iServiceStore, 4) << "the shell's store 1 is sent as 4";
    EXPECT_TRUE(game.waitFor());
    // The exchange reads the flag and clears it in one step, so it does not stay set for later
    // tests.
    EXPECT_TRUE(g_bIsGameServerConnnected.exchange(false));

    // The social server is not connected until something is queued for it.
    EXPECT_EQ(g_SocialServerSocket.GetState(), CClientSocket::STATE_CLOSED);
    EXPECT_EQ(g_SocialServerSocket.GetPort(), social.port());
    social.expectConnection();
    SendToSocialServer(FN_CS_REQ_LOAD_OPTION, nullptr, 0);
    // No frame has been stepped since the request was queued: queuing alone opens the connection.
    ASSERT_TRUE(social.waitFor());
    social.expect(FN_CS_REQ_LOAD_OPTION).send(2032, harness::Body().i32(0));
    mp::Director::instance().step(kFrame);
    EXPECT_TRUE(social.waitFor());
    // Its answers arm the idle close through the callbacks installed at launch (the answer
    // may already have been taken by the frame above, or still be on its way).
    EXPECT_TRUE(WaitUntil([] {
        // Each poll also steps a frame, because queued answers are only handled in frames; waiting
        // alone would never arm the close.
        mp::Director::instance().step(kFrame);
        return g_MainScene.IsSocialIdleCloseArmed();
    }));
}

TEST_F(LaunchTest, StoreAnswersAndTouchesInDesignUnits) {
    const struct {
        std::optional<int> shell;
        int32_t expected;
    } cases[] = {{1, 4}, {2, 2}, {4, 1}, {3, 0}, {0, 0}, {std::nullopt, 0}};
    // The shell's stores 1, 2 and 4 become 4, 2 and 1; another number or no answer gives 0.
    for (const auto& c : cases) {
        g_iServiceStore = 0;
        DesktopBridgeSettings settings;
        settings.store = c.shell;
        CDesktopBridge bridge(settings);
        SetPlatformBridge(&bridge);
        mp::Director::instance().reset();
        game.expectConnection();
        CAppDelegate app("127.0.0.1");
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        EXPECT_EQ(g_iServiceStore, c.expected);
        EXPECT_TRUE(game.waitFor());
        // Each round ends its connection and waits until the server has seen the close, so the
        // next launch is matched with a new connection.
        g_GameServerSocket.Close();
        game.expectClientClose();
        EXPECT_TRUE(game.waitFor());
    }
    ComputeDisplayRatios(1080, 1920);
    // Both ratios are 1.875, so 540 becomes 288 and 960 becomes 512. Taking off half the design
    // size, 288 and 512, puts the origin at the screen centre.
    const DesignPoint centre = TouchToDesign(540, 960);
    EXPECT_FLOAT_EQ(centre.x, 0);
    EXPECT_FLOAT_EQ(centre.y, 0);
    const DesignPoint corner = TouchToDesign(1080, 1920);
    EXPECT_FLOAT_EQ(corner.x, 288);
    EXPECT_FLOAT_EQ(corner.y, 512);
}

}  // namespace
}  // namespace apptest
