/*
 * Keeps copies of outgoing messages and, one Pump per frame, sends the head or starts the
 * connection it needs.
 */
#include "net/SocialSendQueue.h"

#include "net/ClientSocket.h"

void C_SocialSendQueue::PushCopy(const _TPacket& packet) { m_queue.push_back(packet.Clone()); }

C_SocialSendQueue::PumpResult C_SocialSendQueue::Pump(CClientSocket& socket) {
    if (m_queue.empty()) return PumpResult::Empty;
    switch (socket.GetState()) {
        case CClientSocket::STATE_CONNECTED: {
            _TPacket* head = m_queue.front().get();
            const int sent = socket.Send(head, static_cast<int>(head->GetFrameLength()));
            if (sent < 0) return PumpResult::SendFailed;
            m_queue.pop_front();
            return PumpResult::Sent;
        }
        case CClientSocket::STATE_CLOSED:
            // The head stays queued here; a later Pump sends it once the socket's state is
            // STATE_CONNECTED.
            socket.Connect(socket.GetHost(), socket.GetPort());
            return PumpResult::Connecting;
        default: return PumpResult::Waiting;
    }
}
