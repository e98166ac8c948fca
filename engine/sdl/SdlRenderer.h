#pragma once
// The renderer of the desktop window (and of off-screen pictures): draws the scene with an
// SDL_Renderer.
//
// Spaces. Nodes hand over their world transform into window points (y up, origin at the
// lower left); the window's points are stretched over its pixels on each axis, the way the
// phone stretches the 576 x 1024 design space over its screen. Each quad's four corners are
// transformed: one that stays a rectangle (turned, scaled, mirrored) is drawn as one
// rotated copy, a skewed one as two triangles (SDL_RenderGeometry), so rotation, scale,
// skew and flips all come out as the nodes ask.
//
// Caches: engine textures are uploaded once per pixel generation (TextureUploads), TrueType
// lines are rasterised once (TextTextures). Bitmap-font glyphs are quads of their page
// textures.
//
// Clipping: pushClip cuts everything to the window-aligned box around the transformed
// rectangle, intersected with the clips around it.
#include <functional>
#include <vector>

#include "engine/core/Director.h"
#include "engine/render/Renderer.h"
#include "engine/sdl/TextTextures.h"
#include "engine/sdl/TextureUploads.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace mp {

class SdlRenderer : public Renderer {
public:
    // `renderer` is not owned and must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;

    void beginFrame(Size windowPoints, Size windowPixels) override;
    // Flushes, hands the finished picture to a pending capture, then presents.
    void endFrame() override;

    void drawQuad(const TextureQuad& quad, const Transform& world) override;
    void drawRect(const Rect& rect, Color4B color, const Transform& world) override;
    void drawText(const TextRun& run, const Transform& world) override;
    void pushClip(const Rect& rect, const Transform& world) override;
    void popClip() override;

    // What shows where nothing is drawn (the table's dark green by default).
    void setClearColor(Color4B color) { clear_ = color; }

    // The next finished frame is read back as 32-bit RGBA (SDL_PIXELFORMAT_RGBA32) and handed
    // to `done`, which owns the surface (null when it could not be read).
    void captureNextFrame(std::function<void(SDL_Surface*)> done) { capture_ = std::move(done); }

    // Uploads `texture` now (it is then drawn without reading its pixels again).
    void upload(const Texture& texture) { textures_.get(texture); }
    const TextureUploads& textureUploads() const { return textures_; }
    const TextTextures& textTextures() const { return texts_; }
    SDL_Renderer* sdl() const { return sdl_; }

private:
    struct Corner {
        float x, y;  // node space
        float u, v;  // texture pixels
    };
    // Node space -> renderer pixels, y down.
    void toPixels(const Transform& world, float x, float y, float* px, float* py) const;
    // The quad as one (turned, mirrored) copy of its texel rectangle; false when the quad is
    // skewed and needs triangles.
    bool copyCorners(SDL_Texture* texture, const Corner (&corners)[4], const float (&px)[4], const float (&py)[4],
                     Color4B color);
    // Draws the quad TL, TR, BL, BR with `texture` (null: solid colour).
    void drawCorners(SDL_Texture* texture, int textureW, int textureH, const Corner (&corners)[4], Color4B color,
                     const Transform& world);
    void drawTtfLines(const TextRun& run, const Transform& world);
    void drawBitmapLines(const TextRun& run, const Transform& world);
    // The top of the first line and the left of each line inside the run's box.
    float blockTop(const TextRun& run) const;
    float lineLeft(const TextRun& run, float lineWidth) const;
    void applyClip();

    SDL_Renderer* sdl_;
    TextureUploads textures_;
    TextTextures texts_;
    Size points_ = Director::kDesignSize;
    Size pixels_ = Director::kDesignSize;
    float scaleX_ = 1, scaleY_ = 1;
    struct ClipBox {
        int x0, y0, x1, y1;  // pixels, y down; empty when x1 <= x0 or y1 <= y0
    };
    std::vector<ClipBox> clips_;
    bool clippedAway_ = false;  // the current clip is empty: nothing may draw
    Color4B clear_{16, 64, 40, 255};
    uint64_t frames_ = 0;
    std::function<void(SDL_Surface*)> capture_;
};

// Reads what the renderer has drawn so far as a new RGBA32 surface (null on failure).
SDL_Surface* readRendererPixels(SDL_Renderer* renderer);

}  // namespace mp
