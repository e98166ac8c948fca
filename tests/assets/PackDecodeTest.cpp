// The pack reads back through the engine's own readers exactly as the manifest describes it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <set>

#include "PackFixture.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/resources/TextureCache.h"
#include "engine/text/BitmapFont.h"
#include "tests/harness/common/SearchPathGuard.h"

namespace assetstest {
namespace {

// Without a slash, rfind returns npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Counts pixels whose alpha is above zero, however faint. Multiplying the count by 100 avoids a
// rounded division: a 96 by 96 frame has 9216 pixels, so 93 visible ones pass and 92 do not. An
// image without pixels passes, as 0 >= 0.
bool visible(const mp::Image& image) {
    size_t opaque = 0;
    for (size_t i = 3; i < image.rgba.size(); i += 4) opaque += image.rgba[i] > 0;
    return opaque * 100 >= static_cast<size_t>(image.width) * static_cast<size_t>(image.height);  // at least 1 %
}

TEST(PackDecode, EverySheetParsesAndHoldsExactlyItsManifestFrames) {
    int sheets = 0;
    for (const auto& spec : manifest().sheets) {
        // Standalone images have no plist to parse; the next test covers them.
        if (spec.standalone) continue;
        SCOPED_TRACE(spec.base);
        std::string error;
        auto decoded = decodeSheet(spec.base, &error);
        ASSERT_TRUE(decoded) << error;
        ++sheets;
        const mp::SpriteSheet& sheet = decoded->sheet;
        EXPECT_EQ(sheet.format, 2);
        // The plist names its texture without a folder, although the manifest path includes one;
        // decodeSheet puts the folder back.
        EXPECT_EQ(sheet.textureFileName, fileName(spec.texturePath()));
        EXPECT_EQ(sheet.textureSize, mp::Size(float(decoded->texture.width), float(decoded->texture.height)));
        EXPECT_LE(decoded->texture.width, 2048);
        EXPECT_LE(decoded->texture.height, 2048);

        std::map<std::string, const assetgen::FrameSpec*> expected;
        for (const auto& f : spec.frames) expected[f.name] = &f;
        // Equal counts, together with the lookup of each name below, rule out both an extra frame
        // and a missing one as long as no name repeats.
        ASSERT_EQ(sheet.frames.size(), expected.size());
        for (size_t i = 0; i < sheet.frames.size(); ++i) {
            const mp::SpriteSheetFrame& f = sheet.frames[i];
            SCOPED_TRACE(f.name);
            auto it = expected.find(f.name);
            ASSERT_NE(it, expected.end()) << "frame not in the manifest";
            EXPECT_EQ(f.rect.size, mp::Size(float(it->second->width), float(it->second->height)));
            // Frames are stored at their full size: nothing is trimmed from the edges, and none is
            // turned to fit.
            EXPECT_EQ(f.originalSize, f.rect.size);
            EXPECT_FALSE(f.rotated);
            EXPECT_GE(f.rect.minX(), 0);
            EXPECT_GE(f.rect.minY(), 0);
            EXPECT_LE(f.rect.maxX(), decoded->texture.width);
            EXPECT_LE(f.rect.maxY(), decoded->texture.height);
            for (size_t j = 0; j < i; ++j) {
                const mp::Rect& o = sheet.frames[j].rect;
                // Touching edges are allowed here. The gap between frames is a matter for the
                // packer's own test; this one only rules out shared pixels.
                bool apart = f.rect.maxX() <= o.minX() || o.maxX() <= f.rect.minX() || f.rect.maxY() <= o.minY() ||
                             o.maxY() <= f.rect.minY();
                EXPECT_TRUE(apart) << "overlaps " << sheet.frames[j].name;
            }
            EXPECT_TRUE(visible(crop(decoded->texture, int(f.rect.minX()), int(f.rect.minY()), int(f.rect.size.width),
                                     int(f.rect.size.height))))
                << "the frame draws (almost) nothing";
        }
    }
    // Without this, a manifest with no sheets would pass because the loop had nothing to check.
    EXPECT_GT(sheets, 0);
}

TEST(PackDecode, StandaloneTexturesDecodeToTheirSize) {
    for (const auto& spec : manifest().sheets) {
        if (!spec.standalone) continue;
        for (const auto& f : spec.frames) {
            SCOPED_TRACE(f.name);
            std::string error;
            // A standalone frame's name is also its path within the pack, so no folder has to be
            // worked out.
            auto image = mp::decodeImage(readFileBytes(packPath(f.name)), &error);
            ASSERT_TRUE(image) << error;
            EXPECT_EQ(image->width, f.width);
            EXPECT_EQ(image->height, f.height);
            EXPECT_TRUE(visible(*image));
        }
    }
}

// The frames of one printf range are an animation or a numbered set: each must look
// different from its siblings, or the animation stands still and the numbers read alike.
TEST(PackDecode, FramesOfOneRangeDifferFromEachOther) {
    // Frames are grouped by their unexpanded pattern across all sheets, so two ranges written with
    // the same pattern are compared with each other as well. A range of one has no sibling and is
    // left out.
    std::map<std::string, std::vector<std::string>> ranges;
    for (const auto& sheet : manifest().sheets)
        for (const auto& f : sheet.frames)
            if (f.rangeSize > 1) ranges[f.pattern].push_back(f.name);
    ASSERT_FALSE(ranges.empty());
    const auto& images = allFrameImages();
    for (const auto& [pattern, names] : ranges) {
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = 0; j < i; ++j) {
                // A frame whose sheet failed to decode is absent from the map, and at() would
                // throw without saying which pattern it belonged to.
                ASSERT_TRUE(images.count(names[i]) && images.count(names[j])) << pattern;
                // For a 96 by 96 frame, 0.002 of the pixels is about 18.4, so at least 19 have to
                // differ.
                EXPECT_GT(differingShare(images.at(names[i]), images.at(names[j])), 0.002)
                    << names[i] << " looks like " << names[j];
            }
    }
}

// The CCZ header stores its numbers with the high byte first, the PVR header inside it with the
// low byte first, hence the two readers. The bytes 00 00 01 00 are 256 here and 65536 in le32.
// Both need four bytes from the given position. Widening before the shift keeps a high byte of 128
// or more out of the sign bit of an int.
uint32_t be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Read field by field, so that a header the engine happens to tolerate still fails here.
TEST(PackDecode, TexturesAreRgba8888PvrV3InsideZlibCcz) {
    for (const std::string name : {"Popup.pvr.ccz", "InGame/InGame_Card.pvr.ccz", "R-18/r-18.pvr.ccz"}) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> file = readFileBytes(packPath(name));
        // The header is 16 bytes long. This has to hold before its fields are read and before 16
        // is subtracted from the size below.
        ASSERT_GT(file.size(), 16u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CCZ!");
        EXPECT_EQ(file[4] << 8 | file[5], 0) << "compression type zlib";
        EXPECT_EQ(file[6] << 8 | file[7], 2) << "version";
        EXPECT_EQ(be32(file, 8), 0u) << "reserved";
        // The header states the unpacked size. uncompress takes it as the room available and
        // overwrites it with the bytes actually produced, so the comparison after the call shows
        // whether the header told the truth.
        uLongf length = be32(file, 12);
        std::vector<uint8_t> pvr(length);
        ASSERT_EQ(uncompress(pvr.data(), &length, file.data() + 16, uLong(file.size() - 16)), Z_OK);
        ASSERT_EQ(length, pvr.size());
        // The fixed part of the PVR header takes 52 bytes, and the reads below go up to its end.
        ASSERT_GE(pvr.size(), 52u);
        // Read with the low byte first, this is the letters P, V, R followed by the byte 3.
        EXPECT_EQ(le32(pvr, 0), 0x03525650u);
        EXPECT_EQ(le32(pvr, 4), 0u) << "flags";
        // The pixel format is given as four channel names followed by the bits of each channel.
        EXPECT_EQ(std::vector<uint8_t>(pvr.begin() + 8, pvr.begin() + 16),
                  (std::vector<uint8_t>{'r', 'g', 'b', 'a', 8, 8, 8, 8}));
        EXPECT_EQ(le32(pvr, 16), 0u) << "colour space";
        EXPECT_EQ(le32(pvr, 20), 0u) << "channel type";
        // The height comes before the width in this header.
        uint32_t height = le32(pvr, 24), width = le32(pvr, 28);
        for (size_t at : {32u, 36u, 40u, 44u}) EXPECT_EQ(le32(pvr, at), 1u) << "depth, surfaces, faces, mip levels";
        EXPECT_EQ(le32(pvr, 48), 0u) << "metadata size";
        // With one surface, one mip level and no metadata, the pixels follow the header directly
        // at four bytes each. A 2048 by 2048 texture would therefore be 52 + 16777216 = 16777268
        // bytes.
        EXPECT_EQ(pvr.size(), 52u + size_t(width) * height * 4);
    }
}

// The caches the screens use find a nested sheet's texture next to its plist, standalone
// textures by their path, and font pages next to their .fnt.
TEST(PackDecode, EngineCachesLoadSheetsTexturesAndFontsOfThePack) {
    mp::FileUtils& files = mp::FileUtils::instance();
    const mp::test::SearchPathGuard searchPathsBack;
    // The pack becomes the single search path, so the relative names below have to be found there.
    files.setSearchPaths({MOONPINE_TEST_PACK_DIR});
    mp::SpriteFrameCache& frames = mp::SpriteFrameCache::instance();
    ASSERT_TRUE(frames.addSpriteFramesWithFile("InGame/Emoticon/Emoticon3001.plist"));
    mp::SpriteFrame* picture = frames.getSpriteFrameByName("emoticon300103.pvr.ccz");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->rect().size, mp::Size(96, 96));
    ASSERT_NE(picture->texture(), nullptr);
    // A texture pointer alone proves little, since a placeholder would be non-null too.
    EXPECT_FALSE(picture->texture()->isPlaceholder());
    EXPECT_TRUE(frames.hasSpriteFrame("btn_emoticon300105.pvr.ccz"));
    EXPECT_TRUE(frames.hasSpriteFrame("emoticon3001_bg.pvr.ccz"));
    // Frames are removed by the plist they came from, and a name from it must then be unknown.
    frames.removeSpriteFramesFromFile("InGame/Emoticon/Emoticon3001.plist");
    EXPECT_FALSE(frames.hasSpriteFrame("emoticon300103.pvr.ccz"));

