#pragma once
// Messages waiting to be sent to the social server, in the order they were queued. The
// social connection is opened on demand, so a request is kept here until a send of it
// succeeded; one message leaves per frame. Main thread only: no lock.
#include <cstddef>
#include <deque>
#include <memory>

#include "net/Packet.h"

class CClientSocket;

class C_SocialSendQueue {
public:
    // What one frame's step did.
    enum class PumpResult {
        Empty,       // nothing queued
        Sent,        // the head went out and was removed
        SendFailed,  // the send was refused (connection still being set up): kept for later
        Connecting,  // the connection was closed: Connect with the stored host and port
        Waiting,     // the connection is opening: nothing this frame
    };

    // Queues an independent copy (header and body); the caller keeps its own record.
    void PushCopy(const _TPacket& packet);

    // One frame's step: when connected, send the head (length body + 16); a count >= 0
    // removes it, a negative count leaves it at the head for the next frame. When closed,
    // start the connection with the socket's stored host and port. At most one message
    // is sent per call, so the order is always kept.
    PumpResult Pump(CClientSocket& socket);

    bool Empty() const { return m_queue.empty(); }
    size_t Size() const { return m_queue.size(); }
    const _TPacket* Front() const { return m_queue.empty() ? nullptr : m_queue.front().get(); }
    void Clear() { m_queue.clear(); }

private:
    std::deque<std::unique_ptr<_TPacket>> m_queue;
};
