/*
 * Receive threads append whole records under one lock and the main thread takes them off the
 * front, with ownership moving through unique_ptr at each step.
 */
#include "net/NetworkPacketQueue.h"

void C_NetworkPacket_Queue::PushBack(CClientSocket* socket, const char* frame, unsigned int frameLength) {
    std::unique_ptr<_TPacket> packet = _TPacket::FromFrame(frame, frameLength);
    if (!packet) return;
    auto entry = std::make_unique<C_NetworkPacket>(socket, std::move(packet));
    {
        CLockClient lock(m_lock);
        m_list.push_back(std::move(entry));
    }
    m_condPushed.notify_all();
}

std::unique_ptr<C_NetworkPacket> C_NetworkPacket_Queue::Pop() {
    CLockClient lock(m_lock);
    if (m_list.empty()) return nullptr;
    std::unique_ptr<C_NetworkPacket> entry = std::move(m_list.front());
    m_list.pop_front();
    return entry;
}

size_t C_NetworkPacket_Queue::Size() {
    CLockClient lock(m_lock);
    return m_list.size();
}

void C_NetworkPacket_Queue::Clear() {
    std::deque<std::unique_ptr<C_NetworkPacket>> dropped;
    {
        CLockClient lock(m_lock);
        // Only the swap happens under the lock; the old entries are freed when `dropped` leaves
        // the function, so a long backlog doesn't hold up a push.
        dropped.swap(m_list);
    }
}

bool C_NetworkPacket_Queue::WaitNotEmpty(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(m_lock.Native());
    return m_condPushed.wait_for(lock, timeout, [&] { return !m_list.empty(); });
}
