/*
 * Fills the node's content box with one colour, kept entirely in the node's own colour and opacity
 * so that no second copy can drift from them.
 */
#include "engine/nodes/LayerColor.h"

#include "engine/render/Renderer.h"

namespace mp {

RefPtr<LayerColor> LayerColor::create() { return createNode<LayerColor>(); }

RefPtr<LayerColor> LayerColor::create(Color4B color) {
    RefPtr<LayerColor> layer = create();
    layer->setColor4B(color);
    return layer;
}

RefPtr<LayerColor> LayerColor::create(Color4B color, float width, float height) {
    RefPtr<LayerColor> layer = create(color);
    layer->setContentSize(Size(width, height));
    return layer;
}

// Starts fully transparent, so a layer made without a colour draws nothing until it is given an
// alpha.
LayerColor::LayerColor() { setColor4B(Color4B{0, 0, 0, 0}); }

void LayerColor::setColor4B(Color4B color) {
    setColor(Color3B{color.r, color.g, color.b});
    setOpacity(color.a);
}

Color4B LayerColor::getColor4B() const {
    const Color3B c = getColor();
    // Returns the node's own opacity, whereas draw() paints with drawOpacity().
    return Color4B{c.r, c.g, c.b, getOpacity()};
}

void LayerColor::draw(Renderer& renderer, const Transform& world) {
    const Size size = getContentSize();
    if (drawOpacity() == 0 || size.width <= 0 || size.height <= 0) return;
    const Color3B c = getColor();
    renderer.drawRect(Rect(0, 0, size.width, size.height), Color4B{c.r, c.g, c.b, drawOpacity()}, world);
}

}  // namespace mp
