#include "app/MainScene.h"

#include <memory>

#include "app/AppSound.h"
#include "app/AppState.h"
#include "app/BackgroundWatch.h"
#include "app/HeartCounter.h"
#include "app/NodeHelpers.h"
#include "app/Notify.h"
#include "app/ParentLayer.h"
#include "app/ProcessWideHandlers.h"
#include "app/ScreenFactory.h"
#include "app/SocialQueue.h"
#include "app/shell/ShellEntries.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "net/NetGlobals.h"
#include "net/http/NetUtil.h"

namespace {

const char* const kCloseSocialKey = "CloseSocialSocket";
const char* const kHeartTimerKey = "HeartTimer";
const char* const kGenHeartKey = "GenHeartTimer";

}  // namespace

CMainScene::CMainScene() = default;
CMainScene::~CMainScene() = default;

bool CMainScene::init() {
    if (!mp::Scene::init()) return false;
    RemoveCurrentScreen();
    m_tWinSize = mp::Director::instance().getWinSize();

    mp::RefPtr<CParentLayer> logo = BuildLogoScreen();
    if (!logo->init()) {
        mp::log("root scene: the logo screen could not be built");
        return false;
    }
    PlaceScreen(logo.get());
    addChild(logo.get(), Z_LOGO);
    m_pCurLayer = logo.get();

    CreateBusyIndicator();

    schedule(
        kHeartTimerKey, [this](float dt) { HeartTimer(dt); }, HEART_TICK_SECONDS);
    scheduleUpdate();
    return true;
}

void CMainScene::update(float) {
    // 1. A closed game connection is the screen's to handle (the base reconnects and goes
    //    back to the log-in; the lobby and the table have their own handling).
    if (g_GameServerSocket.GetState() == CClientSocket::STATE_CLOSED && m_pCurLayer) m_pCurLayer->Disconnect();

    // 2. One queued social message per frame (after the shell's waiting rewards are queued).
    ShellFrameStep();
    PumpSocialSendQueue();

    // 3. The screen swap.
    if (m_pCurLayer && m_pCurLayer->GetChangeGameMode() != GAME_MODE_NONE) SwapScreen(m_pCurLayer->GetChangeGameMode());

    // 4. One received message per frame.
    NetworkUpdate();
}

void CMainScene::ChangeGameMode(ENUM_CLIENT_GAME_MODE mode) {
    StopAllSounds();
    if (IHeartCounter* heart = GetHeartCounter()) heart->Clear();
    if (m_pCurLayer) m_pCurLayer->SetChangeGameMode(mode);
}

void CMainScene::NetworkUpdate() {
    std::unique_ptr<C_NetworkPacket> entry = g_NetworkPacket_Queue.Pop();
    if (!entry) return;
    _TPacket* packet = entry->GetPacket();
    if (!packet) return;
    HandleProcessWideMessage(*packet);
    if (m_pCurLayer) m_pCurLayer->OnRecvPacket(packet);
    // The entry (and with it the message and its body) is destroyed here; a handler that
    // needs any of it later kept its own copy.
}

void CMainScene::Send(_TPacket& packet) {
    g_SocialSendQueue.PushCopy(packet);
    unschedule(kCloseSocialKey);
}

void CMainScene::CloseSocialSocket(float) {
    mp::log("social connection idle: closed");
    SocialSocket().Close();
}

void CMainScene::RestartSocialIdleClose() {
    scheduleOnce(
        kCloseSocialKey, [this](float dt) { CloseSocialSocket(dt); }, SOCIAL_IDLE_SECONDS);
}

bool CMainScene::IsSocialIdleCloseArmed() const { return isScheduled(kCloseSocialKey); }

void CMainScene::HeartTimer(float dt) {
    if (IHeartCounter* heart = GetHeartCounter()) heart->HeartTimer(dt);
}

void CMainScene::GenHeartTimer(float dt) {
    if (IHeartCounter* heart = GetHeartCounter()) heart->GenHeartTimer(dt);
}

void CMainScene::ScheduleGenHeart(float delay) {
    scheduleOnce(
        kGenHeartKey, [this](float dt) { GenHeartTimer(dt); }, delay);
}

void CMainScene::UnscheduleGenHeart() { unschedule(kGenHeartKey); }

bool CMainScene::IsGenHeartScheduled() const { return isScheduled(kGenHeartKey); }

void CMainScene::EnterBackground() {
    mp::Director::instance().stopAnimation();
    PauseAllSounds();
    if (m_pCurLayer) m_pCurLayer->Pause();
    g_bAppActive = false;
    const int mode = m_pCurLayer ? m_pCurLayer->GetCurrentGameMode() : 0;
    if ((mode == GAME_MODE_TABLE || mode == GAME_MODE_LOBBY) && !g_bSleepThrough) StartBackgroundWatch(mode);
}

void CMainScene::EnterForeground() {
    mp::Director::instance().startAnimation();
    ResumeAllSounds();
    if (m_pCurLayer) m_pCurLayer->Resume();
    ++g_nForegroundEntries;
    g_bAppActive = true;
    g_bSleepThrough = false;
}

void CMainScene::QuitMessageBox() { g_bQuitGame = true; }

void CMainScene::QuitResult(int button) {
    // An answer without a question on screen is ignored.
    if (!g_bQuitGame) return;
    g_bQuitGame = false;
    if (button == 0) mp::Director::instance().end();
}

void CMainScene::SetSocialSocket(CClientSocket* socket) { m_pSocialSocket = socket; }

CClientSocket& CMainScene::SocialSocket() const { return m_pSocialSocket ? *m_pSocialSocket : g_SocialServerSocket; }

void CMainScene::PumpSocialSendQueue() { g_SocialSendQueue.Pump(SocialSocket()); }

void CMainScene::SwapScreen(ENUM_CLIENT_GAME_MODE mode) {
    if (!IsBuildableGameMode(mode)) {
        // No screen may ask for such a mode; keep the current one rather than show nothing.
        mp::log("ChangeGameMode(%d): no screen has this mode", static_cast<int>(mode));
        m_pCurLayer->SetChangeGameMode(GAME_MODE_NONE);
        return;
    }
    // No answer may arrive for a screen that is about to be destroyed.
    NetUtil::CancelAllRequest();
    RemoveCurrentScreen();

    mp::RefPtr<CParentLayer> screen = BuildScreen(mode);
    if (mode >= GAME_MODE_LOADING_LOBBY) screen->SetCurrentGameMode(mode);
    if (!screen->init()) mp::log("root scene: screen %d could not be built", static_cast<int>(mode));
    PlaceScreen(screen.get());
    CNotify::setLoading(false);
    m_pCurLayer = screen.get();
    addChild(screen.get(), Z_SCREEN);
    screen->setKeyboardEnabled(true);
}

void CMainScene::PlaceScreen(CParentLayer* screen) const {
    screen->setAnchorPoint(mp::Vec2(0.5f, 0.5f));
    screen->setPosition(m_tWinSize.width / 2, m_tWinSize.height / 2);
    const mp::Vec2 scale = mp::Director::designScale(m_tWinSize);
    screen->setScale(scale.x, scale.y);
}

void CMainScene::RemoveCurrentScreen() {
    if (!m_pCurLayer) return;
    mp::RefPtr<CParentLayer> old(m_pCurLayer);
    m_pCurLayer = nullptr;
    // Every descendant is detached, depth first, with clean-up: nothing of the old screen
    // (a retry timer, an action, a popup) runs after this frame, and no child keeps another
    // alive. Then the screen itself goes (and is destroyed with the last reference).
    NodeChildrenClear(old.get());
    old->removeFromParent(true);
}
