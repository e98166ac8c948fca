/*
 * Checks that a channel-deal request names the account its connection is logged in as, then builds
 * the whole deal table as one run of int32 values and sends it in a single message.
 */
#include "server/ChannelDeal.h"

#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "rules/ChannelTable.h"

namespace devserver {

bool ServeChannelDeal(const std::shared_ptr<Connection>& connection, int64_t userId, const _TPacket& packet) {
    PacketReader reader(packet);
    int64_t ownId = 0;
    if (!reader.readInt64(ownId)) {
        mp::log("game connection %llu: channel-deal body of %u bytes is too short; connection closed",
                static_cast<unsigned long long>(connection->id()), packet.m_nBodySize);
        return false;
    }
    if (ownId != userId) {
        mp::log("game connection %llu: channel deal for user %lld refused: the connection is logged in as %lld",
                static_cast<unsigned long long>(connection->id()), static_cast<long long>(ownId),
                static_cast<long long>(userId));
        // True keeps the connection open: a foreign id costs the caller its answer, not its
        // session.
        return true;
    }
    std::vector<int32_t> body;
    // The row count goes first; with eight rows the body is 1 + 3 * 8 = 25 values, 100 bytes.
    body.push_back(CHANNEL_COUNT);
    for (int32_t channelId : g_nChannelID) {
        body.push_back(0);  // tier
        body.push_back(channelId);
        body.push_back(kChannelDealRatePercent);
    }
    return connection->send(FN_GC_BROADCAST_CHANNEL_DEAL, body.data(),
                            static_cast<uint32_t>(body.size() * sizeof(int32_t)));
}

}  // namespace devserver
