/*
 * Draws the picture for one manifest frame. drawFrame picks a drawing function by the frame's
 * style; that function paints a canvas of the frame's size, deriving its measures mostly from
 * width and height so that any size works. Colour comes from the manifest or, through baseColour,
 * from a hash of the frame's name, and buttonStateFromName reads the on, off or disabled state
 * from the same name. The functions here keep no changing state between calls, which matters
 * because writePack draws on several threads with a shared TextRenderer.
 */
#include "Styles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "Cards.h"

namespace assetgen {

namespace {

const Rgba kWhite{255, 255, 255, 255};
const Rgba kShadow{20, 15, 10, 255};
const Rgba kYellow{255, 225, 60, 255};

// Feeds the automatic colour choice in baseColour: another hash would recolour the frames that
// name no colour.
uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

// Drops the extension, then the folder: "InGame/star.pvr.ccz" gives "star". A name that is nothing
// but an extension keeps it, so the result is not emptied.
std::string stripExtension(const std::string& name) {
    std::string base = name;
    for (const char* ext : {".pvr.ccz", ".png"})
        if (base.size() > std::string(ext).size() && base.ends_with(ext))
            base.resize(base.size() - std::string(ext).size());
    size_t slash = base.rfind('/');
    return slash == std::string::npos ? base : base.substr(slash + 1);
}

// Words of a frame name: split at '_' and where a lower-case letter meets an upper-case one.
std::vector<std::string> nameTokens(const std::string& name) {
    std::vector<std::string> tokens;
    std::string cur;
    std::string base = stripExtension(name);
    for (size_t i = 0; i < base.size(); ++i) {
        char c = base[i];
        // "btnStart_on" gives "btn", "start", "on". Only a lower-case letter before a capital
        // splits, so "HUDBar" stays one word, and digits stay attached to their neighbours.
        bool boundary = c == '_' || (std::isupper(static_cast<unsigned char>(c)) && i > 0 &&
                                     std::islower(static_cast<unsigned char>(base[i - 1])));
        // The test for an empty word keeps leading or doubled underscores from producing empty
        // tokens.
        if (boundary && !cur.empty()) {
            tokens.push_back(cur);
            cur.clear();
        }
        if (c != '_') cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!cur.empty()) tokens.push_back(cur);
    return tokens;
}

TextStyle captionStyle(int size, Rgba colour = kWhite, int outline = 2, Rgba outlineColour = kShadow) {
    return TextStyle{Face::ExtraBold, size, colour, outline, outlineColour};
}

void drawButton(Canvas& c, const FrameSpec& f, TextRenderer& text, bool tab) {
    ButtonState state = buttonStateFromName(f.name);
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    // Corner radius of 30% of the height, capped at 18: a 40 pixel button gets 12, a 100 pixel one
    // gets 18.
    float r = std::min(h * 0.3f, 18.0f);
    Rgba base = baseColour(f);
    Rgba top, bottom, border, ink;
    // A 100 pixel high button has a border of 5 pixels; the pressed state widens it to 8.
    float borderWidth = std::max(2.0f, h / 20);
    switch (state) {
        case ButtonState::Normal:
            top = lighten(base, 0.3f);
            bottom = darken(base, 0.15f);
            border = darken(base, 0.55f);
            ink = kWhite;
            break;
        case ButtonState::Pressed:
            // Lit and framed in yellow: the selected or pressed image must stand out.
            top = darken(base, 0.3f);
            // The gradient is turned over against the normal state, dark above and light below,
            // which makes the button look pushed in.
            bottom = lighten(base, 0.15f);
            border = kYellow;
            ink = kYellow;
            borderWidth *= 1.6f;
            break;
        case ButtonState::Disabled:
            // Fixed greys: a disabled button ignores its base colour, so all of them look alike.
            top = {170, 170, 170, 255};
            bottom = {120, 120, 120, 255};
            border = {80, 80, 80, 255};
            ink = {215, 215, 215, 255};
            break;
    }
    // A tab's body is taller than the canvas by one radius, which pushes the round lower corners
    // out of sight and leaves straight sides at the bottom.
    float bodyH = tab ? h + r : h;  // a tab's lower corners are cut off by the frame
    fillRoundRectGradient(c, 0, 0, w, bodyH, r, top, bottom);
    if (state == ButtonState::Normal)
        fillRoundRect(c, r * 0.5f, h * 0.08f, w - r, h * 0.22f, h * 0.1f, withAlpha(kWhite, 60));
    strokeRoundRect(c, 0, 0, w, bodyH, r, borderWidth, border);
    // The pressed caption sits a little lower, by 4 pixels at a height of 100.
    float shift = state == ButtonState::Pressed ? std::max(1.0f, h / 25) : 0;
    // Buttons without a caption carry a picture or a label of the screen's own.
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(h * 0.45f), ink), borderWidth + 2, borderWidth + shift,
                     w - 2 * borderWidth - 4, h - 2 * borderWidth);
}

