#pragma once
// Hearts regenerate one every 15 minutes up to 30. The store keeps the count and the time
// the next heart is due; a log-in catches up on the hearts that came due meanwhile.
#include <cstdint>

namespace devserver {

constexpr int32_t kHeartCap = 30;
constexpr int64_t kHeartPeriodSeconds = 900;

struct HeartState {
    int32_t hearts = 0;
    int64_t nextAt = 0;  // epoch seconds the next heart is due; 0 when full
};

// The state at `now`: every heart due by then is granted (never beyond the cap); a count
// below the cap without a due time starts its period now. At or above the cap there is no
// due time (a count above it, from a gift, is kept as it is).
HeartState CatchUpHearts(HeartState state, int64_t now);

// Seconds until the next heart of a caught-up state, 0 when full.
int32_t SecondsToNextHeart(const HeartState& state, int64_t now);

}  // namespace devserver
