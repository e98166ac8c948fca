#pragma once
// Which screen each mode builds. The root scene never names a screen class: the program
// installs a builder per mode at start (log-in, lobby, table, loading), and a mode without
// one builds a small placeholder screen that reports its mode and logs that it stands in.
#include <functional>

#include "app/GameMode.h"
#include "engine/base/Ref.h"

class CParentLayer;

// Makes the screen, not yet initialised (the root scene calls its init and places it).
using ScreenBuilder = std::function<mp::RefPtr<CParentLayer>(ENUM_CLIENT_GAME_MODE mode)>;

// Installs the builder of `mode` (2..10; 4 uses the builder of 3). An empty builder restores
// the placeholder.
void SetScreenBuilder(ENUM_CLIENT_GAME_MODE mode, ScreenBuilder builder);
// The first screen of a run (the logo, reporting 0).
void SetLogoScreenBuilder(std::function<mp::RefPtr<CParentLayer>()> builder);

// The screen for a mode 2..10 (null for any other), and the logo screen.
mp::RefPtr<CParentLayer> BuildScreen(ENUM_CLIENT_GAME_MODE mode);
mp::RefPtr<CParentLayer> BuildLogoScreen();

// Every builder back to the placeholders.
void ResetScreenBuilders();
