#pragma once
// An RGBA8888 picture, row 0 at the top, with the few anti-aliased drawing operations the
// placeholder art needs. Shapes are described by signed distance functions: negative
// inside, positive outside, in pixels, so edges get one pixel of smoothing for free.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    constexpr bool operator==(const Rgba&) const = default;
};

Rgba mix(Rgba a, Rgba b, float t);   // t = 0 gives a, 1 gives b
Rgba lighten(Rgba c, float amount);  // towards white
Rgba darken(Rgba c, float amount);   // towards black
Rgba withAlpha(Rgba c, uint8_t alpha);

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4, straight alpha

    Canvas() = default;
    Canvas(int w, int h);

    // The index in `pixels` of the first byte of pixel (x, y), which must lie on the canvas.
    size_t offset(int x, int y) const {
        return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
    Rgba at(int x, int y) const;
    // Source-over blending of `c` at coverage `coverage` (0..1).
    void blend(int x, int y, Rgba c, float coverage = 1.0f);
    void fill(Rgba c);
    // Copies `src` with its top-left corner at (x, y), blending over what is there.
    void draw(const Canvas& src, int x, int y);
    // Copies `src` exactly (no blending) to (x, y); used by the packer.
    void copyFrom(const Canvas& src, int x, int y);
};

using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Rgba(float x, float y)>;

// Fills every pixel of the box [x0, x1) x [y0, y1) where `sdf` < 0.5, smoothing the edge.
void fillShape(Canvas& c, int x0, int y0, int x1, int y1, const Sdf& sdf, const Paint& paint);
void fillShape(Canvas& c, int x0, int y0, int x1, int y1, const Sdf& sdf, Rgba colour);

// Distance functions of the shapes the styles use.
float sdRoundRect(float px, float py, float x, float y, float w, float h, float radius);
float sdCircle(float px, float py, float cx, float cy, float r);
float sdSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth);
// Convex or concave polygon (even-odd inside test), points as x0, y0, x1, y1, ...
float sdPolygon(float px, float py, const std::vector<float>& points);

// Convenience wrappers over fillShape.
void fillRoundRect(Canvas& c, float x, float y, float w, float h, float radius, Rgba colour);
void fillRoundRectGradient(Canvas& c, float x, float y, float w, float h, float radius, Rgba top, Rgba bottom);
void strokeRoundRect(Canvas& c, float x, float y, float w, float h, float radius, float thickness, Rgba colour);
void fillCircle(Canvas& c, float cx, float cy, float r, Rgba colour);
void strokeCircle(Canvas& c, float cx, float cy, float r, float thickness, Rgba colour);
void drawLine(Canvas& c, float ax, float ay, float bx, float by, float thickness, Rgba colour);
void fillPolygon(Canvas& c, const std::vector<float>& points, Rgba colour);

}  // namespace assetgen
