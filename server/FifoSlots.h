#pragma once
// A fixed number of slots handed out strictly in the order they were asked for: each caller
// draws a ticket and waits until its ticket is being served and a slot is free. The password
// hashes run in these, so a burst of log-ins is answered first come first served.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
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
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_nSlots;
    size_t m_nBusy = 0;
    uint64_t m_nNextTicket = 0;
    uint64_t m_nServing = 0;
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
