#pragma once
// Sending requests the way every sender does: game-server requests go straight to
// g_GameServerSocket with the full frame length; social-server requests open the social
// connection on demand and wait in the root scene's social send queue.
#include <cstdint>

struct _TPacket;

// Sends `packet` on g_GameServerSocket (length body + 16). Returns what the socket reported.
int SendToGameServer(_TPacket& packet);
// Builds and sends a game-server request with a packed body record.
int SendToGameServer(int32_t msgId, const void* body, uint32_t bodyLength);

// Opens the social connection when it is closed and queues a copy of `packet` on the root
// scene's social send queue (CMainScene::Send). The caller keeps its own record.
void SendToSocialServer(_TPacket& packet);
void SendToSocialServer(int32_t msgId, const void* body, uint32_t bodyLength);

// Asks the game server for fresh user data (10023 with the own id); the answer 20023 is
// copied into g_STR_MyInfo by the dispatcher before any screen sees it.
void UserDataRefresh();
