/*
 * Decodes PNG, JPEG, PVR and CCZ-wrapped PVR bytes into tightly packed RGBA8888 images, and
 * encodes such images as PNG. decodeImage() picks a decoder from the leading bytes. The PVR
 * decoders parse their header, work out where the pixels start and leave the size check and
 * conversion to readPixels(). A CCZ container is inflated first, and its buffer travels along as
 * `owner` so that 8888 pixels can be moved instead of copied. Failures return nullopt, with the
 * reason passed through setError().
 */
#include "engine/resources/Image.h"

#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace mp {

namespace {

void setError(std::string* error, const std::string& text) {
    // Callers may pass null when they do not want the reason.
    if (error) *error = text;
}

// The bytes are put together by shifts, so neither the host's byte order nor the alignment of p
// matters. The caller must have checked that enough bytes are there.
uint16_t readU16BE(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t readU32BE(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t readU32LE(const uint8_t* p) {
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[0]);
}
uint64_t readU64LE(const uint8_t* p) { return uint64_t(readU32LE(p)) | (uint64_t(readU32LE(p + 4)) << 32); }

bool validSides(uint32_t width, uint32_t height) {
    // Besides refusing empty images, the upper limit keeps later size sums small: 8192 * 8192 * 4
    // is 268435456, which fits even in 32 bits.
    return width > 0 && height > 0 && width <= uint32_t(kMaxImageSide) && height <= uint32_t(kMaxImageSide);
}

enum class PixelLayout { Rgba8888, Rgba4444 };

// Copies (RGBA8888) or widens (RGBA4444, 16-bit little-endian words R:G:B:A high to low)
// width * height pixels starting at data + offset, after checking they are all there. When
// `owner` holds the data (an inflated container), RGBA8888 pixels are moved out of it in place
// of a copy.
std::optional<Image> readPixels(const uint8_t* data, size_t size, size_t offset, uint32_t width, uint32_t height,
                                PixelLayout layout, std::string* error, std::vector<uint8_t>* owner) {
    if (!validSides(width, height)) {
        setError(error, "bad texture size " + std::to_string(width) + "x" + std::to_string(height));
        return std::nullopt;
    }
    size_t pixels = size_t(width) * size_t(height);
    size_t bytesPerPixel = layout == PixelLayout::Rgba8888 ? 4 : 2;
    // The offset is compared first because size - offset would wrap around if it were larger.
    // Surplus bytes after the pixels, such as smaller mipmaps, are accepted and ignored.
    if (offset > size || size - offset < pixels * bytesPerPixel) {
        setError(error, "texture data is truncated");
        return std::nullopt;
    }
    Image image;
    image.width = int(width);
    image.height = int(height);
    const uint8_t* src = data + offset;
    if (layout == PixelLayout::Rgba8888) {
        // Moving is possible just when `data` is the start of the owner's own buffer; otherwise
        // the pixels are copied.
        if (owner && owner->data() == data) {
            // Erasing the header slides the pixels to the front of the same allocation, and the
            // resize then cuts off whatever follows them.
            owner->erase(owner->begin(), owner->begin() + static_cast<std::ptrdiff_t>(offset));
            owner->resize(pixels * 4);
            image.rgba = std::move(*owner);
        } else {
            image.rgba.assign(src, src + pixels * 4);
        }
        return image;
    }
    image.rgba.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        uint16_t v = uint16_t(src[2 * i] | (src[2 * i + 1] << 8));
        uint8_t channels[4] = {uint8_t((v >> 12) & 0xF), uint8_t((v >> 8) & 0xF), uint8_t((v >> 4) & 0xF),
                               uint8_t(v & 0xF)};
        // Multiplying by 17 repeats the four bits, so 0 stays 0 and 15 becomes exactly 255. The
        // word 0xF80A gives 255, 136, 0, 170.
        for (size_t c = 0; c < 4; ++c) image.rgba[4 * i + c] = uint8_t(channels[c] * 17);
    }
    return image;
}

// PVR v3: 52-byte header, little-endian.
//   0 version 0x03525650, 4 flags, 8 pixel format (u64), 16 colour space, 20 channel type,
//   24 height, 28 width, 32 depth, 36 surfaces, 40 faces, 44 mipmaps, 48 metadata size.
// The pixel format of an uncompressed texture is four channel names in the low bytes and
// their bit counts in the high bytes.
constexpr uint32_t kPvr3Version = 0x03525650;
constexpr size_t kPvr3HeaderSize = 52;
// The first channel name goes in the lowest byte and its bit count in byte 4, so 'r','g','b','a'
// with 8 bits each gives 0x0808080861626772. Channel order is part of the value: the same bits in
// another order do not match.
constexpr uint64_t pvr3Format(char a, char b, char c, char d, uint8_t ba, uint8_t bb, uint8_t bc, uint8_t bd) {
    return uint64_t(uint8_t(a)) | uint64_t(uint8_t(b)) << 8 | uint64_t(uint8_t(c)) << 16 | uint64_t(uint8_t(d)) << 24 |
           uint64_t(ba) << 32 | uint64_t(bb) << 40 | uint64_t(bc) << 48 | uint64_t(bd) << 56;
}
constexpr uint64_t kPvr3Rgba8888 = pvr3Format('r', 'g', 'b', 'a', 8, 8, 8, 8);
constexpr uint64_t kPvr3Rgba4444 = pvr3Format('r', 'g', 'b', 'a', 4, 4, 4, 4);
constexpr uint32_t kPvr3Premultiplied = 0x02;  // header flag

// Textures keep straight alpha; a sheet exported premultiplied is brought back to it.
void unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        unsigned a = rgba[i + 3];
        // Zero alpha would divide by zero, and full alpha leaves the colours as they are.
        if (a == 0 || a == 255) continue;
        // Adding a / 2 rounds to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128.
        // The minimum caps a colour larger than its alpha, such as 200 at alpha 100, which would
        // come to 510 and wrap in a byte.
        for (size_t c = 0; c < 3; ++c) rgba[i + c] = uint8_t(std::min(255u, (rgba[i + c] * 255u + a / 2) / a));
    }
}

