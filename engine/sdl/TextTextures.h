#pragma once
// Lines of TrueType text rasterised once and kept as textures. Glyphs are drawn white and
// coloured when drawn (vertex colour), so a label that fades or tints every frame reuses one
// texture instead of filling the cache with a texture per colour. Lines arrive already
// broken by the label's layout, so a wrapped label caches one texture per line.
//
// Key: font file, pixel size, outline width, text. Textures not drawn for a while are freed
// (see sweep), and the cache never holds more than kMaxEntries.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;
struct _TTF_Font;

namespace mp {

struct LineTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

class TextTextures {
public:
    static constexpr size_t kMaxEntries = 512;
    // Frames a line may go undrawn before it is freed.
    static constexpr uint64_t kIdleFrames = 600;

    explicit TextTextures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextTextures();
    TextTextures(const TextTextures&) = delete;
    TextTextures& operator=(const TextTextures&) = delete;

    // The white line in the font at `pixelSize`; with `outline` > 0 the glyphs grown by that
    // many pixels on every side (the outline drawn behind the fill). An empty texture when the
    // text is empty or no font opens.
    LineTexture line(const std::string& fontFile, int pixelSize, int outline, const std::string& text);

    // Called once per frame: frees lines idle for kIdleFrames.
    void sweep(uint64_t frame);
    void clear();
    size_t size() const { return entries_.size(); }
    uint64_t renderCount() const { return renders_; }

private:
    using Key = std::tuple<std::string, int, int, std::string>;
    struct Entry {
        LineTexture line;
        uint64_t lastUsed = 0;
    };
    _TTF_Font* outlineFont(const std::string& fontFile, int pixelSize, int outline);
    LineTexture render(_TTF_Font* font, const std::string& text);
    void evictOldest();

    SDL_Renderer* renderer_;
    std::map<Key, Entry> entries_;
    // Fonts with an outline set are our own copies: the shared fonts measure the layout and
    // must keep their metrics.
    std::map<std::tuple<std::string, int, int>, _TTF_Font*> outlineFonts_;
    uint64_t frame_ = 0;
    uint64_t renders_ = 0;
};

}  // namespace mp
