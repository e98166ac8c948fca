#pragma once
// The read loop of a game or social connection: bytes are cut into frames with the client's
// own framing (FrameCutter) and each frame is handed to the handler. The connection ends
// when the peer closes it, when it is shut down, when nothing arrives for `idleTimeout`,
// when a header announces a body longer than `maxBody`, or when the handler asks for it
// (a body too short for its message). Nothing a client sends ends more than its own
// connection.
#include <chrono>
#include <cstddef>
#include <functional>

#include "net/Packet.h"
#include "server/Connection.h"

namespace devserver {

// Returns false to end the connection.
using FrameHandler = std::function<bool(const _TPacket& packet)>;

// A request body is never near this; a header announcing more ends the connection.
constexpr size_t kMaxRequestBody = 64 * 1024;

void ServeFrames(Connection& connection, const char* serverName, std::chrono::milliseconds idleTimeout,
                 const FrameHandler& handle, size_t maxBody = kMaxRequestBody);

}  // namespace devserver
