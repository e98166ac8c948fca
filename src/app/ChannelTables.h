#pragma once
// The stake channels (rules/ChannelTable) and the deal rates the game server reports:
// g_nChannelDealTable is filled by 20034.
#include <cstdint>

#include "rules/ChannelTable.h"

extern int32_t g_nChannelDealTable[CHANNEL_COUNT];
