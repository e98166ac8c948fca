#include "engine/resources/Texture.h"

namespace mp {

namespace {
bool sizesMatch(int width, int height, const std::vector<uint8_t>& rgba) {
    return width >= 0 && height >= 0 && rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

// The nearest 4-bit level, widened back to 8 bits.
uint8_t toFourBits(uint8_t c) { return static_cast<uint8_t>(((c * 15 + 127) / 255) * 17); }
}  // namespace

void quantizePixels(std::vector<uint8_t>& rgba, PixelFormat format) {
    switch (format) {
        case PixelFormat::RGBA8888: return;
        case PixelFormat::RGBA4444:
            for (uint8_t& c : rgba) c = toFourBits(c);
            return;
        case PixelFormat::RGB888:
            for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
            return;
    }
}

Texture::Texture(std::string key, int width, int height, std::vector<uint8_t> rgba, bool placeholder,
                 PixelFormat format)
    : key_(std::move(key)),
      width_(width),
      height_(height),
      rgba_(std::move(rgba)),
      placeholder_(placeholder),
      format_(format) {}

RefPtr<Texture> Texture::create(const std::string& key, int width, int height, std::vector<uint8_t> rgba,
                                bool placeholder, PixelFormat format) {
    if (!sizesMatch(width, height, rgba)) return nullptr;
    quantizePixels(rgba, format);
    return RefPtr<Texture>::adopt(new Texture(key, width, height, std::move(rgba), placeholder, format));
}

bool Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (!sizesMatch(width, height, rgba)) return false;
    quantizePixels(rgba, format_);
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    ++generation_;
    return true;
}

}  // namespace mp
