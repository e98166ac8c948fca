#pragma once
// Text drawn through SDL2_ttf with the Nanum fonts. TTF_Init needs no video device, so the
// generator runs on machines without a display. Safe to share between threads: every call
// into SDL_ttf (and FreeType under it) is made under one lock.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "Canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace assetgen {

enum class Face { Regular, Bold, ExtraBold };

struct TextStyle {
    Face face = Face::Bold;
    int size = 20;
    Rgba colour{255, 255, 255, 255};
    int outline = 0;  // pixels; 0 for none
    Rgba outlineColour{0, 0, 0, 255};
};

class TextRenderer {
public:
    // `fontDir` holds NanumGothic.ttf, NanumGothicBold.ttf and NanumGothicExtraBold.ttf.
    explicit TextRenderer(std::string fontDir);
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Renders `text` ('\n' breaks lines, lines centred) into a picture of its own size.
    // Throws std::runtime_error when a font cannot be opened.
    Canvas render(std::string_view text, const TextStyle& style);
    // Renders at the largest size not above style.size (and not below 6) that fits in
    // maxW x maxH.
    Canvas renderFitting(std::string_view text, TextStyle style, int maxW, int maxH);
    // Draws `text` fitted into the box and centred on it.
    void drawCentred(Canvas& target, std::string_view text, const TextStyle& style, float x, float y, float w, float h);

private:
    TTF_Font* font(Face face, int size, int outline);

    std::string fontDir_;
    std::mutex mutex_;  // guards fonts_ and every SDL_ttf call
    std::map<std::tuple<Face, int, int>, TTF_Font*> fonts_;
};

}  // namespace assetgen
