#pragma once
// The root scene on the headless engine with the account screens installed, a fresh settings
// folder per test, and helpers to step the virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "account/AccountScreens.h"
#include "account/Loading.h"
#include "app/RoomRecords.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/TextureCache.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "tests/app/RootSceneFixture.h"

namespace accounttest {

// Runs the texture loader's answers still on their way (a loading screen left mid-load), so
// that none is dropped by the director's reset and the next test starts with none pending.
inline void finishTextureLoads() {
    apptest::WaitUntil([] {
        mp::MainThreadQueue::instance().drain();
        return mp::TextureCache::instance().pendingAsyncLoads() == 0;
    });
}

class AccountTest : public apptest::RootSceneTest {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/moonpine-account-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        mp::FileUtils::instance().setWritablePath(folder);
        mp::Settings::instance().reopen(folder + "/settings.dat");
        mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(folder));
        CLoading::Release();
        for (auto& seat : g_STR_UserInRoom) seat = _STR_UserInRoom{};
        apptest::RootSceneTest::SetUp();
    }
    void TearDown() override {
        removeRootPopups();
        finishTextureLoads();
        apptest::RootSceneTest::TearDown();
        CLoading::Release();
        mp::MainThreadQueue::instance().drain();
        mp::Settings::instance().flush();  // a later save would make the removed folder again
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Steps whole frames for `seconds` of virtual time.
    void stepSeconds(double seconds) {
        const int frames = static_cast<int>(seconds * 60.0 + 0.5);
        step(frames);
    }
    // Popups and toasts live on the root scene, which outlives each test: whatever a test left
    // open there (a message popup nobody confirmed) is removed, so it cannot swallow the next
    // test's touches.
    static void removeRootPopups() {
        std::vector<mp::RefPtr<mp::Node>> leftovers;
        for (const auto& child : g_MainScene.getChildren()) {
            if (child.get() != g_MainScene.GetCurLayer() && child.get() != g_MainScene.m_pLoadingSprite)
                leftovers.push_back(child);
        }
        for (auto& node : leftovers) node->removeFromParent();
    }
    double now() const { return mp::Director::instance().getTotalTime(); }

    std::string folder;
};

}  // namespace accounttest
