#pragma once
// What the loading screen loads for each loading mode, and what happens once it is loaded.
//   7  lobby sheets; then the lobby: mode 3, or 4 when seat 0 has no money
//   8  table sheets; then 10004 (quick match) with the own id
//   9  table sheets; then 10027 with g_tInviteGame, and the channel of the invitation
//   10 table sheets; then 10028 (accept) to the inviter, and the invitation's channel
#include <string>
#include <vector>

#include "app/GameMode.h"

class CMainScene;

// Sheet base names in load order (each is loaded as name + ".pvr.ccz", then name + ".plist").
const std::vector<std::string>& LobbyResourceList();
const std::vector<std::string>& TableResourceList();
// The list of a loading mode 7..10 (empty for any other).
const std::vector<std::string>& LoadingResourceList(ENUM_CLIENT_GAME_MODE mode);

// Runs the completion action of a loading mode 7..10 on `scene`.
void RunLoadingCompletion(ENUM_CLIENT_GAME_MODE mode, CMainScene& scene);
