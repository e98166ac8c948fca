// What the root scene shows the player without a screen (toast, busy indicator) and what it
// does with sound at screen changes and in the background.
#include <filesystem>
#include <fstream>

#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/ProcessWideHandlers.h"
#include "engine/actions/Actions.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"

namespace apptest {
namespace {

using harness::Body;

// The toast boxes on the root scene, with their texts.
std::vector<std::pair<mp::Scale9Sprite*, std::string>> Toasts() {
    // The scene owns the boxes, so these plain pointers are valid only while the toast is on show.
    std::vector<std::pair<mp::Scale9Sprite*, std::string>> out;
    for (const auto& child : g_MainScene.getChildren()) {
        auto* box = dynamic_cast<mp::Scale9Sprite*>(child.get());
        // Other nodes of the scene may be of the same sprite type; the toast layer's z-order is
        // what singles out a toast.
        if (!box || box->getLocalZOrder() != CNotify::Z_TOAST) continue;
        // There is one entry per label, so a box without a label would not be reported.
        for (const auto& inner : box->getChildren())
            if (auto* label = dynamic_cast<mp::Label*>(inner.get())) out.emplace_back(box, label->getString());
    }
    return out;
}

TEST_F(RootSceneTest, SignUpGiftShowsItsToastForTenSecondsAndTheScreenStillSeesTheMessage) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
    social.expectConnection();
    ASSERT_EQ(g_SocialServerSocket.Open(), 0);
    ASSERT_TRUE(social.waitFor());
    social.send(FN_SC_ACK_JOIN_EVENT, Body().i32(0)).send(FN_SC_ACK_JOIN_EVENT, Body().i32(1));
    ASSERT_TRUE(social.waitFor());
    ASSERT_TRUE(waitQueued(2));

    step();
    // The first answer has been handled by now. Its result of 0 suppresses the toast but, as the
    // ids below show, not the delivery to the screen.
    EXPECT_TRUE(Toasts().empty()) << "0: no gift, no toast";
    step();
    EXPECT_EQ(lobby->ids(), (std::vector<int32_t>{FN_SC_ACK_JOIN_EVENT, FN_SC_ACK_JOIN_EVENT}));
    auto toasts = Toasts();
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].second, WELCOME_GIFT_TOAST);
    mp::Scale9Sprite* box = toasts[0].first;
    // 288 is the middle of the 576-unit design width.
    EXPECT_EQ(box->getPosition(), mp::Vec2(288, 192));
    EXPECT_EQ(box->getImageName(), "Toast_Rect.pvr.ccz");

    mp::Director::instance().advance(0.25);
    EXPECT_EQ(box->getOpacity(), 255) << "faded in after 0.25 s";
    // This brings the time to 9.65 s and the next advance to 10.05 s, one just before and one just
    // after the ten-second limit. After that the box pointer must not be used.
    mp::Director::instance().advance(9.4);
    EXPECT_EQ(Toasts().size(), 1u) << "still there before 10 s";
    mp::Director::instance().advance(0.4);
    EXPECT_TRUE(Toasts().empty()) << "gone after 10 s";
}

TEST_F(RootSceneTest, BusyIndicatorFadesAndEveryScreenSwapHidesIt) {
    // The indicator exists from the scene's init on and is merely transparent until it is needed.
    mp::Sprite* busy = g_MainScene.m_pLoadingSprite;
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->getLocalZOrder(), CMainScene::Z_LOADING);
    EXPECT_EQ(busy->getOpacity(), 0);
    EXPECT_EQ(busy->getPosition(), mp::Vec2(288, 192));

    CNotify::setLoading(true);
    // The fade is over within 0.3 s, so full opacity can be checked exactly.
    mp::Director::instance().advance(0.3);
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(busy->getOpacity(), 255);

    // Nothing here calls setLoading(false); the swap in the next frame has to start the fade-out
    // by itself.
    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
    step();
    mp::Director::instance().advance(0.3);
    EXPECT_EQ(busy->getOpacity(), 0);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_GT(busy->getNumberOfRunningActions(), 0) << "the spinner keeps turning for the next time";
}

// Sound files only need to exist for the audio front to play them on the recording backend.
std::string SoundFolder() {
    // The static initialiser runs once per process, so the files are written and the search path
    // is added a single time however many tests call this.
    static const std::string dir = [] {
        const std::string base = ::testing::TempDir() + "app_sounds";
        std::filesystem::create_directories(base + "/Effect");
        for (const char* name : {"Effect_Bg_Main.ogg", "Effect_Bg_Login.ogg", "Effect_Card.ogg"})
            std::ofstream(base + "/Effect/" + name) << "ogg";
        mp::FileUtils::instance().addSearchPath(base, true);
        return base;
    }();
    return dir;
}

class SoundTest : public RootSceneTest {
protected:
    void SetUp() override {
        RootSceneTest::SetUp();
        SoundFolder();
        auto backend = std::make_unique<mp::RecordingAudioBackend>();
        // The plain pointer is taken before the move, since the audio front owns the backend
        // afterwards. It stays valid until TearDown installs another one.
        audio = backend.get();
        mp::Audio::instance().setBackend(std::move(backend));
    }
    void TearDown() override {
        // A new backend replaces the recorded one, so music, effects and pause states of this test
        // do not carry over.
        mp::Audio::instance().setBackend(std::make_unique<mp::RecordingAudioBackend>());
        RootSceneTest::TearDown();
    }
    mp::RecordingAudioBackend* audio = nullptr;
};

