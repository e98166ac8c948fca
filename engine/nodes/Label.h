#pragma once
// A text node: TrueType fonts ("fonts/NanumGothic.ttf" and the other asset names) measured
// with their real glyph metrics, or bitmap fonts (.fnt), laid out by engine/text.
//
// Size. Without dimensions the content size is the text's own size: the widest line by
// the number of lines times the line height (lines break at '\n', and at the maximum line
// width when one is set). With dimensions (width, height) the text wraps at the width and
// the content size is the box; a height of 0 takes the text's height. An outline adds its
// width on every side of a label that has no fixed box. The size follows every change of
// text, font, width or outline at once, so a screen can read it right after setString.
//
// Alignment places the lines inside the content box: horizontally each line on its own,
// vertically the block of lines (top, centre, bottom).
//
// Colour: the node's colour and opacity (FadeTo, TintTo act on them); the outline has its
// own colour, drawn with the node's opacity.
//
// Anchor (0.5, 0.5).
#include <string>

#include "engine/core/Node.h"
#include "engine/text/TextLayout.h"

namespace mp {

class Label : public Node {
public:
    // dimensions (0, 0): no box.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       Size dimensions = Size(), TextHAlign hAlign = TextHAlign::Left,
                                       TextVAlign vAlign = TextVAlign::Top);
    // The font's own size; maxLineWidth 0: no wrapping.
    static RefPtr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                          TextHAlign hAlign = TextHAlign::Left, float maxLineWidth = 0);

    Label();

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setFont(const FontSpec& font);
    const FontSpec& getFont() const { return font_; }
    bool isBitmapFont() const;

    // A box of this size; see the top for a height of 0. (0, 0) removes the box.
    void setDimensions(float width, float height);
    Size getDimensions() const { return dimensions_; }
    // Wraps at this width without fixing the box (0: no wrapping). Ignored while a box
    // with a width is set.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }

    void setHorizontalAlignment(TextHAlign align) { hAlign_ = align; }
    void setVerticalAlignment(TextVAlign align) { vAlign_ = align; }
    void setAlignment(TextHAlign h, TextVAlign v) {
        hAlign_ = h;
        vAlign_ = v;
    }
    TextHAlign getHorizontalAlignment() const { return hAlign_; }
    TextVAlign getVerticalAlignment() const { return vAlign_; }

    // Outline of `width` points in `color` (its alpha is kept relative to the opacity).
    void enableOutline(Color4B color, float width);
    void disableOutline();
    float getOutlineWidth() const { return outlineWidth_; }
    Color4B getOutlineColor() const { return outlineColor_; }

    const TextLayout& getLayout() const { return layout_; }
    int getStringNumLines() const { return static_cast<int>(layout_.lines.size()); }

    void draw(Renderer& renderer, const Transform& world) override;

private:
    void relayout();

    std::string text_;
    FontSpec font_;
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlign hAlign_ = TextHAlign::Left;
    TextVAlign vAlign_ = TextVAlign::Top;
    float outlineWidth_ = 0;
    Color4B outlineColor_{0, 0, 0, 255};
    TextLayout layout_;
};

}  // namespace mp
