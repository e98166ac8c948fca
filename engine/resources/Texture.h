#pragma once
// Decoded pixels, shared by sprites through reference counting.
// The renderer uploads them and keeps its upload keyed by generation().
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace mp {

// How a texture's pixels are kept in memory, and what the renderer is handed:
//   RGBA8888  4 bytes a pixel, R G B A;
//   RGBA4444  one 16-bit word a pixel (native byte order), R in the high four bits, A in the low;
//   RGB888    3 bytes a pixel, R G B (opaque).
// Loading in a smaller format drops the same precision the phone build drops, so the desktop
// shows what the phone shows.
enum class PixelFormat { RGBA8888, RGBA4444, RGB888 };

size_t bytesPerPixel(PixelFormat format);
// Reduces RGBA8888 pixels in place to what `format` can hold (still RGBA8888).
void quantizePixels(std::vector<uint8_t>& rgba, PixelFormat format);
// RGBA8888 pixels in `format`'s layout, and back. packPixels reuses the buffer.
std::vector<uint8_t> packPixels(std::vector<uint8_t> rgba, PixelFormat format);
std::vector<uint8_t> unpackPixels(const std::vector<uint8_t>& packed, PixelFormat format);

// Where a texture's pixels can be decoded again after they were released: the file it was
// read from, or the encoded bytes it was made from (a download: far smaller than its pixels).
struct TextureSource {
    std::string fullPath;
    std::shared_ptr<const std::vector<uint8_t>> encoded;
    bool empty() const { return fullPath.empty() && !encoded; }
};

class Texture : public Ref {
public:
    // rgba holds width * height straight (not premultiplied) RGBA8888 pixels, row 0 at the top;
    // they are kept in `format`. Returns nullptr when rgba does not hold width * height * 4 bytes.
    static RefPtr<Texture> create(const std::string& key, int width, int height, std::vector<uint8_t> rgba,
                                  bool placeholder = false, PixelFormat format = PixelFormat::RGBA8888);
    // `packed` already in `format`'s layout (packPixels); nullptr when its size is wrong.
    static RefPtr<Texture> createPacked(const std::string& key, int width, int height, std::vector<uint8_t> packed,
                                        PixelFormat format);

    // Only the size, the pixels to be decoded from `source` when something reads them; nullptr
    // when the source is empty or the size negative.
    static RefPtr<Texture> createReleased(const std::string& key, int width, int height, PixelFormat format,
                                          TextureSource source);

    const std::string& key() const { return key_; }
    int pixelsWide() const { return width_; }
    int pixelsHigh() const { return height_; }
    // In points: pixels divided by the content scale, which is 1 in this engine.
    Size contentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    // True for the checker stand-in shown where a file was missing.
    bool isPlaceholder() const { return placeholder_; }
    // Changes whenever the pixels change.
    uint64_t generation() const { return generation_; }
    PixelFormat pixelFormat() const { return format_; }

    // The pixels as RGBA8888 (a copy; decoded again from the source when they were released;
    // empty when that fails).
    std::vector<uint8_t> rgba() const;
    // The pixels in pixelFormat()'s layout: the kept ones, or decoded again. Empty on failure.
    std::vector<uint8_t> packedPixels() const;
    // The kept pixels, or null when released. Valid until the pixels change or are released.
    const std::vector<uint8_t>* keptPixels() const { return released_ ? nullptr : &pixels_; }
    bool hasPixelsInMemory() const { return !released_; }

    // Replaces the pixels (same rules as create); returns false and changes nothing when the
    // buffer does not hold width * height * 4 bytes. The texture then has no source.
    [[nodiscard]] bool setPixels(int width, int height, std::vector<uint8_t> rgba);

    void setSource(TextureSource source) { source_ = std::move(source); }
    const TextureSource& source() const { return source_; }
    // Frees the pixels when they can be decoded again from the source; false (kept) otherwise.
    bool releasePixels();
    // The bytes its pixels take in process memory.
    size_t memoryBytes() const { return pixels_.size(); }

private:
    Texture(std::string key, int width, int height, std::vector<uint8_t> packed, bool placeholder, PixelFormat format);

    std::string key_;
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;  // in format_'s layout; empty once released
    bool released_ = false;
    bool placeholder_ = false;
    uint64_t generation_ = 0;
    PixelFormat format_ = PixelFormat::RGBA8888;
    TextureSource source_;
};

}  // namespace mp
