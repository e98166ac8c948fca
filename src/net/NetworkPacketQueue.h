#pragma once
// Received messages on their way from the receive threads to the main thread: each entry
// is one message with the socket it came from, in arrival order across both sockets.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

#include "net/Packet.h"

class CClientSocket;

class CLock {
public:
    void Lock() { m_mutex.lock(); }
    void Unlock() { m_mutex.unlock(); }
    std::mutex& Native() { return m_mutex; }

private:
    std::mutex m_mutex;
};

// Holds a CLock for its scope.
class CLockClient {
public:
    explicit CLockClient(CLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CLockClient() { m_lock.Unlock(); }
    CLockClient(const CLockClient&) = delete;
    CLockClient& operator=(const CLockClient&) = delete;

private:
    CLock& m_lock;
};

// One received message; owns its record (and so its body).
class C_NetworkPacket {
public:
    C_NetworkPacket(CClientSocket* socket, std::unique_ptr<_TPacket> packet)
        : m_pSocket(socket), m_pPacket(std::move(packet)) {}

    _TPacket* GetPacket() const { return m_pPacket.get(); }
    CClientSocket* GetSocket() const { return m_pSocket; }

private:
    CClientSocket* m_pSocket;
    std::unique_ptr<_TPacket> m_pPacket;
};

class C_NetworkPacket_Queue {
public:
    // Receive thread: copies one complete frame into a new record (header fields as they
    // came, body into a new array) and appends it. The copy is made before the lock is
    // taken. A frame whose length does not match its header is dropped with a log line.
    void PushBack(CClientSocket* socket, const char* frame, unsigned int frameLength);
    // Main thread: removes and returns the oldest entry, or null when there is none.
    std::unique_ptr<C_NetworkPacket> Pop();

    size_t Size();
    void Clear();
    // Waits until an entry is queued or `timeout` passed; true when one is queued. For
    // tests and measurements: the frame step never waits.
    bool WaitNotEmpty(std::chrono::milliseconds timeout);

private:
    CLock m_lock;
    std::condition_variable m_condPushed;
    std::deque<std::unique_ptr<C_NetworkPacket>> m_list;
};
