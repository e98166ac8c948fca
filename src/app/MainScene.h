#pragma once
// The root scene: the one scene of the whole run. It owns the current screen, pumps both
// network connections every frame, swaps screens when one asked for a new mode, and hands
// every received message to the process-wide handlers and then to the current screen.
//
// The frame (update), in this order:
//   1. the game connection is closed -> the current screen's Disconnect();
//   2. the social send queue: send its head when the social connection is up (a refused send
//      stays for the next frame), connect it when it is closed, wait while it is opening;
//   3. a requested mode -> the screen swap (pending HTTP requests cancelled, the old screen
//      cleared and removed, the new one built, placed and added at z-order 0);
//   4. NetworkUpdate: at most one received message.
#include <string>

#include "app/GameMode.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Scene.h"

struct _TPacket;
class CClientSocket;
class CParentLayer;

namespace mp {
class Sprite;
}

class CMainScene : public mp::Scene {
public:
    static constexpr float SOCIAL_IDLE_SECONDS = 15.0f;
    static constexpr float HEART_TICK_SECONDS = 1.0f;
    // z-orders on the root scene.
    static constexpr int Z_SCREEN = 0;
    static constexpr int Z_LOGO = 1;
    static constexpr int Z_LOADING = 126;

    CMainScene();
    ~CMainScene() override;

    // Builds the first screen (the logo) and the busy indicator, and schedules the frame and
    // the heart tick. Calling it again starts over: the current screen is removed first.
    [[nodiscard]] bool init() override;
    void update(float dt) override;

    // Leaves the current screen: stops every sound, makes the heart counter forget the
    // screen's labels, and records `mode` in the current screen. The swap happens in the
    // next frame; a second call before it replaces the mode.
    void ChangeGameMode(ENUM_CLIENT_GAME_MODE mode);

    // Delivers at most one received message: process-wide handlers first, then the current
    // screen's OnRecvPacket; the message is destroyed after both returned.
    void NetworkUpdate();

    // Queues a copy of `packet` for the social server and cancels a pending idle close. The
    // caller keeps and destroys its own record.
    void Send(_TPacket& packet);

    // One-shot timer target: closes the social connection after 15 s without a message from
    // the social server.
    void CloseSocialSocket(float dt);
    // Cancels a pending idle close and arms it again, 15 s from now (every social message).
    void RestartSocialIdleClose();
    bool IsSocialIdleCloseArmed() const;

    // The heart counter's timers.
    void HeartTimer(float dt);
    void GenHeartTimer(float dt);
    // Arms (or re-arms) the one-shot generation call `delay` seconds from now / cancels it.
    void ScheduleGenHeart(float delay);
    void UnscheduleGenHeart();
    bool IsGenHeartScheduled() const;

    // The app goes to the background / comes back (engine callbacks).
    void EnterBackground();
    void EnterForeground();

    // The exit question: shown / answered (button 0 ends the app).
    void QuitMessageBox();
    void QuitResult(int button);

    CParentLayer* GetCurLayer() const { return m_pCurLayer; }

    // The connection the social send queue goes out on: g_SocialServerSocket unless another
    // one is given (a tool or a test that watches what is sent).
    void SetSocialSocket(CClientSocket* socket);

    mp::Size m_tWinSize;
    CParentLayer* m_pCurLayer = nullptr;  // null only for the moment of a swap
    mp::Sprite* m_pLoadingSprite = nullptr;
    bool m_bFirstEnterLobby = false;
    bool m_bFirstLoginToday = false;

private:
    CClientSocket* m_pSocialSocket = nullptr;

    CClientSocket& SocialSocket() const;
    void CreateBusyIndicator();
    void PumpSocialSendQueue();
    void SwapScreen(ENUM_CLIENT_GAME_MODE mode);
    void PlaceScreen(CParentLayer* screen) const;
    void RemoveCurrentScreen();
};

// The process's root scene, created when the library is loaded and never destroyed.
extern CMainScene& g_MainScene;
