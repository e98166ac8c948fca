#pragma once
// The process-wide networking objects. They are built when the library is loaded, before
// every ordinary global of the program (so another file's global may use them in its own
// initialiser), and never destroyed: the receive and heartbeat threads may still use them
// while the process exits.
#include "net/ClientSocket.h"
#include "net/NetworkPacketQueue.h"

constexpr int GAME_SERVER_PORT_DEFAULT = 18132;
constexpr int SOCIAL_SERVER_PORT_DEFAULT = 19131;

// The server ports: settings with the fixed defaults above (the configuration or a test
// sets them before the first connection).
extern int g_nGameServerPort;
extern int g_nSocialServerPort;

extern CClientSocket& g_GameServerSocket;
extern CClientSocket& g_SocialServerSocket;
extern C_NetworkPacket_Queue& g_NetworkPacket_Queue;
