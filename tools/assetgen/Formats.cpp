/*
 * Turns canvases, frame lists and text into the bytes the client reads and stores them on disk.
 * Each encoder builds its whole result in memory, so nothing is written until writeFile gets it. A
 * texture goes through encodePvrRgba8888 and then wrapCcz, while PNG pages need only encodePng. A
 * refusal by zlib, libpng or the file system comes out as std::runtime_error. The functions share
 * no state and can be called in any order.
 */
#include "Formats.h"

#include <png.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assetgen {

namespace {
// Shifts rather than memory copies fix the byte order whatever the host uses: 2 is stored as 00
// 02.
void putBE16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}
void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
// PVR fields are little-endian, unlike the big-endian CCZ header. The version 0x03525650 comes out
// as 50 56 52 03, the letters PVR followed by 3.
void putLE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
}  // namespace

std::vector<uint8_t> wrapCcz(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {'C', 'C', 'Z', '!'};
    putBE16(out, 0);
    putBE16(out, 2);
    putBE32(out, 0);
    // Readers size their output buffer from this field. It has 32 bits, so `data` must stay below
    // 4 GiB.
    putBE32(out, static_cast<uint32_t>(data.size()));
    // packedSize plays two parts: it goes into compress2 as the room available and comes back as
    // the bytes used. compressBound gives the worst case, so even data that does not shrink fits.
    uLongf packedSize = compressBound(data.size());
    size_t header = out.size();
    out.resize(header + packedSize);
    // Placeholder art is mostly flat colour: the fastest level already packs it well and
    // keeps the build quick.
    if (compress2(out.data() + header, &packedSize, data.data(), data.size(), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    // Cuts off the unused part of the worst-case buffer; otherwise zero bytes would trail the zlib
    // stream.
    out.resize(header + packedSize);
    return out;
}

// Pixels are copied as they stand, so the canvas must hold width * height * 4 bytes in r, g, b, a
// order to match the header.
std::vector<uint8_t> encodePvrRgba8888(const Canvas& image) {
    std::vector<uint8_t> out;
    out.reserve(52 + image.pixels.size());
    putLE32(out, 0x03525650);  // version
    putLE32(out, 0);           // flags
    const uint8_t pixelFormat[8] = {'r', 'g', 'b', 'a', 8, 8, 8, 8};
    out.insert(out.end(), pixelFormat, pixelFormat + 8);
    putLE32(out, 0);  // colour space: linear
    putLE32(out, 0);  // channel type: unsigned byte, normalised
    // The format puts height before width; swapping them would only show on pictures that are not
    // square.
    putLE32(out, static_cast<uint32_t>(image.height));
    putLE32(out, static_cast<uint32_t>(image.width));
    putLE32(out, 1);  // depth
    putLE32(out, 1);  // surfaces
    putLE32(out, 1);  // faces
    putLE32(out, 1);  // mip levels
    putLE32(out, 0);  // metadata size
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return out;
}

std::vector<uint8_t> encodePng(const Canvas& image) {
    // Zeroing the struct matters: libpng requires its opaque pointer to be null before the first
    // call.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first pass has no buffer and only asks for the size needed. The row stride of 0 tells
    // libpng that rows are tightly packed, top row first.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error("PNG encoding failed");
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("PNG encoding failed: ") + png.message);
    // `size` now holds the bytes really written, so the vector is fitted to it.
    out.resize(size);
    return out;
}

// Works in one pass into a new string, so an ampersand it has just written is not escaped again.
// Multi-byte UTF-8 passes through unchanged, as none of its bytes equals an escaped character.
std::string xmlEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string spriteSheetPlist(const std::vector<PlistFrame>& frames, const std::string& textureFileName,
                             int textureWidth, int textureHeight) {
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n<dict>\n    <key>frames</key>\n    <dict>\n";
    // Frames are stored untrimmed and upright, so the offset is zero and the source size equals
    // the frame size. A 30x40 frame at 10,20 gives {{10,20},{30,40}} with source size {30,40}.
    for (const PlistFrame& f : frames) {
        x << "        <key>" << xmlEscape(f.name) << "</key>\n        <dict>\n"
          << "            <key>frame</key>\n            <string>{{" << f.x << "," << f.y << "},{" << f.width << ","
          << f.height << "}}</string>\n"
          << "            <key>offset</key>\n            <string>{0,0}</string>\n"
          << "            <key>rotated</key>\n            <false/>\n"
          << "            <key>sourceColorRect</key>\n            <string>{{0,0},{" << f.width << "," << f.height
          << "}}</string>\n"
          << "            <key>sourceSize</key>\n            <string>{" << f.width << "," << f.height
          << "}</string>\n        </dict>\n";
    }
    x << "    </dict>\n    <key>metadata</key>\n    <dict>\n"
      << "        <key>format</key>\n        <integer>2</integer>\n"
      << "        <key>textureFileName</key>\n        <string>" << xmlEscape(textureFileName) << "</string>\n"
      << "        <key>size</key>\n        <string>{" << textureWidth << "," << textureHeight << "}</string>\n"
      << "    </dict>\n</dict>\n</plist>\n";
    return x.str();
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::path p(path);
    // A bare file name has no parent path, and there is no folder to create for it.
    if (p.has_parent_path()) {
        // Several writers may create the same folder at once; only a folder that is still
        // missing afterwards is a failure.
        std::error_code ec;
        std::filesystem::create_directories(p.parent_path(), ec);
        if (!std::filesystem::is_directory(p.parent_path()))
            throw std::runtime_error("cannot create " + p.parent_path().string());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Goes through the binary overload, so line ends reach the disk unchanged on every platform.
void writeFile(const std::string& path, const std::string& text) {
    writeFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace assetgen
