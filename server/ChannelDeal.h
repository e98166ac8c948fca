#pragma once
// The deal table a table asks for when it is entered (10034 {own id} -> 20034): eight rows
// {tier 0, channel id, deal rate 5 %}, one for every channel id of the channel table.
#include <cstdint>
#include <memory>

#include "net/Packet.h"
#include "server/Connection.h"

namespace devserver {

constexpr int32_t kChannelDealRatePercent = 5;

// Answers 10034 of logged-in user `userId`. An own id that is not the connection's account
// is refused with a log line and no answer; a body too short for the id ends the connection
// (false), as for every request.
bool ServeChannelDeal(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet);

}  // namespace devserver
