// The logo screen: shared sheets, the age-rating mark, the hand-over to the log-in screen after
// 3 s, and the sound preload that hands the busy indicator to the main thread.
#include "account/Logo.h"

#include <thread>

#include "account/Loading.h"
#include "account/Login.h"
#include "account/SoundPreload.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "tests/account/AccountFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace {

using accounttest::AccountTest;

class LogoTest : public AccountTest {
protected:
    void SetUp() override {
        AccountTest::SetUp();
        mp::Audio::instance().setBackend(std::make_unique<mp::RecordingAudioBackend>());
        InstallAccountScreens();
        ASSERT_TRUE(g_MainScene.init());  // starts over with the real logo screen
    }
    void TearDown() override {
        // The preload thread of the logo screen ends by itself; wait for it before the next test.
        apptest::WaitUntil([] { return recording().callsOf("preloadEffect").size() >= SoundPreloadList().size(); });
        AccountTest::TearDown();
    }
    static mp::RecordingAudioBackend& recording() {
        return dynamic_cast<mp::RecordingAudioBackend&>(mp::Audio::instance().backend());
    }
};

TEST_F(LogoTest, LoadsTheSharedSheetsAndShowsTheMarkForThreeSecondsThenAsksForTheLogIn) {
    auto* logo = dynamic_cast<CLogo*>(g_MainScene.GetCurLayer());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->GetCurrentGameMode(), 0);

    mp::Node* mark = harness::findSprite(CLogo::AGE_RATING_MARK);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getParent(), logo);
    EXPECT_EQ(mark->getPosition(), mp::Vec2(0, 0)) << "the screen centre";
    EXPECT_TRUE(harness::isVisibleOnScreen(mark));

    stepSeconds(2.9);
    EXPECT_EQ(g_MainScene.GetCurLayer(), logo);
    stepSeconds(0.15);
    EXPECT_NE(dynamic_cast<CLogin*>(g_MainScene.GetCurLayer()), nullptr);
    EXPECT_EQ(mp::TextureCache::instance().getTextureForKey(CLogo::AGE_RATING_MARK), nullptr)
        << "the logo takes its mark with it";
    EXPECT_TRUE(mp::SpriteFrameCache::instance().hasSpriteFrame("Popup_Board_S.pvr.ccz")) << "shared sheets stay";
}

// The shared sheets come from the loader thread while the mark is up; the log-in screen has
// every one of them, whether the loader was done before the 3 s or not.
TEST_F(LogoTest, TheSharedSheetsLoadBehindTheMarkAndAreAllInForTheLogIn) {
    mp::SpriteFrameCache::instance().removeAll();
    ASSERT_TRUE(g_MainScene.init());
    auto* logo = dynamic_cast<CLogo*>(g_MainScene.GetCurLayer());
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(apptest::WaitUntil([] {
        mp::MainThreadQueue::instance().drain();
        return mp::TextureCache::instance().pendingAsyncLoads() == 0;
    }));
    EXPECT_EQ(g_MainScene.GetCurLayer(), logo) << "the loader does not cut the 3 s short";
    for (const char* frame : {"Popup_Board_S.pvr.ccz", "Loading_Dancing_Pig00.pvr.ccz"})
        EXPECT_TRUE(mp::SpriteFrameCache::instance().hasSpriteFrame(frame)) << frame;
}

