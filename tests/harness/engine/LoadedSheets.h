#pragma once
// Sheets put in the frame cache for one test and taken out at its end, so that every part
// made from their frames has its real size and place.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/resources/SpriteFrameCache.h"

namespace harness {

class LoadedSheets {
public:
    LoadedSheets(std::initializer_list<const char*> sheets) : sheets_(sheets.begin(), sheets.end()) {
        for (const std::string& sheet : sheets_)
            EXPECT_TRUE(mp::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet)) << sheet;
    }
    ~LoadedSheets() {
        for (const std::string& sheet : sheets_) mp::SpriteFrameCache::instance().removeSpriteFramesFromFile(sheet);
    }
    LoadedSheets(const LoadedSheets&) = delete;
    LoadedSheets& operator=(const LoadedSheets&) = delete;

private:
    std::vector<std::string> sheets_;
};

}  // namespace harness