std::optional<Image> decodePvr3(const uint8_t* data, size_t size, std::string* error, std::vector<uint8_t>* owner) {
    if (size < kPvr3HeaderSize) {
        setError(error, "PVR header is truncated");
        return std::nullopt;
    }
    uint64_t format = readU64LE(data + 8);
    uint32_t height = readU32LE(data + 24);
    uint32_t width = readU32LE(data + 28);
    uint32_t metadataSize = readU32LE(data + 48);
    // The subtraction cannot wrap because the header size was checked above. With this test
    // passed, the pixel offset lies within the data.
    if (metadataSize > size - kPvr3HeaderSize) {
        setError(error, "PVR metadata runs past the end");
        return std::nullopt;
    }
    size_t offset = kPvr3HeaderSize + metadataSize;
    std::optional<Image> image;
    if (format == kPvr3Rgba8888) {
        image = readPixels(data, size, offset, width, height, PixelLayout::Rgba8888, error, owner);
    } else if (format == kPvr3Rgba4444) {
        image = readPixels(data, size, offset, width, height, PixelLayout::Rgba4444, error, owner);
    } else {
        setError(error, "unsupported PVR pixel format");
        return std::nullopt;
    }
    if (image && (readU32LE(data + 4) & kPvr3Premultiplied)) unpremultiply(image->rgba);
    return image;
}

// Legacy PVR v2: 52-byte header, little-endian.
//   0 header size, 4 height, 8 width, 12 mipmaps, 16 flags (low byte: OGL pixel type),
//   20 data length, 24 bpp, 28..40 channel masks, 44 "PVR!", 48 surfaces.
constexpr size_t kPvr2HeaderSize = 52;
constexpr uint32_t kPvr2Rgba4444 = 0x10;
constexpr uint32_t kPvr2Rgba8888 = 0x12;

std::optional<Image> decodePvr2(const uint8_t* data, size_t size, std::string* error, std::vector<uint8_t>* owner) {
    if (size < kPvr2HeaderSize) {
        setError(error, "PVR header is truncated");
        return std::nullopt;
    }
    uint32_t headerSize = readU32LE(data);
    uint32_t height = readU32LE(data + 4);
    uint32_t width = readU32LE(data + 8);
    uint32_t pixelType = readU32LE(data + 16) & 0xFF;
    uint32_t dataLength = readU32LE(data + 20);
    // The header states its own size and the pixels start right after it, so it must cover the
    // fields read here and end inside the data. This also keeps the next subtraction from
    // wrapping.
    if (headerSize < kPvr2HeaderSize || headerSize > size) {
        setError(error, "bad PVR header size");
        return std::nullopt;
    }
    if (dataLength > size - headerSize) {
        setError(error, "PVR data length runs past the end");
        return std::nullopt;
    }
    // readPixels() is given the end of the stated data, not of the file, so an image larger than
    // its own data length is refused even if more bytes follow.
    size_t end = size_t(headerSize) + dataLength;
    if (pixelType == kPvr2Rgba8888)
        return readPixels(data, end, headerSize, width, height, PixelLayout::Rgba8888, error, owner);
    if (pixelType == kPvr2Rgba4444)
        return readPixels(data, end, headerSize, width, height, PixelLayout::Rgba4444, error, owner);
    setError(error, "unsupported PVR pixel type");
    return std::nullopt;
}

