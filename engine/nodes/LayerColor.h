#pragma once
// A layer filled with one colour: dimming covers behind popups, panels, title bars.
//
// The colour's alpha is the node's opacity (so FadeTo / FadeIn / FadeOut animate it) and
// its red, green and blue are the node's colour. Without a size the layer covers the
// window (its size in points when created), like every layer; a size given, or set later
// with setContentSize, is in the parent's units.
#include "engine/core/Layer.h"

namespace mp {

class LayerColor : public Layer {
public:
    static RefPtr<LayerColor> create();  // transparent black, window size
    static RefPtr<LayerColor> create(Color4B color);
    static RefPtr<LayerColor> create(Color4B color, float width, float height);
    static RefPtr<LayerColor> create(Color4B color, Size size) { return create(color, size.width, size.height); }

    LayerColor();

    void setColor4B(Color4B color);
    Color4B getColor4B() const;

    void draw(Renderer& renderer, const Transform& world) override;
};

}  // namespace mp
