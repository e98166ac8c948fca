#include "engine/resources/Texture.h"

namespace mp {

namespace {
bool sizesMatch(int width, int height, const std::vector<uint8_t>& rgba) {
    return width >= 0 && height >= 0 &&
           rgba.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}
}  // namespace

Texture::Texture(std::string key, int width, int height, std::vector<uint8_t> rgba, bool placeholder)
    : key_(std::move(key)), width_(width), height_(height), rgba_(std::move(rgba)), placeholder_(placeholder) {}

RefPtr<Texture> Texture::create(const std::string& key, int width, int height, std::vector<uint8_t> rgba,
                                bool placeholder) {
    if (!sizesMatch(width, height, rgba)) return nullptr;
    return RefPtr<Texture>::adopt(new Texture(key, width, height, std::move(rgba), placeholder));
}

bool Texture::setPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (!sizesMatch(width, height, rgba)) return false;
    width_ = width;
    height_ = height;
    rgba_ = std::move(rgba);
    ++generation_;
    return true;
}

}  // namespace mp
