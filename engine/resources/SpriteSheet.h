#pragma once
// What a property-list sprite sheet says, before any texture is loaded. Safe on any thread.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Types.h"

namespace mp {

struct SpriteSheetFrame {
    std::string name;
    Rect rect;  // in the texture, pixels from the top-left; unrotated size
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

struct SpriteSheet {
    int format = 0;
    std::string textureFileName;  // as the metadata names it ("" when it does not)
    Size textureSize;             // from the metadata, when given
    std::vector<SpriteSheetFrame> frames;
};

// Reads formats 0 to 3. A frame with a missing or malformed member fails the whole sheet:
// a sheet that half loads would show the wrong art without a word.
std::optional<SpriteSheet> parseSpriteSheet(std::string_view plistXml, std::string* error = nullptr);

}  // namespace mp
