#pragma once
// A fixed number of slots handed out strictly in the order they were asked for: a caller
// that finds no free slot joins the end of a queue, and a released slot goes straight to the
// caller at its head (only that one is woken, so a queue of hundreds costs nothing per
// release). The password hashes run in these, so a burst of log-ins is answered first come
// first served.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace devserver {

class FifoSlots {
public:
    explicit FifoSlots(size_t slots) : m_nSlots(slots < 1 ? 1 : slots) {}

    void acquire();
    void release();
    size_t slots();
    // Changes the count (at least 1) for the callers that take a slot afterwards.
    void setSlots(size_t slots);
    // Callers waiting for a slot now.
    size_t waiting();

private:
    struct Waiter {
        std::condition_variable wake;
        bool granted = false;
    };
    // Hands free slots to the head of the queue.
    void grantLocked();

    std::mutex m_mutex;
    size_t m_nSlots;
    size_t m_nBusy = 0;
    std::deque<Waiter*> m_queue;
};

// Holds one slot for its lifetime.
class FifoSlot {
public:
    explicit FifoSlot(FifoSlots& slots) : m_slots(slots) { m_slots.acquire(); }
    ~FifoSlot() { m_slots.release(); }
    FifoSlot(const FifoSlot&) = delete;
    FifoSlot& operator=(const FifoSlot&) = delete;

private:
    FifoSlots& m_slots;
};

}  // namespace devserver
