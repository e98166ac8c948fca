/*
 * Keeps a busy count and a queue of waiters under one mutex; a release or a new slot count hands
 * free slots to the head, so a waiter wakes already owning its slot.
 */
#include "server/FifoSlots.h"

namespace devserver {

void FifoSlots::acquire() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_queue.empty() && m_nBusy < m_nSlots) {
        ++m_nBusy;
        return;
    }
    Waiter waiter;
    m_queue.push_back(&waiter);
    waiter.wake.wait(lock, [&] { return waiter.granted; });
}

void FifoSlots::release() {
    std::lock_guard<std::mutex> lock(m_mutex);
    --m_nBusy;
    grantLocked();
}

void FifoSlots::grantLocked() {
    while (!m_queue.empty() && m_nBusy < m_nSlots) {
        Waiter* head = m_queue.front();
        m_queue.pop_front();
        ++m_nBusy;  // the slot passes to the head without ever being free
        head->granted = true;
        // Notified under the mutex, so the waiter cannot return and destroy its condition variable
        // during the call.
        head->wake.notify_one();
    }
}

size_t FifoSlots::slots() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nSlots;
}

void FifoSlots::setSlots(size_t slots) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Lowering the count below the busy number takes no slot back; grants resume once enough are
    // released.
    m_nSlots = slots < 1 ? 1 : slots;
    grantLocked();
}

size_t FifoSlots::waiting() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_queue.size();
}

}  // namespace devserver
