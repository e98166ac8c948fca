#include "server/FrameServe.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"
#include "net/FrameCutter.h"

namespace devserver {

void ServeFrames(Connection& connection, const char* serverName, std::chrono::milliseconds idleTimeout,
                 const FrameHandler& handle, size_t maxBody) {
    const auto id = static_cast<unsigned long long>(connection.id());
    FrameCutter cutter(PACKET_HEADER_SIZE + maxBody + 1);
    for (;;) {
        pollfd fd{connection.fd(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(idleTimeout.count()));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready == 0) {
            mp::log("%s connection %llu from %s: nothing received for %lld s; closed", serverName, id,
                    connection.peerAddress().c_str(),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(idleTimeout).count()));
            return;
        }
        const ssize_t received = ::recv(connection.fd(), cutter.writePtr(), cutter.writable(), 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return;  // closed by the peer, shut down, or failed
        bool handlerEnded = false;
        const FrameCutter::Result result =
            cutter.commit(static_cast<size_t>(received), [&](const char* frame, size_t length) {
                std::unique_ptr<_TPacket> packet = _TPacket::FromFrame(frame, length);
                if (packet && handle(*packet)) return true;
                handlerEnded = true;
                return false;
            });
        if (result == FrameCutter::Result::TooLong) {
            mp::log("%s connection %llu from %s: a header announces a body beyond %zu bytes; closed", serverName, id,
                    connection.peerAddress().c_str(), maxBody);
            return;
        }
        if (handlerEnded || connection.isShutDown()) return;
    }
}

}  // namespace devserver
