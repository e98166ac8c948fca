#include "net/NetGlobals.h"

int g_nGameServerPort = GAME_SERVER_PORT_DEFAULT;
int g_nSocialServerPort = SOCIAL_SERVER_PORT_DEFAULT;

CClientSocket& g_GameServerSocket = *new CClientSocket;
CClientSocket& g_SocialServerSocket = *new CClientSocket;
C_NetworkPacket_Queue& g_NetworkPacket_Queue = *new C_NetworkPacket_Queue;
