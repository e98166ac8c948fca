/*
 * Maps each game mode to the function that makes its screen, and falls back to a placeholder when
 * none is installed or the installed one returns null. Builders live in file-level storage, so one
 * stays in force until it is replaced or the reset runs. The logo has a slot of its own, as its
 * builder takes no mode.
 */
#include "app/ScreenFactory.h"

#include <array>

#include "app/PlaceholderScreens.h"
#include "engine/base/Log.h"

namespace {

// Indexed directly by the mode number, so a mode above the last one named here needs a larger
// array.
std::array<ScreenBuilder, GAME_MODE_LOADING_INVITE_ACCEPT + 1> g_builders;
std::function<mp::RefPtr<CParentLayer>()> g_logoBuilder;

mp::RefPtr<CParentLayer> buildPlaceholder(ENUM_CLIENT_GAME_MODE mode) {
    switch (mode) {
        case GAME_MODE_LOGIN: return mp::makeRef<CPlaceholderScreen>("CLogin", 0);
        case GAME_MODE_LOBBY:
        case GAME_MODE_LOBBY_NO_MONEY: return mp::makeRef<CPlaceholderScreen>("CMainMenu", GAME_MODE_LOBBY);
        case GAME_MODE_TABLE: return mp::makeRef<CPlaceholderScreen>("CGamePlay", GAME_MODE_TABLE);
        case GAME_MODE_TABLE_INVITE_WAIT:
            return mp::makeRef<CPlaceholderScreen>("CGamePlay (invitation)", GAME_MODE_TABLE);
        case GAME_MODE_LOADING_LOBBY:
        case GAME_MODE_LOADING_QUICK_JOIN:
        case GAME_MODE_LOADING_INVITE:
        case GAME_MODE_LOADING_INVITE_ACCEPT: return mp::makeRef<CPlaceholderLoading>(mode);
        default: return nullptr;
    }
}

}  // namespace

void SetScreenBuilder(ENUM_CLIENT_GAME_MODE mode, ScreenBuilder builder) {
    // A mode outside the buildable range is ignored, which also keeps the index inside the array.
    if (IsBuildableGameMode(mode)) g_builders[static_cast<size_t>(mode)] = std::move(builder);
}

void SetLogoScreenBuilder(std::function<mp::RefPtr<CParentLayer>()> builder) { g_logoBuilder = std::move(builder); }

mp::RefPtr<CParentLayer> BuildScreen(ENUM_CLIENT_GAME_MODE mode) {
    if (!IsBuildableGameMode(mode)) return nullptr;
    // The lobby without money is the same screen as the lobby.
    const ENUM_CLIENT_GAME_MODE builderMode = mode == GAME_MODE_LOBBY_NO_MONEY ? GAME_MODE_LOBBY : mode;
    // For mode 4 the slot is 3, but the builder still receives 4, so it can tell the two lobby
    // modes apart. An empty slot tests false and goes straight to the placeholder without a log
    // line.
    if (const auto& builder = g_builders[static_cast<size_t>(builderMode)]) {
        if (mp::RefPtr<CParentLayer> screen = builder(mode)) return screen;
        mp::log("the screen of mode %d could not be built; a stand-in is shown", static_cast<int>(mode));
    }
    return buildPlaceholder(mode);
}

mp::RefPtr<CParentLayer> BuildLogoScreen() {
    if (g_logoBuilder) {
        if (mp::RefPtr<CParentLayer> logo = g_logoBuilder()) return logo;
        mp::log("the logo screen could not be built; a stand-in is shown");
    }
    return mp::makeRef<CPlaceholderScreen>("CLogo", 0);
}

void ResetScreenBuilders() {
    for (auto& b : g_builders) b = nullptr;
    g_logoBuilder = nullptr;
}
