#pragma once
// The five callbacks the client installs on both sockets, and what they share with the
// main thread.
#include <atomic>
#include <functional>

class CClientSocket;

// Set when the game connection has been started; read and cleared by the log-in screen.
extern std::atomic<bool> g_bIsGameServerConnnected;

void OnClientSocket_ConnectComplete(CClientSocket* socket);
void OnClientSocket_SendComplete(CClientSocket* socket, int count);
// Receive thread: queues the frame with its socket in g_NetworkPacket_Queue. For the social
// socket it first hands the restart of the idle close to the main thread, so the restart
// runs there before the message is dispatched and the idle time counts from the arrival
// as the main thread sees it.
void OnClientSocket_RecvComplete(CClientSocket* socket, const char* frame, int length);
void OnClientSocket_Disconnect(CClientSocket* socket);
void OnClientSocket_Error(CClientSocket* socket, int kind, int errorNumber);

// Installs the five callbacks above on `socket`.
void InstallClientSocketCallbacks(CClientSocket& socket);

// What the main thread runs for every message from the social server: the root scene
// cancels a pending social close and arms it again (15 s). Empty by default.
void SetSocialIdleRestart(std::function<void()> restart);
