/*
 * Ties each loading mode to the sheets it needs and to the step that follows them: a mode change
 * on the root scene, or a request to the game server. The lists are built on first use and handed
 * out by reference to static vectors. The completion step reads the process-wide user, seat and
 * invitation records, so these must hold their values before it runs.
 */
#include "app/LoadingCompletion.h"

#include <cstring>

#include "app/ChannelTables.h"
#include "app/InviteRecord.h"
#include "app/MainScene.h"
#include "app/RoomRecords.h"
#include "app/ServerRequests.h"
#include "app/UserRecord.h"
#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"

namespace {

#pragma pack(push, 1)
// 10028: the answer to an invitation.
struct InviteAnswerRequest {
    // The packing matters: the fields take 8 + 8 + 4 = 20 bytes, but where int64_t is aligned to 8
    // an unpacked struct would be padded to 24.
    int64_t m_llUserID;
    int64_t m_llInviterID;
    int32_t m_nAccept;  // 1 = accept
};
#pragma pack(pop)
static_assert(sizeof(InviteAnswerRequest) == 20, "10028 body is 20 bytes");

std::vector<std::string> makeTableList() {
    std::vector<std::string> list = {
        "InGame",
        "Ani/TimerAni",
        "InGame/InGame_Card",
        "InGame_Popup",
        "InGame_Result",
        "InGame_Roulette",
        "image/number_popup",
        "InGame/Mission/Mission",
        "InGame/Mission/Mission_Ani",
        "InGame/Ani/InGame_Ani_Warning",
        "InGame/Ani/InGame_Ani_Effect0",
        "InGame/Ani/InGame_Ani_Effect1",
        "InGame/Ani/InGame_Ani_Kotori",
        "InGame/Ani/InGame_Ani_Red",
        "InGame/Ani/InGame_Ani_Blue",
        "InGame/Ani/InGame_Ani_Grass",
        "InGame/Ani/InGame_Ani_B3Light",
        "InGame/Ani/InGame_Ani_3Light",
        "InGame/Ani/InGame_Ani_4Light",
        "InGame/Ani/InGame_Ani_5Light",
    };
    // Adds InGame_Ani_Go1 to InGame_Ani_Go8 at this point because the position in the list is the
    // load order.
    for (int i = 1; i <= 8; ++i) list.push_back("InGame/Ani/InGame_Ani_Go" + std::to_string(i));
    for (const char* name : {"InGame/Ani/InGame_Ani_Stop", "InGame/Ani/InGame_Ani_Nagari", "InGame/Ani/InGame_Effect",
                             "InGame/Ani/PresidentAni", "InGame/Ani/UserWait00Ani", "InGame/Result/ResultAni",
                             "InGame/Result/Result_Ani2"})
        list.push_back(name);
    return list;
}

}  // namespace

const std::vector<std::string>& LobbyResourceList() {
    static const std::vector<std::string> list = {
        "Badge",
        "MainMenu_Top",
        "MainMenu_Bottom",
        "MainMenu_Gift",
        "MainMenu_ChannelSelect",
        "MainMenu_Shop",
        "MainMenu_Shop_Item1",
        "MainMenu_Shop_Item2",
        "MainMenu_Shop_Package",
        "timesale/timesale",
        "MainMenu_Charge",
        "MainMenu_Ranking",
        "MainMenu_Option",
        "MainMenu_UserList",
        "MainMenu_Friend",
        "MainMenu_LuckyDip",
        "MainMenu_Bag",
        "HomePage",
        "HomePage_Profile",
        "HomePage_Profile_Edit",
        "HomePage_Photo",
        "HomePage_Board",
        "HomePage_Badge",
        "HomePage_Bank",
        "Popup_BonDisk",
        "MainMenu_Roulette",
        "MainMenu_Roulette2",
        "lowHigh/lowHighPopup",
        "lowHigh/lowhigh",
        "lowHigh/lowhighcards",
    };
    return list;
}

const std::vector<std::string>& TableResourceList() {
    static const std::vector<std::string> list = makeTableList();
    return list;
}

const std::vector<std::string>& LoadingResourceList(ENUM_CLIENT_GAME_MODE mode) {
    // Static because a reference is returned: an ordinary local vector would be gone by the time
    // the caller read it.
    static const std::vector<std::string> none;
    switch (mode) {
        case GAME_MODE_LOADING_LOBBY: return LobbyResourceList();
        case GAME_MODE_LOADING_QUICK_JOIN:
        case GAME_MODE_LOADING_INVITE:
        case GAME_MODE_LOADING_INVITE_ACCEPT: return TableResourceList();
        default: return none;
    }
}

void RunLoadingCompletion(ENUM_CLIENT_GAME_MODE mode, CMainScene& scene) {
    const int64_t ownId = g_STR_MyInfo.m_llUserID;
    switch (mode) {
        case GAME_MODE_LOADING_LOBBY:
            // An amount of 1 or more in seat 0 gives mode 3; zero or a negative amount gives mode
            // 4. The call only records the mode, so the loading screen is still current when this
            // returns.
            scene.ChangeGameMode(g_STR_UserInRoom[0].money > 0 ? GAME_MODE_LOBBY : GAME_MODE_LOBBY_NO_MONEY);
            break;
        case GAME_MODE_LOADING_QUICK_JOIN: SendToGameServer(FN_CG_REQ_JOIN_ROOM, &ownId, sizeof ownId); break;
        case GAME_MODE_LOADING_INVITE: {
            // The record goes out with its channel id untouched. The player's own record holds an
            // index instead, so the id is translated first, and a negative result leaves the
            // current channel as it was.
            SendToGameServer(FN_CG_REQ_INVITE_GAME, &g_tInviteGame, sizeof g_tInviteGame);
            const int index = ChannelIndexOfID(g_tInviteGame.m_nChannel);
            if (index >= 0) g_STR_MyInfo.m_nChannel = index;
            break;
        }
        case GAME_MODE_LOADING_INVITE_ACCEPT: {
            // The acceptance is sent before the channel index is checked, so it goes out whether
            // or not that index is taken.
            const InviteAnswerRequest answer{ownId, g_tInviteGame.m_llInviterID, 1};
            SendToGameServer(FN_CG_REQ_INVITE_ANSWER, &answer, sizeof answer);
            // The accepted invitation holds a channel index; one outside the eight channels
            // would index past the channel tables later, so it is not taken.
            const int32_t index = g_tInviteGame.m_nChannel;
            // With eight channels, 0 to 7 are taken, while -1 or 8 is only logged.
            if (index >= 0 && index < CHANNEL_COUNT)
                g_STR_MyInfo.m_nChannel = index;
            else
                mp::log("invitation channel index %d is not a channel; channel kept", index);
            break;
        }
        default: break;
    }
}
