#pragma once
// The stake channels (rules/ChannelTable) and the deal rates the game server reports:
// g_nChannelDealTable is filled by 20034.
#include <cstdint>

#include "rules/ChannelTable.h"

extern int32_t g_nChannelDealTable[CHANNEL_COUNT];

// The stake of a channel index; an index outside 0..7 (-1 before a channel is joined) gives
// channel 0's stake, with one log line.
int32_t ChannelStakeOf(int32_t channelIndex);

struct _TPacket;
// 20034, the deal table: int32 row count n, then n rows {int32 tier, int32 channel id, int32
// deal rate in percent}. Each row of tier 0 whose channel id is one of g_nChannelID stores its
// rate at that channel's index of g_nChannelDealTable; other rows change nothing. A body
// shorter than its count says is refused whole (one log line, the table unchanged). Returns
// whether the body was read.
bool ReadChannelDealTable(const _TPacket& packet);