    mp::Texture* standalone = mp::TextureCache::instance().addImage("Login_Bg.pvr.ccz");
    ASSERT_NE(standalone, nullptr);
    EXPECT_EQ(standalone->pixelsWide(), 576);
    EXPECT_EQ(standalone->pixelsHigh(), 1024);
    // A label's bitmap font finds its page next to the .fnt file.
    const mp::BitmapFont* font = mp::loadBitmapFont("fonts/ResultNumber.fnt");
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->pages.size(), 1u);
    // The loader has already added the font's folder to the page name, so it can go straight to
    // the texture cache. parseBitmapFont leaves the bare name, and the next test adds the folder
    // itself.
    EXPECT_EQ(font->pages[0], "fonts/ResultNumber.png");
    mp::Texture* page = mp::TextureCache::instance().addImage(font->pages[0]);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->pixelsWide(), font->scaleW);

    // The caches are shared by the whole process, so they are emptied to keep the pack's entries
    // from showing up in later tests.
    mp::clearBitmapFonts();
    mp::TextureCache::instance().removeAll();
    frames.removeAll();
}

TEST(PackDecode, BitmapFontsParseAndEveryGlyphLiesOnItsPage) {
    for (const auto& spec : manifest().fonts) {
        SCOPED_TRACE(spec.file);
        std::string error;
        auto font = mp::parseBitmapFont(readFileText(packPath(spec.file)), &error);
        ASSERT_TRUE(font) << error;
        ASSERT_EQ(font->pages.size(), 1u);
        // Keeps the trailing slash, and becomes empty for a font at the top of the pack, so it can
        // be put before the page name in both cases.
        std::string folder = spec.file.substr(0, spec.file.rfind('/') + 1);
        auto page = mp::decodeImage(readFileBytes(packPath(folder + font->pages[0])), &error);
        ASSERT_TRUE(page) << error;
        EXPECT_EQ(font->scaleW, page->width);
        EXPECT_EQ(font->scaleH, page->height);
        // With each listed character looked up below, the equal count also rules out glyphs the
        // manifest does not ask for.
        EXPECT_EQ(font->glyphs.size(), spec.characters.size());
        for (char32_t ch : spec.characters) {
            const mp::BitmapGlyph* g = font->glyph(ch);
            ASSERT_NE(g, nullptr) << "missing U+" << std::hex << uint32_t(ch);
            EXPECT_LE(g->rect.maxX(), page->width);
            EXPECT_LE(g->rect.maxY(), page->height);
            EXPECT_GT(g->xAdvance, 0);
            // A space may be blank on the page, but it still needs an advance, or words would run
            // together.
            if (ch != U' ') {
                EXPECT_TRUE(visible(crop(*page, int(g->rect.minX()), int(g->rect.minY()), int(g->rect.size.width),
                                         int(g->rect.size.height))))
                    << "U+" << std::hex << uint32_t(ch) << " draws nothing";
            }
        }
        EXPECT_GT(font->measure("123"), 0);
    }
}

// The result amount's unit letters are drawn as the Korean units, wider than a digit.
TEST(PackDecode, ResultNumberDrawsItsUnitLettersAsUnits) {
    auto font = mp::parseBitmapFont(readFileText(packPath("fonts/ResultNumber.fnt")));
    ASSERT_TRUE(font);
    const mp::BitmapGlyph* digit = font->glyph(U'0');
    ASSERT_NE(digit, nullptr);
    for (char32_t unit : {U'A', U'B', U'C', U'D', U'E'}) {
        const mp::BitmapGlyph* g = font->glyph(unit);
        ASSERT_NE(g, nullptr);
        // The digit 0 is the yardstick: a unit glyph no wider than it fails.
        EXPECT_GT(g->rect.size.width, digit->rect.size.width) << char(unit);
    }
}

}  // namespace
}  // namespace assetstest
