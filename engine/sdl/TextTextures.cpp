/*
 * Turns single lines of text into white textures through SDL_ttf and keeps them in a map, so a
 * line drawn again costs a lookup. A miss picks a font, renders the line and stores the result,
 * even when it failed. Each hit stamps the entry with the frame number last given to sweep, and
 * both the periodic sweep and the eviction at the size limit go by that stamp, so sweep has to be
 * called every frame for ages to mean anything.
 */
#include "engine/sdl/TextTextures.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/text/TtfFonts.h"

namespace mp {

// Must run while the renderer and SDL_ttf are still up, because clear destroys textures and closes
// fonts.
TextTextures::~TextTextures() { clear(); }

_TTF_Font* TextTextures::outlineFont(const std::string& fontFile, int pixelSize, int outline) {
    const auto key = std::make_tuple(fontFile, pixelSize, outline);
    if (auto it = outlineFonts_.find(key); it != outlineFonts_.end()) return it->second;
    // The map key is the name asked for, not the resolved path, so a missing font that falls back
    // to the default still gets its own entry.
    std::string path = FileUtils::instance().fullPathForFilename(fontFile);
    if (path.empty()) path = FileUtils::instance().fullPathForFilename(kDefaultFontFile);
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (font) TTF_SetFontOutline(font, outline);
    // The shared font cache has already logged a missing file; a null entry is kept so that
    // the file is not searched for again every frame.
    outlineFonts_[key] = font;
    return font;
}

LineTexture TextTextures::render(_TTF_Font* font, const std::string& text) {
    LineTexture out;
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        log("SdlRenderer: cannot draw text \"%s\": %s", text.c_str(), TTF_GetError());
        return out;
    }
    // The texture holds its own copy of the pixels, so the surface can be freed once its size has
    // been read.
    out.texture = SDL_CreateTextureFromSurface(renderer_, surface);
    out.width = surface->w;
    out.height = surface->h;
    SDL_FreeSurface(surface);
    if (!out.texture) {
        log("SdlRenderer: cannot upload text \"%s\": %s", text.c_str(), SDL_GetError());
        // Returns a fresh value because `out` already carries the surface's size, and an empty
        // line must have zero width and height.
        return LineTexture{};
    }
    SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(out.texture, SDL_ScaleModeLinear);
    ++renders_;
    return out;
}

LineTexture TextTextures::line(const std::string& fontFile, int pixelSize, int outline, const std::string& text) {
    if (text.empty()) return {};
    Key key{fontFile, pixelSize, outline, text};
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return it->second.line;
    }
    // An outlined line needs a font whose outline setting can be changed, so it uses a private
    // copy; a plain line uses the shared font.
    TTF_Font* font = outline > 0 ? outlineFont(fontFile, pixelSize, outline) : openTtfFont(fontFile, pixelSize);
    if (!font) return {};
    // Evicting before the insert keeps the map at 512 entries at most.
    if (entries_.size() >= kMaxEntries) evictOldest();
    Entry entry{render(font, text), frame_};
    // A line that could not be drawn is remembered as empty: its log line is not repeated.
    entries_.emplace(std::move(key), entry);
    return entry.line;
}

void TextTextures::evictOldest() {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        // With equal stamps the strict comparison keeps the earlier entry in key order.
        if (it->second.lastUsed < oldest->second.lastUsed) oldest = it;
    }
    if (oldest == entries_.end()) return;
    if (oldest->second.line.texture) SDL_DestroyTexture(oldest->second.line.texture);
    entries_.erase(oldest);
}

void TextTextures::sweep(uint64_t frame) {
    frame_ = frame;
    // The frame number is stored on every call, but the scan runs on every 60th frame. A line last
    // used at frame 130 is 590 frames old at frame 720 and stays; at 780 it is 650 old and is
    // freed.
    if (frame % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame - it->second.lastUsed <= kIdleFrames) {
            ++it;
            continue;
        }
        if (it->second.line.texture) SDL_DestroyTexture(it->second.line.texture);
        it = entries_.erase(it);
    }
}

void TextTextures::clear() {
    for (auto& [key, entry] : entries_) {
        if (entry.line.texture) SDL_DestroyTexture(entry.line.texture);
    }
    entries_.clear();
    // Closes just the outlined copies; fonts from openTtfFont are not held in this map.
    for (auto& [key, font] : outlineFonts_) {
        if (font) TTF_CloseFont(font);
    }
    outlineFonts_.clear();
}

}  // namespace mp