void drawPanel(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    // The cap of 60 limits the radius to 15 however large the panel is.
    float r = std::min({w, h, 60.0f}) * 0.25f;
    Rgba base = baseColour(f);
    // One fortieth of the shorter side, held within 2..6: a 400x160 panel gets 4.
    float border = std::clamp(std::min(w, h) / 40, 2.0f, 6.0f);
    fillRoundRectGradient(c, 0, 0, w, h, r, withAlpha(lighten(base, 0.2f), 240), withAlpha(darken(base, 0.2f), 240));
    strokeRoundRect(c, 0, 0, w, h, r, border, darken(base, 0.6f));
    // The inner line is skipped on small panels; the test keeps its width and height above twice
    // the border.
    if (w > 4 * border + 4 && h > 4 * border + 4)
        strokeRoundRect(c, border + 2, border + 2, w - 2 * border - 4, h - 2 * border - 4, std::max(r - border, 2.0f),
                        1.5f, withAlpha(lighten(base, 0.6f), 200));
    if (f.caption.empty()) return;
    if (h <= 100) {  // a strip: the caption fills it
        text.drawCentred(c, f.caption, captionStyle(static_cast<int>(h * 0.45f), kWhite, 1), border + 4, border,
                         w - 2 * border - 8, h - 2 * border);
        return;
    }
    // The heading band is 12% of the height within 14..40. A 200 pixel board gets a band of 24
    // with text of size 18.
    float band = std::clamp(h * 0.12f, 14.0f, 40.0f);  // a board: the caption is its heading
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(band * 0.75f), withAlpha(kWhite, 230), 1), border + 4,
                     border + 2, w - 2 * border - 8, band);
}

void drawBackground(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    Rgba base = baseColour(f);
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    for (int y = 0; y < f.height; ++y) {
        // One colour per row, from light at the top to dark at the bottom, is worked out outside
        // the inner loop since it depends on y alone.
        Rgba row = mix(lighten(base, 0.25f), darken(base, 0.45f), static_cast<float>(y) / h);
        for (int x = 0; x < f.width; ++x) {
            // Pixels with the same x + y share a stripe, so the stripes run diagonally: sums 0..23
            // are plain, 24..47 darker, and so on.
            bool stripe = ((x + y) / 24) % 2 == 0;
            c.blend(x, y, stripe ? row : darken(row, 0.06f));
        }
    }
    // A faint caption in the top strip, from 2% to 14% of the height, leaves the middle of the
    // screen free.
    if (!f.caption.empty())
        text.drawCentred(c, f.caption, captionStyle(static_cast<int>(std::min(w, h) / 8), withAlpha(kWhite, 110), 0),
                         w * 0.05f, h * 0.02f, w * 0.9f, h * 0.12f);
}

