/*
 * Holds each channel's money bounds, stake and wire id in parallel tables and answers lookups on
 * them; the money ranges overlap, so 2500000 is admitted by channels 0, 1 and 2.
 */
#include "rules/ChannelTable.h"

const int64_t g_llChannelTable[CHANNEL_COUNT * 2] = {
    0,         300000,  1000000,  5000000,   30000000,  100000000, 1000000000, 10000000000,
    INT64_MAX, 3000000, 30000000, 300000000, INT64_MAX, INT64_MAX, INT64_MAX,  INT64_MAX,
};
const int32_t g_nChannelStakeTable[CHANNEL_COUNT] = {1000, 3000, 10000, 50000, 100000, 500000, 1000000, 3000000};
// The ids have gaps, so an id cannot serve as an index: id 6 is index 3.
const int32_t g_nChannelID[CHANNEL_COUNT] = {0, 2, 4, 6, 7, 9, 10, 11};

int ChannelIndexOfID(int32_t channelId) {
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        if (g_nChannelID[i] == channelId) return i;
    return -1;
}

bool ChannelAdmits(int index, int64_t money) {
    if (index < 0 || index >= CHANNEL_COUNT) return false;
    const int64_t upper = g_llChannelTable[index + CHANNEL_COUNT];
    // An upper entry of 0 would mean "no bound" as well; none of the channels has one.
    return money >= g_llChannelTable[index] && (money < upper || upper == 0);
}
