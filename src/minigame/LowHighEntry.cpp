#include "minigame/LowHighEntry.h"

#include "account/UserRecord.h"
#include "app/Notify.h"
#include "app/PlaceholderScreens.h"
#include "app/ScreenFactory.h"
#include "app/ServerRequests.h"
#include "engine/base/Log.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "minigame/LowHigh.h"
#include "net/Packet.h"

namespace {

constexpr float kToastSeconds = 3.0f;

// The lobby's stand-in with the high-low button: the button, the layer over everything, the
// answers passed on, Back ignored while the game is open.
class CLowHighStandInLobby : public CPlaceholderScreen {
public:
    static constexpr int Z_GAME = 100;
    CLowHighStandInLobby() : CPlaceholderScreen("CMainMenu", GAME_MODE_LOBBY) {}

    bool init() override {
        if (!CPlaceholderScreen::init()) return false;
        mp::RefPtr<mp::MenuItemImage> button = mp::MenuItemImage::create("Main/Banner/lowhighSmallBanner4444.pvr.ccz",
                                                                         [this](mp::MenuItem*) { CallBackLowHigh(); });
        button->setPosition(0, -320);
        mp::RefPtr<mp::Menu> menu = mp::Menu::create({button.get()});
        addChild(menu.get(), 1);
        m_pGame = CreateLowHighLayer(*this, Z_GAME, [this](CLowHigh*) { CallBackLowHighClose(); });
        return m_pGame != nullptr;
    }
    void OnRecvPacket(_TPacket* packet) override {
        if (packet && CLowHigh::IsLowHighAnswer(packet->m_nMsgID)) m_pGame->OnRecvPacket(packet);
    }
    void onKeyReleased(mp::KeyCode key) override {
        if (m_pGame->IsOpen()) return;  // the game cannot be left half-way by Back
        CPlaceholderScreen::onKeyReleased(key);
    }
    void CallBackLowHigh() { OpenLowHigh(*m_pGame, lobbyTouch()); }
    void CallBackLowHighClose() { CloseLowHigh(*m_pGame, lobbyTouch()); }

private:
    LobbyTouch lobbyTouch() {
        return [this](bool enabled) {
            for (const auto& child : getChildren())
                if (child.get() != m_pGame) child->setTouchEnabled(enabled);
        };
    }
    CLowHigh* m_pGame = nullptr;
};

}  // namespace

CLowHigh* CreateLowHighLayer(mp::Node& lobby, int z, std::function<void(CLowHigh*)> onClose) {
    mp::RefPtr<CLowHigh> game = CLowHigh::create(std::move(onClose));
    if (!game) {
        mp::log("the high-low layer could not be built");
        return nullptr;
    }
    lobby.addChild(game.get(), z);
    return game.get();
}

bool OpenLowHigh(CLowHigh& game, const LobbyTouch& lobbyTouch) {
    if (g_STR_MyInfo.m_llMoney < kLowHighSmallestBet) {
        CNotify::ViewToast("게임머니가 최소 100만냥 이상이어야 이용가능합니다.", kToastSeconds);
        return false;
    }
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

void InstallLowHighStandInLobby() {
    SetScreenBuilder(GAME_MODE_LOBBY, [](ENUM_CLIENT_GAME_MODE) {
        return mp::RefPtr<CParentLayer>(mp::makeRef<CLowHighStandInLobby>());
    });
}
