/*
 * Carries socket events over to the main thread. A received frame goes into the packet queue, and
 * one from the social socket first posts the restart function. That function is shared between
 * threads behind a mutex, and the connected flag is atomic.
 */
#include "net/SocketCallbacks.h"

#include <memory>
#include <mutex>

#include "engine/base/MainThreadQueue.h"
#include "net/ClientSocket.h"
#include "net/NetGlobals.h"
#include "net/NetworkPacketQueue.h"

std::atomic<bool> g_bIsGameServerConnnected{false};

namespace {
std::mutex g_restartMutex;
std::shared_ptr<const std::function<void()>> g_socialIdleRestart;
}  // namespace

void SetSocialIdleRestart(std::function<void()> restart) {
    // An empty function is stored as null, which turns the restart off.
    auto shared = restart ? std::make_shared<const std::function<void()>>(std::move(restart)) : nullptr;
    std::lock_guard<std::mutex> lock(g_restartMutex);
    g_socialIdleRestart = std::move(shared);
}

void OnClientSocket_ConnectComplete(CClientSocket* socket) {
    if (socket == &g_GameServerSocket) g_bIsGameServerConnnected = true;
}

void OnClientSocket_SendComplete(CClientSocket*, int) {}

void OnClientSocket_RecvComplete(CClientSocket* socket, const char* frame, int length) {
    // A negative length would turn into a huge unsigned one in the cast below.
    if (length < 0) return;
    if (socket == &g_SocialServerSocket) {
        std::shared_ptr<const std::function<void()>> restart;
        {
            std::lock_guard<std::mutex> lock(g_restartMutex);
            // Only the pointer is copied under the lock. The posted lambda holds its own
            // reference, so a restart already posted still runs the function it captured, even if
            // SetSocialIdleRestart replaces it meanwhile.
            restart = g_socialIdleRestart;
        }
        if (restart) mp::runOnMainThread([restart] { (*restart)(); });
    }
    g_NetworkPacket_Queue.PushBack(socket, frame, static_cast<unsigned int>(length));
}

void OnClientSocket_Disconnect(CClientSocket*) {}

void OnClientSocket_Error(CClientSocket*, int, int) {}

void InstallClientSocketCallbacks(CClientSocket& socket) {
    socket.SetConnectCompleteCallback(OnClientSocket_ConnectComplete);
    socket.SetSendCompleteCallback(OnClientSocket_SendComplete);
    socket.SetRecvCompleteCallback(OnClientSocket_RecvComplete);
    socket.SetDisconnectCallback(OnClientSocket_Disconnect);
    socket.SetErrorCallback(OnClientSocket_Error);
}
