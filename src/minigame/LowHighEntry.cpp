/*
 * Builds the high-low layer hidden in the lobby, and opens and closes it around a money check.
 * Opening takes the lobby's touch away and closing returns it, so each successful open needs its
 * close.
 */
#include "minigame/LowHighEntry.h"

#include "app/Notify.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "minigame/LowHigh.h"

namespace {

constexpr float kToastSeconds = 3.0f;

}  // namespace

CLowHigh* CreateLowHighLayer(mp::Node& lobby, int z, std::function<void(CLowHigh*)> onClose) {
    mp::RefPtr<CLowHigh> game = CLowHigh::create(std::move(onClose));
    if (!game) {
        mp::log("the high-low layer could not be built");
        return nullptr;
    }
    // The lobby keeps the layer alive once the local reference ends; the returned pointer owns
    // nothing.
    lobby.addChild(game.get(), z);
    return game.get();
}

bool OpenLowHigh(CLowHigh& game, const LobbyTouch& lobbyTouch) {
    if (g_STR_MyInfo.m_llMoney < kLowHighSmallestBet) {
        CNotify::ViewToast("게임머니가 최소 100만냥 이상이어야 이용가능합니다.", kToastSeconds);
        return false;
    }
    // Comes after the money check, so a refusal leaves the lobby usable.
    if (lobbyTouch) lobbyTouch(false);
    game.StartGame();
    return true;
}

void CloseLowHigh(CLowHigh& game, const LobbyTouch& lobbyTouch) {
    game.setVisible(false);
    game.setTouchEnabled(false);
    UserDataRefresh();
    if (lobbyTouch) lobbyTouch(true);
    if (g_STR_MyInfo.m_llMoney < kLowHighSmallestBet)
        CNotify::ViewToast("베팅머니가 부족하여 게임에서 나왔습니다.", kToastSeconds);
}
