/*
 * Creates sprite frames, which hold a reference to their texture along with the cell's geometry,
 * and stores the values unchecked.
 */
#include "engine/resources/SpriteFrame.h"

namespace mp {

SpriteFrame::SpriteFrame(Texture* texture, Rect rect, bool rotated, Vec2 offset, Size originalSize)
    : texture_(texture), rect_(rect), rotated_(rotated), offset_(offset), originalSize_(originalSize) {}

RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture, Rect rectInPixels, bool rotated, Vec2 offset,
                                        Size originalSize) {
    return RefPtr<SpriteFrame>::adopt(new SpriteFrame(texture, rectInPixels, rotated, offset, originalSize));
}

// A null texture is accepted and gives a frame of the default size without a texture.
RefPtr<SpriteFrame> SpriteFrame::create(Texture* texture) {
    Size size = texture ? texture->contentSize() : Size();
    return create(texture, Rect(0, 0, size.width, size.height), false, Vec2(), size);
}

}  // namespace mp
