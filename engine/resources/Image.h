#pragma once
// Decoding encoded images into straight RGBA8888 pixels, row 0 at the top.
//
// Understood: PNG; JPEG (photos from the camera or album); PVR v3 and legacy PVR v2 ("PVR!") textures in RGBA8888 or
// RGBA4444; either of those inside a CCZ container ("CCZ!", zlib). Every length in a header is checked against the
// bytes actually present: a truncated or corrupt file fails with a reason, never a read out of bounds. Safe on any
// thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mp {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
};

enum class ImageFormat { Unknown, Png, Jpeg, PvrV3, PvrV2, Ccz };

// Sniffs the leading bytes.
ImageFormat detectImageFormat(const uint8_t* data, size_t size);

// On failure returns nullopt and, when `error` is given, says why in a few words.
std::optional<Image> decodeImage(const uint8_t* data, size_t size, std::string* error = nullptr);
inline std::optional<Image> decodeImage(const std::vector<uint8_t>& bytes, std::string* error = nullptr) {
    return decodeImage(bytes.data(), bytes.size(), error);
}

// The pieces, for tests and tools.
std::optional<Image> decodePng(const uint8_t* data, size_t size, std::string* error);
std::optional<Image> decodePvr(const uint8_t* data, size_t size, std::string* error);
std::optional<Image> decodeJpeg(const uint8_t* data, size_t size, std::string* error);
// Unpacks a CCZ container; nullopt when the header, the stream or the stated length is wrong.
std::optional<std::vector<uint8_t>> inflateCcz(const uint8_t* data, size_t size, std::string* error);

// Encodes RGBA8888 pixels as PNG (screenshots, test fixtures); empty on failure.
std::vector<uint8_t> encodePng(const Image& image);

// Images larger than this on either side are refused (a corrupt header must not make us
// allocate gigabytes).
constexpr int kMaxImageSide = 8192;

}  // namespace mp