std::optional<Image> decodePvrFrom(const uint8_t* data, size_t size, std::string* error, std::vector<uint8_t>* owner) {
    // The format is sniffed again because the bytes may come from inside a CCZ container. Anything
    // but a PVR in there, including a second CCZ, ends in the default case.
    switch (detectImageFormat(data, size)) {
        case ImageFormat::PvrV3: return decodePvr3(data, size, error, owner);
        case ImageFormat::PvrV2: return decodePvr2(data, size, error, owner);
        default: setError(error, "not a PVR texture"); return std::nullopt;
    }
}

}  // namespace

ImageFormat detectImageFormat(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Each test checks the size before it touches the bytes, so short input falls through to
    // Unknown. The v2 mark sits at offset 44 and takes 4 bytes, hence the 48 below.
    if (size >= 8 && std::memcmp(data, kPng, 8) == 0) return ImageFormat::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return ImageFormat::Jpeg;
    if (size >= 4 && std::memcmp(data, "CCZ!", 4) == 0) return ImageFormat::Ccz;
    if (size >= 4 && readU32LE(data) == kPvr3Version) return ImageFormat::PvrV3;
    if (size >= 48 && std::memcmp(data + 44, "PVR!", 4) == 0) return ImageFormat::PvrV2;
    return ImageFormat::Unknown;
}

std::optional<Image> decodePvr(const uint8_t* data, size_t size, std::string* error) {
    return decodePvrFrom(data, size, error, nullptr);
}

// CCZ: "CCZ!", u16 BE compression (0 = zlib), u16 BE version, u32 BE reserved,
// u32 BE uncompressed length, then one zlib stream.
std::optional<std::vector<uint8_t>> inflateCcz(const uint8_t* data, size_t size, std::string* error) {
    constexpr size_t kHeader = 16;
    // Nothing we ship is near this; a larger claim is a corrupt header.
    constexpr uint32_t kMaxUncompressed = 256u << 20;
    if (size < kHeader || std::memcmp(data, "CCZ!", 4) != 0) {
        setError(error, "CCZ header is truncated or wrong");
        return std::nullopt;
    }
    if (readU16BE(data + 4) != 0) {
        setError(error, "unsupported CCZ compression");
        return std::nullopt;
    }
    uint32_t length = readU32BE(data + 12);
    // Deflate cannot expand more than about 1032 to 1: a larger claim is a lie, and must not
    // make us reserve memory for it.
    uint64_t mostPossible = uint64_t(size - kHeader) * 1032 + 64;
    // A file with 100 bytes after the header may claim at most 100 * 1032 + 64 = 103264 bytes. The
    // check comes before the buffer is allocated.
    if (length == 0 || length > kMaxUncompressed || length > mostPossible) {
        setError(error, "bad CCZ length");
        return std::nullopt;
    }
    std::vector<uint8_t> out(length);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        setError(error, "zlib failed to start");
        return std::nullopt;
    }
    // The cast only satisfies zlib's non-const pointer type; inflate() does not write to its
    // input.
    zs.next_in = const_cast<Bytef*>(data + kHeader);
    zs.avail_in = uInt(size - kHeader);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    // The output buffer already has the full stated length, so a single call with Z_FINISH must
    // reach the end of the stream.
    int rc = inflate(&zs, Z_FINISH);
    size_t produced = zs.total_out;
    inflateEnd(&zs);
    // Both conditions are needed: a stream can end properly and still yield fewer bytes than the
    // header states. If the output filled up before the end, the stream holds more than stated.
    if (rc != Z_STREAM_END || produced != length) {
        setError(error, rc == Z_BUF_ERROR && zs.avail_out == 0 ? "CCZ data is longer than stated"
                                                               : "CCZ data is truncated or corrupt");
        return std::nullopt;
    }
    return out;
}

// A download cut short after its last pixel row still decodes in libpng; the closing
// IEND chunk (length 0, type, CRC) tells a whole file from a cut one.
static bool pngHasEnd(const uint8_t* data, size_t size) {
    static const uint8_t kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    // Room is needed for the 8-byte signature and the 12-byte closing chunk, and `size - sizeof
    // kEnd` must not wrap.
    if (size < 8 + sizeof kEnd) return false;
    // Searches backwards from the end, so a whole file matches at once and extra bytes after the
    // closing chunk are tolerated. The search stops at offset 8, just behind the signature.
    for (size_t at = size - sizeof kEnd;; --at) {
        if (std::memcmp(data + at, kEnd, sizeof kEnd) == 0) return true;
        if (at == 8) return false;
    }
}

