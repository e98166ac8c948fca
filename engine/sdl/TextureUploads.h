#pragma once
// The GPU copies of engine textures. A texture is uploaded the first time it is drawn and
// again whenever its pixels change (Texture::generation); an upload whose texture was
// destroyed is freed at the next sweep. Keyed by the texture object, watched weakly, so a
// new texture that happens to reuse a freed one's address is never shown the old pixels.
#include <cstdint>
#include <unordered_map>

#include "engine/base/Ref.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace mp {

class Texture;

class TextureUploads {
public:
    explicit TextureUploads(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureUploads();
    TextureUploads(const TextureUploads&) = delete;
    TextureUploads& operator=(const TextureUploads&) = delete;

    // The upload of `texture`'s current pixels, or nullptr when the renderer refused it
    // (one log line per texture and generation).
    SDL_Texture* get(const Texture& texture);
    // Frees the uploads of textures that no longer exist.
    void sweep();
    void clear();
    size_t size() const { return entries_.size(); }
    // Uploads made since construction (tests see that an unchanged texture is not sent again).
    uint64_t uploadCount() const { return uploads_; }
    // The bytes the driver holds for the live uploads: SDL hands the GL driver 4 bytes a pixel
    // whatever the kept format (it converts 16-bit and 24-bit pixels on upload).
    size_t driverBytes() const;

private:
    struct Entry {
        WeakRef<Texture> source;
        uint64_t generation = 0;
        SDL_Texture* upload = nullptr;
    };
    SDL_Texture* upload(const Texture& texture);

    SDL_Renderer* renderer_;
    std::unordered_map<const Texture*, Entry> entries_;
    uint64_t uploads_ = 0;
};

}  // namespace mp
