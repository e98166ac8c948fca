/*
 * Draws into a memory surface through SDL's software renderer, reads single pixels back and writes
 * surfaces out as PNG. create builds the surface, then the renderer over it, and hands both to the
 * canvas, which owns them until its destructor. savePng works on any surface, not only a canvas's.
 */
#include "engine/sdl/OffscreenCanvas.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "engine/resources/Image.h"

namespace mp {

std::unique_ptr<OffscreenCanvas> OffscreenCanvas::create(int width, int height, std::string* error) {
    // RGBA32 means bytes in R, G, B, A order on any byte order of machine, which pixel() relies
    // on.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        if (error) *error = std::string("cannot make a picture: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        if (error) *error = std::string("cannot draw into a picture: ") + SDL_GetError();
        // No canvas owns the surface yet, so it has to be freed here.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<OffscreenCanvas>(new OffscreenCanvas(surface, renderer));
}

OffscreenCanvas::OffscreenCanvas(SDL_Surface* surface, SDL_Renderer* renderer)
    : surface_(surface), sdl_(renderer), renderer_(std::make_unique<SdlRenderer>(renderer)) {}

OffscreenCanvas::~OffscreenCanvas() {
    // Torn down in reverse order of creation: the wrapper uses sdl_, and sdl_ draws into surface_.
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_FreeSurface(surface_);
}

int OffscreenCanvas::width() const { return surface_->w; }
int OffscreenCanvas::height() const { return surface_->h; }

Color4B OffscreenCanvas::pixel(int x, int y) const {
    // Outside the picture the answer is transparent black, with no memory read.
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return Color4B{0, 0, 0, 0};
    const auto* row = static_cast<const uint8_t*>(surface_->pixels) + static_cast<ptrdiff_t>(y) * surface_->pitch;
    const uint8_t* p = row + static_cast<ptrdiff_t>(x) * 4;
    return Color4B{p[0], p[1], p[2], p[3]};
}

std::string savePng(SDL_Surface* surface, const std::string& path) {
    if (!surface) return "no picture to write";
    // The engine's PNG encoder takes straight RGBA rows without padding.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return std::string("cannot read the picture: ") + SDL_GetError();
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(static_cast<size_t>(rgba->w) * static_cast<size_t>(rgba->h) * 4);
    const size_t rowBytes = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        // Copied row by row because pitch may be larger than width * 4, and that padding must not
        // reach the encoder.
        std::memcpy(image.rgba.data() + static_cast<size_t>(y) * rowBytes, row, rowBytes);
    }
    SDL_FreeSurface(rgba);
    const std::vector<uint8_t> png = encodePng(image);
    if (png.empty()) return "cannot encode \"" + path + "\" as PNG";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes buffered bytes, so the single test below covers a failed open, write or
    // flush.
    out.close();
    if (!out) return "cannot write \"" + path + "\": " + std::strerror(errno);
    return "";
}

}  // namespace mp