void drawTitle(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = baseColour(f);
    // The plate covers the middle 80% of the height, and the caption is inset by the corner radius
    // so that it stays off the rounded ends.
    fillRoundRect(c, 0, h * 0.1f, w, h * 0.8f, h * 0.3f, withAlpha(darken(base, 0.3f), 210));
    strokeRoundRect(c, 0, h * 0.1f, w, h * 0.8f, h * 0.3f, 2, withAlpha(lighten(base, 0.4f), 230));
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(h * 0.6f), kYellow, 2), h * 0.3f, h * 0.1f,
                     w - h * 0.6f, h * 0.8f);
}

void drawLabel(Canvas& c, const FrameSpec& f, TextRenderer& text, bool digit) {
    // baseColour is asked only when the manifest names a colour. Otherwise text is yellow for
    // digits and white for labels, not a colour hashed from the name.
    Rgba ink = f.colour.empty() ? (digit ? kYellow : kWhite) : baseColour(f);
    int size = static_cast<int>(static_cast<float>(f.height) * (digit ? 0.95f : 0.7f));
    // Integer division makes the outline grow in steps: 1 below a height of 28, 2 from 28, 3 from
    // 42.
    text.drawCentred(c, f.caption, captionStyle(size, ink, std::max(1, f.height / 14)), 0, 0,
                     static_cast<float>(f.width), static_cast<float>(f.height));
}

void drawIcon(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    // The radius stays one pixel short of the edge, which leaves room around the disc.
    float r = std::min(w, h) / 2 - 1;
    Rgba base = baseColour(f);
    fillCircle(c, w / 2, h / 2, r, base);
    strokeCircle(c, w / 2, h / 2, r, std::max(1.5f, r / 8), lighten(base, 0.7f));
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(r * 1.0f), kWhite, 1, darken(base, 0.6f)),
                     w / 2 - r * 0.8f, h / 2 - r * 0.8f, r * 1.6f, r * 1.6f);
}

void drawHeart(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = f.colour.empty() ? Rgba{230, 40, 70, 255} : baseColour(f);
    std::vector<float> pts;
    // Samples the well-known heart curve at 64 points. Its x runs from -16 to 16 and its lowest
    // point is -17, so dividing by 34 fits it to the frame.
    for (int i = 0; i < 64; ++i) {
        float t = static_cast<float>(i) / 64.0f * 6.2832f;
        float x = 16 * std::pow(std::sin(t), 3.0f);
        float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        pts.push_back(w / 2 + x / 34.0f * w);
        // y is subtracted because the curve's axis points up and the canvas's points down. The tip
        // at -17 lands at 0.95 of the height.
        pts.push_back(h * 0.45f - y / 34.0f * h);
    }
    fillPolygon(c, pts, base);
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(h * 0.35f), kWhite, 1), w * 0.2f, h * 0.2f, w * 0.6f,
                     h * 0.45f);
}

void drawCoin(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    float r = std::min(w, h) / 2 - 1;
    Rgba base = f.colour.empty() ? Rgba{225, 180, 40, 255} : baseColour(f);
    // A dark disc with a lighter one of 82% on top: what shows around it is the coin's rim.
    fillCircle(c, w / 2, h / 2, r, darken(base, 0.25f));
    fillCircle(c, w / 2, h / 2, r * 0.82f, base);
    strokeCircle(c, w / 2, h / 2, r * 0.82f, std::max(1.0f, r / 12), lighten(base, 0.6f));
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(r * 0.9f), {110, 60, 0, 255}, 0), w / 2 - r * 0.7f,
                     h / 2 - r * 0.7f, r * 1.4f, r * 1.4f);
}

