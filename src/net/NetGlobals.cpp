#include "net/NetGlobals.h"

#include <new>

int g_nGameServerPort = GAME_SERVER_PORT_DEFAULT;
int g_nSocialServerPort = SOCIAL_SERVER_PORT_DEFAULT;

namespace {

// Storage for an object that is built before every ordinary global of the program and
// never destroyed. The references below are bound at compile time, so a global of another
// file may keep one in its own initialiser whatever the order of the files; and the receive
// and heartbeat threads may still use the objects while the process exits.
template <class T>
union Immortal {
    Immortal() { new (&object) T(); }
    ~Immortal() {}
    T object;
};

__attribute__((init_priority(101))) Immortal<C_NetworkPacket_Queue> g_packetQueueStorage;
__attribute__((init_priority(101))) Immortal<CClientSocket> g_gameSocketStorage;
__attribute__((init_priority(101))) Immortal<CClientSocket> g_socialSocketStorage;

}  // namespace

constinit CClientSocket& g_GameServerSocket = g_gameSocketStorage.object;
constinit CClientSocket& g_SocialServerSocket = g_socialSocketStorage.object;
constinit C_NetworkPacket_Queue& g_NetworkPacket_Queue = g_packetQueueStorage.object;
