#pragma once
// The root scene on the headless engine with a lobby-like screen current, for the popups that
// live on the root scene and for the screens' own popups.
#include <string>
#include <vector>

#include "app/Notify.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/Texture.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace popuptest {

class PopupTest : public apptest::RootSceneTest {
protected:
    void SetUp() override {
        apptest::RootSceneTest::SetUp();
        if (HasFatalFailure()) return;
        RemovePopupsOfEarlierTests();
        // Boards of their real size, so that everything placed on them lies on the screen.
        AddFrame("Popup_Board_S.pvr.ccz", 396, 340);
        AddFrame("Popup_Board_L.pvr.ccz", 400, 420);
        AddFrame("popup_review_bg.pvr.ccz", 420, 460);
        g_pInvitePopup = nullptr;
        screen = showScreen(GAME_MODE_LOBBY, GAME_MODE_LOBBY, "lobby");
        ASSERT_NE(screen, nullptr);
        screen->setTouchEnabled(true);
    }

    void TearDown() override {
        RemovePopupsOfEarlierTests();
        apptest::RootSceneTest::TearDown();
    }

    // The root scene lives for the whole process: toasts and popups a test left open are
    // taken away before the next one starts.
    static void RemovePopupsOfEarlierTests() {
        for (int z : {CNotify::Z_POPUP, CNotify::Z_TOAST})
            for (mp::Node* node : RootChildrenAt(z)) node->removeFromParent();
        g_pInvitePopup = nullptr;
    }

    // A plain sprite frame of that size under that name (the tests run without the art).
    static void AddFrame(const std::string& name, int width, int height) {
        mp::RefPtr<mp::Texture> texture = mp::Texture::create(
            name, width, height,
            std::vector<uint8_t>(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 128));
        mp::RefPtr<mp::SpriteFrame> frame = mp::SpriteFrame::create(texture.get());
        mp::SpriteFrameCache::instance().addSpriteFrame(frame.get(), name);
    }

public:
    // Children of the root scene at a z-order.
    static std::vector<mp::Node*> RootChildrenAt(int z) {
        std::vector<mp::Node*> out;
        for (const auto& child : g_MainScene.getChildren())
            if (child->getLocalZOrder() == z) out.push_back(child.get());
        return out;
    }

    // Shown: visible itself and all the way up (placeholder art is small, so a node may lie
    // outside the window without being hidden).
    static bool Shown(const mp::Node* node) {
        for (; node; node = node->getParent())
            if (!node->isVisible()) return false;
        return true;
    }

    // The texts shown on a node's subtree.
    static std::vector<std::string> VisibleTexts(mp::Node* root) {
        std::vector<std::string> out;
        for (mp::Node* node :
             harness::findAll([](mp::Node* n) { return dynamic_cast<mp::Label*>(n) != nullptr; }, root))
            if (Shown(node)) out.push_back(static_cast<mp::Label*>(node)->getString());
        return out;
    }

protected:
    static void Advance(double seconds) { mp::Director::instance().advance(seconds, harness::kFrame); }

    apptest::RecordingScreen* screen = nullptr;
};

}  // namespace popuptest
