#pragma once
// A stake channel as a room's game plays it: the wire id, the lowest money it admits, the
// stake per point (the shared channel table of src/rules) and the dealer's rate, which the
// server announces in 20034.
#include <cstdint>

#include "server/ChannelDeal.h"

namespace devserver {

struct GameChannel {
    int32_t id = 0;
    int64_t minMoney = 0;
    int64_t stake = 1000;
    int32_t feePercent = kChannelDealRatePercent;
};

}  // namespace devserver
