/*
 * Draws the part of a sprite that matches a percentage. The sprite is not added as a child; it
 * supplies the frame, flips and initial look, while this node does the drawing. At draw time
 * shownRect() works out a covered span for each axis, and frameQuad() gets that rectangle to build
 * the quad.
 */
#include "engine/nodes/ProgressTimer.h"

#include <algorithm>

#include "engine/nodes/FrameImage.h"
#include "engine/render/Renderer.h"
#include "engine/resources/SpriteFrame.h"

namespace mp {
namespace {

// The covered span [lo, hi] of 0..1 along one axis.
void coveredSpan(float fraction, float midpoint, float rate, float* lo, float* hi) {
    // Half the covered length: all of it when the axis does not change, else the fraction.
    const float half = ((1 - rate) + fraction * rate) / 2;
    *lo = midpoint - half;
    *hi = midpoint + half;
    // A span that overruns an edge is shifted back with its length kept. At fraction 0.25, rate 1
    // and midpoint 0, half is 0.125, so -0.125..0.125 becomes 0..0.25; midpoint 1 gives 0.75..1
    // through the next block.
    if (*lo < 0) {
        *hi -= *lo;
        *lo = 0;
    }
    if (*hi > 1) {
        *lo -= *hi - 1;
        *hi = 1;
    }
    *lo = std::max(*lo, 0.0f);
}

}  // namespace

RefPtr<ProgressTimer> ProgressTimer::create(Sprite* sprite) {
    RefPtr<ProgressTimer> timer = createNode<ProgressTimer>();
    timer->setSprite(sprite);
    return timer;
}

ProgressTimer::ProgressTimer() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

ProgressTimer::~ProgressTimer() = default;

void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    // The size is copied here, so a later change to the sprite's size needs another setSprite()
    // call.
    setContentSize(sprite ? sprite->getContentSize() : Size());
    if (sprite) {
        // Calls the Node versions directly, since this class's overrides would write the same
        // values back to the sprite.
        Node::setColor(sprite->getColor());
        Node::setOpacity(sprite->getOpacity());
    }
}

void ProgressTimer::setPercentage(float percentage) { percentage_ = std::clamp(percentage, 0.0f, 100.0f); }

void ProgressTimer::setMidpoint(Vec2 midpoint) {
    midpoint_ = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setBarChangeRate(Vec2 rate) {
    rate_ = Vec2(std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f));
}

// With the default midpoint and rate, a 200 x 20 timer at 25 % gives a rectangle at (0, 0) of 50 x
// 20.
Rect ProgressTimer::shownRect() const {
    const Size size = getContentSize();
    const float fraction = percentage_ / 100;
    float x0, x1, y0, y1;
    coveredSpan(fraction, midpoint_.x, rate_.x, &x0, &x1);
    coveredSpan(fraction, midpoint_.y, rate_.y, &y0, &y1);
    return Rect(x0 * size.width, y0 * size.height, (x1 - x0) * size.width, (y1 - y0) * size.height);
}

void ProgressTimer::setColor(Color3B color) {
    Node::setColor(color);
    if (sprite_) sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_) sprite_->setOpacity(opacity);
}

void ProgressTimer::draw(Renderer& renderer, const Transform& world) {
    if (!sprite_ || drawOpacity() == 0) return;
    SpriteFrame* frame = sprite_->getSpriteFrame();
    if (!frame || !frame->texture()) return;
    const Rect shown = shownRect();
    // At 0 % an axis with rate 1 has no length, so nothing is drawn.
    if (shown.size.width <= 0 || shown.size.height <= 0) return;
    std::optional<TextureQuad> quad =
        frameQuad(*frame, getContentSize(), sprite_->isFlippedX(), sprite_->isFlippedY(), shown);
    if (!quad) return;
    const Color3B c = getColor();
    quad->color = Color4B{c.r, c.g, c.b, drawOpacity()};
    renderer.drawQuad(*quad, world);
}

}  // namespace mp
