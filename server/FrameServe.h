#pragma once
// The read loop of a game or social connection: bytes are cut into frames with the client's
// own framing (FrameCutter) and each frame is handed to the handler. The connection ends
// when the peer closes it, when it is shut down, when nothing arrives for the idle time-out,
// when it has not logged in within the log-in time-out of its opening (frames before the
// log-in, heartbeats too, do not extend it), when a header announces a body longer than
// `maxBody`, or when the handler asks for it (a body too short for its message). Nothing a
// client sends ends more than its own connection.
#include <chrono>
#include <cstddef>
#include <functional>

#include "net/Packet.h"
#include "server/Connection.h"

namespace devserver {

// Returns false to end the connection.
using FrameHandler = std::function<bool(const _TPacket& packet)>;

struct FrameTimeouts {
    std::chrono::milliseconds idle{std::chrono::seconds(60)};
    std::chrono::milliseconds login{std::chrono::seconds(10)};
    // Whether the connection has logged in yet (asked on the reading thread after each frame).
    std::function<bool()> loggedIn;
};

// A request body is never near this; a header announcing more ends the connection.
constexpr size_t kMaxRequestBody = 64 * 1024;

void ServeFrames(Connection& connection, const char* serverName, const FrameTimeouts& timeouts,
                 const FrameHandler& handle, size_t maxBody = kMaxRequestBody);

}  // namespace devserver
