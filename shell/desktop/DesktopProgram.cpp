#include "shell/desktop/DesktopProgram.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <utility>

#include "account/AccountScreens.h"
#include "account/SoundPreload.h"
#include "app/AppDelegate.h"
#include "app/DisplayRatio.h"
#include "app/PlatformBridge.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/sdl/OffscreenCanvas.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlWindow.h"
#include "lobby/LobbyScreens.h"
#include "net/NetGlobals.h"
#include "net/http/BuildConfig.h"
#include "net/http/WebServices.h"
#include "shell/desktop/CardFanScene.h"
#include "shell/desktop/FirstScreen.h"
#include "shell/desktop/NodeDump.h"
#include "shell/desktop/ScriptRunner.h"
#include "shell/desktop/TableScene.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "table/GamePlay.h"

using namespace mp;

namespace desktop {

namespace {

std::atomic<bool> g_stopRequested{false};

void requestStop(int) { g_stopRequested = true; }

// The script to run: the --script file, or the two lines --screenshot stands for.
std::optional<Script> loadScript(const CommandLine& options, std::string* error) {
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            *error = "cannot read the script \"" + options.script + "\"";
            return std::nullopt;
        }
        std::stringstream text;
        text << in.rdbuf();
        return parseScript(options.script, text.str(), error);
    }
    if (!options.screenshot.empty()) {
        Script script;
        script.name = "--screenshot";
        ScriptCommand wait;
        wait.kind = ScriptCommand::Kind::Wait;
        wait.seconds = options.after;
        wait.source = "wait " + std::to_string(options.after);
        ScriptCommand shot;
        shot.kind = ScriptCommand::Kind::Screenshot;
        shot.text = options.screenshot;
        shot.source = "screenshot " + options.screenshot;
        script.commands = {wait, shot};
        return script;
    }
    return std::nullopt;
}

// The client's start-up: settings, the desktop bridge, the first screens, the
// application delegate. The objects live for the whole run.
bool startClient(Director& director) {
    CBuildConfig& config = CBuildConfig::instance();
    config.load();
    ApplyWebAddresses(config);
    // The ports may be named, so that a development server on free ports can be used (tests).
    g_nGameServerPort = config.getInt("server.game_port", GAME_SERVER_PORT_DEFAULT);
    g_nSocialServerPort = config.getInt("server.social_port", SOCIAL_SERVER_PORT_DEFAULT);
    DesktopBridgeSettings device = DesktopBridgeSettings::fromConfig(config);
    // A desktop has no SIM card: unless the settings say otherwise it plays as the phone
    // number the development server gives its demo account ("device.phone =" with no value
    // simulates a phone without one).
    if (!device.phoneNum) device.phoneNum = "01012345678";
    if (!device.appVersion) device.appVersion = "1.0";
    if (!device.model) device.model = "desktop";
    static CDesktopBridge bridge(std::move(device));
    SetPlatformBridge(&bridge);
    // The stand-ins first, then the real logo, log-in and loading screens over them; the
    // lobby and the table replace theirs.
    InstallDesktopFirstScreens();
    InstallAccountScreens();
    InstallLobbyScreens();
    InstallTableScreens();
    // The server ports are fixed in the program unless the configuration names others (a
    // development server on free ports, the tests).
    for (const auto& [key, port] : {std::pair<const char*, int*>{"server.game_port", &g_nGameServerPort},
                                    std::pair<const char*, int*>{"server.social_port", &g_nSocialServerPort}}) {
        const std::string text = config.get(key);
        if (text.empty()) continue;
        char* end = nullptr;
        const long value = std::strtol(text.c_str(), &end, 10);
        if (end && *end == '\0' && value > 0 && value < 65536)
            *port = static_cast<int>(value);
        else
            log("%s = \"%s\" is not a port; %d is used", key, text.c_str(), *port);
    }
    static CAppDelegate app(config.get("server.host"));
    director.setAppDelegate(&app);
    return director.launch();
}

void stopClient(Director& director) {
    director.setAppDelegate(nullptr);
    g_GameServerSocket.Close();
    g_SocialServerSocket.Close();
    g_GameServerSocket.CloseThread();
    g_SocialServerSocket.CloseThread();
    SetPlatformBridge(nullptr);
}

}  // namespace

