#pragma once
// The options popup on a lobby-like screen, with the phone-local settings and the credential
// store in a fresh folder of their own.
#include <filesystem>
#include <memory>

#include "app/option/InviteSwitch.h"
#include "app/option/LocalSettings.h"
#include "app/option/PopupOption.h"
#include "app/option/SettingPage.h"
#include "app/option/TipPage.h"
#include "app/popup/TabView.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "tests/harness/common/TempDir.h"
#include "tests/popup/PopupFixture.h"

namespace popuptest {

class OptionTest : public PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        if (HasFatalFailure()) return;
        mp::Settings::instance().reopen((folder / "settings.dat").string());
        mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(folder.string()));
        g_STR_MyInfo.m_llUserID = 4242;
        g_bInviteEnable = 0;
    }
    void TearDown() override {
        PopupTest::TearDown();
        mp::SecureStore::setInstance(nullptr);
    }

    // Builds the popup on the current screen and opens it.
    CPopupOption* OpenOptions() {
        mp::RefPtr<CPopupOption> popup = CPopupOption::create([this](mp::MenuItem*) { ++closes; });
        g_MainScene.GetCurLayer()->addChild(popup.get(), 10);
        popup->openPopup();
        return popup.get();
    }

    const mp::test::TempDir temp;
    const std::filesystem::path folder = temp.path();
    int closes = 0;
};

}  // namespace popuptest