void drawArrow(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = f.colour.empty() ? kYellow : baseColour(f);
    ButtonState state = buttonStateFromName(f.name);
    if (state == ButtonState::Pressed) base = lighten(base, 0.5f);
    std::vector<float> pts;
    // For this style the caption is the direction and is not drawn as text; anything other than
    // "left", "up" or "down" points right.
    const std::string& d = f.caption;
    if (d == "left")
        pts = {w * 0.1f, h / 2, w * 0.9f, h * 0.1f, w * 0.9f, h * 0.9f};
    else if (d == "up")
        pts = {w / 2, h * 0.1f, w * 0.9f, h * 0.9f, w * 0.1f, h * 0.9f};
    else if (d == "down")
        pts = {w * 0.1f, h * 0.1f, w * 0.9f, h * 0.1f, w / 2, h * 0.9f};
    else
        pts = {w * 0.1f, h * 0.1f, w * 0.9f, h / 2, w * 0.1f, h * 0.9f};
    fillPolygon(c, pts, darken(base, 0.5f));
    // The inner, lighter triangle: the outline shrunk and moved back to the centre.
    for (float& v : pts) v *= 0.7f;
    // Scaling moved the triangle towards the corner at 0, 0, so its centroid is measured and
    // shifted to the middle of the canvas. For "left" the inner tip ends at 0.127 of the width,
    // just inside the outer tip at 0.1. Dividing by 3 relies on the shape having three corners.
    float cx = 0, cy = 0;
    for (size_t i = 0; i < pts.size(); i += 2) {
        cx += pts[i] / 3;
        cy += pts[i + 1] / 3;
    }
    for (size_t i = 0; i < pts.size(); i += 2) {
        pts[i] += w / 2 - cx;
        pts[i + 1] += h / 2 - cy;
    }
    fillPolygon(c, pts, base);
    // The yellow frame marks the pressed image as it does for buttons.
    if (state == ButtonState::Pressed) strokeRoundRect(c, 0, 0, w, h, 6, 2, kYellow);
}

void drawCheck(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = f.colour.empty() ? Rgba{60, 200, 80, 255} : baseColour(f);
    float t = std::max(2.0f, std::min(w, h) / 7);
    // Both strokes share the point at 0.42 of the width and 0.8 of the height, so they join into
    // one tick.
    drawLine(c, w * 0.15f, h * 0.5f, w * 0.42f, h * 0.8f, t, base);
    drawLine(c, w * 0.42f, h * 0.8f, w * 0.88f, h * 0.18f, t, base);
}

void drawClose(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    float r = std::min(w, h) / 2 - 1;
    Rgba base = f.colour.empty() ? Rgba{190, 45, 45, 255} : baseColour(f);
    ButtonState state = buttonStateFromName(f.name);
    if (state == ButtonState::Pressed) base = lighten(base, 0.35f);
    fillCircle(c, w / 2, h / 2, r, base);
    strokeCircle(c, w / 2, h / 2, r, std::max(2.0f, r / 7), state == ButtonState::Pressed ? kYellow : kWhite);
    // The arms reach 0.45 of the radius along each axis, about 0.64 of it on the diagonal, so the
    // cross stays inside the disc.
    float k = r * 0.45f, t = std::max(2.0f, r / 4);
    drawLine(c, w / 2 - k, h / 2 - k, w / 2 + k, h / 2 + k, t, kWhite);
    drawLine(c, w / 2 + k, h / 2 - k, w / 2 - k, h / 2 + k, t, kWhite);
}

void drawStar(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    float r = std::min(w, h) / 2 - 1;
    std::vector<float> pts;
    // Uses the place in the range rather than the number, so a range starting at 5 still begins
    // upright. Six steps add up to about 72 degrees, where a five-pointed star looks the same
    // again.
    float turn = static_cast<float>(f.position) * 0.21f;  // frames of one range turn the star a little each
    for (int i = 0; i < 10; ++i) {
        // Ten points, 36 degrees apart, starting straight up. Even ones are tips, odd ones the
        // notches at 45% of the radius.
        float a = -1.5708f + static_cast<float>(i) * 0.6283f + turn;
        float rr = i % 2 ? r * 0.45f : r;
        pts.push_back(w / 2 + std::cos(a) * rr);
        pts.push_back(h / 2 + std::sin(a) * rr);
    }
    Rgba base = f.colour.empty() ? kYellow : baseColour(f);
    fillPolygon(c, pts, base);
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(r * 0.6f), darken(base, 0.7f), 0), w / 2 - r * 0.5f,
                     h / 2 - r * 0.4f, r, r * 0.8f);
}

