// The experience levels the result popup shows and the server rewards.
#include "rules/LevelTable.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(CalcLevel, LevelBeginsAtItsTableEntry) {
    const struct {
        int exp, level;
    } cases[] = {
        {INT_MIN, 1}, {-1, 1},    {0, 1},         {29, 1},        {30, 2},        {139, 2},
        {140, 3},     {5105, 10}, {5436331, 149}, {5436332, 150}, {INT_MAX, 150},
    };
    for (const auto& c : cases) EXPECT_EQ(calcLevel(c.exp), c.level) << c.exp;
}

TEST(CalcLevel, EveryTableEntryStartsTheNextLevel) {
    for (int level = 1; level < 150; ++level) {
        EXPECT_EQ(calcLevel(g_nLevelTable[level] - 1), level);
        EXPECT_EQ(calcLevel(g_nLevelTable[level]), level + 1);
    }
}

TEST(CalcExpPer, ProgressWithinTheLevel) {
    const struct {
        int level, exp;
        float expected;
    } cases[] = {
        {150, 0, 1.0f},  {150, 99999999, 1.0f}, {0, 100, 0.0f},
        {-3, 100, 0.0f}, {1, 0, 0.0f},          {1, 15, 0.5f},
        {2, 30, 0.0f},   {2, 85, 0.5f},         {149, 5436331, (5436331.0f - 5345686.0f) / (5436332.0f - 5345686.0f)},
        {2, 10, 0.0f},   // experience below the level clamps to an empty bar
        {2, 500, 1.0f},  // above it to a full one
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(calcExpPer(c.level, c.exp), c.expected) << c.level << " / " << c.exp;
    EXPECT_FLOAT_EQ(calcExpPer(85), 0.5f);
    EXPECT_FLOAT_EQ(calcExpPer(5436332), 1.0f);
}

}  // namespace
