// bench_memory: the real client, headless, in this process against the development server
// (moonpine-server beside this program, in a process of its own so that its memory, the
// password hashing above all, is not counted as the client's), from the logo through the
// log-in with the demo account to the lobby, then round trips: quick start from the lobby, the
// table loading, the table (alone there, a single-mode game against the computer played a few
// turns in), leaving it mid-game, the lobby loading and the lobby. After each screen it prints
//
//   memory screen=NAME rss_kb=N peak_kb=N textures=N texture_kb=N
//
// where peak_kb is the highest resident memory while that screen was up, then the start-up
// time and a last line "memory summary peak_kb=N" (the highest of all).
//
// startup_ms is the wall time from the process start to the first frame the log-in screen
// draws, less the time this program spent waiting for its server to start. The clock of the client
// is stepped frame after frame without waiting (the logo's three seconds pass as fast as the
// frames can be stepped), so the figure is the work on the way, not the logo's wait.
//
// --window draws every frame in a real window with the SDL sound backend, as the desktop
// program does (under Xvfb: xvfb-run -a bench_memory --window; SDL_AUDIODRIVER=dummy where
// there is no sound card); the figures are the process's memory, the GPU driver's included,
// and each line adds driver_kb (the GL driver's library pages and the textures handed to it,
// 4 bytes a pixel: a software driver keeps them in process memory) and own_kb (rss_kb less
// driver_kb); the summary adds own_peak_kb, each screen's peak less its driver_kb. What the
// driver allocates besides (compiled shaders, tile buffers) is counted as the client's own.
//
//   bench_memory [--round-trips N] [--window]   (20 round trips by default)
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "account/AccountScreens.h"
#include "account/Loading.h"
#include "account/Login.h"
#include "account/LoginDomains.h"
#include "account/PopupLogin.h"
#include "app/AppDelegate.h"
#include "app/LoadingCompletion.h"
#include "app/MainScene.h"
#include "app/PlatformBridge.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/audio/Audio.h"
#include "engine/base/Allocator.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/MemoryReport.h"
#include "engine/resources/TextureCache.h"
#include "engine/sdl/SdlAudioBackend.h"
#include "engine/sdl/SdlWindow.h"
#include "engine/storage/SecureStore.h"
#include "engine/storage/Settings.h"
#include "lobby/LobbyScreens.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "net/http/WebServices.h"
#include "rules/ChannelTable.h"
#include "shell/desktop/FirstScreen.h"
#include "shell/desktop/bridge/DesktopBridge.h"
#include "table/GamePlay.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr const char* kPassword = "bench-memory-demo";
constexpr float kFrame = 1.0f / 60.0f;

// Milliseconds since this process started (from /proc; the kernel counts in clock ticks).
double msSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    // Field 22 (starttime); fields 3 onwards follow the command name in parentheses.
    const char* p = stat.c_str() + close + 2;
    for (int field = 3; field < 22 && *p; ++field) p = std::strchr(p, ' ') ? std::strchr(p, ' ') + 1 : "";
    const double startTicks = std::strtod(p, nullptr);
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

extern "C" char** environ;

struct ServerPorts {
    int game = 0, social = 0, http = 0;
};

// moonpine-server from this program's folder on free ports, its log in `log`; its ports once
// it says it listens (null process id when it does not start within ten seconds).
pid_t startServer(const std::string& folder, ServerPorts& ports) {
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::string program = self.substr(0, self.rfind('/') + 1) + "moonpine-server";
    const std::string db = folder + "/server.db", log = folder + "/server.log";
    std::vector<std::string> args = {program, "--db",        db,  "--game-port",     "0",      "--social-port",
                                     "0",     "--http-port", "0", "--demo-password", kPassword};
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (rc != 0) return 0;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < until) {
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find("development server on ");
            if (at != std::string::npos &&
                std::sscanf(line.c_str() + line.find(": game", at), ": game %d, social %d, web %d", &ports.game,
                            &ports.social, &ports.http) == 3)
                return pid;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return 0;
}

size_t g_peakKb = 0;
size_t g_ownPeakKb = 0;             // with --window: the peaks less the driver's part
mp::SdlWindow* g_window = nullptr;  // with --window

// Prints the screen's line and starts the next screen's peak.
void report(const std::string& screen) {
    mp::MemorySample sample = mp::sampleMemory();
    if (g_window) {
        sample.driverKb = mp::driverLibraryKb() + (g_window->renderer().textureUploads().driverBytes() + 1023) / 1024;
        g_ownPeakKb = std::max(g_ownPeakKb, sample.peakKb > sample.driverKb ? sample.peakKb - sample.driverKb : 0);
    }
    g_peakKb = std::max(g_peakKb, sample.peakKb);
    std::printf("%s\n", mp::memoryLine(screen, sample).c_str());
    std::fflush(stdout);
    mp::resetPeakMemory();
}

void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) mp::Director::instance().step(kFrame);
}

