#pragma once
// A named region of a texture: a sprite-sheet cell or a whole image.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/resources/Texture.h"

namespace mp {

class SpriteFrame : public Ref {
public:
    // rectInPixels: the cell in the texture (x, y from the top-left; for a rotated cell the
    // size is the unrotated one, so the texture holds it as height x width).
    // offset: how far the trimmed cell's centre sits from the centre of the original image.
    // originalSize: the image's size before trimming.
    static RefPtr<SpriteFrame> create(Texture* texture, Rect rectInPixels, bool rotated, Vec2 offset,
                                      Size originalSize);
    // The whole texture as one frame.
    static RefPtr<SpriteFrame> create(Texture* texture);

    Texture* texture() const { return texture_.get(); }
    Rect rect() const { return rect_; }
    bool rotated() const { return rotated_; }
    Vec2 offset() const { return offset_; }
    Size originalSize() const { return originalSize_; }

private:
    SpriteFrame(Texture* texture, Rect rect, bool rotated, Vec2 offset, Size originalSize);

    RefPtr<Texture> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace mp
