#pragma once
// The way into the high-low game from the lobby. The lobby creates the layer once when it is
// entered (hidden, over its own widgets: the layer must not hang under a node whose touch the
// lobby disables), calls OpenLowHigh from its high-low button (CMainMenu::CallBackLowHigh) and
// CloseLowHigh from the layer's exit callback (CMainMenu::CallBackLowHighClose), passes the
// answers 20037..20040 on to CLowHigh::OnRecvPacket (CLowHigh::IsLowHighAnswer), and ignores
// the Back key while CLowHigh::IsOpen.
#include <functional>

#include "engine/base/Ref.h"

class CLowHigh;
namespace mp {
class Node;
}

// Switches the touch of the lobby's own widgets (never of the high-low layer).
using LobbyTouch = std::function<void(bool enabled)>;

// Creates the hidden layer on `lobby` at z-order `z`; `onClose` runs when the game closes.
CLowHigh* CreateLowHighLayer(mp::Node& lobby, int z, std::function<void(CLowHigh*)> onClose);

// CallBackLowHigh: with less than 1,000,000 the toast "게임머니가 최소 100만냥 이상이어야
// 이용가능합니다." and false; otherwise the lobby's touch goes off and the game opens.
bool OpenLowHigh(CLowHigh& game, const LobbyTouch& lobbyTouch);

// CallBackLowHighClose: hides the layer, asks for fresh user data (10023), gives the lobby its
// touch back and, when the money held is below 1,000,000, shows the toast "베팅머니가
// 부족하여 게임에서 나왔습니다.".
void CloseLowHigh(CLowHigh& game, const LobbyTouch& lobbyTouch);