// Steps frames until `done`, giving the server and the loader threads a moment between
// frames; false after `seconds` of wall time.
bool stepUntil(const std::function<bool()>& done, double seconds) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!done()) {
        if (Clock::now() > until) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

template <typename Screen>
Screen* current() {
    return dynamic_cast<Screen*>(g_MainScene.GetCurLayer());
}

bool isMode(int mode) { return g_MainScene.GetCurLayer() && g_MainScene.GetCurLayer()->GetCurrentGameMode() == mode; }

// A loading screen that has finished and run its completion action (the lobby loading's
// action asks for the lobby, which may already have replaced it).
bool loadingDone() {
    CLoading* loading = current<CLoading>();
    return (loading && loading->IsCompleted()) || isMode(GAME_MODE_LOBBY);
}

bool fail(const char* what) {
    std::fprintf(stderr, "bench_memory: %s\n", what);
    return false;
}

// The log-in popup with the demo account, as a player types it.
bool logIn() {
    auto* login = current<CLogin>();
    if (!login) return fail("no log-in screen after the logo");
    if (!harness::pressButton("btn_login_off.pvr.ccz")) return fail("no log-in button");
    step(60);
    CPopupLogin* popup = login->GetPopupLogin();
    popup->CallBackSelectDomain(DOMAIN_TYPED_INDEX);
    popup->getIdBox()->typeText("demo");
    popup->getDomainBox()->typeText("moonpine.local");
    popup->getPasswordBox()->typeText(kPassword);
    report("login");
    if (!harness::pressButton("member_btn_login_off.pvr.ccz")) return fail("no log-in button in the popup");
    return true;
}

// Lobby loading -> lobby; the lobby stays up two seconds.
bool reachLobby(const char* loadingName) {
    if (!stepUntil(loadingDone, 30)) return fail("the lobby loading did not finish");
    report(loadingName);
    if (!stepUntil([] { return isMode(GAME_MODE_LOBBY); }, 10)) return fail("no lobby after the loading");
    step(120);
    report("lobby");
    return true;
}

// Taps the centre of a node a player can see.
bool touch(const mp::Node* node) {
    if (!node || !harness::isVisibleOnScreen(node)) return false;
    harness::tap(harness::worldCentre(node));
    return true;
}

// One look at the table as a player who always takes the first choice; true when it touched
// something, and `played` counts the cards it played.
bool actAtTable(CGamePlay& table, int& played) {
    if (table.gameState() == E_GAME_STATE_SELECT_FIRST) {
        for (mp::Node* card : harness::findBySpriteFrame("card_54.pvr.ccz"))
            if (card->getLocalZOrder() == 233 && touch(card)) return true;
        return false;
    }
    if (table.isPopupOpen()) {
        if (table.openPanelKind() == POPUP_SAME_CARD) return table.isChoosing() && touch(table.choiceSprite(0));
        for (const char* button : {"Popup_Btn_Yes_Off.pvr.ccz", "InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz"})
            if (harness::pressButton(button)) return true;
        return false;
    }
    if (table.gameState() != E_GAME_STATE_SELECT_HANDS || !table.isLocalTurn() || table.isClickLocked()) return false;
    for (int slot = 0; slot < kHandSize; ++slot) {
        if (table.cards().m_nMyHandCard[slot] != CARD_NONE && touch(table.handSprite(slot))) {
            ++played;
            return true;
        }
    }
    return false;
}

// The play-alone button, then `cards` cards played by the local player.
bool playSingleModeTurns(int cards) {
    if (!harness::pressButton("InGame_Wait_Single_Off.pvr.ccz")) return fail("no play-alone button at the table");
    int played = 0, cooldown = 0;
    return stepUntil(
               [&] {
                   CGamePlay* table = current<CGamePlay>();
                   if (!table || played >= cards) return true;
                   if (cooldown > 0) {
                       --cooldown;
                   } else if (actAtTable(*table, played)) {
                       cooldown = 10;
                   }
                   return false;
               },
               120) &&
           current<CGamePlay>() != nullptr;
}

// Quick start from the lobby -> table loading -> table, a few single-mode turns -> leaving
// mid-game -> lobby loading -> lobby.
bool roundTrip() {
    // The first entry of the day opens the attendance board over the lobby (after the notices),
    // and it takes every touch: it is confirmed, as a player does, before the quick start.
    int cooldown = 0;
    const bool started = stepUntil(
        [&] {
            if (current<CLoading>()) return true;
            if (cooldown > 0) {
                --cooldown;
            } else if (harness::pressButton("popup_btn_confirm_off.pvr.ccz") ||
                       harness::pressButton("btn_start_off.pvr.ccz")) {
                cooldown = 30;
            }
            return false;
        },
        20);
    if (!started) return fail("no table loading after the quick start");
    if (!stepUntil(loadingDone, 30)) return fail("the table loading did not finish");
    report("loading_table");
    if (!stepUntil([] { return current<CGamePlay>() != nullptr; }, 15)) return fail("no table after the loading");
    step(60);
    if (!playSingleModeTurns(4)) return fail("the single-mode game did not get going");
    step(60);
    report("table");
    // The exit button: asked once no question is open (an open one is answered first).
    bool asked = false;
    int played = 0;
    const bool left = stepUntil(
        [&] {
            if (current<CLoading>()) return true;
            CGamePlay* table = current<CGamePlay>();
            if (!table) return false;
            if (table->isPopupOpen()) {
                actAtTable(*table, played);
            } else if (!asked) {
                table->GoMainMenuCallback();
                asked = true;
            }
            return false;
        },
        15);
    if (!left) return fail("the table was not left");
    return reachLobby("loading_lobby");
}

}  // namespace

