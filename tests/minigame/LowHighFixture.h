#pragma once
// The high-low game on a small lobby host (the lobby's button, CreateLowHighLayer, OpenLowHigh
// and CloseLowHigh, the answers passed on, Back ignored while open, as CMainMenu does it, without
// the lobby's own traffic) on the headless engine, its game connection on a scripted fake server, a fresh settings
// folder, the recording sound backend, and helpers that answer the game's requests and play its steps on the virtual
// clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/Sprite.h"
#include "engine/storage/Settings.h"
#include "minigame/LowHigh.h"
#include "minigame/LowHighEntry.h"
#include "minigame/LowHighPopups.h"
#include "net/MessageCatalogue.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/common/TempDir.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace minigametest {

constexpr const char* kLowHighButton = "Main/Banner/lowhighSmallBanner4444.pvr.ccz";

// A deal whose presented cards come in the order `shown` (the first is slot 7) and whose
// retries deal `retries` (list[8], list[9], ...); the other ids fill the rest in order.
inline std::vector<int32_t> MakeDeal(const std::vector<int32_t>& shown, const std::vector<int32_t>& retries = {}) {
    std::vector<int32_t> list(48, -1);
    for (size_t i = 0; i < shown.size(); ++i) list[7 - i] = shown[i];
    for (size_t i = 0; i < retries.size(); ++i) list[8 + i] = retries[i];
    int32_t next = 0;
    for (int32_t& card : list) {
        if (card >= 0) continue;
        while (std::find(list.begin(), list.end(), next) != list.end()) ++next;
        card = next;
    }
    return list;
}

// The lobby's part of the game, as CMainMenu wires it.
class LobbyHost : public CParentLayer {
public:
    LobbyHost() { m_nCurrentGameMode = GAME_MODE_LOBBY; }
    bool init() override {
        if (!CParentLayer::init()) return false;
        mp::RefPtr<mp::MenuItemImage> button =
            mp::MenuItemImage::create(kLowHighButton, [this](mp::MenuItem*) { OpenLowHigh(*m_pGame, touch()); });
        button->setPosition(0, -320);
        mp::RefPtr<mp::Menu> menu = mp::Menu::create({button.get()});
        addChild(menu.get(), 1);
        m_pMenu = menu.get();
        m_pGame = CreateLowHighLayer(*this, 30, [this](CLowHigh*) { CloseLowHigh(*m_pGame, touch()); });
        return m_pGame != nullptr;
    }
    void OnRecvPacket(_TPacket* packet) override {
        if (packet && CLowHigh::IsLowHighAnswer(packet->m_nMsgID)) m_pGame->OnRecvPacket(packet);
    }
    void onKeyReleased(mp::KeyCode) override {
        if (m_pGame->IsOpen()) return;
        ++backPresses;
    }
    int backPresses = 0;

private:
    LobbyTouch touch() {
        return [this](bool enabled) { m_pMenu->setTouchEnabled(enabled); };
    }
    CLowHigh* m_pGame = nullptr;
    mp::Menu* m_pMenu = nullptr;
};

inline harness::Bytes DealBody(const std::vector<int32_t>& cards) {
    harness::Body body;
    for (int32_t card : cards) body.i32(card);
    return body;
}

class LowHighTestBase : public apptest::RootSceneTest {
public:
    static constexpr int64_t kUser = 4242;

protected:
    void SetUp() override {
        mp::Settings::instance().reopen(folder.file("settings.dat"));
        auto backend = std::make_unique<mp::RecordingAudioBackend>();
        audio = backend.get();
        mp::Audio::instance().setBackend(std::move(backend));
        apptest::RootSceneTest::SetUp();
        g_STR_MyInfo.m_llUserID = kUser;
        g_STR_MyInfo.m_llMoney = 100000000;
        g_STR_MyInfo.m_iUserCash = 50;
        g_STR_Option.m_nVoice = 1;
        SetScreenBuilder(GAME_MODE_LOBBY,
                         [](ENUM_CLIENT_GAME_MODE) { return mp::RefPtr<CParentLayer>(mp::makeRef<LobbyHost>()); });
        g_MainScene.ChangeGameMode(GAME_MODE_LOBBY);
        step();
    }
    void TearDown() override {
        std::vector<mp::RefPtr<mp::Node>> leftovers;
        for (const auto& child : g_MainScene.getChildren())
            if (child.get() != g_MainScene.GetCurLayer() &&
                child.get() != static_cast<mp::Node*>(g_MainScene.m_pLoadingSprite))
                leftovers.push_back(child);
        for (auto& node : leftovers) node->removeFromParent();
        apptest::RootSceneTest::TearDown();
        mp::Audio::instance().setBackend(std::make_unique<mp::RecordingAudioBackend>());
    }

