#include "server/FifoSlots.h"

namespace devserver {

void FifoSlots::acquire() {
    std::unique_lock<std::mutex> lock(m_mutex);
    const uint64_t ticket = m_nNextTicket++;
    m_changed.wait(lock, [&] { return ticket == m_nServing && m_nBusy < m_nSlots; });
    ++m_nServing;
    ++m_nBusy;
    m_changed.notify_all();  // the next ticket may take a slot that is still free
}

void FifoSlots::release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_nBusy;
    m_changed.notify_all();
}

size_t FifoSlots::slots() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSlots;
}

void FifoSlots::setSlots(size_t slots) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nSlots = slots < 1 ? 1 : slots;
    m_changed.notify_all();
}

size_t FifoSlots::waiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(m_nNextTicket - m_nServing);
}

}  // namespace devserver