std::optional<Image> decodePng(const uint8_t* data, size_t size, std::string* error) {
    if (!pngHasEnd(data, size)) {
        setError(error, "PNG data is truncated");
        return std::nullopt;
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    // On failure libpng has already released its state, so this exit needs no png_image_free(),
    // unlike the size check below.
    if (!png_image_begin_read_from_memory(&png, data, size)) {
        setError(error, std::string("PNG: ") + png.message);
        return std::nullopt;
    }
    if (!validSides(png.width, png.height)) {
        png_image_free(&png);
        setError(error, "bad PNG size");
        return std::nullopt;
    }
    // Makes libpng convert whatever the file holds, such as palette, grey or 16-bit, to four 8-bit
    // channels. It has to be set before PNG_IMAGE_SIZE, which computes the buffer size from it.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = int(png.width);
    image.height = int(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        setError(error, std::string("PNG: ") + png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back
// to decodeJpeg. Nothing with a destructor is created between setjmp and the jump.
struct JpegErrors {
    // Must stay the first member: the callbacks get a pointer to the manager and cast it to
    // JpegErrors.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;  // libjpeg only warns when the data stops early, and pads with grey
};

void jpegErrorExit(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    // The message is formatted into `errors` before the jump, because decodeJpeg() destroys the
    // decompressor on arrival.
    std::longjmp(errors->jump, 1);
}

void jpegWarning(j_common_ptr info, int level) {
    // Negative levels are warnings, the others trace messages. Just the early end of data is
    // recorded; other warnings are dropped and decoding goes on.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrors*>(info->err)->truncated = true;
}

}  // namespace

std::optional<Image> decodeJpeg(const uint8_t* data, size_t size, std::string* error) {
    Image image;
    jpeg_decompress_struct info;
    JpegErrors errors;
    errors.message[0] = '\0';
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegErrorExit;
    errors.manager.emit_message = jpegWarning;
    errors.truncated = false;
    // The first pass returns 0 and goes on; a fatal error in a libjpeg call below comes back here
    // with 1. The jump target must be set before the first of those calls.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        setError(error, std::string("JPEG: ") + errors.message);
        return std::nullopt;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!validSides(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        setError(error, "bad JPEG size");
        return std::nullopt;
    }
    // Has to be set between reading the header, which chooses a default, and starting the
    // decompression. This libjpeg-turbo colour space writes four bytes per pixel with opaque
    // alpha, matching Image's layout.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    image.width = int(info.output_width);
    image.height = int(info.output_height);
    image.rgba.resize(size_t(image.width) * size_t(image.height) * 4);
    while (info.output_scanline < info.output_height) {
        // libjpeg advances output_scanline as it reads, so each row lands straight in its place in
        // the image.
        JSAMPROW row = image.rgba.data() + size_t(info.output_scanline) * size_t(image.width) * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // Tested after jpeg_finish_decompress(), which reads on to the end marker, so a file that
    // lacks only its tail is refused too.
    if (errors.truncated) {
        setError(error, "JPEG data is truncated");
        return std::nullopt;
    }
    return image;
}

std::optional<Image> decodeImage(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        setError(error, "empty file");
        return std::nullopt;
    }
    switch (detectImageFormat(data, size)) {
        case ImageFormat::Png: return decodePng(data, size, error);
        case ImageFormat::PvrV3:
        case ImageFormat::PvrV2: return decodePvr(data, size, error);
        case ImageFormat::Ccz: {
            auto inner = inflateCcz(data, size, error);
            // inflateCcz() has already stored the reason.
            if (!inner) return std::nullopt;
            // The pixels are taken out of the inflated buffer, not copied from it.
            return decodePvrFrom(inner->data(), inner->size(), error, &*inner);
        }
        case ImageFormat::Jpeg: return decodeJpeg(data, size, error);
        case ImageFormat::Unknown: break;
    }
    setError(error, "unknown image format");
    return std::nullopt;
}

std::vector<uint8_t> encodePng(const Image& image) {
    // A negative side turns into a huge unsigned value and is refused. The buffer length must
    // match exactly, as libpng reads rows by the stated sides.
    if (!validSides(uint32_t(image.width), uint32_t(image.height)) ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4) {
        return {};
    }
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t needed = 0;
    // With a null buffer libpng only works out the size and stores it in `needed`; the second call
    // does the writing.
    if (!png_image_write_to_memory(&png, nullptr, &needed, 0, image.rgba.data(), 0, nullptr)) return {};
    std::vector<uint8_t> out(needed);
    if (!png_image_write_to_memory(&png, out.data(), &needed, 0, image.rgba.data(), 0, nullptr)) return {};
    // Trims the buffer to the byte count the second call reported.
    out.resize(needed);
    return out;
}

}  // namespace mp
