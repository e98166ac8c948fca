#pragma once
// Where a sprite frame's pixels go when a node draws it: shared by Sprite, Scale9Sprite and
// ProgressTimer so that trimming, rotated sheet cells and flips are worked out in one place.
//
// Two spaces are involved:
// - the node's box: (0,0)-(box size) in node space, y up. The frame's original image
//   (before the sheet trimmed its transparent border) is stretched over the whole box;
// - image pixels: the frame's trimmed cell as an upright image, x right, y down from its
//   top-left corner, (0,0)-(rect width, rect height).
#include <optional>

#include "engine/base/Types.h"
#include "engine/render/Renderer.h"

namespace mp {

class SpriteFrame;

// The source rectangle (as TextureQuad::sourcePixels wants it) of a part of the frame's
// upright image, given in image pixels. Handles cells the sheet stored turned 90 degrees.
Rect frameSourceRect(const SpriteFrame& frame, const Rect& imagePart);

// The quad that draws `frame` over a box of `boxSize`, or only the part of it that lies
// inside `clip` (box space) when one is given. nullopt when nothing is left to draw.
// Flipping mirrors the image inside the box (a trimmed cell moves to the mirrored place).
std::optional<TextureQuad> frameQuad(const SpriteFrame& frame, Size boxSize, bool flipX, bool flipY,
                                     const std::optional<Rect>& clip = std::nullopt);

}  // namespace mp
