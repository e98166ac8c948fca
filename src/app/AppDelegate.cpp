#include "app/AppDelegate.h"

#include "app/AppState.h"
#include "app/DisplayRatio.h"
#include "app/MainScene.h"
#include "app/PlatformBridge.h"
#include "app/shell/Contact.h"
#include "engine/base/Log.h"
#include "engine/nodes/WebView.h"
#include "engine/resources/TextureCache.h"
#include "net/NetGlobals.h"
#include "net/SocketCallbacks.h"

CAppDelegate::CAppDelegate(std::string serverHost) : m_strServerHost(std::move(serverHost)) {}

bool CAppDelegate::applicationDidFinishLaunching() {
    mp::Director& director = mp::Director::instance();
    CPlatformBridge& bridge = GetPlatformBridge();

    // The shell's services: its own, push messages, analytics.
    bridge.init();
    bridge.registerGSM();
    bridge.analyticsInit();
    if (const auto store = bridge.getStore()) {
        const int32_t mapped = MapServiceStore(*store);
        if (mapped != 0) g_iServiceStore = mapped;
    }
    CContact::LoadContact();

    const mp::Size pixels = director.getWinSizeInPixels();
    ComputeDisplayRatios(pixels.width, pixels.height);
    director.setAnimationInterval(1.0 / 60.0);
    // Textures are kept at 16 bits a pixel unless a screen asks for more (memory on the phone).
    mp::TextureCache::instance().setDefaultPixelFormat(mp::PixelFormat::RGBA4444);
    // Web pages (the terms page) open through the shell.
    mp::WebView::setOpenHook([](const std::string& url, const mp::Rect&) { GetPlatformBridge().openURL(url); });

    if (!g_MainScene.init()) {
        mp::log("launch: the root scene could not be built");
        return false;
    }
    director.runWithScene(&g_MainScene);

    InstallClientSocketCallbacks(g_GameServerSocket);
    InstallClientSocketCallbacks(g_SocialServerSocket);
    // Every message from the social server restarts its idle close on the main thread.
    SetSocialIdleRestart([] { g_MainScene.RestartSocialIdleClose(); });

    g_GameServerSocket.Connect(m_strServerHost.c_str(), g_nGameServerPort);
    if (!g_SocialServerSocket.SetAddress(m_strServerHost.c_str(), g_nSocialServerPort))
        mp::log("server host \"%s\" is too long", m_strServerHost.c_str());

    mp::log("applicationDidFinishLaunching");
    return true;
}

void CAppDelegate::applicationDidEnterBackground() { g_MainScene.EnterBackground(); }

void CAppDelegate::applicationWillEnterForeground() { g_MainScene.EnterForeground(); }
