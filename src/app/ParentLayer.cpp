/*
 * Supplies the default behaviour screens inherit: messages and key releases are ignored, and a
 * lost connection is reopened before the root scene is asked for the log-in mode.
 */
#include "app/ParentLayer.h"

#include "app/MainScene.h"
#include "net/NetGlobals.h"

bool CParentLayer::init() {
    // Keys reach onKeyPressed / onKeyReleased once the root scene enables the keyboard.
    return mp::Layer::init();
}

void CParentLayer::OnRecvPacket(_TPacket*) {}

void CParentLayer::Disconnect() {
    g_GameServerSocket.Open();
    MainScene().ChangeGameMode(GAME_MODE_LOGIN);
}

void CParentLayer::setTouchEnabled(bool enabled) { mp::Layer::setTouchEnabled(enabled); }

void CParentLayer::onKeyReleased(mp::KeyCode) {}

CMainScene& CParentLayer::MainScene() const {
    // A parent of another type, or none, fails the cast.
    if (auto* scene = dynamic_cast<CMainScene*>(getParent())) return *scene;
    return g_MainScene;
}
