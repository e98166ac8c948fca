#include "rules/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The C library's lrand48 is the reference: our generator must give the same
// sequence for the same seed, on every platform.
TEST(Drand48, MatchesTheCLibrarySequenceForSeveralSeeds) {
    for (long seed : {0L, 1L, 42L, 1766500000L, -7L, 0x7FFFFFFFL}) {
        ::srand48(seed);
        CDrand48 ours(seed);
        for (int i = 0; i < 1000; ++i) {
            const long expected = ::lrand48();
            ASSERT_EQ(ours.lrand48(), expected) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(Drand48, ReseedingRestartsTheSequence) {
    CDrand48 random(5);
    const int32_t first = random.lrand48();
    random.lrand48();
    random.srand48(5);
    EXPECT_EQ(random.lrand48(), first);
}

}  // namespace
