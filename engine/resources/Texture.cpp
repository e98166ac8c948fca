/*
 * Keeps a texture's pixels packed in one of three layouts and converts them to and from RGBA8888
 * at the edges. Pixels enter through a factory or setPixels, which check the buffer against the
 * size before storing anything. A read uses the kept buffer or, once released_ is set, decodes
 * source_ again and packs the result into the same layout. releasePixels refuses while there is no
 * source, so a source must be set before memory can be given back.
 */
#include "engine/resources/Texture.h"

#include <cstring>
#include <optional>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/Image.h"

namespace mp {

namespace {

// Each side is widened before multiplying, so 65536 x 65536 does not overflow int. A negative side
// counts as no pixels instead of wrapping to a huge size.
size_t pixelCount(int width, int height) {
    return width < 0 || height < 0 ? 0 : static_cast<size_t>(width) * static_cast<size_t>(height);
}

// A 2 x 3 RGBA4444 picture must hold exactly 12 bytes. A zero side passes with an empty buffer.
bool sizesMatch(int width, int height, size_t bytes, PixelFormat format) {
    return width >= 0 && height >= 0 && bytes == pixelCount(width, height) * bytesPerPixel(format);
}

// The nearest 4-bit level.
uint16_t toFourBits(uint8_t c) { return static_cast<uint16_t>((c * 15 + 127) / 255); }
// 17 is 255 / 15, so level 15 returns to exactly 255 and 0 to 0. For example, 200 packs to level
// 12 and comes back as 204. The mask lets callers pass a shifted word with higher bits still set.
uint8_t fromFourBits(unsigned nibble) { return static_cast<uint8_t>((nibble & 0xF) * 17); }

}  // namespace

size_t bytesPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return 4;
        case PixelFormat::RGBA4444: return 2;
        case PixelFormat::RGB888: return 3;
    }
    // Reached only by a value outside the enum; a nonzero answer keeps the division in
    // unpackPixels valid.
    return 4;
}

void quantizePixels(std::vector<uint8_t>& rgba, PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return;
        case PixelFormat::RGBA4444:
            for (uint8_t& c : rgba) c = fromFourBits(toFourBits(c));
            return;
        case PixelFormat::RGB888:
            // Starts at the first alpha byte and steps a pixel at a time, leaving colour
            // untouched.
            for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
            return;
    }
}

std::vector<uint8_t> packPixels(std::vector<uint8_t> rgba, PixelFormat format) {
    const size_t pixels = rgba.size() / 4;
    switch (format) {
        case PixelFormat::RGBA8888: return rgba;
        case PixelFormat::RGBA4444: {
            // Written over the front of the same buffer: pixel i's word lands at or before its source.
            for (size_t i = 0; i < pixels; ++i) {
                const uint8_t* p = &rgba[4 * i];
                // The word is complete before it is stored, because pixel 0's word overwrites its
                // own source. The bytes 255, 0, 200, 128 become levels 15, 0, 12, 8, so the word
                // is 0xF0C8.
                const uint16_t word = static_cast<uint16_t>(toFourBits(p[0]) << 12 | toFourBits(p[1]) << 8 |
                                                            toFourBits(p[2]) << 4 | toFourBits(p[3]));
                std::memcpy(&rgba[2 * i], &word, 2);
            }
            break;
        }
        case PixelFormat::RGB888:
            // Source and target can overlap: pixel 1 moves from bytes 4-6 to 3-5, hence memmove.
            // Going front to back never overwrites a pixel not yet read.
            for (size_t i = 0; i < pixels; ++i) std::memmove(&rgba[3 * i], &rgba[4 * i], 3);
            break;
    }
    rgba.resize(pixels * bytesPerPixel(format));
    // resize alone keeps the old capacity, so the smaller format would save no memory.
    rgba.shrink_to_fit();
    return rgba;
}

