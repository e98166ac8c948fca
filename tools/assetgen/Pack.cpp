#include "Pack.h"

#include <stdexcept>

#include "BitmapFontWriter.h"
#include "Formats.h"
#include "Packer.h"
#include "SoundWriter.h"
#include "Styles.h"
#include "Text.h"

namespace assetgen {

namespace {
uint32_t hashName(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

void writeSheet(const SheetSpec& sheet, const std::string& outDir, TextRenderer& text) {
    std::vector<Canvas> pictures;
    std::vector<PackItem> items;
    for (const FrameSpec& f : sheet.frames) {
        pictures.push_back(drawFrame(f, text));
        items.push_back({f.width, f.height});
    }
    Canvas texture(4, 4);  // a sheet without frames still has a (transparent) texture
    std::vector<PlistFrame> frames;
    if (!items.empty()) {
        auto packed = packShelves(items);
        if (!packed) throw std::runtime_error("sheet " + sheet.base + " does not fit 2048 x 2048: split it");
        texture = Canvas(packed->width, packed->height);
        for (size_t i = 0; i < pictures.size(); ++i) {
            texture.copyFrom(pictures[i], packed->x[i], packed->y[i]);
            frames.push_back({sheet.frames[i].name, packed->x[i], packed->y[i], sheet.frames[i].width,
                              sheet.frames[i].height});
        }
    }
    writeFile(outDir + "/" + sheet.texturePath(), encodePvrCcz(texture));
    writeFile(outDir + "/" + sheet.plistPath(),
              spriteSheetPlist(frames, fileNameOf(sheet.texturePath()), texture.width, texture.height));
}
}  // namespace

PackStats writePack(const Manifest& manifest, const std::string& outDir, const std::string& fontDir) {
    TextRenderer text(fontDir);
    PackStats stats;
    for (const SheetSpec& sheet : manifest.sheets) {
        if (sheet.standalone) {
            for (const FrameSpec& f : sheet.frames) {
                writeFile(outDir + "/" + f.name, encodePvrCcz(drawFrame(f, text)));
                ++stats.standaloneTextures;
            }
            continue;
        }
        writeSheet(sheet, outDir, text);
        ++stats.sheets;
        stats.frames += static_cast<int>(sheet.frames.size());
    }
    for (const FontSpec& font : manifest.fonts) {
        BitmapFontFiles files = makeBitmapFont(font, text);
        writeFile(outDir + "/" + font.file, files.fnt);
        writeFile(outDir + "/" + folderOf(font.file) + files.pageFileName, files.page);
        ++stats.fonts;
    }
    for (const SoundSpec& sound : manifest.sounds) {
        writeFile(outDir + "/" + sound.file, encodeOggVorbis(synthesize(sound), hashName(sound.file)));
        ++stats.sounds;
    }
    return stats;
}

}  // namespace assetgen
