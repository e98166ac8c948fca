// Screens follow one another only through ChangeGameMode; the swap happens in the next frame.
#include "app/LoadingCompletion.h"
#include "app/PlaceholderScreens.h"
#include "app/RoomRecords.h"
#include "engine/core/Director.h"
#include "net/http/NetUtil.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/http/HttpTestServer.h"

namespace apptest {
namespace {

// Each test starts with the logo on screen and asks the root scene for other screens, then steps
// frames to see when the swap happens and what goes with the old screen. The fixture replaces the
// screen builders with recording ones, which count builds by requested mode and share one event
// log. Tests on the plain base fixture keep the placeholder screens and cover reconnecting,
// quitting and the heart timers. A mode request takes effect only after a step, so checks placed
// before the step describe the old screen.
class CountingScreens : public RootSceneTest {
protected:
    void SetUp() override {
        RootSceneTest::SetUp();
        for (int mode = GAME_MODE_LOGIN; mode <= GAME_MODE_LOADING_INVITE_ACCEPT; ++mode) {
            SetScreenBuilder(static_cast<ENUM_CLIENT_GAME_MODE>(mode), [this](ENUM_CLIENT_GAME_MODE built) {
                // Counted under the requested mode, not the reported one, so the lobby without
                // money has its own entry even though its screen reports the lobby's number.
                ++builds[built];
                // Two screens report a number other than the mode they are built for: the log-in
                // reports 0 and mode 4 reports 3, the lobby. The rest report their own mode.
                const int reported = built == GAME_MODE_LOGIN ? 0 : built == GAME_MODE_LOBBY_NO_MONEY ? 3 : built;
                return mp::RefPtr<CParentLayer>(
                    mp::makeRef<RecordingScreen>("mode" + std::to_string(built), reported, &log));
            });
        }
    }
};

// The base SetUp runs before the recording builders are installed, so the logo is still a
// placeholder screen and the cast succeeds.
TEST_F(CountingScreens, TheFirstScreenIsTheLogo) {
    auto* logo = dynamic_cast<CPlaceholderScreen*>(g_MainScene.GetCurLayer());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->name(), "CLogo");
    EXPECT_EQ(logo->GetCurrentGameMode(), 0);
    EXPECT_EQ(logo->getLocalZOrder(), CMainScene::Z_LOGO);
    // Its origin is the window centre and it is scaled from the design size to the window.
    EXPECT_EQ(logo->getPosition(), mp::Vec2(288, 512));
    EXPECT_FLOAT_EQ(logo->getScaleX(), 1.0f);
}

TEST_F(CountingScreens, OnlyTheLastRequestOfAFrameIsBuilt) {
    // A weak reference does not keep the screen alive, so alive() shows exactly when the root
    // scene lets go of it.
    mp::WeakRef<CParentLayer> logo(g_MainScene.GetCurLayer());
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
    EXPECT_TRUE(logo.alive()) << "nothing is destroyed before the next frame";
    EXPECT_EQ(builds.size(), 0u);
    step();
    EXPECT_EQ(builds, (std::map<int, int>{{GAME_MODE_LOGIN, 1}}));
    EXPECT_FALSE(logo.alive());
    CParentLayer* login = g_MainScene.GetCurLayer();
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->GetCurrentGameMode(), 0);
    EXPECT_EQ(login->getParent(), &g_MainScene);
    EXPECT_EQ(login->getLocalZOrder(), CMainScene::Z_SCREEN);
    EXPECT_TRUE(login->isKeyboardEnabled());
    // The request is used up by the swap. Were it left set, the three further frames below could
    // build the log-in again and the count would pass 1.
    EXPECT_EQ(login->GetChangeGameMode(), GAME_MODE_NONE);
    step(3);
    EXPECT_EQ(builds, (std::map<int, int>{{GAME_MODE_LOGIN, 1}})) << "built once";
}

TEST_F(CountingScreens, ChangingModeForgetsTheHeartLabels) {
    // Drops what the set-up logged, so the single entry expected below can only come from
    // ChangeGameMode itself; no frame is stepped in between.
    log.clear();
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
    EXPECT_EQ(log, (EventLog{"heart:Clear"}));
}

