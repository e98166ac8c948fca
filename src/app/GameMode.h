#pragma once
#include <cstdint>

// The screen modes of the root scene. A screen asks for one with CMainScene::ChangeGameMode;
// the root scene builds the screen in its next frame. Only 2..10 build a screen.

enum ENUM_CLIENT_GAME_MODE : int32_t {
    GAME_MODE_NONE = 0,                    // no change requested
    GAME_MODE_UNUSED = 1,                  // never requested
    GAME_MODE_LOGIN = 2,                   // CLogin (reports 0)
    GAME_MODE_LOBBY = 3,                   // CMainMenu (reports 3)
    GAME_MODE_LOBBY_NO_MONEY = 4,          // CMainMenu, built exactly as for 3 (reports 3)
    GAME_MODE_TABLE = 5,                   // CGamePlay(false) (reports 5)
    GAME_MODE_TABLE_INVITE_WAIT = 6,       // CGamePlay(true): waits for the invited player (reports 5)
    GAME_MODE_LOADING_LOBBY = 7,           // CLoading, lobby sheets; then the lobby
    GAME_MODE_LOADING_QUICK_JOIN = 8,      // CLoading, table sheets; then 10004
    GAME_MODE_LOADING_INVITE = 9,          // CLoading, table sheets; then 10027
    GAME_MODE_LOADING_INVITE_ACCEPT = 10,  // CLoading, table sheets; then 10028
};

// True for the modes that build a screen (2..10).
constexpr bool IsBuildableGameMode(int mode) {
    return mode >= GAME_MODE_LOGIN && mode <= GAME_MODE_LOADING_INVITE_ACCEPT;
}
