/*
 * Writes whole frames to one socket, either blocking until the kernel has taken them or, after
 * useSendQueue, through a buffer that holds what the peer has not yet taken. send and sendBytes
 * take m_sendMutex and meet in sendLocked, which picks the mode; the Locked methods expect that
 * mutex to be held. In queued mode nothing retries by itself: waiting bytes move, and the stall
 * limit is tested, only on the next send or flushQueue.
 */
#include "server/Connection.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "net/Packet.h"

namespace devserver {

unsigned long long LogId(const Connection& connection) { return static_cast<unsigned long long>(connection.id()); }

Connection::Connection(int fd, std::string peerAddress, uint64_t id)
    : m_nFd(fd), m_strPeer(std::move(peerAddress)), m_nId(id) {
    // A peer that stops reading must not hold a server thread forever.
    timeval timeout{10, 0};
    // This bounds the blocking path: a send that gets nothing out for 10 seconds fails with
    // EAGAIN, which sendLocked does not retry, so it returns false.
    setsockopt(m_nFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

// The descriptor is closed here and not in shutdown(), so its number cannot be reused while
// another owner of the connection still works with it.
Connection::~Connection() { ::close(m_nFd); }

bool Connection::send(int32_t msgId, const void* body, uint32_t size) {
    if (size > PACKET_MAX_BODY_LENGTH) {
        // The client cannot receive it and would drop its connection.
        mp::log("connection %llu: message %d of %u bytes is longer than a client can receive; not sent",
                static_cast<unsigned long long>(m_nId), msgId, size);
        return false;
    }
    _TPacket packet(msgId, body, size);
    const std::vector<uint8_t> frame = packet.ToFrame();
    // The frame is built before locking, so other senders wait only for the socket work.
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return sendLocked(frame.data(), frame.size());
}

bool Connection::sendBytes(const void* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return sendLocked(static_cast<const uint8_t*>(data), size);
}

bool Connection::sendLocked(const uint8_t* data, size_t size) {
    if (m_bQueued) return queueLocked(data, size);
    size_t sent = 0;
    while (sent < size) {
        if (m_bShutDown.load()) return false;
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE,
        // which by default ends the process.
        const ssize_t n = ::send(m_nFd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return false;
    }
    return true;
}

namespace {
// More than this waiting for one peer is no slow reader but a dead one.
constexpr size_t kMaxPendingBytes = 4 * 1024 * 1024;
}  // namespace

void Connection::useSendQueue(std::chrono::milliseconds stallLimit) {
    // A game's broadcasts are small frames sent one after another: none waits for the
    // acknowledgement of the one before.
    const int noDelay = 1;
    setsockopt(m_nFd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
    std::lock_guard<std::mutex> lock(m_sendMutex);
    m_bQueued = true;
    m_stallLimit = stallLimit;
}

void Connection::flushQueue() {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    if (m_bQueued) flushLocked();
}

bool Connection::queueLocked(const uint8_t* data, size_t size) {
    if (m_bShutDown.load()) return false;
    // The stall clock starts with the first waiting byte; otherwise an idle spell before this
    // frame would count against the peer.
    if (m_pending.empty()) m_stalledSince = std::chrono::steady_clock::now();
    if (m_pending.size() + size > kMaxPendingBytes) {
        mp::log("connection %llu from %s: %zu bytes wait for the peer; cut off", static_cast<unsigned long long>(m_nId),
                m_strPeer.c_str(), m_pending.size());
        shutdown();
        return false;
    }
    m_pending.insert(m_pending.end(), data, data + size);
    return flushLocked();
}

bool Connection::flushLocked() {
    size_t sent = 0;
    while (sent < m_pending.size()) {
        const ssize_t n = ::send(m_nFd, m_pending.data() + sent, m_pending.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A full socket buffer is not a failure: what is left stays queued for the next flush.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        m_pending.clear();
        shutdown();
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (sent > 0) m_stalledSince = now;  // the peer is reading
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(sent));
    // With a limit of 5000 ms, bytes untouched since 0 ms are kept at 5000 and cut off at 5001,
    // while a single byte taken by a flush at 4000 restarts the count.
    if (!m_pending.empty() && now - m_stalledSince > m_stallLimit) {
        mp::log("connection %llu from %s: the peer took nothing for %lld ms; cut off",
                static_cast<unsigned long long>(m_nId), m_strPeer.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(m_stallLimit).count()));
        m_pending.clear();
        shutdown();
        return false;
    }
    return true;
}

// Takes no lock, so it can be called under m_sendMutex and while another thread is blocked in a
// send; only the first call reaches the socket.
void Connection::shutdown() {
    if (m_bShutDown.exchange(true)) return;
    ::shutdown(m_nFd, SHUT_RDWR);
}

}  // namespace devserver
