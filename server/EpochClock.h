#pragma once
// The server's clock in epoch seconds; the tests inject their own.
#include <cstdint>
#include <ctime>
#include <functional>

namespace devserver {

using EpochClock = std::function<int64_t()>;

inline EpochClock WallClock() {
    return [] { return static_cast<int64_t>(std::time(nullptr)); };
}

// `clock`, or the wall clock when it is empty.
inline EpochClock OrWallClock(EpochClock clock) { return clock ? std::move(clock) : WallClock(); }

}  // namespace devserver