void drawPhoto(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    fillRoundRect(c, 0, 0, w, h, std::min(w, h) * 0.08f, {200, 205, 215, 255});
    Rgba figure{140, 148, 165, 255};
    float s = std::min(w, h);
    fillCircle(c, w / 2, h * 0.4f, s * 0.2f, figure);
    // The shoulders are a large circle centred just below the canvas. Distances are negative
    // inside, so the maximum with the negated rectangle cuts away what lies below the lower edge.
    fillShape(
        c, 0, 0, f.width, f.height,
        [=](float px, float py) {
            return std::max(sdCircle(px, py, w / 2, h * 1.02f, s * 0.42f), -sdRoundRect(px, py, -1, h, w + 2, h, 0));
        },
        figure);
    // Drawn last so that the shoulders do not cover the border.
    strokeRoundRect(c, 0, 0, w, h, std::min(w, h) * 0.08f, std::max(2.0f, s / 40), {110, 115, 130, 255});
}

void drawFrameStyle(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = baseColour(f);
    float t = std::clamp(std::min(w, h) / 14, 2.0f, 8.0f);
    // Strokes only: the middle stays transparent and whatever lies beneath can show through.
    strokeRoundRect(c, 0, 0, w, h, t * 1.5f, t, base);
    strokeRoundRect(c, t * 0.3f, t * 0.3f, w - t * 0.6f, h - t * 0.6f, t * 1.2f, 1, lighten(base, 0.6f));
}

void drawBar(Canvas& c, const FrameSpec& f, bool empty) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = baseColour(f);
    // The empty gauge is a dark, slightly transparent trough with a rim; the filled bar is a
    // gradient with a gloss and smaller corner radii.
    if (empty) {
        fillRoundRect(c, 0, 0, w, h, h / 2, {30, 30, 35, 220});
        strokeRoundRect(c, 0, 0, w, h, h / 2, std::max(1.5f, h / 8), lighten(base, 0.3f));
        return;
    }
    fillRoundRectGradient(c, 0, 0, w, h, h / 3, lighten(base, 0.4f), darken(base, 0.2f));
    fillRoundRect(c, 2, 1, w - 4, h * 0.35f, h * 0.15f, withAlpha(kWhite, 90));
}

// A soft diagonal band of light, swept over a button.
void drawShine(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    // The band's centre line moves one pixel left for every two pixels down. It reaches 22% of the
    // width to either side, measured horizontally.
    fillShape(
        c, 0, 0, f.width, f.height,
        [=](float px, float py) { return std::fabs((px - w / 2) + (py - h / 2) * 0.5f) - w * 0.22f; },
        [=](float px, float py) {
            // 0 on the centre line and 1 at the band's edge, so alpha falls from 170 to 0, with 85
            // halfway. The limit of 1 keeps pixels just outside from giving a negative number,
            // which must not be cast to uint8_t.
            float d = std::fabs((px - w / 2) + (py - h / 2) * 0.5f) / (w * 0.22f);
            return withAlpha(kWhite, static_cast<uint8_t>(170 * (1 - std::min(d, 1.0f))));
        });
}

// The other player's hand: as many face-down cards as the frame's number, overlapping.
void drawFan(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    // A plain name has index -1 and a range may start at 0; both give one card.
    int count = std::max(f.index, 1);
    int cardH = f.height - 4;
    int cardW = std::max(8, static_cast<int>(static_cast<float>(cardH) * 0.62f));
    // All cards of the fan look the same, so the back is drawn once and copied.
    Canvas back = drawCardBack(cardW, cardH, text);
    // The spacing is set for ten cards whatever the count, so small hands stay bunched in the
    // middle instead of spreading out. With a 200 pixel frame and cards 62 wide the step is about
    // 14.9; ten cards then start at x = 2 and end 2 pixels before the right edge.
    float step = count > 1 ? static_cast<float>(f.width - cardW - 4) / 9 : 0;
    float start = (static_cast<float>(f.width - cardW) - step * static_cast<float>(count - 1)) / 2;
    for (int i = 0; i < count; ++i) c.draw(back, static_cast<int>(start + step * static_cast<float>(i)), 2);
}

