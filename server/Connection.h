#pragma once
// One accepted TCP connection: its descriptor, the peer's address, and whole-frame sends
// that loop on partial writes. The connection's own thread reads; any thread may send or
// shut it down (which wakes the reader).
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace devserver {

class Connection;
// A connection's number as log lines print it ("%llu").
unsigned long long LogId(const Connection& connection);

class Connection {
public:
    Connection(int fd, std::string peerAddress, uint64_t id);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int fd() const { return m_nFd; }
    uint64_t id() const { return m_nId; }
    const std::string& peerAddress() const { return m_strPeer; }

    // Sends one message: the 16-byte header (kind bytes 0A DC CD BB, reserved 0) and the body.
    // False when the connection is shut down or the peer stopped taking bytes.
    bool send(int32_t msgId, const void* body, uint32_t size);
    template <class Record>
    bool sendRecord(int32_t msgId, const Record& record) {
        return send(msgId, &record, static_cast<uint32_t>(sizeof record));
    }
    // Sends bytes as they are (the web services).
    bool sendBytes(const void* data, size_t size);

    // From now on sends never block (a game room sends under its lock): bytes the peer has
    // not taken wait in the connection, and a peer that has taken none of them for
    // `stallLimit` is cut off.
    void useSendQueue(std::chrono::milliseconds stallLimit);
    // Sends what waits; cuts the connection off when it has waited too long.
    void flushQueue();

    // Ends the connection in both directions; the reading thread sees the end at once.
    void shutdown();
    bool isShutDown() const { return m_bShutDown.load(); }

private:
    bool sendLocked(const uint8_t* data, size_t size);
    bool queueLocked(const uint8_t* data, size_t size);
    bool flushLocked();

    int m_nFd;
    std::string m_strPeer;
    uint64_t m_nId;
    std::mutex m_sendMutex;  // frames from different threads never interleave
    std::atomic<bool> m_bShutDown{false};
    bool m_bQueued = false;
    std::chrono::milliseconds m_stallLimit{0};
    std::vector<uint8_t> m_pending;
    std::chrono::steady_clock::time_point m_stalledSince;
};

}  // namespace devserver
