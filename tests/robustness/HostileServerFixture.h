#pragma once
// The real client on the headless engine (the account screens installed as the start-up
// installs them, the placeholders for the rest) against fake servers that accept whatever the
// client sends, and a loopback web server whose answers a test chooses. Received messages
// are put on the received-message queue exactly as the receive thread puts them, and the
// frame step delivers them.
#include <string>
#include <typeinfo>

#include "account/Loading.h"
#include "account/Login.h"
#include "account/Logo.h"
#include "app/PlaceholderScreens.h"
#include "net/ClientSocket.h"
#include "net/MessageCatalogue.h"
#include "net/NetworkPacketQueue.h"
#include "net/http/WebServices.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "tests/account/AccountFixture.h"
#include "tests/harness/http/HttpTestServer.h"
#include "tests/harness/net/WireFrame.h"

namespace robustnesstest {

// The socket a message of this id arrives on.
inline CClientSocket* SocketOf(int32_t id) {
    return (id >= 20001 && id <= 29999) || id == FN_CG_HEARTBEAT || (id >= 10001 && id <= 19999)
               ? &g_GameServerSocket
               : &g_SocialServerSocket;
}

class HostileServerTest : public accounttest::AccountTest {
protected:
    void SetUp() override {
        // Whatever the client asks while it is being fed nonsense is accepted silently.
        for (const MessageCatalogueEntry& entry : kMessageCatalogue) {
            if (entry.route == MessageRoute::ClientToGame) game.ignore(entry.id);
            if (entry.route == MessageRoute::ClientToSocial) social.ignore(entry.id);
        }
        saved_[0] = g_strURLWeb;
        saved_[1] = g_strURLCms;
        saved_[2] = g_strURLGetProfile;
        g_strURLWeb = web.baseUrl();
        g_strURLCms = web.baseUrl();
        g_strURLGetProfile = web.url(IMAGE_PATH_PROFILE);
        serveWebAnswers("N", R"({"count": 0, "data": {}})", R"({"count": 0, "data": []})");
        // The desktop's bridge converts the servers' EUC-KR texts as the shipped client does.
        SetPlatformBridge(&bridge);
        AccountTest::SetUp();
        InstallAccountScreens();
    }
    void TearDown() override {
        AccountTest::TearDown();
        SetPlatformBridge(nullptr);
        g_strURLWeb = saved_[0];
        g_strURLCms = saved_[1];
        g_strURLGetProfile = saved_[2];
    }

    void serveWebAnswers(const std::string& rouletteSwitch, const std::string& advertise, const std::string& notices) {
        web.serve(CMS_PATH_ROULETTE_SWITCH, rouletteSwitch);
        web.serve(WEB_PATH_ADVERTISE, advertise, "application/json");
        web.serve(WEB_PATH_NOTICE_LIST, notices, "application/json");
    }

    // Queues one received frame as the receive thread does.
    static void receive(int32_t id, const harness::Bytes& body) {
        const harness::Bytes frame = harness::EncodeFrame(id, body);
        g_NetworkPacket_Queue.PushBack(SocketOf(id), reinterpret_cast<const char*>(frame.data()),
                                       static_cast<unsigned int>(frame.size()));
    }

    // A frame that takes no virtual time: the message is delivered, timers do not advance.
    static void pumpFrame() { mp::Director::instance().step(0); }

    // Proves the current screen still runs its frames: a one-shot timer on it fires. A screen
    // swapped away meanwhile takes its timer with it; the new one is probed then.
    static bool screenStillSteps() {
        for (int attempt = 0; attempt < 3; ++attempt) {
            CParentLayer* screen = g_MainScene.GetCurLayer();
            if (!screen) return false;
            bool fired = false;
            screen->scheduleOnce(
                "robustness probe", [&fired](float) { fired = true; }, 0.0f);
            for (int i = 0; i < 3 && !fired && g_MainScene.GetCurLayer() == screen; ++i)
                mp::Director::instance().step(apptest::kFrame);
            if (fired) return true;
            if (g_MainScene.GetCurLayer() == screen) return false;
        }
        return false;
    }

    harness::HttpTestServer web;
    CDesktopBridge bridge{quietDesktop()};

private:
    static DesktopBridgeSettings quietDesktop() {
        DesktopBridgeSettings settings;
        settings.opener = "true";  // a link a message made the client open goes nowhere
        return settings;
    }
    std::string saved_[3];
};

}  // namespace robustnesstest
