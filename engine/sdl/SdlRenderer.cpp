/*
 * Turns quads, text and clip rectangles given in node space into SDL draw calls for one frame at a
 * time. beginFrame() fixes the scale from points to pixels, which the drawing and clipping methods
 * then use until endFrame() presents the picture. Textured quads, TrueType lines and bitmap glyphs
 * all end up in drawCorners(), which moves the four corners to pixels and picks between one
 * rotated copy and two triangles. The clip stack holds boxes already cut to the ones around them,
 * and clippedAway_ lets the draw methods return early when nothing could show.
 */
#include "engine/sdl/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/resources/Texture.h"
#include "engine/resources/TextureCache.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TtfFonts.h"
#include "engine/text/Utf8.h"

namespace mp {

namespace {

// The match is case-sensitive, and a name that is nothing but the extension does not count.
bool isBitmapFontFile(const std::string& file) {
    return file.size() > 4 && file.compare(file.size() - 4, 4, ".fnt") == 0;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : sdl_(renderer), textures_(renderer), texts_(renderer) {
    // Shapes without a texture blend by the renderer's own draw mode, which SDL starts as no
    // blending: a half-transparent rectangle would then hide what lies under it.
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::beginFrame(Size windowPoints, Size windowPixels) {
    points_ = windowPoints;
    int w = 0, h = 0;
    // The renderer's own output size wins over what the director was told: a window on a
    // high-density screen has more pixels than its size in screen coordinates.
    if (SDL_GetRendererOutputSize(sdl_, &w, &h) == 0 && w > 0 && h > 0) {
        pixels_ = Size(static_cast<float>(w), static_cast<float>(h));
    } else {
        pixels_ = windowPixels;
    }
    // Pixels per point on each axis: a 576 x 1024 point window with 1152 x 2048 pixels gives 2 and
    // 2. A window without width or height falls back to 1 instead of dividing by zero.
    scaleX_ = points_.width > 0 ? pixels_.width / points_.width : 1;
    scaleY_ = points_.height > 0 ? pixels_.height / points_.height : 1;
    // Clips left over from the last frame must not cut this one.
    clips_.clear();
    clippedAway_ = false;
    applyClip();
    // Set again in each frame, because drawing can change the same SDL draw colour.
    SDL_SetRenderDrawColor(sdl_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(sdl_);
}

void SdlRenderer::endFrame() {
    clips_.clear();
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_RenderFlush(sdl_);
    if (capture_) {
        // Moved out and cleared before the call, so that `done` may itself ask for another capture
        // without having it wiped afterwards. The read comes before SDL_RenderPresent because the
        // back buffer's content is not defined after it.
        auto done = std::move(capture_);
        capture_ = nullptr;
        done(readRendererPixels(sdl_));
    }
    SDL_RenderPresent(sdl_);
    ++frames_;
    texts_.sweep(frames_);
    // Every frame: a loading screen releases a whole set and uploads the next one at once, and
    // the released set's uploads must not stay beside it.
    textures_.sweep();
}

void SdlRenderer::toPixels(const Transform& world, float x, float y, float* px, float* py) const {
    const Vec2 p = world.apply(Vec2(x, y));
    *px = p.x * scaleX_;
    *py = (points_.height - p.y) * scaleY_;
}

// True means the quad is dealt with, which includes one too small to see; false means nothing was
// drawn and the caller must use triangles.
bool SdlRenderer::copyCorners(SDL_Texture* texture, const Corner (&corners)[4], const float (&px)[4],
                              const float (&py)[4], Color4B color) {
    // The texel rectangle, and which corner carries each of its corners.
    float u0 = corners[0].u, u1 = u0, v0 = corners[0].v, v1 = v0;
    for (const Corner& c : corners) {
        u0 = std::min(u0, c.u), u1 = std::max(u1, c.u);
        v0 = std::min(v0, c.v), v1 = std::max(v1, c.v);
    }
    int at[4] = {-1, -1, -1, -1};  // texel top-left, top-right, bottom-left, bottom-right
    for (int i = 0; i < 4; ++i) {
        // Exact float comparison works here because u0, u1, v0 and v1 are copies of corner values.
        // A corner must lie on exactly one side per axis; one that lies between the edges, or on
        // both because the rectangle has no extent, ends the attempt.
        const bool left = corners[i].u == u0, right = corners[i].u == u1;
        const bool top = corners[i].v == v0, bottom = corners[i].v == v1;
        if (left == right || top == bottom) return false;
        const int slot = (bottom ? 2 : 0) + (right ? 1 : 0);
        // Two corners on the same texel corner cannot form a rectangle. Passing this test four
        // times also means that every slot of `at` is filled, so the indexing below is valid.
        if (at[slot] >= 0) return false;
        at[slot] = i;
    }
    // Where the texel rectangle's edges land: it must stay a rectangle (turned, scaled,
    // mirrored, but not skewed).
    const float ex = px[at[1]] - px[at[0]], ey = py[at[1]] - py[at[0]];  // along its top edge
    const float fx = px[at[2]] - px[at[0]], fy = py[at[2]] - py[at[0]];  // down its left edge
    const float w = std::hypot(ex, ey), h = std::hypot(fx, fy);
    if (w <= 0 || h <= 0) return true;  // nothing to see
    // The dot product divided by both lengths is the cosine of the angle between the edges, so the
    // edges may be about 0.06 degrees away from a right angle.
    if (std::fabs(ex * fx + ey * fy) > 1e-3f * w * h) return false;
    // With y down, an upright picture has edges such as (10, 0) and (0, 5), whose cross product is
    // +50. Mirrored left to right, the first becomes (-10, 0) and the sign turns negative.
    const bool mirrored = ex * fy - ey * fx < 0;
    // SDL turns the copy about the middle of dst, so dst is the unturned rectangle centred on the
    // midpoint of the quad's diagonal.
    const float cx = (px[at[1]] + px[at[2]]) / 2, cy = (py[at[1]] + py[at[2]]) / 2;
    const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
    // Clockwise on screen, as SDL expects. A cell stored turned has its texel top edge running up
    // the screen, which gives -90 and sets it upright. A left-right mirror gives 180, and together
    // with the vertical flip below that equals a horizontal flip.
    const double angle = std::atan2(ey, ex) * 180.0 / M_PI;
    if (!texture) {
        if (std::fabs(angle) > 1e-3) return false;
        SDL_SetRenderDrawColor(sdl_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(sdl_, &dst);
        return true;
    }
    // SDL takes the source in whole texels. Rounding removes float noise, and a source that rounds
    // to no texels is skipped as invisible.
    const SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                       static_cast<int>(std::lround(u1 - u0)), static_cast<int>(std::lround(v1 - v0))};
    if (src.w <= 0 || src.h <= 0) return true;
    // The tint is state of the texture, which other quads share, so it is set again for each copy.
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    SDL_RenderCopyExF(sdl_, texture, &src, &dst, angle, nullptr, mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    return true;
}

void SdlRenderer::drawCorners(SDL_Texture* texture, int textureW, int textureH, const Corner (&corners)[4],
                              Color4B color, const Transform& world) {
    // Tested before the corners are transformed, since neither an empty clip nor zero alpha can
    // leave a mark.
    if (clippedAway_ || color.a == 0) return;
    float px[4], py[4];
    for (int i = 0; i < 4; ++i) toPixels(world, corners[i].x, corners[i].y, &px[i], &py[i]);
    // A rectangle of texels that stays a rectangle on screen is one copy, turned and
    // mirrored as needed: cheaper than two triangles everywhere, and the software renderer's
    // triangle filler (SDL 2.26) crashes on some large triangles.
    if (copyCorners(texture, corners, px, py, color)) return;

    // Skewed: two triangles.
    SDL_Vertex vertices[4];
    const SDL_Color c{color.r, color.g, color.b, color.a};
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = SDL_FPoint{px[i], py[i]};
        vertices[i].color = c;
        // Corners carry texels, but SDL_RenderGeometry wants fractions of the texture: u = 32 in a
        // texture 128 wide becomes 0.25.
        vertices[i].tex_coord.x = textureW > 0 ? corners[i].u / static_cast<float>(textureW) : 0;
        vertices[i].tex_coord.y = textureH > 0 ? corners[i].v / static_cast<float>(textureH) : 0;
    }
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    // Corners are top-left, top-right, bottom-left, bottom-right.
    static const int kIndices[6] = {0, 1, 2, 1, 3, 2};
    // The triangles are TL, TR, BL and TR, BR, BL, sharing the diagonal from TR to BL. Only the
    // first failure is logged, because a lasting one would otherwise add a line for each skewed
    // quad.
    if (SDL_RenderGeometry(sdl_, texture, vertices, 4, kIndices, 6) != 0) {
        static bool reported = false;
        if (!reported) log("SdlRenderer: SDL_RenderGeometry failed: %s", SDL_GetError());
        reported = true;
    }
}

void SdlRenderer::drawQuad(const TextureQuad& quad, const Transform& world) {
    // The clip is tested before textures_.get(), so a quad that cannot show does not cause an
    // upload.
    if (!quad.texture || clippedAway_) return;
    SDL_Texture* texture = textures_.get(*quad.texture);
    if (!texture) return;
    const Rect& d = quad.destination;
    const Rect& s = quad.sourcePixels;
    // Texture coordinates of the upright image's corners (TL, TR, BL, BR). A cell the sheet
    // stores turned 90 degrees clockwise occupies s.height x s.width texels from s.origin,
    // with the image's top edge down its right side.
    float u[4], v[4];
    if (!quad.rotated) {
        u[0] = s.minX(), v[0] = s.minY();
        u[1] = s.maxX(), v[1] = s.minY();
        u[2] = s.minX(), v[2] = s.maxY();
        u[3] = s.maxX(), v[3] = s.maxY();
    } else {
        // Width and height change places in the sheet. A 30 x 50 picture stored at (10, 20) covers
        // x 10 to 60 and y 20 to 50; its upright top-left is read at (60, 20) and its top-right at
        // (60, 50).
        const float x0 = s.minX(), y0 = s.minY(), x1 = s.minX() + s.size.height, y1 = s.minY() + s.size.width;
        u[0] = x1, v[0] = y0;
        u[1] = x1, v[1] = y1;
        u[2] = x0, v[2] = y0;
        u[3] = x0, v[3] = y1;
    }
    // Flips swap texture coordinates between corners of the upright picture, after the stored turn
    // is resolved, so they mean the same for turned and unturned cells. The destination corners
    // stay where they are.
    if (quad.flipX) {
        std::swap(u[0], u[1]), std::swap(v[0], v[1]);
        std::swap(u[2], u[3]), std::swap(v[2], v[3]);
    }
    if (quad.flipY) {
        std::swap(u[0], u[2]), std::swap(v[0], v[2]);
        std::swap(u[1], u[3]), std::swap(v[1], v[3]);
    }
    // Destination y grows upwards, so the top corners take maxY. The order TL, TR, BL, BR is the
    // one the triangle indices in drawCorners() rely on.
    const Corner corners[4] = {{d.minX(), d.maxY(), u[0], v[0]},
                               {d.maxX(), d.maxY(), u[1], v[1]},
                               {d.minX(), d.minY(), u[2], v[2]},
                               {d.maxX(), d.minY(), u[3], v[3]}};
    drawCorners(texture, quad.texture->pixelsWide(), quad.texture->pixelsHigh(), corners, quad.color, world);
}

void SdlRenderer::drawRect(const Rect& r, Color4B color, const Transform& world) {
    const Corner corners[4] = {
        {r.minX(), r.maxY(), 0, 0}, {r.maxX(), r.maxY(), 0, 0}, {r.minX(), r.minY(), 0, 0}, {r.maxX(), r.minY(), 0, 0}};
    drawCorners(nullptr, 0, 0, corners, color, world);
}

// ---- text --------------------------------------------------------------------------------

float SdlRenderer::blockTop(const TextRun& run) const {
    // Works on the whole block of lines. With a box from 0 to 100 and two lines of 20, centring
    // gives 50 + 20 = 70, and the text fills 70 down to 30. A block taller than its box sticks out
    // equally at both ends when centred.
    const float blockHeight = static_cast<float>(run.layout->lines.size()) * run.layout->lineHeight;
    switch (run.vAlign) {
        case TextVAlign::Top: return run.box.maxY();
        case TextVAlign::Center: return run.box.midY() + blockHeight / 2;
        case TextVAlign::Bottom: return run.box.minY() + blockHeight;
    }
    return run.box.maxY();
}

float SdlRenderer::lineLeft(const TextRun& run, float lineWidth) const {
    switch (run.hAlign) {
        case TextHAlign::Left: return run.box.minX();
        case TextHAlign::Center: return run.box.midX() - lineWidth / 2;
        case TextHAlign::Right: return run.box.maxX() - lineWidth;
    }
    return run.box.minX();
}

void SdlRenderer::drawText(const TextRun& run, const Transform& world) {
    if (!run.font || !run.layout || run.layout->lines.empty() || clippedAway_) return;
    // Both tests are needed: a .fnt file that does not load goes on to drawTtfLines(), which swaps
    // in the default face.
    if (isBitmapFontFile(run.font->file) && loadBitmapFont(run.font->file)) {
        drawBitmapLines(run, world);
    } else {
        drawTtfLines(run, world);
    }
}

void SdlRenderer::drawTtfLines(const TextRun& run, const Transform& world) {
    // A bitmap font that did not load was measured in the default face; draw it in that face.
    const std::string& file = isBitmapFontFile(run.font->file) ? std::string(kDefaultFontFile) : run.font->file;
    // Glyphs are rasterised at the size they cover on screen (a high-density window, a
    // scaled popup), in quarter steps so that a scaling animation makes only a few sizes.
    const float onScreen = std::hypot(world.c, world.d) * scaleY_;
    // With 2.2 pixels per unit, 8.8 rounds to 9 and the density is 2.25, so a font of size 24 is
    // rasterised at 54. The clamp bounds the texture size under extreme scaling.
    const float density = std::clamp(std::round(onScreen * 4) / 4, 0.25f, 4.0f);
    const int size = std::max(1, static_cast<int>(std::lround(run.font->size * density)));
    const int outline = std::max(0, static_cast<int>(std::lround(run.outlineSize * density)));
    // Brings texture pixels back to node units: 54 pixels at density 2.25 are 24 units again, so a
    // change of density alters the sharpness and hardly the drawn size.
    const float toPoints = 1.0f / density;
    float top = blockTop(run);
    for (const TextLine& line : run.layout->lines) {
        const float left = lineLeft(run, line.width);
        // The ring is drawn before the fill, so that the fill covers its inner part.
        if (outline > 0 && run.outlineColor.a > 0) {
            const LineTexture ring = texts_.line(file, size, outline, line.text);
            if (ring.texture) {
                // The ring is placed one outline width further left and up than the fill, so that
                // the letters line up. An outline of 3 pixels at density 1.5 shifts it by 2 units.
                const float grow = static_cast<float>(outline) * toPoints;
                const float x0 = left - grow, y0 = top + grow;
                const float w = static_cast<float>(ring.width) * toPoints,
                            h = static_cast<float>(ring.height) * toPoints;
                const float tw = static_cast<float>(ring.width), th = static_cast<float>(ring.height);
                const Corner corners[4] = {
                    {x0, y0, 0, 0}, {x0 + w, y0, tw, 0}, {x0, y0 - h, 0, th}, {x0 + w, y0 - h, tw, th}};
                drawCorners(ring.texture, ring.width, ring.height, corners, run.outlineColor, world);
            }
        }
        const LineTexture fill = texts_.line(file, size, 0, line.text);
        if (fill.texture) {
            const float w = static_cast<float>(fill.width) * toPoints, h = static_cast<float>(fill.height) * toPoints;
            const float tw = static_cast<float>(fill.width), th = static_cast<float>(fill.height);
            const Corner corners[4] = {
                {left, top, 0, 0}, {left + w, top, tw, 0}, {left, top - h, 0, th}, {left + w, top - h, tw, th}};
            drawCorners(fill.texture, fill.width, fill.height, corners, run.color, world);
        }
        // Moves down even when a texture was missing, so the other lines keep their places.
        top -= run.layout->lineHeight;
    }
}

void SdlRenderer::drawBitmapLines(const TextRun& run, const Transform& world) {
    // Used below without a null test: drawText() comes here only after loadBitmapFont() has
    // returned a font for this file.
    const BitmapFont* font = loadBitmapFont(run.font->file);
    std::vector<Texture*> pages;
    for (const std::string& page : font->pages) {
        Texture* texture = TextureCache::instance().addImage(page);
        // Pushed without a test, so that positions in `pages` keep matching the page numbers in
        // the glyphs.
        pages.push_back(texture);
    }
    float top = blockTop(run);
    for (const TextLine& line : run.layout->lines) {
        float pen = lineLeft(run, line.width);
        char32_t previous = 0;
        for (size_t pos = 0; pos < line.text.size();) {
            char32_t cp = 0;
            // This is the loop's only step forward, so it relies on decode() reporting at least
            // one byte consumed.
            pos += utf8::decode(line.text, pos, &cp);
            const BitmapGlyph* glyph = font->glyph(cp);
            if (!glyph) continue;  // a character the font lacks takes no room, as in layout
            // There is no kerning before the first glyph of a line. A character the font lacks
            // leaves `previous` alone, so its two neighbours are kerned as if they were adjacent.
            if (previous) pen += font->kerningBetween(previous, cp);
            previous = cp;
            Texture* page = glyph->page >= 0 && static_cast<size_t>(glyph->page) < pages.size()
                                ? pages[static_cast<size_t>(glyph->page)]
                                : nullptr;
            if (page && glyph->rect.size.width > 0 && glyph->rect.size.height > 0) {
                TextureQuad quad;
                quad.texture = page;
                quad.sourcePixels = glyph->rect;
                // Offsets count down from the line's top: with top 100, offset 4 and a glyph 20
                // high, the glyph covers y 96 down to 76.
                const float x0 = pen + glyph->xOffset, y1 = top - glyph->yOffset;
                quad.destination =
                    Rect(x0, y1 - glyph->rect.size.height, glyph->rect.size.width, glyph->rect.size.height);
                quad.color = run.color;
                drawQuad(quad, world);
            }
            // Advances for glyphs without a picture too, such as a space.
            pen += glyph->xAdvance;
        }
        top -= run.layout->lineHeight;
    }
}

// ---- clipping ----------------------------------------------------------------------------

void SdlRenderer::pushClip(const Rect& rect, const Transform& world) {
    const Rect box = world.applyToRect(rect);
    // Rounded outwards, so partly covered pixels stay visible: 10.4 to 20.2 becomes 10 to 21. The
    // box's upper edge gives y0, because pixel rows count from the top.
    ClipBox clip{static_cast<int>(std::floor(box.minX() * scaleX_)),
                 static_cast<int>(std::floor((points_.height - box.maxY()) * scaleY_)),
                 static_cast<int>(std::ceil(box.maxX() * scaleX_)),
                 static_cast<int>(std::ceil((points_.height - box.minY()) * scaleY_))};
    // Cutting to the innermost clip is enough, as that one was already cut to those around it. An
    // empty result stays empty however many clips are pushed on top.
    if (!clips_.empty()) {
        const ClipBox& outer = clips_.back();
        clip = ClipBox{std::max(clip.x0, outer.x0), std::max(clip.y0, outer.y0), std::min(clip.x1, outer.x1),
                       std::min(clip.y1, outer.y1)};
    }
    clips_.push_back(clip);
    applyClip();
}

void SdlRenderer::popClip() {
    // A pop without a matching push is ignored.
    if (clips_.empty()) return;
    clips_.pop_back();
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        // The whole picture.
        clippedAway_ = false;
        const SDL_Rect whole{0, 0, static_cast<int>(pixels_.width), static_cast<int>(pixels_.height)};
        SDL_RenderSetClipRect(sdl_, &whole);
        return;
    }
    const ClipBox& c = clips_.back();
    // Boxes that do not overlap, say x 0 to 10 inside 20 to 30, give x0 = 20 and x1 = 10. SDL then
    // keeps its previous clip rectangle, and it is this flag that stops the drawing until a push
    // or pop recomputes it.
    clippedAway_ = c.x1 <= c.x0 || c.y1 <= c.y0;
    if (clippedAway_) return;
    const SDL_Rect r{c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
    SDL_RenderSetClipRect(sdl_, &r);
}

// ---- reading back ------------------------------------------------------------------------

SDL_Surface* readRendererPixels(SDL_Renderer* renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    // The caller owns the surface and releases it with SDL_FreeSurface(). On a failed read it is
    // freed here, so null leaves nothing to clean up.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return nullptr;
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, surface->pixels, surface->pitch) != 0) {
        log("SdlRenderer: cannot read the picture back: %s", SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

}  // namespace mp
