#include "app/AppObjects.h"

#include "app/HeartBeat.h"
#include "app/InviteRecord.h"
#include "app/MainScene.h"
#include "app/RoomRecords.h"
#include "app/SocialQueue.h"
#include "net/NetGlobals.h"

// One translation unit, so that they are built in the order they are listed. The sockets and
// the received-message queue live in the networking library, whose objects may be built after
// these: nothing here touches them while it is being built.
CMainScene& g_MainScene = *new CMainScene;
_tagInviteGame g_tInviteGame{};
CHeartBeat& g_HeartBeat = *new CHeartBeat([]() -> CClientSocket& { return g_GameServerSocket; });
C_SocialSendQueue& g_SocialSendQueue = *new C_SocialSendQueue;
_STR_UserInRoom g_STR_UserInRoom[2];
