#include "server/Connection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/base/Log.h"
#include "net/Packet.h"

namespace devserver {

Connection::Connection(int fd, std::string peerAddress, uint64_t id)
    : m_nFd(fd), m_strPeer(std::move(peerAddress)), m_nId(id) {
    // A peer that stops reading must not hold a server thread forever.
    timeval timeout{10, 0};
    setsockopt(m_nFd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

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
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return sendLocked(frame.data(), frame.size());
}

bool Connection::sendBytes(const void* data, size_t size) {
    std::lock_guard<std::mutex> lock(m_sendMutex);
    return sendLocked(static_cast<const uint8_t*>(data), size);
}

bool Connection::sendLocked(const uint8_t* data, size_t size) {
    size_t sent = 0;
    while (sent < size) {
        if (m_bShutDown.load()) return false;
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

void Connection::shutdown() {
    if (m_bShutDown.exchange(true)) return;
    ::shutdown(m_nFd, SHUT_RDWR);
}

}  // namespace devserver
