#pragma once
// The root scene running on the headless engine, its game connection up against a scripted
// fake server, and screens that record what reaches them. Frames are stepped on the virtual
// clock; waits for what arrives over loopback are bounded.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AppState.h"
#include "app/HeartCounter.h"
#include "app/MainScene.h"
#include "app/Options.h"
#include "app/ParentLayer.h"
#include "app/ScreenFactory.h"
#include "app/SocialQueue.h"
#include "app/UserRecord.h"
#include "engine/core/Director.h"
#include "net/NetGlobals.h"
#include "net/Packet.h"
#include "net/SocketCallbacks.h"
#include "tests/harness/net/FakeServer.h"

namespace apptest {

// One line per event, shared by screens and the heart counter, so tests can check order.
using EventLog = std::vector<std::string>;

// A screen that records every message it is given, with what the user record and the
// options held at that moment.
class RecordingScreen : public CParentLayer {
public:
    struct Seen {
        int32_t id;
        int64_t money;
        int32_t gold;
        int32_t freeCharges;
        int32_t sound;
    };

    RecordingScreen(std::string name, int reportedMode, EventLog* log) : name_(std::move(name)), log_(log) {
        m_nCurrentGameMode = reportedMode;
    }
    void OnRecvPacket(_TPacket* packet) override {
        seen.push_back({packet->m_nMsgID, g_STR_MyInfo.m_llMoney, g_STR_MyInfo.m_iUserCash,
                        g_STR_MyInfo.m_nFreeChargeCount, g_STR_Option.m_nSound});
        if (log_) log_->push_back(name_ + ":" + std::to_string(packet->m_nMsgID));
        if (onPacket) onPacket(packet);
    }
    void Disconnect() override {
        ++disconnects;
        if (log_) log_->push_back(name_ + ":Disconnect");
    }
    void Pause() override {
        if (log_) log_->push_back(name_ + ":Pause");
    }
    void Resume() override {
        if (log_) log_->push_back(name_ + ":Resume");
    }
    std::vector<int32_t> ids() const {
        std::vector<int32_t> out;
        for (const auto& s : seen) out.push_back(s.id);
        return out;
    }

    std::vector<Seen> seen;
    int disconnects = 0;
    std::function<void(_TPacket*)> onPacket;

private:
    std::string name_;
    EventLog* log_;
};

// Records what the root scene asks of the heart counter.
class RecordingHeartCounter : public IHeartCounter {
public:
    explicit RecordingHeartCounter(EventLog* log) : log_(log) {}
    void HeartTimer(float) override { ++ticks; }
    void GenHeartTimer(float) override { log_->push_back("heart:GenHeartTimer"); }
    void RecvGenHeartTimer(const _tagRetGenHeart* ret) override {
        log_->push_back("heart:RecvGenHeartTimer " + std::to_string(ret->m_nResult) + " " +
                        std::to_string(ret->m_nHeartCount));
    }
    void setHeart(int count) override { log_->push_back("heart:setHeart " + std::to_string(count)); }
    void Clear() override { log_->push_back("heart:Clear"); }
    int ticks = 0;

private:
    EventLog* log_;
};

inline constexpr float kFrame = 1.0f / 60.0f;

// Waits (bounded) until `done` holds, stepping nothing. The bound only stops a test that
// would otherwise hang: a loaded machine may take seconds for what a quiet one does at once.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class RootSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        mp::Director::instance().reset();
        g_NetworkPacket_Queue.Clear();
        g_SocialSendQueue.Clear();
        g_STR_MyInfo = _STR_MyInfo{};
        g_STR_Option = _STR_Option{};
        g_bAppActive = true;
        g_bSleepThrough = false;
        g_bQuitGame = false;
        ResetScreenBuilders();
        SetHeartCounter(&heart);
        InstallClientSocketCallbacks(g_GameServerSocket);
        InstallClientSocketCallbacks(g_SocialServerSocket);
        SetSocialIdleRestart([] { g_MainScene.RestartSocialIdleClose(); });

        // The game connection is up before the first frame, as after a normal start.
        game.ignore(15000);
        game.expectConnection();
        ASSERT_EQ(g_GameServerSocket.Connect("127.0.0.1", game.port()), 0);
        ASSERT_TRUE(game.waitFor());
        ASSERT_TRUE(g_SocialServerSocket.SetAddress("127.0.0.1", social.port()));

        ASSERT_TRUE(g_MainScene.init());
        mp::Director::instance().runWithScene(&g_MainScene);
    }

    void TearDown() override {
        g_MainScene.SetSocialSocket(nullptr);
        g_GameServerSocket.Close();
        g_SocialServerSocket.Close();
        g_GameServerSocket.CloseThread();
        g_SocialServerSocket.CloseThread();
        SetSocialIdleRestart(nullptr);
        mp::Director::instance().reset();
        SetHeartCounter(nullptr);
        ResetScreenBuilders();
        g_NetworkPacket_Queue.Clear();
        g_SocialSendQueue.Clear();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) mp::Director::instance().step(kFrame);
    }

    // Installs a recording screen for `mode` and makes it current (one frame).
    RecordingScreen* showScreen(ENUM_CLIENT_GAME_MODE mode, int reportedMode, const std::string& name) {
        SetScreenBuilder(mode, [this, reportedMode, name](ENUM_CLIENT_GAME_MODE built) {
            ++builds[built];
            auto screen = mp::makeRef<RecordingScreen>(name, reportedMode, &log);
            return mp::RefPtr<CParentLayer>(screen);
        });
        g_MainScene.ChangeGameMode(mode);
        step();
        return dynamic_cast<RecordingScreen*>(g_MainScene.GetCurLayer());
    }

    // Waits until `count` received messages are queued for the main thread.
    bool waitQueued(size_t count) {
        return WaitUntil([&] { return g_NetworkPacket_Queue.Size() >= count; });
    }

    EventLog log;
    RecordingHeartCounter heart{&log};
    std::map<int, int> builds;
    harness::FakeServer game{0, "game server"};
    harness::FakeServer social{0, "social server"};
};

}  // namespace apptest
