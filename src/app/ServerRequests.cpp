/*
 * Sends game-server requests at once and returns the socket's result, while social requests are
 * only queued and return nothing. The overloads that take a body wrap it in a packet and forward
 * to the packet overloads.
 */
#include "app/ServerRequests.h"

#include "app/MainScene.h"
#include "app/UserRecord.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "net/Packet.h"

int SendToGameServer(_TPacket& packet) {
    return g_GameServerSocket.Send(&packet, static_cast<int>(packet.GetFrameLength()));
}

int SendToGameServer(int32_t msgId, const void* body, uint32_t bodyLength) {
    _TPacket packet(msgId, body, bodyLength);
    return SendToGameServer(packet);
}

void SendToSocialServer(_TPacket& packet) {
    g_SocialServerSocket.Open();
    g_MainScene.Send(packet);
}

void SendToSocialServer(int32_t msgId, const void* body, uint32_t bodyLength) {
    // A local packet is enough, because the queue keeps its own copy.
    _TPacket packet(msgId, body, bodyLength);
    SendToSocialServer(packet);
}

void UserDataRefresh() {
    const int64_t userId = g_STR_MyInfo.m_llUserID;
    SendToGameServer(FN_CG_REQ_USER_DATA, &userId, sizeof userId);
}
