#pragma once
// The headless client against the development server in the same process: a fresh settings
// folder for the client, a database folder for the server, the demo account with kPassword,
// and the client started from the logo. startClient / stopClient let a test run a second
// client (another start of the program) against the same server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "account/AccountScreens.h"
#include "account/Loading.h"
#include "account/Login.h"
#include "account/LoginDomains.h"
#include "account/PopupLogin.h"
#include "app/AppState.h"
#include "app/MainScene.h"
#include "app/Options.h"
#include "app/PlatformBridge.h"
#include "app/ScreenFactory.h"
#include "app/SocialQueue.h"
#include "app/UserRecord.h"
#include "app/option/LocalSettings.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/nodes/EditBox.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "net/NetGlobals.h"
#include "net/SocketCallbacks.h"
#include "net/http/WebServices.h"
#include "server/DevServer.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "tests/account/AccountFixture.h"
#include "tests/harness/engine/EngineSelectors.h"
#include "tests/harness/engine/RealTimeSteps.h"

namespace accounttest {

inline constexpr const char* kPassword = "Tr0ub4dor&3-e2e";

inline std::string MakeFolder() {
    char pattern[] = "/tmp/moonpine-e2e-XXXXXX";
    return mkdtemp(pattern) ? pattern : "";
}

// Every file under `folder` that holds these bytes anywhere.
inline std::vector<std::string> FilesHolding(const std::string& folder, const std::string& bytes) {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (content.find(bytes) != std::string::npos) out.push_back(entry.path().string());
    }
    return out;
}

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        clientFolder = MakeFolder();
        serverFolder = MakeFolder();
        ASSERT_FALSE(clientFolder.empty());
        ASSERT_FALSE(serverFolder.empty());
        devserver::ServerSettings settings;
        settings.databasePath = serverFolder + "/server.db";
        settings.gamePort = settings.socialPort = settings.httpPort = 0;
        settings.demoPassword = kPassword;
        adjustServer(settings);
        server = std::make_unique<devserver::DevServer>(settings);
        std::string error;
        ASSERT_TRUE(server->start(error)) << error;
        startClient();
    }
    // Settings of the server before it starts (a test's clock, for one).
    virtual void adjustServer(devserver::ServerSettings&) {}
    // The port the client's game connection goes to (a relay in front of the server's, for one).
    virtual int clientGamePort(const devserver::ServerPorts& ports) { return ports.game; }
    // The client from the logo, as the program starts: its settings folder kept (another start on
    // the same phone) or made anew (another phone).
    void startClient(bool newSettingsFolder = false) {
        if (newSettingsFolder) {
            // Saved first: a later save would make the removed folder again.
            mp::Settings::instance().flush();
            std::error_code ignored;
            std::filesystem::remove_all(clientFolder, ignored);
            clientFolder = MakeFolder();
        }
        mp::Director::instance().reset();
        g_NetworkPacket_Queue.Clear();
        g_SocialSendQueue.Clear();
        g_STR_MyInfo = _STR_MyInfo{};
        g_STR_Option = _STR_Option{};
        g_bQuitGame = false;
        mp::FileUtils::instance().setWritablePath(clientFolder);
        mp::Settings::instance().reopen(clientFolder + "/settings.dat");
        mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(clientFolder));
        CLoading::Release();
        const devserver::ServerPorts ports = server->ports();

        DesktopBridgeSettings device;
        device.phoneNum = "+821012345678";
        device.appVersion = "1.0.33";
        device.model = "Desk 1";
        bridge = std::make_unique<CDesktopBridge>(device);
        SetPlatformBridge(bridge.get());
        if (saved_.empty()) saved_ = {g_strURLWeb, g_strURLCms, g_strURLGetProfile, g_strURLImageUpload};
        const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
        g_strURLWeb = web;
        g_strURLCms = web;
        g_strURLGetProfile = web + IMAGE_PATH_PROFILE;
        g_strURLImageUpload = web + IMAGE_PATH_UPLOAD;

        ResetScreenBuilders();
        InstallAccountScreens();
        InstallClientSocketCallbacks(g_GameServerSocket);
        InstallClientSocketCallbacks(g_SocialServerSocket);
        SetSocialIdleRestart([] { g_MainScene.RestartSocialIdleClose(); });
        ASSERT_EQ(g_GameServerSocket.Connect("127.0.0.1", clientGamePort(ports)), 0);
        ASSERT_TRUE(g_SocialServerSocket.SetAddress("127.0.0.1", ports.social));
        ASSERT_TRUE(apptest::WaitUntil([] { return g_GameServerSocket.GetState() == CClientSocket::STATE_CONNECTED; }));
        ASSERT_TRUE(g_MainScene.init());
        mp::Director::instance().runWithScene(&g_MainScene);
    }
    // The program ends: both connections closed, the screens gone.
    void stopClient() {
        g_GameServerSocket.Close();
        g_SocialServerSocket.Close();
        g_GameServerSocket.CloseThread();
        g_SocialServerSocket.CloseThread();
        SetSocialIdleRestart(nullptr);
        finishTextureLoads();
        mp::Director::instance().reset();
        ResetScreenBuilders();
        SetPlatformBridge(nullptr);
        g_NetworkPacket_Queue.Clear();
        g_SocialSendQueue.Clear();
        CLoading::Release();
        mp::MainThreadQueue::instance().drain();
    }
    void TearDown() override {
        stopClient();
        if (server) server->stop();
        if (saved_.size() == 4) {
            g_strURLWeb = saved_[0];
            g_strURLCms = saved_[1];
            g_strURLGetProfile = saved_[2];
            g_strURLImageUpload = saved_[3];
        }
        mp::Settings::instance().flush();  // a later save would make the removed folder again
        std::error_code ignored;
        std::filesystem::remove_all(clientFolder, ignored);
        std::filesystem::remove_all(serverFolder, ignored);
    }

    // Steps at the pace of the wall clock while the server works (its hashing alone may take
    // seconds on a loaded machine), so that no answer time-out of the client runs out sooner
    // than on a phone; gives up once `seconds` passed on both clocks.
    bool stepUntil(const std::function<bool()>& done, double seconds) { return harness::stepInRealTime(done, seconds); }
    // From the logo to the log-in popup, with `id`@`domain` typed (the typed domain) and `password`.
    CLogin* typeLogIn(const std::string& password, const std::string& id = "demo",
                      const std::string& domain = "moonpine.local") {
        harness::stepSeconds(3.1);
        auto* login = dynamic_cast<CLogin*>(g_MainScene.GetCurLayer());
        if (!login) return nullptr;
        harness::stepFrames(1);
        if (!harness::pressButton("btn_login_off.pvr.ccz")) return nullptr;
        harness::stepSeconds(1.0);
        CPopupLogin* popup = login->GetPopupLogin();
        popup->CallBackSelectDomain(DOMAIN_TYPED_INDEX);
        popup->getIdBox()->typeText(id);
        popup->getDomainBox()->typeText(domain);
        popup->getPasswordBox()->typeText(password);
        EXPECT_EQ(popup->ComposeEmail(), id + "@" + domain);
        if (!harness::pressButton("member_btn_login_off.pvr.ccz")) return nullptr;
        return login;
    }

    std::string clientFolder, serverFolder;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<CDesktopBridge> bridge;

private:
    std::vector<std::string> saved_;
};

}  // namespace accounttest
