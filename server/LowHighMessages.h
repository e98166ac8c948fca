#pragma once
// The game connection's high-low requests: 10037 -> 20037, 10040 -> 20040, 10039 -> 20039 and
// 10038 -> 20038. A body shorter than its record, or whose own id is not the connection's
// account, is refused with one log line and no answer (the client gives up after 5 s).
#include <cstdint>

#include "net/Packet.h"
#include "server/Connection.h"
#include "server/LowHighService.h"

namespace devserver {

bool IsLowHighRequest(int32_t msgId);

// Serves one request of a logged-in connection; false when the answer could not be sent.
bool ServeLowHighRequest(LowHighService& service, Connection& connection, int64_t sessionUserId,
                         const _TPacket& packet);

}  // namespace devserver
