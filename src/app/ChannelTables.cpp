/*
 * Looks up channel stakes and takes the deal rates out of a received packet. Rates are stored only
 * after the whole list has been read, so a refused packet changes nothing.
 */
#include "app/ChannelTables.h"

#include <vector>

#include "engine/base/Log.h"
#include "net/PacketReader.h"

int32_t g_nChannelDealTable[CHANNEL_COUNT] = {};

int32_t ChannelStakeOf(int32_t channelIndex) {
    if (channelIndex >= 0 && channelIndex < CHANNEL_COUNT) return g_nChannelStakeTable[channelIndex];
    mp::log("channel index %d is not a channel; channel 0's stake is used", static_cast<int>(channelIndex));
    return g_nChannelStakeTable[0];
}

bool ReadChannelDealTable(const _TPacket& packet) {
    struct DealRow {
        int32_t tier;
        int32_t channelId;
        int32_t rate;
    };
    static_assert(sizeof(DealRow) == 12, "a deal-table row is 12 bytes");
    PacketReader reader(packet);
    std::vector<DealRow> rows;
    if (!reader.readList(rows)) return false;
    for (const DealRow& row : rows) {
        if (row.tier != 0) continue;
        const int index = ChannelIndexOfID(row.channelId);
        // An id that belongs to no channel gives a negative index, which must not reach the array.
        if (index >= 0) g_nChannelDealTable[index] = row.rate;
    }
    return true;
}
