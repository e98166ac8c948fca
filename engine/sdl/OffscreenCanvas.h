#pragma once
// Drawing without a window: an RGBA picture of a given size with a software SDL renderer
// over it. Headless runs use it for screenshots, tests to look at what the renderer drew.
// Needs no display and no video subsystem.
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "engine/sdl/SdlRenderer.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace mp {

class OffscreenCanvas {
public:
    // Null with the reason when SDL cannot make the picture.
    static std::unique_ptr<OffscreenCanvas> create(int width, int height, std::string* error);
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    SdlRenderer& renderer() { return *renderer_; }
    // What has been drawn (RGBA32, row 0 at the top); valid while the canvas lives.
    SDL_Surface* surface() const { return surface_; }
    int width() const;
    int height() const;
    // The pixel at (x, y), y down from the top.
    Color4B pixel(int x, int y) const;

private:
    OffscreenCanvas(SDL_Surface* surface, SDL_Renderer* renderer);

    SDL_Surface* surface_;
    SDL_Renderer* sdl_;
    std::unique_ptr<SdlRenderer> renderer_;
};

// Writes the surface as a PNG file; "" on success, else the reason.
std::string savePng(SDL_Surface* surface, const std::string& path);

}  // namespace mp