TEST_F(CountingScreens, TheOldScreenIsClearedWithItsTimersAndChildren) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    int fired = 0;
    // The test holds its own references to both nodes, so they outlive the old screen and their
    // parents can still be read after the swap.
    mp::RefPtr<mp::Node> child = mp::Node::create();
    mp::RefPtr<mp::Node> grandChild = mp::Node::create();
    child->addChild(grandChild.get());
    lobby->addChild(child.get());
    grandChild->schedule(
        "tick", [&](float) { ++fired; }, 0);
    lobby->schedule(
        "retry", [&](float) { ++fired; }, 0.5f);
    step();
    // Proves that the timers do run. Without this, the unchanged count at the end would also hold
    // for timers that never started.
    EXPECT_GT(fired, 0);

    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
    step();  // the timers of this frame run before the swap
    const int firedBefore = fired;
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(grandChild->getParent(), nullptr) << "every descendant is removed, depth first";
    // Two seconds would be enough for four runs of the 0.5 s timer and for many of the per-frame
    // one.
    mp::Director::instance().advance(2.0);
    EXPECT_EQ(fired, firedBefore) << "no timer of the old screen runs after the swap";
}

TEST_F(CountingScreens, ASwapCancelsPendingHttpRequests) {
    struct Target : mp::Ref {
        void onAnswer(mp::HttpClient*, mp::HttpResponse*) { ++answers; }
        int answers = 0;
    };
    harness::HttpTestServer web;
    web.serve("/slow", "late");
    web.setDelay("/slow", std::chrono::milliseconds(200));
    // Held here so that the counter can be read at the end, whatever the HTTP client does with its
    // target.
    mp::RefPtr<Target> target = mp::makeRef<Target>();
    NetUtil::HttpRequestGet(web.url("/slow").c_str(), target.get(), &Target::onAnswer);
    // The request must have reached the server before the swap. Otherwise the test could pass with
    // a request that was never under way.
    ASSERT_TRUE(web.waitForRequests("/slow", 1, std::chrono::seconds(5)));

    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
    step();
    // Long enough for the answer to have come and been posted, had it not been cancelled.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    // The server's delay is real time, not virtual time, so the loop sleeps as well as steps. The
    // steps give a posted answer the chance to be delivered.
    while (std::chrono::steady_clock::now() < until) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(target->answers, 0);
}

TEST_F(CountingScreens, LoadingModesReportTheirModeAndTheLobbyWithoutMoneyIsTheLobby) {
    for (int mode = GAME_MODE_LOADING_LOBBY; mode <= GAME_MODE_LOADING_INVITE_ACCEPT; ++mode) {
        g_MainScene.ChangeGameMode(static_cast<ENUM_CLIENT_GAME_MODE>(mode));
        step();
        EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), mode);
    }
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY_NO_MONEY);
    step();
    // The screen was requested as mode 4 and reports 3, the number its builder gave it.
    EXPECT_EQ(g_MainScene.GetCurLayer()->GetCurrentGameMode(), GAME_MODE_LOBBY);
    EXPECT_EQ(builds[GAME_MODE_LOBBY_NO_MONEY], 1) << "built by the lobby's builder, told it is mode 4";
}

TEST_F(CountingScreens, AModeWithoutAScreenKeepsTheCurrentOne) {
    CParentLayer* logo = g_MainScene.GetCurLayer();
    for (int bad : {1, 11, -3}) {
        g_MainScene.ChangeGameMode(static_cast<ENUM_CLIENT_GAME_MODE>(bad));
        step();
        // Compares pointers: the very same logo object stays, not a new one of the same kind. The
        // request is dropped as well, so it does not stay pending for later frames.
        EXPECT_EQ(g_MainScene.GetCurLayer(), logo) << bad;
        EXPECT_EQ(logo->GetChangeGameMode(), GAME_MODE_NONE) << bad;
    }
    EXPECT_TRUE(builds.empty());
}

TEST_F(RootSceneTest, ClosedGameConnectionGoesBackToTheLogInScreen) {
    // The placeholder screens keep the base handling: reconnect and go back to the log-in.
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
    step();
    // The scripted server expects the old connection to end first and a new one to follow, so both
    // expectations are set before Close.
    game.expectClientClose();
    game.expectConnection();
    g_GameServerSocket.Close();
    step();  // Disconnect: the connection is opened again and the log-in is asked for
    EXPECT_NE(g_GameServerSocket.GetState(), CClientSocket::STATE_CLOSED);
    // The log-in was only requested during the previous frame, so it takes this second frame to
    // appear.
    step();
    auto* login = dynamic_cast<CPlaceholderScreen*>(g_MainScene.GetCurLayer());
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->name(), "CLogin");
    ASSERT_TRUE(game.waitFor());
}