int runDesktop(const CommandLine& options) {
    Director& director = Director::instance();
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);

    std::string error;
    std::optional<Script> script = loadScript(options, &error);
    if (!script && !error.empty()) {
        std::fprintf(stderr, "moonpine: %s\n", error.c_str());
        return 2;
    }

    std::unique_ptr<SdlWindow> window;
    if (!options.headless) {
        window = SdlWindow::open("Moonpine", &error);
        if (!window) {
            std::fprintf(stderr, "moonpine: %s (use --headless on a machine without a display)\n", error.c_str());
            return 1;
        }
        window->attach(director);
        // The display ratios follow the window.
        window->setOnResize([](Size pixels) { ComputeDisplayRatios(pixels.width, pixels.height); });
        std::string audioError;
        if (std::unique_ptr<SdlAudioBackend> audio = SdlAudioBackend::open(&audioError)) {
            Audio::instance().setBackend(std::move(audio));
        } else {
            log("sound off: %s", audioError.c_str());
        }
    }

    // Screenshots: the window's own picture, or (headless) one frame drawn off screen.
    std::unique_ptr<OffscreenCanvas> canvas;
    ScreenshotTaker screenshot = [&](const std::string& file, const std::function<void(const std::string&)>& done) {
        auto write = [file, done](SDL_Surface* picture) {
            const std::string result = picture ? savePng(picture, file) : "cannot read the picture back";
            if (picture) SDL_FreeSurface(picture);
            done(result);
        };
        if (window) {
            window->renderer().captureNextFrame(write);
            return;
        }
        if (!canvas) {
            std::string why;
            const Size pixels = director.getWinSizeInPixels();
            canvas = OffscreenCanvas::create(static_cast<int>(pixels.width), static_cast<int>(pixels.height), &why);
            if (!canvas) {
                done(why);
                return;
            }
        }
        director.setRenderer(&canvas->renderer());
        canvas->renderer().captureNextFrame([&director, write](SDL_Surface* picture) {
            director.setRenderer(nullptr);  // back to drawing nothing
            write(picture);
        });
    };

    const bool client = options.scene.empty();
    if (options.seed) SetTableRandomSeed(*options.seed);
    if (client) {
        if (!startClient(director)) {
            std::fprintf(stderr, "moonpine: the client did not start\n");
            stopClient(director);
            return 1;
        }
    } else {
        director.runWithScene(options.scene == "table" ? tablescene::createTableScene()
                                                       : cardfan::createCardFanScene());
    }

    std::optional<ScriptRunner> runner;
    if (script) runner.emplace(std::move(*script), screenshot, std::cout);
    // Clicks go through the window's own event queue, as the mouse's do.
    if (runner && window) {
        SdlWindow* w = window.get();
        runner->setClickSender([w](Vec2 points) { return w->pushClick(points); });
    }
    int status = 0;
    // Once per frame, before the step: the script's next move, and Ctrl-C.
    auto beforeFrame = [&] {
        if (g_stopRequested) director.end();
        if (!runner || director.isEnding()) return;
        const ScriptRunner::State state = runner->tick(director.getTotalTime());
        if (state == ScriptRunner::State::Failed) {
            std::fprintf(stderr, "moonpine: script failed at %s\n", runner->failure().c_str());
            // What was on screen tells a failed run in CI from a slow one without a rerun.
            std::fprintf(stderr, "moonpine: on screen when it failed:\n%s",
                         dumpVisibleTree(director.getRunningScene()).c_str());
            status = 1;
            director.end();
        } else if (state == ScriptRunner::State::Passed) {
            director.end();
        }
    };

    if (window) {
        director.setEventPump([&] {
            window->pumpEvents();
            beforeFrame();
        });
        director.run();
    } else if (options.fast) {
        const auto dt = static_cast<float>(Director::kDefaultAnimationInterval);
        while (true) {
            beforeFrame();
            if (director.isEnding()) break;
            director.step(dt);
        }
        if (AppDelegate* delegate = director.getAppDelegate()) delegate->applicationWillTerminate();
        director.runWithScene(nullptr);
    } else {
        director.setEventPump(beforeFrame);
        director.run();
    }

    // Closed (window, Ctrl-C) with commands left: the script did not pass.
    if (runner && runner->state() == ScriptRunner::State::Running) {
        std::fprintf(stderr, "moonpine: ended before the script finished, at %s\n", runner->position().c_str());
        status = 1;
    }
    director.setEventPump(nullptr);
    director.setRenderer(nullptr);
    if (client) stopClient(director);
    StopSoundPreload();  // its thread calls the audio layer
    Audio::instance().setBackend(nullptr);
    window.reset();
    return status;
}

}  // namespace desktop