    CLowHigh* lowHigh() const {
        for (const auto& child : g_MainScene.GetCurLayer()->getChildren())
            if (auto* layer = dynamic_cast<CLowHigh*>(child.get())) return layer;
        return nullptr;
    }
    void stepSeconds(double seconds) { step(static_cast<int>(seconds * 60.0 + 0.5)); }

    // Lets the exchange the fake server was scripted for run to its end: frames are stepped
    // (one message each, as the root scene hands them on) whenever something arrived, until
    // the server has run its whole script, nothing is queued and the game awaits no answer.
    void deliver() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (g_NetworkPacket_Queue.Size() > 0) {
                step();
                continue;
            }
            if (game.done() && lowHigh()->AwaitedAnswer() == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ADD_FAILURE() << "the exchange did not end: the server waits for " << game.pendingStep() << ", the game for "
                      << lowHigh()->AwaitedAnswer();
    }
    // The lobby's button: the game opens and asks for cards, answered with `cards`.
    void open(const std::vector<int32_t>& cards) {
        game.expect(FN_CG_REQ_LOWHIGH_CARDS, harness::Body().i64(kUser)).send(FN_GC_ACK_LOWHIGH_CARDS, DealBody(cards));
        ASSERT_TRUE(harness::pressButton(kLowHighButton));
        deliver();
        ASSERT_EQ(lowHigh()->GetMode(), CLowHigh::MODE_WAIT);
        closeHelpIfShown();
    }
    void closeHelpIfShown() {
        if (lowHigh()->help()->isVisible()) {
            ASSERT_TRUE(harness::pressButton("popup_btn_close_off.pvr.ccz", lowHigh()->help()));
            stepSeconds(0.2);
        }
    }
    // Start with the chosen bet: 10040 answered with {result, money}.
    void start(int64_t bet, int32_t result = 1) {
        if (lowHigh()->GetMoney() != bet) {
            const char* off = bet == 1000000 ? "100off.pvr.ccz" : bet == 5000000 ? "500off.pvr.ccz" : "1000off.pvr.ccz";
            ASSERT_TRUE(harness::pressButton(off));
        }
        const int64_t after = g_STR_MyInfo.m_llMoney - bet;
        game.expect(FN_CG_REQ_LOWHIGH_START, harness::Body().i64(kUser).i32(static_cast<int32_t>(bet)))
            .send(FN_GC_ACK_LOWHIGH_START,
                  harness::Body().i32(result).i64(result == 1 ? after : g_STR_MyInfo.m_llMoney));
        ASSERT_TRUE(harness::pressButton("hi_start_btn_01.pvr.ccz"));
        deliver();
        stepSeconds(0.3);  // the first card is presented
    }
    // A guess and its judgement to the end (the next card presented, or a popup open).
    void guess(bool high) {
        ASSERT_TRUE(harness::pressButton(high ? "high_off.pvr.ccz" : "low_off.pvr.ccz"));
        stepSeconds(0.5 + 2.0 + 0.25 + 0.3);
    }
    // Presses a popup button and lets its closing animation run.
    void pressInPopup(const char* button, mp::Node* popup) {
        ASSERT_TRUE(harness::pressButton(button, popup));
        stepSeconds(0.2);
    }
    bool played(const std::string& file) const {
        for (const mp::AudioCall& call : audio->callsOf("playEffect"))
            if (call.name == "Effect/lowHigh/" + file) return true;
        return false;
    }

    mp::test::TempDir folder;
    mp::RecordingAudioBackend* audio = nullptr;
};

}  // namespace minigametest