int main(int argc, char** argv) {
    mp::returnLargeBlocksToTheSystem();  // as the desktop program starts
    int roundTrips = 20;
    bool inWindow = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--round-trips") == 0 && i + 1 < argc) {
            roundTrips = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--window") == 0) {
            inWindow = true;
        } else {
            std::fprintf(stderr, "usage: bench_memory [--round-trips N] [--window]\n");
            return 2;
        }
    }

    char pattern[] = "/tmp/moonpine-bench-memory-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    fs::create_directories(folder + "/client");

    // The server first, off the clock.
    const Clock::time_point serverStart = Clock::now();
    ServerPorts ports;
    const pid_t server = startServer(folder, ports);
    if (!server) {
        std::fprintf(stderr, "bench_memory: the development server did not start (see %s/server.log)\n",
                     folder.c_str());
        return 1;
    }
    const double serverMs = msBetween(serverStart, Clock::now());

    // The client as the desktop program starts it, pointed at that server.
    mp::FileUtils::instance().setWritablePath(folder + "/client");
    mp::Settings::instance().reopen(folder + "/client/settings.dat");
    mp::SecureStore::setInstance(std::make_unique<mp::FileSecureStore>(folder + "/client"));
    g_nGameServerPort = ports.game;
    g_nSocialServerPort = ports.social;
    const std::string web = "http://127.0.0.1:" + std::to_string(ports.http);
    g_strURLWeb = web;
    g_strURLCms = web;
    g_strURLGetProfile = web + IMAGE_PATH_PROFILE;
    DesktopBridgeSettings device;
    device.phoneNum = "01012345678";
    device.appVersion = "1.0";
    device.model = "bench";
    CDesktopBridge bridge(device);
    SetPlatformBridge(&bridge);
    InstallDesktopFirstScreens();
    InstallAccountScreens();
    InstallLobbyScreens();
    InstallTableScreens();
    mp::Director& director = mp::Director::instance();
    std::unique_ptr<mp::SdlWindow> window;
    if (inWindow) {
        std::string error;
        window = mp::SdlWindow::open("Moonpine", &error);
        if (!window) {
            std::fprintf(stderr, "bench_memory: no window: %s\n", error.c_str());
            return 1;
        }
        window->attach(director);
        g_window = window.get();
        if (std::unique_ptr<mp::SdlAudioBackend> audio = mp::SdlAudioBackend::open(&error))
            mp::Audio::instance().setBackend(std::move(audio));
        else
            std::fprintf(stderr, "bench_memory: sound off: %s\n", error.c_str());
    }
    CAppDelegate app("127.0.0.1");
    director.setAppDelegate(&app);
    if (!director.launch()) return 1;

    bool ok = true;
    step();
    const double logoFirstFrameMs = msSinceProcessStart() - serverMs;
    while (!current<CLogin>() && director.getTotalTime() < 10) step();
    report("logo");
    step();  // the log-in screen's first frame
    const double startupMs = msSinceProcessStart() - serverMs;
    // The connection, the notices and the background picture arrive.
    ok = stepUntil([] { return g_GameServerSocket.GetState() == CClientSocket::STATE_CONNECTED; }, 10);
    if (ok) {
        step(120);
        ok = logIn() && stepUntil([] { return current<CLoading>() != nullptr; }, 15) && reachLobby("loading_lobby");
    }
    for (int trip = 0; ok && trip < roundTrips; ++trip) ok = roundTrip();

    std::printf("startup screen=login startup_ms=%.0f logo_first_frame_ms=%.0f\n", startupMs, logoFirstFrameMs);
    if (g_window)
        std::printf("memory summary peak_kb=%zu own_peak_kb=%zu\n", g_peakKb, g_ownPeakKb);
    else
        std::printf("memory summary peak_kb=%zu\n", g_peakKb);

    g_GameServerSocket.Close();
    g_SocialServerSocket.Close();
    g_GameServerSocket.CloseThread();
    g_SocialServerSocket.CloseThread();
    while (mp::TextureCache::instance().pendingAsyncLoads() > 0) mp::MainThreadQueue::instance().drain();
    director.setAppDelegate(nullptr);
    director.reset();
    mp::Audio::instance().setBackend(nullptr);
    g_window = nullptr;
    window.reset();
    SetPlatformBridge(nullptr);
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return ok ? 0 : 1;
}
