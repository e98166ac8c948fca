#pragma once
// The one drawing interface every node kind draws through.
//
// The director walks the running scene once per frame (see Director::step) and each
// visible node calls the renderer from its draw(): textured quads, solid rectangles, text
// runs and clip rectangles, each with the node's world transform (node space -> window
// points, y up, origin at the lower left). Colours already carry the node's displayed
// opacity in their alpha.
//
// Backends: HeadlessRenderer (engine/render/HeadlessRenderer.h) draws nothing and counts
// calls; the SDL2 window backend implements the same interface. The core never depends on
// which one is installed (Director::setRenderer).
#include <cstdint>

#include "engine/base/Types.h"
#include "engine/core/Transform.h"

namespace mp {

class Texture;
struct FontSpec;
struct TextLayout;
enum class TextHAlign;
enum class TextVAlign;

// A rectangle of a texture drawn over a rectangle in node space.
struct TextureQuad {
    const Texture* texture = nullptr;
    // Source rectangle in texture pixels, row 0 at the top of the image. When `rotated`
    // is set the sheet stores the image turned 90 degrees clockwise, so the source
    // rectangle is `sourcePixels` with width and height swapped.
    Rect sourcePixels;
    bool rotated = false;
    // Where the image goes, in node space points (y up).
    Rect destination;
    bool flipX = false;
    bool flipY = false;
    // Multiplies the texels; alpha is the displayed opacity.
    Color4B color;
};

// A laid-out run of text: the backend rasterises each line with the font (TrueType through
// SDL2_ttf, or a .fnt bitmap sheet) and places it inside `box` by the alignments.
struct TextRun {
    const FontSpec* font = nullptr;
    const TextLayout* layout = nullptr;
    Rect box;  // node space points
    TextHAlign hAlign{};
    TextVAlign vAlign{};
    Color4B color;
    float outlineSize = 0;  // 0 = no outline
    Color4B outlineColor;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Frame brackets: the director calls these around the scene walk. `windowPoints` is the
    // window size in points, `windowPixels` in pixels.
    virtual void beginFrame(Size windowPoints, Size windowPixels) = 0;
    virtual void endFrame() = 0;

    virtual void drawQuad(const TextureQuad& quad, const Transform& world) = 0;
    // A solid rectangle in node space (colour layers).
    virtual void drawRect(const Rect& rect, Color4B color, const Transform& world) = 0;
    virtual void drawText(const TextRun& run, const Transform& world) = 0;

    // Clipping for scroll views: everything drawn until the matching popClip is cut to the
    // rectangle (node space, transformed by `world`; backends clip to its axis-aligned box
    // in the window). Clips nest: the effective clip is the intersection.
    virtual void pushClip(const Rect& rect, const Transform& world) = 0;
    virtual void popClip() = 0;
};

}  // namespace mp
