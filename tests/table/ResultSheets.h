#pragma once
// The sheets of the result popup's pictures, which the table's loading screen loads in the
// client: with them the popup's parts have their real sizes and places in a test.
#include <gtest/gtest.h>

#include "engine/resources/SpriteFrameCache.h"

namespace tabletest {

inline constexpr const char* kResultSheets[] = {
    "InGame_Result.plist",           "InGame_Roulette.plist",           "Ani/TimerAni.plist",
    "InGame/Result/ResultAni.plist", "InGame/Result/Result_Ani2.plist", "Rank.plist"};

inline void loadResultSheets() {
    for (const char* sheet : kResultSheets)
        ASSERT_TRUE(mp::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet)) << sheet;
}

inline void unloadResultSheets() {
    for (const char* sheet : kResultSheets) mp::SpriteFrameCache::instance().removeSpriteFramesFromFile(sheet);
}

}  // namespace tabletest