void drawNine(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = baseColour(f);
    // Corner radius of 30% of the shorter side, so the rounding follows the frame's size.
    float r = std::min({w, h}) * 0.3f;
    fillRoundRect(c, 0, 0, w, h, r, withAlpha(darken(base, 0.4f), 215));
    strokeRoundRect(c, 0, 0, w, h, r, 2, withAlpha(lighten(base, 0.5f), 255));
}

void drawAnimFrame(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = baseColour(f);
    int n = std::max(f.index, 0);
    fillRoundRect(c, 0, 0, w, h, std::min(w, h) * 0.15f, withAlpha(darken(base, 0.2f), 200));
    strokeRoundRect(c, 0, 0, w, h, std::min(w, h) * 0.15f, 3, lighten(base, 0.5f));
    // A dot travels round the frame with the frame number, so that playing the frames shows motion.
    float angle = static_cast<float>(n) * 0.6283f - 1.5708f;
    // The angle grows by 36 degrees per frame from the top: frame 5 has the dot at the bottom and
    // frame 10 repeats frame 0. The unequal radii make the path an ellipse in frames that are not
    // square.
    float rx = w * 0.38f, ry = h * 0.36f;
    fillCircle(c, w / 2 + std::cos(angle) * rx, h / 2 + std::sin(angle) * ry, std::min(w, h) * 0.07f, kYellow);
    // The caption swells from 75% to 100% of its size over six frames, then drops back.
    float grow = 0.75f + 0.05f * static_cast<float>(n % 6);
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(h * 0.3f * grow), kWhite, 2), w * 0.12f, h * 0.2f,
                     w * 0.76f, h * 0.45f);
    TextStyle small = captionStyle(static_cast<int>(std::max(8.0f, h * 0.12f)), lighten(base, 0.6f), 1);
    // The frame number in the lower right corner makes a skipped or repeated frame visible during
    // playback.
    text.drawCentred(c, std::to_string(n), small, w * 0.6f, h * 0.72f, w * 0.35f, h * 0.22f);
}

void drawSpinner(Canvas& c, const FrameSpec& f) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    float r = std::min(w, h) * 0.36f;
    int n = std::max(f.index, 0);
    Rgba base = f.colour.empty() ? kWhite : baseColour(f);
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * 0.7854f - 1.5708f;
        // How many steps ago the bright spot passed dot i; adding 8 keeps the value from going
        // negative. In frame 3, dot 3 has age 0, dot 2 has age 1 and dot 4 has age 7.
        int age = (n - i + 8) % 8;
        float fade = 1.0f - static_cast<float>(age) / 8.0f;
        // Older dots are smaller and fainter: age 0 has alpha 255, age 1 about 230, age 7 about
        // 84.
        fillCircle(c, w / 2 + std::cos(a) * r, h / 2 + std::sin(a) * r, std::min(w, h) * (0.05f + 0.05f * fade),
                   withAlpha(base, static_cast<uint8_t>(60 + 195 * fade)));
    }
}

void drawTag(Canvas& c, const FrameSpec& f, TextRenderer& text) {
    float w = static_cast<float>(f.width), h = static_cast<float>(f.height);
    Rgba base = baseColour(f);
    fillRoundRect(c, 0, 0, w, h, h * 0.35f, base);
    strokeRoundRect(c, 0, 0, w, h, h * 0.35f, std::max(1.5f, h / 14), kWhite);
    // The caption box is inset by 3 pixels at the sides and 1 above and below; its outline is a
    // dark shade of the tag's own colour.
    text.drawCentred(c, f.caption, captionStyle(static_cast<int>(h * 0.6f), kWhite, 1, darken(base, 0.6f)), 3, 1, w - 6,
                     h - 2);
}

}  // namespace

