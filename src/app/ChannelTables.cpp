#include "app/ChannelTables.h"

int32_t g_nChannelDealTable[CHANNEL_COUNT] = {};
