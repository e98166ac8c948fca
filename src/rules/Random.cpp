#include "rules/Random.h"

namespace {
constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kIncrement = 0xB;
constexpr uint64_t kMask48 = (1ULL << 48) - 1;
}  // namespace

void CDrand48::srand48(int64_t seed) {
    // The high 32 bits of the state are the low 32 bits of the seed; the low 16 are 0x330E.
    m_state = ((static_cast<uint64_t>(seed) & 0xFFFFFFFFULL) << 16) | 0x330EULL;
}

int32_t CDrand48::lrand48() {
    m_state = (kMultiplier * m_state + kIncrement) & kMask48;
    return static_cast<int32_t>(m_state >> 17);
}
