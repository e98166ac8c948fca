/*
 * Loads the manifest and the generated pack on first use and keeps them in function-local statics,
 * so the tests share one copy and need no set-up order. The manifest decides what is read:
 * allFrameImages walks its sheets, reads standalone images directly, and sends the others through
 * decodeSheet and crop. The resulting map links each frame name to its own pixels, which
 * differingShare can then compare pair by pair.
 */
#include "PackFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace assetstest {

std::string packPath(const std::string& name) { return std::string(MOONPINE_TEST_PACK_DIR) + "/" + name; }

const assetgen::Manifest& manifest() {
    static const assetgen::Manifest m = [] {
        std::vector<assetgen::ManifestError> errors;
        auto loaded = assetgen::loadManifest(MOONPINE_TEST_MANIFEST_DIR, errors);
        // Each error is reported before the abort below, which is needed because a reference must
        // be returned and there is no manifest to refer to.
        for (const auto& e : errors) ADD_FAILURE() << e.text();
        if (!loaded) std::abort();
        return *loaded;
    }();
    return m;
}

std::optional<DecodedSheet> decodeSheet(const std::string& base, std::string* error) {
    std::string plist = readFileText(packPath(base + ".plist"));
    auto sheet = mp::parseSpriteSheet(plist, error);
    if (!sheet) return std::nullopt;
    std::string folder = base.find('/') == std::string::npos ? "" : base.substr(0, base.rfind('/') + 1);
    auto image = mp::decodeImage(readFileBytes(packPath(folder + sheet->textureFileName)), error);
    if (!image) return std::nullopt;
    return DecodedSheet{*sheet, *image};
}

const std::map<std::string, mp::Image>& allFrameImages() {
    static const std::map<std::string, mp::Image> images = [] {
        std::map<std::string, mp::Image> out;
        for (const auto& sheet : manifest().sheets) {
            if (sheet.standalone) {
                for (const auto& f : sheet.frames)
                    if (auto image = mp::decodeImage(readFileBytes(packPath(f.name)))) out[f.name] = *image;
                continue;
            }
            std::string error;
            auto decoded = decodeSheet(sheet.base, &error);
            // A sheet that cannot be decoded is skipped silently, so its frames are missing from
            // the map and callers must be ready for that.
            if (!decoded) continue;
            for (const auto& f : decoded->sheet.frames)
                out[f.name] =
                    crop(decoded->texture, static_cast<int>(f.rect.origin.x), static_cast<int>(f.rect.origin.y),
                         static_cast<int>(f.rect.size.width), static_cast<int>(f.rect.size.height));
        }
        return out;
    }();
    return images;
}

// The rectangle must lie inside the image; nothing is clipped or checked here.
mp::Image crop(const mp::Image& image, int x, int y, int w, int h) {
    mp::Image out;
    out.width = w;
    out.height = h;
    out.rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    // Pixel (col, row) of an image `width` pixels wide, as an index of its first byte.
    auto offset = [](int width, int col, int row) {
        return (static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)) * 4;
    };
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            for (size_t ch = 0; ch < 4; ++ch)
                out.rgba[offset(w, col, row) + ch] = image.rgba[offset(image.width, x + col, y + row) + ch];
    return out;
}

double differingShare(const mp::Image& a, const mp::Image& b, int tolerance) {
    if (a.width != b.width || a.height != b.height) return 1.0;
    size_t differing = 0, pixels = static_cast<size_t>(a.width) * static_cast<size_t>(a.height);
    for (size_t i = 0; i < pixels; ++i)
        for (size_t ch = 0; ch < 4; ++ch)
            if (std::abs(int(a.rgba[i * 4 + ch]) - int(b.rgba[i * 4 + ch])) > tolerance) {
                ++differing;
                break;
            }
    // Two images without pixels count as equal, which also avoids dividing by zero.
    return pixels ? static_cast<double>(differing) / static_cast<double>(pixels) : 0.0;
}

}  // namespace assetstest
