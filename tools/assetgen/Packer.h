#pragma once
// A shelf packer: frames sorted by height fill rows left to right; a row ends when the
// next frame does not fit the sheet width. Good enough for placeholder art, and stable:
// the same frames always land in the same places.
#include <optional>
#include <vector>

namespace assetgen {

struct PackItem {
    int width = 0, height = 0;
};
struct PackResult {
    int width = 0, height = 0;
    std::vector<int> x, y;  // per item, in input order
};

// Picks the narrowest power-of-two width (64..maxSide) that keeps the sheet no taller
// than it is wide, with `padding` pixels between frames. nullopt when the frames do not
// fit in maxSide x maxSide.
std::optional<PackResult> packShelves(const std::vector<PackItem>& items, int padding = 2, int maxSide = 2048);

}  // namespace assetgen
