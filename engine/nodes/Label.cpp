/*
 * Keeps a label's line layout and content size in step with its text, font, wrap width and
 * outline, and hands the finished layout to the renderer. Setters that affect measurement store
 * their value and call relayout(), which rebuilds layout_ and then derives the content size from
 * it. Alignment is read only in draw(), so changing it needs no new layout. The factories fill the
 * fields directly and lay out once at the end.
 */
#include "engine/nodes/Label.h"

#include "engine/render/Renderer.h"

namespace mp {

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   Size dimensions, TextHAlign hAlign, TextVAlign vAlign) {
    RefPtr<Label> label = createNode<Label>();
    label->font_ = FontSpec{fontFile, fontSize};
    label->text_ = text;
    label->dimensions_ = dimensions;
    label->hAlign_ = hAlign;
    label->vAlign_ = vAlign;
    label->relayout();
    return label;
}

RefPtr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlign hAlign,
                                      float maxLineWidth) {
    RefPtr<Label> label = createNode<Label>();
    label->font_ = FontSpec{fntFile, 0};
    label->text_ = text;
    label->hAlign_ = hAlign;
    label->maxLineWidth_ = maxLineWidth;
    label->relayout();
    return label;
}

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setFont(const FontSpec& font) {
    font_ = font;
    relayout();
}

bool Label::isBitmapFont() const {
    const std::string& f = font_.file;
    // The size check keeps the offset from wrapping below zero and rejects a bare ".fnt". The
    // match is case-sensitive.
    return f.size() > 4 && f.compare(f.size() - 4, 4, ".fnt") == 0;
}

void Label::setDimensions(float width, float height) {
    dimensions_ = Size(width, height);
    relayout();
}

void Label::setMaxLineWidth(float width) {
    maxLineWidth_ = width;
    relayout();
}

void Label::enableOutline(Color4B color, float width) {
    outlineColor_ = color;
    outlineWidth_ = width > 0 ? width : 0;
    relayout();
}

void Label::disableOutline() {
    outlineWidth_ = 0;
    relayout();
}

void Label::relayout() {
    const bool boxed = dimensions_.width > 0;
    // A box width takes precedence over maxLineWidth_, which keeps its value and applies again
    // once the box is removed.
    layout_ = layoutText(font_, text_, boxed ? dimensions_.width : maxLineWidth_);
    if (boxed) {
        setContentSize(Size(dimensions_.width, dimensions_.height > 0 ? dimensions_.height : layout_.size.height));
    } else if (layout_.lines.empty()) {
        setContentSize(Size());
    } else {
        // The outline adds to both sides: 100 x 20 text with an outline of 2 gives a 104 x 24
        // label.
        const float pad = 2 * outlineWidth_;
        setContentSize(Size(layout_.size.width + pad, layout_.size.height + pad));
    }
}

void Label::draw(Renderer& renderer, const Transform& world) {
    if (layout_.lines.empty() || drawOpacity() == 0) return;
    const Size size = getContentSize();
    const bool boxed = dimensions_.width > 0;
    // Takes back the padding relayout() added, so the text box matches the measured text; a boxed
    // label was never padded.
    const float inset = boxed ? 0 : outlineWidth_;
    const Color3B c = getColor();
    TextRun run;
    run.font = &font_;
    run.layout = &layout_;
    run.box = Rect(inset, inset, size.width - 2 * inset, size.height - 2 * inset);
    run.hAlign = hAlign_;
    run.vAlign = vAlign_;
    run.color = Color4B{c.r, c.g, c.b, drawOpacity()};
    run.outlineSize = outlineWidth_;
    run.outlineColor = outlineColor_;
    // Scales the outline's alpha by the node's opacity, rounding to nearest: 200 at opacity 128
    // gives (25600 + 127) / 255 = 100.
    run.outlineColor.a = static_cast<uint8_t>((outlineColor_.a * drawOpacity() + 127) / 255);
    renderer.drawText(run, world);
}

}  // namespace mp
