#pragma once
// The lobby on the headless engine under the root scene, its game and social connections up
// against scripted fake servers. The noise of the lobby's entry (user data, emoticons, roulette
// tickets, the gift-list repeat, the list requests) is recorded and not scripted; each test
// scripts and checks what its flow is about.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "account/LoginState.h"
#include "app/InviteRecord.h"
#include "app/Notify.h"
#include "app/RoomRecords.h"
#include "app/shell/ShellEntries.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "lobby/Heart.h"
#include "lobby/LobbyRecords.h"
#include "lobby/LobbyScreens.h"
#include "lobby/MainMenu.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace lobbytest {

using namespace std::chrono_literals;

constexpr int64_t kOwnId = 41;

inline harness::Bytes ListEntry(int64_t id, int64_t money, const std::string& nickname, int32_t inChannel = 1) {
    return harness::Body().i64(id).i32(inChannel).i32(0).i64(money).i32(0).i32(0).i32(0).text(nickname, 32);
}

inline harness::Bytes UserList(int first, int count) {
    harness::Body body;
    body.i32(count);
    for (int i = 0; i < count; ++i) body.raw(ListEntry(first + i, 500000, "p" + std::to_string(first + i)).data(), 68);
    return body;
}

// 2051: `ids` then zero entries up to 100.
inline harness::Bytes Suggested(const std::vector<int64_t>& ids) {
    harness::Body body;
    for (int64_t id : ids) body.raw(ListEntry(id, 600000, "s" + std::to_string(id), 1).data(), 68);
    body.zeros(68 * (100 - ids.size()));
    return body;
}

// 20023 with money, gold, experience and hearts at their offsets.
inline harness::Bytes UserData(int64_t money, int32_t hearts, int32_t gold = 10) {
    return harness::Body().i64(kOwnId).i64(money).i32(gold).i32(0).i32(0).zeros(12).i32(hearts).zeros(4).i32(0).zeros(
        16);
}

class LobbyTest : public apptest::RootSceneTest {
protected:
    void SetUp() override {
        apptest::RootSceneTest::SetUp();
        SetHeartCounter(nullptr);
        CHeart::Release();
        g_STR_MyInfo.m_llUserID = kOwnId;
        g_STR_MyInfo.m_llMoney = 1000000;
        g_STR_MyInfo.m_iUserCash = 10;
        g_STR_MyInfo.m_nChannel = -1;
        g_STR_MyInfo.m_bAllowInvite = 1;
        std::snprintf(g_STR_MyInfo.m_szNickName, sizeof g_STR_MyInfo.m_szNickName, "%s", "달빛");
        g_STR_Option.m_nLastChannel = 1;
        g_tInviteGame = _tagInviteGame{};
        g_pInvitePopup = nullptr;
        g_NoticeData.Clear();
        for (auto& seat : g_STR_UserInRoom) seat = _STR_UserInRoom{};
        for (int32_t id : {FN_CG_REQ_USER_DATA, FN_CG_REQ_EMOTICON_LIST, FN_CG_REQ_ROULETTE_TICKET_COUNT,
                           FN_CG_REQ_USER_LIST, FN_CG_REQ_JOIN_CHANNEL, FN_CG_REQ_USER_STATE, FN_CG_REQ_INVITE_ANSWER})
            game.ignore(id);
        for (int32_t id : {FN_CS_REQ_GIFT_LIST, FN_CS_REQ_FRIEND_LIST, FN_CS_REQ_CHANNEL_USER_LIST,
                           FN_CS_REQ_CHECK_ATTEND, FN_CS_REQ_GEN_HEART, FN_CS_REQ_VISIT_USER, FN_CS_REQ_BUY_ITEM,
                           FN_CS_REQ_SMS_INVITE, FN_CS_REQ_ALLOW_INVITE, FN_CS_REQ_SAVE_OPTION})
            social.ignore(id);
        social.expectConnection();
        InstallLobbyScreens();
        CHeart::Init(30, 0);
    }
    void TearDown() override {
        removeRootPopups();
        SetInviteGameHandler(nullptr);
        CHeart::Release();
        apptest::RootSceneTest::TearDown();
    }
    static void removeRootPopups() {
        std::vector<mp::RefPtr<mp::Node>> leftovers;
        for (const auto& child : g_MainScene.getChildren())
            if (child.get() != g_MainScene.GetCurLayer() &&
                child.get() != static_cast<mp::Node*>(g_MainScene.m_pLoadingSprite))
                leftovers.push_back(child);
        for (auto& node : leftovers) node->removeFromParent();
        g_pInvitePopup = nullptr;
    }

    CMainMenu* enterLobby() {
        g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
        step(2);
        auto* lobby = dynamic_cast<CMainMenu*>(g_MainScene.GetCurLayer());
        EXPECT_NE(lobby, nullptr);
        // The entry opens the social connection.
        EXPECT_TRUE(social.waitFor(5s, [this] { step(); }));
        return lobby;
    }
    CMainMenu* lobby() const { return dynamic_cast<CMainMenu*>(g_MainScene.GetCurLayer()); }
    // The mode `menu` asked for. Once the root scene has swapped the lobby for the screen of that
    // mode (the lobby is then gone), the new screen's own mode tells it.
    static int askedMode(const mp::WeakRef<CMainMenu>& menu) {
        if (CMainMenu* alive = menu.get()) return alive->GetChangeGameMode();
        CParentLayer* current = g_MainScene.GetCurLayer();
        return current ? current->GetCurrentGameMode() : GAME_MODE_NONE;
    }

    // Sends a frame from a fake server and steps until the lobby has it.
    void deliver(harness::FakeServer& server, int32_t id, const harness::Bytes& body) {
        server.send(id, body);
        ASSERT_TRUE(server.waitFor(5s, [this] { step(); }));
        // The frame is on its way to the main thread: wait for it, then let the lobby take it.
        apptest::WaitUntil([] { return g_NetworkPacket_Queue.Size() > 0; }, 500ms);
        for (int i = 0; i < 60 && g_NetworkPacket_Queue.Size() > 0; ++i) step();
        step();
    }
    // The bodies of every message `id` a server received so far (after stepping a little).
    std::vector<harness::Bytes> bodiesOf(harness::FakeServer& server, int32_t id) {
        std::vector<harness::Bytes> out;
        for (const harness::WireFrame& frame : server.received())
            if (frame.id == id) out.push_back(frame.body);
        return out;
    }
    std::vector<int32_t> idsOf(harness::FakeServer& server) {
        std::vector<int32_t> out;
        for (const harness::WireFrame& frame : server.received())
            if (frame.id != FN_CG_HEARTBEAT) out.push_back(frame.id);
        return out;
    }
    // Steps frames until `server` has received `count` messages `id` (bounded).
    bool waitForMessage(harness::FakeServer& server, int32_t id, size_t count = 1) {
        for (int i = 0; i < 600; ++i) {
            if (bodiesOf(server, id).size() >= count) return true;
            step();
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }
    bool toastShown(const std::string& text) { return harness::findLabel(text) != nullptr; }
};

}  // namespace lobbytest
