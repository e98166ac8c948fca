/*
 * Registers the lobby's callbacks with the rest of the program: a builder that makes a new
 * CMainMenu on request, the start of the heart counter, and the handler that passes push
 * invitations on.
 */
#include "lobby/LobbyScreens.h"

#include "account/LoginState.h"
#include "app/MainScene.h"
#include "app/ScreenFactory.h"
#include "app/shell/ShellEntries.h"
#include "engine/base/Log.h"
#include "lobby/Heart.h"
#include "lobby/MainMenu.h"

void InstallLobbyScreens() {
    SetScreenBuilder(GAME_MODE_LOBBY,
                     [](ENUM_CLIENT_GAME_MODE) { return mp::RefPtr<CParentLayer>(mp::makeRef<CMainMenu>()); });
    SetHeartInitAction([](unsigned count, int seconds) { CHeart::Init(count, static_cast<float>(seconds)); });
    CHeart::LoadAnimation();
    SetInviteGameHandler([](const ShellInvitation& invitation) {
        // The cast gives null when another screen is current; such an invitation is logged and not
        // kept for later.
        auto* lobby = dynamic_cast<CMainMenu*>(g_MainScene.GetCurLayer());
        if (!lobby) {
            mp::log("push invitation from %lld arrived outside the lobby; dropped",
                    static_cast<long long>(invitation.inviterId));
            return;
        }
        lobby->ReceivePushInvitation(invitation.inviterId, invitation.invitedId, invitation.channelId,
                                     invitation.nickname);
    });
}
