#include "engine/nodes/FrameImage.h"

#include <algorithm>

#include "engine/resources/SpriteFrame.h"

namespace mp {

Rect frameSourceRect(const SpriteFrame& frame, const Rect& part) {
    const Rect cell = frame.rect();
    if (!frame.rotated())
        return Rect(cell.minX() + part.minX(), cell.minY() + part.minY(), part.size.width, part.size.height);
    // The sheet stores the cell turned 90 degrees clockwise: an upright image point (x, y)
    // sits at (cellHeight - y, x) in the stored block, whose width is the cell's height.
    const float storedX = cell.size.height - part.maxY();
    const float storedY = part.minX();
    return Rect(cell.minX() + storedX, cell.minY() + storedY, part.size.width, part.size.height);
}

std::optional<TextureQuad> frameQuad(const SpriteFrame& frame, Size boxSize, bool flipX, bool flipY,
                                     const std::optional<Rect>& clip) {
    const Rect cell = frame.rect();
    const float cellW = cell.size.width, cellH = cell.size.height;
    if (cellW <= 0 || cellH <= 0 || boxSize.width <= 0 || boxSize.height <= 0) return std::nullopt;
    Size original = frame.originalSize();
    if (original.width <= 0 || original.height <= 0) original = cell.size;

    // The trimmed cell inside the original image (offset: centre to centre, y up), then
    // stretched from the original size to the box.
    const float sx = boxSize.width / original.width, sy = boxSize.height / original.height;
    Rect dest((((original.width - cellW) / 2) + frame.offset().x) * sx,
              (((original.height - cellH) / 2) + frame.offset().y) * sy, cellW * sx, cellH * sy);
    if (flipX) dest.origin.x = boxSize.width - dest.maxX();
    if (flipY) dest.origin.y = boxSize.height - dest.maxY();

    Rect shown = dest;
    if (clip) {
        const float x0 = std::max(dest.minX(), clip->minX()), x1 = std::min(dest.maxX(), clip->maxX());
        const float y0 = std::max(dest.minY(), clip->minY()), y1 = std::min(dest.maxY(), clip->maxY());
        if (x1 <= x0 || y1 <= y0) return std::nullopt;
        shown = Rect(x0, y0, x1 - x0, y1 - y0);
    }

    // The shown part as fractions of the destination (u from the left, v from the bottom),
    // then as fractions of the upright image (x from the left, y from the top).
    const float u0 = (shown.minX() - dest.minX()) / dest.size.width,
                u1 = (shown.maxX() - dest.minX()) / dest.size.width;
    const float v0 = (shown.minY() - dest.minY()) / dest.size.height,
                v1 = (shown.maxY() - dest.minY()) / dest.size.height;
    const float fx0 = flipX ? 1 - u1 : u0, fx1 = flipX ? 1 - u0 : u1;
    const float fy0 = flipY ? v0 : 1 - v1, fy1 = flipY ? v1 : 1 - v0;
    const Rect imagePart(fx0 * cellW, fy0 * cellH, (fx1 - fx0) * cellW, (fy1 - fy0) * cellH);

    TextureQuad quad;
    quad.texture = frame.texture();
    quad.sourcePixels = frameSourceRect(frame, imagePart);
    quad.rotated = frame.rotated();
    quad.destination = shown;
    quad.flipX = flipX;
    quad.flipY = flipY;
    return quad;
}

}  // namespace mp
