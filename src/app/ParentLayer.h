#pragma once
// The base of every screen. The root scene owns exactly one current screen; a screen never
// builds another one, it asks the root scene for a new mode (CMainScene::ChangeGameMode) and
// is replaced in the next frame.
#include "app/GameMode.h"
#include "engine/core/Layer.h"

struct _TPacket;
class CMainScene;

class CParentLayer : public mp::Layer {
public:
    CParentLayer() = default;

    // Initialises the layer and routes the keys (the Back key) to onKeyPressed / onKeyReleased.
    [[nodiscard]] bool init() override;

    int GetCurrentGameMode() const { return m_nCurrentGameMode; }
    ENUM_CLIENT_GAME_MODE GetChangeGameMode() const { return m_eChangeGameMode; }
    void SetChangeGameMode(ENUM_CLIENT_GAME_MODE mode) { m_eChangeGameMode = mode; }
    // The mode the screen reports (the root scene sets it for the loading modes 7..10).
    void SetCurrentGameMode(int mode) { m_nCurrentGameMode = mode; }

    // A received message; it stays owned by the dispatcher. The base ignores every message.
    virtual void OnRecvPacket(_TPacket* packet);
    // The game connection is closed (called every frame while it is). The base opens it
    // again and goes back to the log-in screen.
    virtual void Disconnect();
    // The app goes to the background / comes back.
    virtual void Pause() {}
    virtual void Resume() {}

    void setTouchEnabled(bool enabled) override;
    void onKeyReleased(mp::KeyCode key) override;

protected:
    // The root scene this screen is shown in (the process's g_MainScene when it is not
    // attached to one).
    CMainScene& MainScene() const;

    int m_nCurrentGameMode = 0;
    ENUM_CLIENT_GAME_MODE m_eChangeGameMode = GAME_MODE_NONE;
};
