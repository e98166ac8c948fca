/*
 * Draws a plain screen with a picture, a title and a status line, and registers it as the builder
 * of the logo and log-in screens. A half-second timer rewrites the status from the game socket's
 * state and adds up the time since the last reopening. Disconnect reads that same counter to
 * decide whether the log-in variant may open the socket again.
 */
#include "shell/desktop/FirstScreen.h"

#include "app/ScreenFactory.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "net/NetGlobals.h"

CDesktopFirstScreen::CDesktopFirstScreen(std::string standsFor, bool isLogin)
    : m_strStandsFor(std::move(standsFor)), m_bLogin(isLogin) {}

bool CDesktopFirstScreen::init() {
    if (!CParentLayer::init()) return false;
    mp::log("screen %s stands in (reports mode %d)", m_strStandsFor.c_str(), m_nCurrentGameMode);
    auto background = mp::Sprite::create("Login_Bg.pvr.ccz");
    addChild(background, -1);
    auto title = mp::Label::createWithTTF("달빛솔 맞고", "fonts/NanumGothicExtraBold.ttf", 56);
    title->enableOutline(mp::Color4B{20, 20, 40, 255}, 3);
    title->setPosition(0, 200);
    addChild(title);
    auto screen = mp::Label::createWithTTF(m_strStandsFor + " 화면은 준비 중입니다", "fonts/NanumGothic.ttf", 24);
    screen->setPosition(0, -200);
    addChild(screen);
    // Kept in a member because refresh rewrites its text.
    m_pStatus = mp::Label::createWithTTF(statusText(), "fonts/NanumGothic.ttf", 22);
    m_pStatus->setColor(mp::Color3B{200, 220, 255});
    m_pStatus->setPosition(0, -250);
    addChild(m_pStatus);
    schedule(
        "desktop-status", [this](float dt) { refresh(dt); }, 0.5f);
    return true;
}

std::string CDesktopFirstScreen::statusText() const {
    switch (g_GameServerSocket.GetState()) {
        case CClientSocket::STATE_CONNECTED:
            return std::string("게임 서버에 연결되었습니다 (") + g_GameServerSocket.GetHost() + ")";
        case CClientSocket::STATE_OPENING:
            return std::string("게임 서버에 연결하는 중… (") + g_GameServerSocket.GetHost() + ")";
        // Any state other than connected and opening reads as no connection.
        default: return "게임 서버에 연결할 수 없습니다";
    }
}

void CDesktopFirstScreen::refresh(float dt) {
    m_fSinceReconnect += dt;
    if (m_pStatus) m_pStatus->setString(statusText());
}

void CDesktopFirstScreen::Disconnect() {
    if (!m_bLogin) {
        CParentLayer::Disconnect();
        return;
    }
    // The counter starts at kReconnectSeconds, so the first call opens the socket at once. Later
    // calls return here until refresh has added up 3 seconds again, however often they come.
    if (m_fSinceReconnect < kReconnectSeconds) return;
    m_fSinceReconnect = 0;
    g_GameServerSocket.Open();
}

void InstallDesktopFirstScreens() {
    SetLogoScreenBuilder([] { return mp::makeRef<CDesktopFirstScreen>("CLogo", false); });
    SetScreenBuilder(GAME_MODE_LOGIN, [](ENUM_CLIENT_GAME_MODE) {
        return mp::RefPtr<CParentLayer>(mp::makeRef<CDesktopFirstScreen>("CLogin", true));
    });
}
