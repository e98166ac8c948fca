#include "app/ChannelTables.h"

#include <cstdint>

const int64_t g_llChannelTable[CHANNEL_COUNT * 2] = {
    0,         300000,  1000000,  5000000,   30000000,  100000000, 1000000000, 10000000000,
    INT64_MAX, 3000000, 30000000, 300000000, INT64_MAX, INT64_MAX, INT64_MAX,  INT64_MAX,
};
const int32_t g_nChannelStakeTable[CHANNEL_COUNT] = {1000, 3000, 10000, 50000, 100000, 500000, 1000000, 3000000};
const int32_t g_nChannelID[CHANNEL_COUNT] = {0, 2, 4, 6, 7, 9, 10, 11};
int32_t g_nChannelDealTable[CHANNEL_COUNT] = {};

int ChannelIndexOfID(int32_t channelId) {
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        if (g_nChannelID[i] == channelId) return i;
    return -1;
}
