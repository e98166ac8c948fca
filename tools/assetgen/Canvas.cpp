/*
 * Paints anti-aliased shapes and other canvases into a straight-alpha RGBA buffer. The shape
 * helpers work out a pixel box and a signed distance function and hand both to fillShape, which
 * turns distance into coverage and passes each touched pixel to blend. Clipping happens in
 * fillShape, blend and copyFrom, so shapes and pictures may hang over the canvas edge. Later calls
 * paint over earlier ones, so the order of calls is the order of layers.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {
// The difference is taken as int, so it may be negative, and the added 0.5 makes the cast round.
// From 200 to 100 at t = 0.25 this is 175.5, stored as 175.
uint8_t lerp8(uint8_t a, uint8_t b, float t) {
    return static_cast<uint8_t>(a + (b - a) * std::clamp(t, 0.0f, 1.0f) + 0.5f);
}

// std::hypot guards against overflow we cannot have here, and costs a third of the run.
float length(float x, float y) { return std::sqrt(x * x + y * y); }
}  // namespace

Rgba mix(Rgba a, Rgba b, float t) {
    return {lerp8(a.r, b.r, t), lerp8(a.g, b.g, t), lerp8(a.b, b.b, t), lerp8(a.a, b.a, t)};
}
// The white target carries the alpha of c, so mixing moves the colour and leaves the transparency
// as it was.
Rgba lighten(Rgba c, float amount) { return mix(c, Rgba{255, 255, 255, c.a}, amount); }
Rgba darken(Rgba c, float amount) { return mix(c, Rgba{0, 0, 0, c.a}, amount); }
Rgba withAlpha(Rgba c, uint8_t alpha) { return {c.r, c.g, c.b, alpha}; }

// Zeroed bytes make a new canvas fully transparent, which blend treats as nothing underneath.
Canvas::Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

// There is no bounds check here, unlike in blend: the caller must pass a pixel on the canvas.
Rgba Canvas::at(int x, int y) const {
    const uint8_t* p = &pixels[offset(x, y)];
    return {p[0], p[1], p[2], p[3]};
}

void Canvas::blend(int x, int y, Rgba c, float coverage) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    float sa = (c.a / 255.0f) * std::clamp(coverage, 0.0f, 1.0f);
    if (sa <= 0) return;
    uint8_t* p = &pixels[offset(x, y)];
    // A transparent pixel's old colour bytes must not tint the result, so the new colour goes in
    // whole and the coverage goes only into alpha. Opaque paint at coverage 0.5 on an empty pixel
    // stores alpha 128.
    if (sa >= 1.0f || p[3] == 0) {  // opaque paint, or nothing underneath: no mixing needed
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = static_cast<uint8_t>(sa * 255 + 0.5f);
        return;
    }
    float da = p[3] / 255.0f;
    // The combined alpha is above 0 because sa is, so the division in channel is defined. White at
    // 0.5 over opaque black gives oa = 1 and a channel of 127.5, stored as 128.
    float oa = sa + da * (1 - sa);
    auto channel = [&](uint8_t s, uint8_t d) {
        float v = (s * sa + d * da * (1 - sa)) / oa;
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
    };
    p[0] = channel(c.r, p[0]);
    p[1] = channel(c.g, p[1]);
    p[2] = channel(c.b, p[2]);
    p[3] = static_cast<uint8_t>(oa * 255 + 0.5f);
}

// Replaces every pixel, alpha included, without blending.
void Canvas::fill(Rgba c) {
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = c.r;
        pixels[i + 1] = c.g;
        pixels[i + 2] = c.b;
        pixels[i + 3] = c.a;
    }
}

void Canvas::draw(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            Rgba s = src.at(sx, sy);
            if (s.a) blend(x + sx, y + sy, s);
        }
}

// Transparent source pixels are written as well, so unlike draw this can erase what was there.
// Parts beyond the canvas are dropped.
void Canvas::copyFrom(const Canvas& src, int x, int y) {
    for (int sy = 0; sy < src.height; ++sy) {
        int ty = y + sy;
        if (ty < 0 || ty >= height) continue;
        for (int sx = 0; sx < src.width; ++sx) {
            int tx = x + sx;
            if (tx < 0 || tx >= width) continue;
            std::copy_n(&src.pixels[src.offset(sx, sy)], 4, &pixels[offset(tx, ty)]);
        }
    }
}

// The box only limits which pixels are tested. It has to enclose the shape and its half pixel of
// smoothing, or the edge is cut off straight.
void fillShape(Canvas& c, int x0, int y0, int x1, int y1, const Sdf& sdf, const Paint& paint) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, c.width);
    y1 = std::min(y1, c.height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Distances are measured from the pixel's centre, hence the half.
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            float d = sdf(px, py);
            if (d >= 0.5f) continue;
            // Coverage falls from 1 at half a pixel inside the edge to 0 at half a pixel outside;
            // a centre exactly on the edge gets 0.5.
            c.blend(x, y, paint(px, py), std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

void fillShape(Canvas& c, int x0, int y0, int x1, int y1, const Sdf& sdf, Rgba colour) {
    fillShape(c, x0, y0, x1, y1, sdf, [colour](float, float) { return colour; });
}

// Folds the point into one quadrant by symmetry and measures from the centre of that corner's arc.
// In a 10 by 10 box with radius 2, the middle gives qx = qy = -3, so the result is -3 - 2 = -5,
// the distance to the nearest side. A radius over half the shorter side is cut down to that half.
float sdRoundRect(float px, float py, float x, float y, float w, float h, float radius) {
    radius = std::min({radius, w / 2, h / 2});
    float cx = x + w / 2, cy = y + h / 2;
    float qx = std::fabs(px - cx) - (w / 2 - radius);
    float qy = std::fabs(py - cy) - (h / 2 - radius);
    float outside = length(std::max(qx, 0.0f), std::max(qy, 0.0f));
    float inside = std::min(std::max(qx, qy), 0.0f);
    return outside + inside - radius;
}

float sdCircle(float px, float py, float cx, float cy, float r) { return length(px - cx, py - cy) - r; }

float sdSegment(float px, float py, float ax, float ay, float bx, float by, float halfWidth) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Clamping keeps the nearest point between the two ends, which makes the ends round. A segment
    // of no length uses t = 0 and becomes a dot around its first point.
    float t = len2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return length(px - (ax + t * dx), py - (ay + t * dy)) - halfWidth;
}

// The size of the result is the distance to the nearest edge, and its sign comes from counting the
// edges that a ray to the right crosses. Starting j at the last point closes the outline, so the
// first point need not be repeated.
float sdPolygon(float px, float py, const std::vector<float>& pts) {
    size_t n = pts.size() / 2;
    float best = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = pts[2 * i], yi = pts[2 * i + 1], xj = pts[2 * j], yj = pts[2 * j + 1];
        best = std::min(best, sdSegment(px, py, xi, yi, xj, yj, 0));
        // The two strict comparisons count a corner shared by two edges consistently, and they
        // skip level edges, which would divide by zero.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -best : best;
}

namespace {
// Rounds outwards and adds a pixel on each side to leave room for the smoothed edge. x = 2.3 with
// w = 5 gives the range 1 to 9.
void bounds(float x, float y, float w, float h, int& x0, int& y0, int& x1, int& y1) {
    x0 = static_cast<int>(std::floor(x)) - 1;
    y0 = static_cast<int>(std::floor(y)) - 1;
    x1 = static_cast<int>(std::ceil(x + w)) + 1;
    y1 = static_cast<int>(std::ceil(y + h)) + 1;
}
}  // namespace

void fillRoundRect(Canvas& c, float x, float y, float w, float h, float radius, Rgba colour) {
    int x0, y0, x1, y1;
    bounds(x, y, w, h, x0, y0, x1, y1);
    fillShape(
        c, x0, y0, x1, y1, [=](float px, float py) { return sdRoundRect(px, py, x, y, w, h, radius); }, colour);
}

void fillRoundRectGradient(Canvas& c, float x, float y, float w, float h, float radius, Rgba top, Rgba bottom) {
    int x0, y0, x1, y1;
    bounds(x, y, w, h, x0, y0, x1, y1);
    // Edge pixels can lie slightly above or below the box and give a t outside 0..1, which lerp8
    // clamps.
    fillShape(
        c, x0, y0, x1, y1, [=](float px, float py) { return sdRoundRect(px, py, x, y, w, h, radius); },
        [=](float, float py) { return mix(top, bottom, h > 0 ? (py - y) / h : 0); });
}

void strokeRoundRect(Canvas& c, float x, float y, float w, float h, float radius, float thickness, Rgba colour) {
    int x0, y0, x1, y1;
    bounds(x, y, w, h, x0, y0, x1, y1);
    float half = thickness / 2;
    // The ring lies just inside the box so that nothing spills over the frame's edge.
    fillShape(
        c, x0, y0, x1, y1,
        [=](float px, float py) {
            // The distance is taken to the middle line of the ring. With thickness 4 on a box from
            // 0 to 100 that line runs at 2 and 98, so the ring covers 0 to 4 and 96 to 100. The
            // radius shrinks by the same half to keep the outer corner at the requested radius.
            return std::fabs(sdRoundRect(px, py, x + half, y + half, w - thickness, h - thickness,
                                         std::max(radius - half, 0.0f))) -
                   half;
        },
        colour);
}

void fillCircle(Canvas& c, float cx, float cy, float r, Rgba colour) {
    int x0, y0, x1, y1;
    bounds(cx - r, cy - r, 2 * r, 2 * r, x0, y0, x1, y1);
    fillShape(
        c, x0, y0, x1, y1, [=](float px, float py) { return sdCircle(px, py, cx, cy, r); }, colour);
}

void strokeCircle(Canvas& c, float cx, float cy, float r, float thickness, Rgba colour) {
    int x0, y0, x1, y1;
    bounds(cx - r, cy - r, 2 * r, 2 * r, x0, y0, x1, y1);
    float half = thickness / 2;
    // The ring's outer edge is at r, so it fits on a filled circle of the same radius: r = 10 with
    // thickness 2 covers 8 to 10.
    fillShape(
        c, x0, y0, x1, y1, [=](float px, float py) { return std::fabs(sdCircle(px, py, cx, cy, r - half)) - half; },
        colour);
}

void drawLine(Canvas& c, float ax, float ay, float bx, float by, float thickness, Rgba colour) {
    float half = thickness / 2;
    int x0, y0, x1, y1;
    // The box grows by half the thickness on all sides, since the round ends reach that far past
    // both points.
    bounds(std::min(ax, bx) - half, std::min(ay, by) - half, std::fabs(bx - ax) + thickness,
           std::fabs(by - ay) + thickness, x0, y0, x1, y1);
    fillShape(
        c, x0, y0, x1, y1, [=](float px, float py) { return sdSegment(px, py, ax, ay, bx, by, half); }, colour);
}

void fillPolygon(Canvas& c, const std::vector<float>& points, Rgba colour) {
    // Six floats are three points; anything smaller has no area and draws nothing.
    if (points.size() < 6) return;
    float minX = points[0], maxX = points[0], minY = points[1], maxY = points[1];
    for (size_t i = 0; i + 1 < points.size(); i += 2) {
        minX = std::min(minX, points[i]);
        maxX = std::max(maxX, points[i]);
        minY = std::min(minY, points[i + 1]);
        maxY = std::max(maxY, points[i + 1]);
    }
    int x0, y0, x1, y1;
    bounds(minX, minY, maxX - minX, maxY - minY, x0, y0, x1, y1);
    fillShape(
        c, x0, y0, x1, y1, [&points](float px, float py) { return sdPolygon(px, py, points); }, colour);
}

}  // namespace assetgen
