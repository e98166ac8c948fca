#pragma once
// Shared rule for "has this much time passed": frame times are summed in double precision
// and a duration counts as reached when the sum is within kTimeEpsilon of it, so that
// 180 frames of 1/60 s reach exactly 3 s despite rounding.
namespace mp {

constexpr double kTimeEpsilon = 1e-6;

constexpr bool timeReached(double elapsed, double duration) { return elapsed + kTimeEpsilon >= duration; }

}  // namespace mp
