#pragma once
// The file formats the client reads: PVR v3 RGBA8888 textures inside a CCZ container,
// PNG pages for bitmap fonts, and property-list sprite sheets (format 2).
#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"

namespace assetgen {

// "CCZ!", u16 BE compression 0 (zlib), u16 BE version 2, u32 BE reserved 0, u32 BE length
// of the unpacked data, then the zlib stream.
std::vector<uint8_t> wrapCcz(const std::vector<uint8_t>& data);
// PVR v3: the 52-byte header (version 0x03525650, pixel format 'r','g','b','a',8,8,8,8,
// one surface, face and mip level, no metadata), then the rows top to bottom.
std::vector<uint8_t> encodePvrRgba8888(const Canvas& image);
inline std::vector<uint8_t> encodePvrCcz(const Canvas& image) { return wrapCcz(encodePvrRgba8888(image)); }
std::vector<uint8_t> encodePng(const Canvas& image);

struct PlistFrame {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};
// The sheet as the sprite-frame cache reads it; `textureFileName` is relative to the
// plist's folder.
std::string spriteSheetPlist(const std::vector<PlistFrame>& frames, const std::string& textureFileName,
                             int textureWidth, int textureHeight);
std::string xmlEscape(const std::string& text);

// Writes `bytes` to `path`, creating the folders on the way. Throws std::runtime_error.
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeFile(const std::string& path, const std::string& text);

}  // namespace assetgen
