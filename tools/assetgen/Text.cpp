/*
 * Turns text into canvases through SDL_ttf. drawCentred goes through renderFitting, which calls
 * render again at smaller sizes until the picture fits or the size reaches 6. render splits the
 * text into lines, takes the alpha of SDL_ttf's glyph images as masks, colours them and stacks the
 * lines. Font handles are opened on first use and cached until the renderer is destroyed. The
 * mutex is held for font lookup and glyph rendering, while blending works on local canvases
 * without it.
 */
#include "Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {
const char* fileOf(Face face) {
    switch (face) {
        case Face::Regular: return "NanumGothic.ttf";
        case Face::Bold: return "NanumGothicBold.ttf";
        case Face::ExtraBold: return "NanumGothicExtraBold.ttf";
    }
    return "NanumGothic.ttf";
}

// Yields at least one entry, even for empty text, and a trailing newline adds an empty one: "a\n"
// gives "a" and "".
std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        lines.emplace_back(text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Copies an SDL surface (any pixel format) into a canvas, tinting nothing.
Canvas fromSurface(SDL_Surface* s) {
    Canvas c(s->w, s->h);
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; ++y) {
        // Rows start pitch bytes apart, which can be more than the width times the bytes per
        // pixel.
        const uint8_t* row =
            static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch);
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = 0;
            std::memcpy(&px, row + static_cast<size_t>(x) * s->format->BytesPerPixel, s->format->BytesPerPixel);
            Uint8 r, g, b, a;
            SDL_GetRGBA(px, s->format, &r, &g, &b, &a);
            uint8_t* d = &c.pixels[c.offset(x, y)];
            d[0] = r;
            d[1] = g;
            d[2] = b;
            d[3] = a;
        }
    }
    SDL_UnlockSurface(s);
    return c;
}
}  // namespace

TextRenderer::TextRenderer(std::string fontDir) : fontDir_(std::move(fontDir)) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) throw std::runtime_error(std::string("TTF_Init: ") + TTF_GetError());
}

TextRenderer::~TextRenderer() {
    // Fonts must be closed while SDL_ttf is still initialised, so this comes before TTF_Quit.
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    TTF_Quit();
}

// The caller must hold mutex_, because a miss opens a font and adds it to fonts_.
TTF_Font* TextRenderer::font(Face face, int size, int outline) {
    auto key = std::make_tuple(face, size, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    std::string path = fontDir_ + "/" + fileOf(face);
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) throw std::runtime_error("cannot open font " + path + ": " + TTF_GetError());
    // The outline is state of the handle, so it is part of the key; otherwise fill and ring would
    // share one handle.
    TTF_SetFontOutline(f, outline);
    fonts_[key] = f;
    return f;
}

Canvas TextRenderer::render(std::string_view text, const TextStyle& style) {
    std::vector<Canvas> lines;
    int width = 0, height = 0;
    std::unique_lock lock(mutex_);
    TTF_Font* fill = font(style.face, style.size, 0);
    TTF_Font* ringFont = style.outline > 0 ? font(style.face, style.size, style.outline) : nullptr;
    int lineSkip = TTF_FontLineSkip(fill) + 2 * style.outline;
    // renderMask locks mutex_ again and std::mutex is not recursive, so it has to be released
    // first. The font pointers stay valid because handles are closed only in the destructor.
    lock.unlock();
    // One glyph mask (and its outline) per line, rendered under the lock.
    auto renderMask = [&](TTF_Font* f, const std::string& line) {
        std::lock_guard guard(mutex_);
        SDL_Color white{255, 255, 255, 255};
        SDL_Surface* surface = TTF_RenderUTF8_Blended(f, line.c_str(), white);
        if (!surface) throw std::runtime_error(std::string("TTF_RenderUTF8_Blended: ") + TTF_GetError());
        Canvas mask = fromSurface(surface);
        SDL_FreeSurface(surface);
        return mask;
    };
    for (const std::string& line : splitLines(text)) {
        Canvas rendered;
        if (!line.empty()) {
            Canvas mask = renderMask(fill, line);
            // Leaves room for the ring on both sides: a mask 50 wide with outline 2 gives 54, and
            // the fill then starts at x = 2.
            rendered = Canvas(mask.width + 2 * style.outline, lineSkip);
            if (ringFont) {
                Canvas ringMask = renderMask(ringFont, line);
                for (int y = 0; y < ringMask.height && y < rendered.height; ++y)
                    for (int x = 0; x < ringMask.width && x < rendered.width; ++x)
                        rendered.blend(x, y, style.outlineColour, ringMask.at(x, y).a / 255.0f);
            }
            // Drawn after the ring so that the fill covers its middle. Rows past the line height
            // are cut off; x needs no check because the width was derived from this mask.
            for (int y = 0; y < mask.height && y + style.outline < rendered.height; ++y)
                for (int x = 0; x < mask.width; ++x)
                    rendered.blend(x + style.outline, y + style.outline, style.colour, mask.at(x, y).a / 255.0f);
        } else {
            // A blank line is not sent to SDL_ttf but still takes up a full line of height.
            rendered = Canvas(1, lineSkip);
        }
        width = std::max(width, rendered.width);
        height += rendered.height;
        lines.push_back(std::move(rendered));
    }
    Canvas out(std::max(width, 1), std::max(height, 1));
    int y = 0;
    for (const Canvas& line : lines) {
        out.draw(line, (width - line.width) / 2, y);
        y += line.height;
    }
    return out;
}

Canvas TextRenderer::renderFitting(std::string_view text, TextStyle style, int maxW, int maxH) {
    Canvas c = render(text, style);
    while ((c.width > maxW || c.height > maxH) && style.size > 6) {
        float ratio = std::min(static_cast<float>(maxW) / static_cast<float>(c.width),
                               static_cast<float>(maxH) / static_cast<float>(c.height));
        // Scales by the tighter side: size 40 at 200 wide for maxW 100 gives 20. The size - 1 cap
        // makes each pass shrink, so the loop ends; at 6 the result may still exceed the box.
        int next = std::min(style.size - 1, static_cast<int>(std::floor(static_cast<float>(style.size) * ratio)));
        style.size = std::max(next, 6);
        style.outline = std::min(style.outline, std::max(1, style.size / 10));
        c = render(text, style);
    }
    return c;
}

void TextRenderer::drawCentred(Canvas& target, std::string_view text, const TextStyle& style, float x, float y, float w,
                               float h) {
    if (text.empty() || w < 1 || h < 1) return;
    Canvas c = renderFitting(text, style, static_cast<int>(w), static_cast<int>(h));
    // A picture larger than the box gets a negative offset and spills over both sides equally.
    target.draw(c, static_cast<int>(std::lround(x + (w - static_cast<float>(c.width)) / 2)),
                static_cast<int>(std::lround(y + (h - static_cast<float>(c.height)) / 2)));
}

}  // namespace assetgen
