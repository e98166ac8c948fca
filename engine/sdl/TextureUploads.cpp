/*
 * Maps each engine texture to an SDL texture made from its pixels. A lookup compares the stored
 * weak reference and generation with the texture it is given, and uploads again when either
 * differs. Failed uploads are stored too, as null. Sweep later drops entries whose engine texture
 * is gone, using the weak reference and not the raw pointer that serves as key.
 */
#include "engine/sdl/TextureUploads.h"

#include <SDL.h>

#include <vector>

#include "engine/base/Log.h"
#include "engine/resources/Texture.h"

namespace mp {

TextureUploads::~TextureUploads() { clear(); }

namespace {

// The SDL layout of each kept format (see PixelFormat).
Uint32 sdlFormatOf(PixelFormat format) {
    switch (format) {
        // RGBA32 and RGB24 name a byte order in memory, the same on any endianness, while RGBA4444
        // is a packed 16-bit value.
        case PixelFormat::RGBA8888: return SDL_PIXELFORMAT_RGBA32;
        case PixelFormat::RGBA4444: return SDL_PIXELFORMAT_RGBA4444;
        case PixelFormat::RGB888: return SDL_PIXELFORMAT_RGB24;
    }
    return SDL_PIXELFORMAT_RGBA32;
}

}  // namespace

SDL_Texture* TextureUploads::upload(const Texture& texture) {
    // The kept pixels, or (released once uploaded, or never kept) decoded again for this upload.
    std::vector<uint8_t> decoded;
    const std::vector<uint8_t>* pixels = texture.keptPixels();
    if (!pixels) {
        // `decoded` lives until the function returns, so the pointer taken to it stays valid
        // through the copy into the SDL texture.
        decoded = texture.packedPixels();
        pixels = &decoded;
    }
    if (pixels->empty()) return nullptr;
    SDL_Texture* out = SDL_CreateTexture(renderer_, sdlFormatOf(texture.pixelFormat()), SDL_TEXTUREACCESS_STATIC,
                                         texture.pixelsWide(), texture.pixelsHigh());
    if (!out) {
        log("SdlRenderer: cannot upload texture \"%s\" (%d x %d): %s", texture.key().c_str(), texture.pixelsWide(),
            texture.pixelsHigh(), SDL_GetError());
        return nullptr;
    }
    // Rows are taken as tightly packed: 100 pixels of a 2-byte format give a pitch of 200 bytes.
    const int pitch = texture.pixelsWide() * static_cast<int>(bytesPerPixel(texture.pixelFormat()));
    SDL_UpdateTexture(out, nullptr, pixels->data(), pitch);
    SDL_SetTextureBlendMode(out, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out, SDL_ScaleModeLinear);
    ++uploads_;
    return out;
}

SDL_Texture* TextureUploads::get(const Texture& texture) {
    // A first request creates an entry with a null upload, which then fails the check below and is
    // filled in.
    Entry& entry = entries_[&texture];
    const bool same = entry.source.get() == &texture && entry.generation == texture.generation();
    if (same) return entry.upload;
    if (entry.upload) SDL_DestroyTexture(entry.upload);
    entry.source = WeakRef<Texture>(const_cast<Texture*>(&texture));
    // Recorded before the upload is tried, so a refused texture returns null on later draws
    // without another attempt until its generation changes.
    entry.generation = texture.generation();
    entry.upload = texture.pixelsWide() > 0 && texture.pixelsHigh() > 0 ? upload(texture) : nullptr;
    return entry.upload;
}

size_t TextureUploads::driverBytes() const {
    size_t bytes = 0;
    for (const auto& [texture, entry] : entries_) {
        int wide = 0, high = 0;
        // Null uploads add nothing. A live 100 x 50 upload counts as 100 * 50 * 4 = 20000 bytes.
        if (entry.upload && SDL_QueryTexture(entry.upload, nullptr, nullptr, &wide, &high) == 0)
            bytes += static_cast<size_t>(wide) * static_cast<size_t>(high) * 4;
    }
    return bytes;
}

void TextureUploads::sweep() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The key may point to a destroyed texture by now, so it must not be dereferenced here.
        if (it->second.source.alive()) {
            ++it;
            continue;
        }
        if (it->second.upload) SDL_DestroyTexture(it->second.upload);
        it = entries_.erase(it);
    }
}

// Needs the renderer still alive. Textures drawn afterwards are uploaded again, and the upload
// count carries on.
void TextureUploads::clear() {
    for (auto& [texture, entry] : entries_) {
        if (entry.upload) SDL_DestroyTexture(entry.upload);
    }
    entries_.clear();
}

}  // namespace mp