TEST_F(SoundTest, ChangingScreenStopsMusicAndEffects) {
    mp::Audio::instance().playBackgroundMusic("Effect/Effect_Bg_Main.ogg", true);
    mp::Audio::instance().playEffect("Effect/Effect_Card.ogg", true);
    ASSERT_NE(audio->currentMusic(), "");
    ASSERT_EQ(audio->activeEffects().size(), 1u);
    g_MainScene.ChangeGameMode(GAME_MODE_LOGIN);
    // No frame has been stepped since the request: the sound stops as soon as the change is asked
    // for, not when the new screen is built.
    EXPECT_EQ(audio->currentMusic(), "");
    EXPECT_TRUE(audio->activeEffects().empty());
}

TEST_F(SoundTest, BackgroundPausesAndTheReturnResumes) {
    RecordingScreen* lobby = showScreen(GAME_MODE_LOGIN, 0, "login");
    mp::Audio::instance().playBackgroundMusic("Effect/Effect_Bg_Login.ogg", true);
    ASSERT_TRUE(mp::Audio::instance().isBackgroundMusicPlaying());
    log.clear();
    g_MainScene.EnterBackground();
    EXPECT_TRUE(audio->musicPaused());
    EXPECT_TRUE(audio->effectsPaused());
    EXPECT_FALSE(mp::Director::instance().isAnimating());
    EXPECT_FALSE(g_bAppActive);
    // The count is read after the pause, so the five steps that follow must leave it exactly as it
    // is.
    const uint64_t frames = mp::Director::instance().getFrameCount();
    step(5);
    EXPECT_EQ(mp::Director::instance().getFrameCount(), frames) << "no frames in the background";

    g_MainScene.EnterForeground();
    EXPECT_FALSE(audio->musicPaused());
    EXPECT_FALSE(audio->effectsPaused());
    EXPECT_TRUE(mp::Director::instance().isAnimating());
    EXPECT_TRUE(g_bAppActive);
    EXPECT_EQ(log, (EventLog{"login:Pause", "login:Resume"}));
    // Going to the background and back must not be reported to the screen as a lost connection.
    EXPECT_EQ(lobby->disconnects, 0);
}

TEST(NodeHelpers, ChildrenClearDetachesEveryDescendant) {
    // The vector holds its own references, so the nodes outlive their removal from the tree and
    // can still be examined.
    mp::RefPtr<mp::Node> root = mp::Node::create();
    std::vector<mp::RefPtr<mp::Node>> nodes;
    for (int i = 0; i < 6; ++i) nodes.push_back(mp::Node::create());
    // The tree is root > 0 > 2 > 3 and root > 1 > 4 > 5, deep enough that clearing only the direct
    // children would leave links behind.
    root->addChild(nodes[0].get());
    root->addChild(nodes[1].get());
    nodes[0]->addChild(nodes[2].get());
    nodes[2]->addChild(nodes[3].get());
    nodes[1]->addChild(nodes[4].get());
    nodes[4]->addChild(nodes[5].get());
    int fired = 0;
    // The endless action sits on the deepest node and can only disappear if the clean-up reaches
    // that far.
    nodes[5]->runAction(mp::RepeatForever::create(mp::CallFunc::create([&] { ++fired; }).get()).get());

    NodeChildrenClear(root.get());
    EXPECT_EQ(root->getChildrenCount(), 0u);
    for (const auto& n : nodes) {
        EXPECT_EQ(n->getParent(), nullptr);
        EXPECT_EQ(n->getChildrenCount(), 0u);
    }
    EXPECT_EQ(nodes[5]->getNumberOfRunningActions(), 0) << "removed with clean-up";
    // A null node must be accepted; the test passes if the call simply returns.
    NodeChildrenClear(nullptr);
}

TEST(NodeHelpers, MenuButtonFromFrameNamesSetsOnlyTheNamedImages) {
    // The callbacks add 1 and 10, so the final 11 shows that each button fired its own callback
    // exactly once.
    int pressed = 0;
    auto both = MenuItemImage_createWithSpriteFrameName("btn_login_off.pvr.ccz", "btn_login_on.pvr.ccz",
                                                        [&](mp::MenuItem*) { ++pressed; });
    ASSERT_NE(both, nullptr);
    EXPECT_NE(both->getNormalImage(), nullptr);
    EXPECT_NE(both->getSelectedImage(), nullptr);
    EXPECT_EQ(both->getDisabledImage(), nullptr);
    both->activate();
    EXPECT_EQ(pressed, 1);

    // A null name in the middle skips only the selected image; the disabled one after it is still
    // set, and no callback is given.
    auto three = MenuItemImage_createWithSpriteFrameName("a.pvr.ccz", nullptr, "c.pvr.ccz");
    EXPECT_NE(three->getNormalImage(), nullptr);
    EXPECT_EQ(three->getSelectedImage(), nullptr);
    EXPECT_NE(three->getDisabledImage(), nullptr);
    EXPECT_FALSE(three->hasCallback());

    auto one = MenuItemImage_createWithSpriteFrameName("a.pvr.ccz", [&](mp::MenuItem*) { pressed += 10; });
    EXPECT_EQ(one->getSelectedImage(), nullptr);
    one->activate();
    EXPECT_EQ(pressed, 11);
    auto* normal = dynamic_cast<mp::Sprite*>(one->getNormalImage());
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->getImageName(), "a.pvr.ccz");
}

}  // namespace
}  // namespace apptest