TEST_F(LogoTest, SheetsTheLoaderHasNotBroughtBeforeTheLogInAreLoadedThen) {
    std::vector<std::string> requested;
    std::vector<std::function<void(mp::Texture*)>> held;
    CLoading::SetTextureLoader([&](const std::string& file, std::function<void(mp::Texture*)> done) {
        requested.push_back(file);
        held.push_back(std::move(done));
    });
    mp::SpriteFrameCache::instance().removeAll();
    ASSERT_TRUE(g_MainScene.init());  // a logo screen whose sheets the loader holds back
    EXPECT_EQ(requested.size(), CLogo::SHARED_SHEETS.size());
    EXPECT_FALSE(mp::SpriteFrameCache::instance().hasSpriteFrame("Popup_Board_S.pvr.ccz"));
    stepSeconds(3.05);
    ASSERT_NE(dynamic_cast<CLogin*>(g_MainScene.GetCurLayer()), nullptr);
    for (const char* frame : {"Popup_Board_S.pvr.ccz", "Loading_Dancing_Pig00.pvr.ccz"})
        EXPECT_TRUE(mp::SpriteFrameCache::instance().hasSpriteFrame(frame)) << frame;
    // The loader's late answers change nothing.
    const size_t frames = mp::SpriteFrameCache::instance().count();
    for (auto& done : held) done(nullptr);
    EXPECT_EQ(mp::SpriteFrameCache::instance().count(), frames);
    CLoading::SetTextureLoader(nullptr);
}

TEST_F(LogoTest, PreloadsEveryEffectAndAnnouncementThroughTheAudioLayer) {
    ASSERT_TRUE(
        apptest::WaitUntil([] { return recording().callsOf("preloadEffect").size() >= SoundPreloadList().size(); }));
    const auto& list = SoundPreloadList();
    EXPECT_EQ(list.size(), 43u + 9u + 35u);
    EXPECT_EQ(list.front(), "Effect/Effect_Card_Weak.ogg");
    EXPECT_EQ(list[42], "Effect/Effect_Roulette_Start.ogg");
    EXPECT_EQ(list[43], "Effect/lowHigh/lhbetbtn.ogg");
    EXPECT_EQ(list[52], "Announce/Set01/Announce_1Go.ogg");
    EXPECT_EQ(list[72], "Announce/Set01/Announce_Card_Get_Bbuck.ogg");
    EXPECT_EQ(list.back(), "Announce/Set01/Announce_Stop.ogg");
    std::vector<std::string> asked;
    for (const auto& call : recording().callsOf("preloadEffect")) asked.push_back(call.name);
    EXPECT_EQ(asked, list) << "every file once, in order";
}

TEST_F(LogoTest, PreloadHandsTheBusyIndicatorToTheMainThread) {
    // Let the logo's own preload finish first (its thread posts the hiding after its last
    // file) and its sheets' decoded answers be taken, so only this run's posts are pending.
    ASSERT_TRUE(apptest::WaitUntil([] {
        mp::Director::instance().step(0);
        return recording().callsOf("preloadEffect").size() >= SoundPreloadList().size() && !IsSoundPreloadRunning() &&
               mp::TextureCache::instance().pendingAsyncLoads() == 0;
    }));
    step(30);
    mp::Sprite* indicator = g_MainScene.m_pLoadingSprite;
    ASSERT_NE(indicator, nullptr);
    ASSERT_EQ(indicator->getOpacity(), 0);
    const bool visibleBefore = indicator->isVisible();
    const int actionsBefore = indicator->getNumberOfRunningActions();  // its spinning frames

    size_t preloaded = 0;
    std::thread worker([&] { RunSoundPreload([&](const std::string&) { ++preloaded; }); });
    worker.join();
    EXPECT_EQ(preloaded, SoundPreloadList().size());
    EXPECT_EQ(mp::MainThreadQueue::instance().pending(), 2u) << "show and hide wait for the main thread";
    EXPECT_EQ(indicator->getNumberOfRunningActions(), actionsBefore) << "the worker never touches the sprite";
    EXPECT_EQ(indicator->isVisible(), visibleBefore);
    step();
    EXPECT_TRUE(indicator->isVisible()) << "shown by the main thread";
    EXPECT_EQ(indicator->getNumberOfRunningActions(), actionsBefore + 1) << "and fading out again";
    stepSeconds(0.5);
    EXPECT_EQ(indicator->getOpacity(), 0);
    EXPECT_FALSE(indicator->isVisible()) << "shown, then hidden again";
}

}  // namespace
