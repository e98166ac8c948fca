#include "engine/sdl/OffscreenCanvas.h"

#include <SDL.h>
#include <SDL_image.h>

namespace mp {

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(int width, int height, std::string* error) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = std::string("cannot make a picture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        if (error) *error = std::string("cannot draw into a picture: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<OffscreenCanvas>(new OffscreenCanvas(surface, renderer));
}

OffscreenCanvas::OffscreenCanvas(SDL_Surface* surface, SDL_Renderer* renderer)
    : surface_(surface), sdl_(renderer), renderer_(std::make_unique<SdlRenderer>(renderer)) {}

OffscreenCanvas::~OffscreenCanvas() {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
}

int OffscreenCanvas::width() const { return surface_->w; }
int OffscreenCanvas::height() const { return surface_->h; }

Color4B OffscreenCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B{0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
    const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

std::string savePng(SDL_Surface* surface, const std::string& path) {
    if (!surface) return "no picture to write";
    if (IMG_SavePNG(surface, path.c_str()) != 0) return "cannot write \"" + path + "\": " + IMG_GetError();
    return "";
}

}  // namespace mp