// Answer 0 ends the application and 1 declines, but only while g_bQuitGame is set by the question.
// Declining clears the flag, so the question has to be asked again before a 0 counts.
TEST_F(RootSceneTest, QuitAnswerCountsOnlyAfterTheQuestion) {
    g_MainScene.QuitResult(0);
    EXPECT_FALSE(mp::Director::instance().isEnding()) << "no question was on screen";
    g_MainScene.QuitMessageBox();
    EXPECT_TRUE(g_bQuitGame);
    g_MainScene.QuitResult(1);
    EXPECT_FALSE(g_bQuitGame);
    EXPECT_FALSE(mp::Director::instance().isEnding());
    g_MainScene.QuitMessageBox();
    g_MainScene.QuitResult(0);
    EXPECT_TRUE(mp::Director::instance().isEnding());
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(RootSceneTest, HeartTimersLiveOnTheRootSceneAcrossScreenChanges) {
    mp::Director::instance().advance(3.01);
    EXPECT_EQ(heart.ticks, 3) << "one tick a second";

    g_MainScene.ScheduleGenHeart(900);
    EXPECT_TRUE(g_MainScene.IsGenHeartScheduled());
    g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
    step();
    // ChangeGameMode writes its own heart entry, which would spoil the empty log expected next.
    log.clear();
    mp::Director::instance().advance(899.9);
    EXPECT_TRUE(log.empty());
    // 899.9 s and 0.2 s together pass the 900 s mark, so the call falls in this short advance
    // although the screen was swapped after it was scheduled.
    mp::Director::instance().advance(0.2);
    EXPECT_EQ(log, (EventLog{"heart:GenHeartTimer"}));
    EXPECT_FALSE(g_MainScene.IsGenHeartScheduled()) << "a one-shot call";

    g_MainScene.ScheduleGenHeart(5);
    g_MainScene.UnscheduleGenHeart();
    log.clear();
    mp::Director::instance().advance(6);
    EXPECT_TRUE(log.empty());
}

// Takes each path that would use the heart counter while there is none: a scheduled heart running
// out, a user record arriving and a mode change.
TEST_F(RootSceneTest, WithoutAHeartCounterTheHeartDutiesAreSkipped) {
    SetHeartCounter(nullptr);
    g_MainScene.ScheduleGenHeart(1);
    game.send(20023, harness::Body().i64(1).i64(500).i32(2).zeros(20).i32(9).zeros(4).i32(1).zeros(16));
    ASSERT_TRUE(game.waitFor());
    // The message arrives over a real socket, so the test waits until it is queued; advancing
    // virtual time alone would not bring it in.
    ASSERT_TRUE(waitQueued(1));
    mp::Director::instance().advance(2);
    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
    step();
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 500) << "the user record is still filled";
}

TEST(RootSceneWithoutScreen, AMessageIsDestroyedUnhandled) {
    g_NetworkPacket_Queue.Clear();
    // This test runs without the fixture, so it clears the shared queue itself and puts the
    // process-wide user record back at the end.
    const _STR_MyInfo saved = g_STR_MyInfo;
    // A root scene that was never initialised has no screen.
    mp::RefPtr<CMainScene> scene = mp::makeRef<CMainScene>();
    ASSERT_EQ(scene->GetCurLayer(), nullptr);
    const harness::Bytes frame =
        harness::EncodeFrame(20023, harness::Body().i64(1).i64(77).i32(0).zeros(20).i32(0).zeros(4).i32(0).zeros(16));
    // The encoded frame goes straight into the queue, so no connection is needed.
    g_NetworkPacket_Queue.PushBack(&g_GameServerSocket, reinterpret_cast<const char*>(frame.data()),
                                   static_cast<unsigned>(frame.size()));
    ASSERT_EQ(g_NetworkPacket_Queue.Size(), 1u);
    scene->NetworkUpdate();
    EXPECT_EQ(g_NetworkPacket_Queue.Size(), 0u);
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 77) << "the process-wide handlers still see it";
    scene->NetworkUpdate();  // an empty queue: nothing happens
    g_STR_MyInfo = saved;
}

}  // namespace
}  // namespace apptest

namespace apptest {
namespace {

TEST_F(RootSceneTest, AScreenThatCannotBeBuiltIsReplacedByItsStandIn) {
    // The builder returns a null reference. The root scene then shows the placeholder for that
    // mode, which still reports the table mode.
    SetScreenBuilder(GAME_MODE_TABLE, [](ENUM_CLIENT_GAME_MODE) { return mp::RefPtr<CParentLayer>(); });
    g_MainScene.ChangeGameMode(GAME_MODE_TABLE);
    step();
    auto* table = dynamic_cast<CPlaceholderScreen*>(g_MainScene.GetCurLayer());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->name(), "CGamePlay");
    EXPECT_EQ(table->GetCurrentGameMode(), GAME_MODE_TABLE);
}

}  // namespace
}  // namespace apptest
