/*
 * Computes regenerated hearts purely from the stored state and a time passed in, without reading a
 * clock or the store.
 */
#include "server/HeartClock.h"

#include <algorithm>

namespace devserver {

HeartState CatchUpHearts(HeartState state, int64_t now) {
    if (state.hearts >= kHeartCap) {
        state.nextAt = 0;
        return state;
    }
    if (state.hearts < 0) state.hearts = 0;
    if (state.nextAt <= 0) {
        state.nextAt = now + kHeartPeriodSeconds;
        return state;
    }
    if (now >= state.nextAt) {
        // The +1 counts the heart due at nextAt itself: with 5 hearts, nextAt 1000 and now 2000,
        // due is 2, giving 7 hearts and nextAt 2800.
        const int64_t due = (now - state.nextAt) / kHeartPeriodSeconds + 1;
        const int64_t missing = kHeartCap - state.hearts;
        const int64_t granted = std::min(due, missing);
        state.hearts += static_cast<int32_t>(granted);
        state.nextAt = state.hearts >= kHeartCap ? 0 : state.nextAt + granted * kHeartPeriodSeconds;
    }
    return state;
}

int32_t SecondsToNextHeart(const HeartState& state, int64_t now) {
    if (state.hearts >= kHeartCap || state.nextAt <= now) return 0;
    return static_cast<int32_t>(state.nextAt - now);
}

}  // namespace devserver
