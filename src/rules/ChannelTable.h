#pragma once
// The eight stake channels, by channel index 0..7, shared by the client and the development
// server. A channel admits the money from g_llChannelTable[i] up to (not including)
// g_llChannelTable[i + 8]; INT64_MAX means no upper bound. g_nChannelID is what goes on the
// wire.
#include <cstdint>

constexpr int CHANNEL_COUNT = 8;

extern const int64_t g_llChannelTable[CHANNEL_COUNT * 2];
extern const int32_t g_nChannelStakeTable[CHANNEL_COUNT];
extern const int32_t g_nChannelID[CHANNEL_COUNT];

// The channel index of a wire channel id, or -1 when no channel has it.
int ChannelIndexOfID(int32_t channelId);

// Whether channel `index` admits `money` (false for an index outside 0..7).
bool ChannelAdmits(int index, int64_t money);