std::vector<uint8_t> unpackPixels(const std::vector<uint8_t>& packed, PixelFormat format) {
    const size_t pixels = packed.size() / bytesPerPixel(format);
    if (format == PixelFormat::RGBA8888) return packed;
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        uint8_t* out = &rgba[4 * i];
        if (format == PixelFormat::RGBA4444) {
            uint16_t word = 0;
            std::memcpy(&word, &packed[2 * i], 2);
            out[0] = fromFourBits(word >> 12u);
            out[1] = fromFourBits(word >> 8u);
            out[2] = fromFourBits(word >> 4u);
            out[3] = fromFourBits(word);
        } else {
            std::memcpy(out, &packed[3 * i], 3);
            out[3] = 255;
        }
    }
    return rgba;
}

Texture::Texture(std::string key, int width, int height, std::vector<uint8_t> packed, bool placeholder,
                 PixelFormat format)
    : key_(std::move(key)),
      width_(width),
      height_(height),
      pixels_(std::move(packed)),
      placeholder_(placeholder),
      format_(format) {}

RefPtr<Texture> Texture::create(const std::string& key, int width, int height, std::vector<uint8_t> rgba,
                                bool placeholder, PixelFormat format) {
    if (!sizesMatch(width, height, rgba.size(), PixelFormat::RGBA8888)) return nullptr;
    return RefPtr<Texture>::adopt(
        new Texture(key, width, height, packPixels(std::move(rgba), format), placeholder, format));
}

RefPtr<Texture> Texture::createPacked(const std::string& key, int width, int height, std::vector<uint8_t> packed,
                                      PixelFormat format) {
    if (!sizesMatch(width, height, packed.size(), format)) return nullptr;
    return RefPtr<Texture>::adopt(new Texture(key, width, height, std::move(packed), false, format));
}

RefPtr<Texture> Texture::createReleased(const std::string& key, int width, int height, PixelFormat format,
                                        TextureSource source) {
    if (source.empty() || width < 0 || height < 0) return nullptr;
    RefPtr<Texture> texture = RefPtr<Texture>::adopt(new Texture(key, width, height, {}, false, format));
    texture->source_ = std::move(source);
    texture->released_ = true;
    return texture;
}

std::vector<uint8_t> Texture::packedPixels() const {
    if (!released_) return pixels_;
    std::vector<uint8_t> encoded;
    if (!source_.encoded) encoded = FileUtils::instance().getDataFromFile(source_.fullPath);
    // Bytes held in memory win over the path and are used without a copy; `encoded` only backs the
    // reference when the file was read.
    const std::vector<uint8_t>& bytes = source_.encoded ? *source_.encoded : encoded;
    std::string error;
    std::optional<Image> image = decodeImage(bytes, &error);
    // The file may have changed since the size was recorded, and pixels of another size would not
    // match width_ and height_.
    if (!image || image->width != width_ || image->height != height_) {
        log("Texture: cannot decode \"%s\" again: %s", key_.c_str(), image ? "its size changed" : error.c_str());
        return {};
    }
    return packPixels(std::move(image->rgba), format_);
}

std::vector<uint8_t> Texture::rgba() const {
    if (!released_) return unpackPixels(pixels_, format_);
    return unpackPixels(packedPixels(), format_);
}

// Keeps format_ but drops the source, which would decode to the old picture. Until a new source is
// set, releasePixels returns false. The generation moves on so that an upload keyed by it is seen
// to be stale.
bool Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (!sizesMatch(width, height, rgba.size(), PixelFormat::RGBA8888)) return false;
    width_ = width;
    height_ = height;
    pixels_ = packPixels(std::move(rgba), format_);
    released_ = false;
    source_ = TextureSource{};
    ++generation_;
    return true;
}

bool Texture::releasePixels() {
    if (released_) return true;
    if (source_.empty()) return false;
    // Swapping with an empty vector gives up the allocation, which clear() would keep. The
    // generation stays as it is, since the picture has not changed.
    std::vector<uint8_t>().swap(pixels_);
    released_ = true;
    return true;
}

}  // namespace mp
