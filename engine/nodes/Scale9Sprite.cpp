/*
 * Stretches an image to any box size while its borders keep their pixel size. Each axis is cut
 * into three bands by cutAxis(), and draw() combines columns and rows into at most nine quads. The
 * inner sprite is never a child; it only supplies the frame and the starting size. Cuts are worked
 * out on each draw, so changes of frame or content size need no extra step.
 */
#include "engine/nodes/Scale9Sprite.h"

#include <algorithm>

#include "engine/nodes/FrameImage.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrame.h"

namespace mp {
namespace {

// One axis of the nine slices: the three bands in image pixels and on screen.
struct Bands {
    // Bands run from left to right for columns and from top to bottom for rows; image lengths are
    // source pixels, screen lengths are node units.
    float image[3];
    float screen[3];
};

// first: the near border in image pixels (left, or top), middle: the centre's size.
Bands cutAxis(float imageLength, float first, float middle, float boxLength) {
    // Clamping in this order keeps all three bands non-negative and their sum equal to
    // imageLength.
    first = std::clamp(first, 0.0f, imageLength);
    middle = std::clamp(middle, 0.0f, imageLength - first);
    const float last = imageLength - first - middle;
    Bands b{{first, middle, last}, {first, 0, last}};
    const float borders = first + last;
    if (boxLength >= borders) {
        // The middle takes up the slack: borders of 10 and 10 in a box of 100 leave it 80.
        b.screen[1] = boxLength - borders;
    } else if (borders > 0) {
        // When the borders alone do not fit, they shrink in proportion and the middle stays at 0:
        // borders of 10 and 10 in a box of 10 become 5 and 5.
        const float shrink = boxLength / borders;
        b.screen[0] = first * shrink;
        b.screen[2] = last * shrink;
    }
    return b;
}

}  // namespace

RefPtr<Scale9Sprite> Scale9Sprite::create(const std::string& frameOrFile, const Rect& capInsets) {
    RefPtr<Scale9Sprite> box = createNode<Scale9Sprite>();
    box->image_ = Sprite::create(frameOrFile);
    box->insets_ = capInsets;
    box->setContentSize(box->image_->getContentSize());
    return box;
}

RefPtr<Scale9Sprite> Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    RefPtr<Scale9Sprite> box = createNode<Scale9Sprite>();
    box->image_ = Sprite::createWithSpriteFrame(frame);
    box->insets_ = capInsets;
    box->setContentSize(box->image_->getContentSize());
    return box;
}

// Starts with an empty sprite so that draw() can use image_ without a null check.
Scale9Sprite::Scale9Sprite() : image_(Sprite::create()) { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Scale9Sprite::~Scale9Sprite() = default;

void Scale9Sprite::draw(Renderer& renderer, const Transform& world) {
    SpriteFrame* frame = image_->getSpriteFrame();
    const Size box = getContentSize();
    if (!frame || !frame->texture() || drawOpacity() == 0 || box.width <= 0 || box.height <= 0) return;
    const Size cell = frame->rect().size;
    // Insets that were not given, or that do not fit this image (a placeholder standing in
    // for the real art), cut the image in thirds along that axis.
    Rect insets = insets_;
    // A rectangle lacking either dimension counts as not given at all, so both axes fall through
    // to thirds; a 30-pixel width is then cut 10, 10, 10.
    if (insets.size.width <= 0 || insets.size.height <= 0) insets = Rect();
    if (insets.size.width <= 0 || insets.minX() < 0 || insets.maxX() > cell.width) {
        insets.origin.x = cell.width / 3;
        insets.size.width = cell.width / 3;
    }
    if (insets.size.height <= 0 || insets.minY() < 0 || insets.maxY() > cell.height) {
        insets.origin.y = cell.height / 3;
        insets.size.height = cell.height / 3;
    }
    const Bands cols = cutAxis(cell.width, insets.minX(), insets.size.width, box.width);
    const Bands rows = cutAxis(cell.height, insets.minY(), insets.size.height, box.height);  // top first

    const Color3B c = getColor();
    TextureQuad quad;
    quad.texture = frame->texture();
    quad.rotated = frame->rotated();
    quad.color = Color4B{c.r, c.g, c.b, drawOpacity()};

    // Image rows count down from the top while screen y counts up from the bottom. In a box 50
    // high with rows of 10, 30 and 10, the quads start at y = 40, 10 and 0.
    float imageY = 0, screenTop = box.height;
    for (int row = 0; row < 3; ++row) {
        float imageX = 0, screenX = 0;
        for (int col = 0; col < 3; ++col) {
            const float w = cols.screen[col], h = rows.screen[row];
            // Empty bands draw nothing, yet the offsets below still advance so that later bands
            // stay in place.
            if (w > 0 && h > 0 && cols.image[col] > 0 && rows.image[row] > 0) {
                quad.sourcePixels = frameSourceRect(*frame, Rect(imageX, imageY, cols.image[col], rows.image[row]));
                quad.destination = Rect(screenX, screenTop - h, w, h);
                renderer.drawQuad(quad, world);
            }
            imageX += cols.image[col];
            screenX += w;
        }
        imageY += rows.image[row];
        screenTop -= rows.screen[row];
    }
}

}  // namespace mp
