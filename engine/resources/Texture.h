#pragma once
// Decoded pixels in memory, shared by sprites through reference counting.
// The renderer uploads them and keeps its upload keyed by generation().
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace mp {

// How a texture's pixels are kept. Memory always holds RGBA8888 (see rgba()); the other
// formats are what the phone build stores, and loading in them drops the same precision
// (RGBA4444: four bits a channel; RGB888: no alpha), so the desktop shows what the phone shows.
enum class PixelFormat { RGBA8888, RGBA4444, RGB888 };

// Reduces RGBA8888 pixels in place to what `format` can hold.
void quantizePixels(std::vector<uint8_t>& rgba, PixelFormat format);

class Texture : public Ref {
public:
    // rgba holds width * height straight (not premultiplied) RGBA8888 pixels, row 0 at the top.
    // Returns nullptr when rgba does not hold width * height * 4 bytes.
    static RefPtr<Texture> create(const std::string& key, int width, int height, std::vector<uint8_t> rgba,
                                  bool placeholder = false, PixelFormat format = PixelFormat::RGBA8888);

    const std::string& key() const { return key_; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    // In points: pixels divided by the content scale, which is 1 in this engine.
    Size contentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    const std::vector<uint8_t>& rgba() const { return rgba_; }
    // True for the checker stand-in shown where a file was missing.
    bool isPlaceholder() const { return placeholder_; }
    // Changes whenever the pixels change.
    uint64_t generation() const { return generation_; }
    PixelFormat pixelFormat() const { return format_; }
    // The bytes its pixels take in process memory.
    size_t memoryBytes() const { return rgba_.size(); }

    // Replaces the pixels (same rules as create); returns false and changes nothing when
    // the buffer does not hold width * height * 4 bytes.
    bool setPixels(int width, int height, std::vector<uint8_t> rgba);

private:
    Texture(std::string key, int width, int height, std::vector<uint8_t> rgba, bool placeholder, PixelFormat format);

    std::string key_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgba_;
    bool placeholder_ = false;
    uint64_t generation_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
};

}  // namespace mp