// A disabling word anywhere in the name beats on and off, so "btn_on_lock" is Disabled. Names with
// no state word count as Normal.
ButtonState buttonStateFromName(const std::string& frameName) {
    std::vector<std::string> tokens = nameTokens(frameName);
    for (const std::string& t : tokens)
        if (t == "disable" || t == "lock" || t == "disabled") return ButtonState::Disabled;
    // The last on/off word decides: "setup_btn_on_off" is the normal image of the ON button.
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        // Leading digits are ignored, so "tab_1on" reads as "on"; a token made only of digits is
        // passed over. The whole remainder must match, so "button" is not taken for "on".
        size_t digits = it->find_first_not_of("0123456789");
        std::string rest = digits == std::string::npos ? "" : it->substr(digits);
        if (rest == "on") return ButtonState::Pressed;
        if (rest == "off") return ButtonState::Normal;
    }
    return ButtonState::Normal;
}

Rgba baseColour(const FrameSpec& frame) {
    // A colour missing from the palette falls through to the automatic choice below.
    if (!frame.colour.empty())
        if (auto c = paletteColour(frame.colour)) return *c;
    // The order and number of these names decide which frame gets which colour, so an edit here
    // recolours frames without a colour of their own. Each name must exist in the palette, because
    // the lookup below is dereferenced directly.
    static const char* choices[] = {"blue", "teal", "green", "purple", "orange", "red", "navy", "brown", "pink"};
    // On/off images of one button share the colour: hash the name without its state words.
    std::string key;
    // "btn_start_on" and "btn_start_off" both give the key "btnstart". Folders are not part of it,
    // so equal file names in different sheets share a colour as well.
    for (const std::string& t : nameTokens(frame.name))
        if (t != "on" && t != "off" && t != "disable" && t != "lock") key += t;
    return *paletteColour(choices[hashName(key) % std::size(choices)]);
}

Canvas drawFrame(const FrameSpec& f, TextRenderer& text) {
    // The card styles return a canvas of their own, so they branch off before one is made here.
    if (f.style == "card") return drawCard(f.index, f.width, f.height, text);
    if (f.style == "cardback") return drawCardBack(f.width, f.height, text);
    Canvas c(f.width, f.height);
    const std::string& s = f.style;
    if (s == "button")
        drawButton(c, f, text, false);
    else if (s == "tab")
        drawButton(c, f, text, true);
    else if (s == "panel")
        drawPanel(c, f, text);
    else if (s == "bg")
        drawBackground(c, f, text);
    else if (s == "title")
        drawTitle(c, f, text);
    else if (s == "label")
        drawLabel(c, f, text, false);
    else if (s == "digit")
        drawLabel(c, f, text, true);
    else if (s == "icon")
        drawIcon(c, f, text);
    else if (s == "heart")
        drawHeart(c, f, text);
    else if (s == "coin")
        drawCoin(c, f, text);
    else if (s == "arrow")
        drawArrow(c, f);
    else if (s == "check")
        drawCheck(c, f);
    else if (s == "close")
        drawClose(c, f);
    else if (s == "star")
        drawStar(c, f, text);
    else if (s == "photo")
        drawPhoto(c, f);
    else if (s == "frame")
        drawFrameStyle(c, f);
    else if (s == "bar")
        drawBar(c, f, false);
    else if (s == "gauge")
        drawBar(c, f, true);
    else if (s == "shine")
        drawShine(c, f);
    else if (s == "fan")
        drawFan(c, f, text);
    else if (s == "nine")
        drawNine(c, f);
    else if (s == "anim")
        drawAnimFrame(c, f, text);
    else if (s == "spinner")
        drawSpinner(c, f);
    else if (s == "tag")
        drawTag(c, f, text);
    // A style without a branch above comes back as a blank canvas, so a style newly accepted by
    // isKnownStyle needs its branch here too.
    return c;
}

}  // namespace assetgen
