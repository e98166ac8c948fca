/*
 * Registers the functions that build the logo, login and loading screens; no screen is created
 * until a builder is called.
 */
#include "account/AccountScreens.h"

#include "account/Loading.h"
#include "account/Login.h"
#include "account/Logo.h"
#include "app/ScreenFactory.h"

void InstallAccountScreens() {
    SetLogoScreenBuilder([] { return mp::RefPtr<CParentLayer>(mp::makeRef<CLogo>()); });
    SetScreenBuilder(GAME_MODE_LOGIN, [](ENUM_CLIENT_GAME_MODE) { return CreateLoginScreen(); });
    // The four modes share one builder, which passes on the mode it was called with so that
    // CreateLoadingScreen can tell them apart.
    for (ENUM_CLIENT_GAME_MODE mode : {GAME_MODE_LOADING_LOBBY, GAME_MODE_LOADING_QUICK_JOIN, GAME_MODE_LOADING_INVITE,
                                       GAME_MODE_LOADING_INVITE_ACCEPT})
        SetScreenBuilder(mode, [](ENUM_CLIENT_GAME_MODE built) { return CreateLoadingScreen(built); });
}
