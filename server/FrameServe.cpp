/*
 * Runs one connection's reading thread until something ends it: wait for input, receive into the
 * cutter, hand each complete frame to the handler, then start over. The wait is the idle time-out,
 * shortened before log-in to what is left until a deadline fixed at entry. Each way out is a plain
 * return; the cases a time-out or an oversized header causes are logged first.
 */
#include "server/FrameServe.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"
#include "net/FrameCutter.h"

namespace devserver {

namespace {

long long Seconds(std::chrono::milliseconds duration) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
}

}  // namespace

void ServeFrames(Connection& connection, const char* serverName, const FrameTimeouts& timeouts,
                 const FrameHandler& handle, size_t maxBody) {
    using Clock = std::chrono::steady_clock;
    const auto id = static_cast<unsigned long long>(connection.id());
    const Clock::time_point loginDeadline = Clock::now() + timeouts.login;
    FrameCutter cutter(PACKET_HEADER_SIZE + maxBody + 1);
    for (;;) {
        // Without a loggedIn callback the connection counts as logged in, so only the idle
        // time-out applies.
        const bool loggedIn = !timeouts.loggedIn || timeouts.loggedIn();
        std::chrono::milliseconds wait = timeouts.idle;
        if (!loggedIn) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of counting as expired early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(loginDeadline - Clock::now());
            if (left.count() <= 0) {
                mp::log("%s connection %llu from %s: no log-in within %lld s; closed", serverName, id,
                        connection.peerAddress().c_str(), Seconds(timeouts.login));
                return;
            }
            wait = std::min(wait, left);
        }
        pollfd fd{connection.fd(), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
        if (ready < 0) {
            // A signal only interrupts the wait; the next pass computes the log-in time left
            // afresh.
            if (errno == EINTR) continue;
            return;
        }
        if (ready == 0) {
            // Only the log-in deadline can make the wait shorter than idle. With 10 s for log-in
            // and 60 s idle, a silent client wakes here after about 10 s and is closed at the top
            // of the loop.
            if (wait < timeouts.idle) continue;  // the log-in deadline came first: checked above
            mp::log("%s connection %llu from %s: nothing received for %lld s; closed", serverName, id,
                    connection.peerAddress().c_str(), Seconds(timeouts.idle));
            return;
        }
        const ssize_t received = ::recv(connection.fd(), cutter.writePtr(), cutter.writable(), 0);
        if (received < 0 && errno == EINTR) continue;
        if (received <= 0) return;  // closed by the peer, shut down, or failed
        bool handlerEnded = false;
        const FrameCutter::Result result =
            cutter.commit(static_cast<size_t>(received), [&](const char* frame, size_t length) {
                // A frame that yields no packet ends the connection just as a refusing handler
                // does.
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
