// Reading the manifests, expanding printf names, and packing frames into sheets.
#include "Manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Pack.h"
#include "Packer.h"

namespace assetstest {
namespace {

using assetgen::ManifestError;

// Leaves the font and sound texts empty, so the errors a test sees come from its frame text.
std::optional<assetgen::Manifest> parseFrames(const std::string& frames, std::vector<ManifestError>& errors) {
    return assetgen::parseManifest(frames, "", "", errors);
}

TEST(Manifest, FormatsOnePrintfConversion) {
    struct Case {
        const char* pattern;
        int n;
        const char* expected;
    };
    // The number in a conversion is a minimum width padded with zeros: %02d turns 7 into 07, while
    // 300105 already fills %06d and stays as it is. A pattern that cannot be expanded gives an
    // empty string.
    const Case cases[] = {
        {"card_%02d.pvr.ccz", 7, "card_07.pvr.ccz"},
        {"card_%02d.pvr.ccz", 54, "card_54.pvr.ccz"},
        {"point%d.pvr.ccz", 0, "point0.pvr.ccz"},
        {"Result_Push%u.pvr.ccz", 16, "Result_Push16.pvr.ccz"},
        {"emoticon%06d.pvr.ccz", 300105, "emoticon300105.pvr.ccz"},
        {"lhpopup%c.pvr.ccz", 7, "lhpopup7.pvr.ccz"},
        {"badge%04d_use.pvr.ccz", 7001, "badge7001_use.pvr.ccz"},
        {"plain.pvr.ccz", 1, ""},       // no conversion
        {"%d_%d.pvr.ccz", 1, ""},       // two conversions
        {"name%s.pvr.ccz", 1, ""},      // text conversions are not expanded
        {"lhpopup%c.pvr.ccz", 10, ""},  // %c takes one digit
    };
    for (const Case& c : cases)
        EXPECT_EQ(assetgen::formatPattern(c.pattern, c.n), c.expected) << c.pattern << " " << c.n;
}

TEST(Manifest, ParsesRanges) {
    // Both ends of a range are included, and a comma list may mix ranges with single numbers,
    // expanded in the order written.
    EXPECT_EQ(assetgen::parseRange("0..3"), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(assetgen::parseRange("0..1,53,54"), (std::vector<int>{0, 1, 53, 54}));
    EXPECT_EQ(assetgen::parseRange("2,4,8"), (std::vector<int>{2, 4, 8}));
    // One bad item spoils the whole text: a descending range, a missing end or an empty item
    // between commas yields no result rather than a partial list.
    for (const char* bad : {"", "3..1", "a..b", "1..", ",", "1,,2"}) EXPECT_FALSE(assetgen::parseRange(bad)) << bad;
}

TEST(Manifest, ExpandsFramesIntoTheirSheets) {
    std::vector<ManifestError> errors;
    auto m = parseFrames(
        "# comment\n"
        "sheet Ani/Test\n"
        "spin%02d.pvr.ccz 0..2 10x12 spinner:sky\n"
        "btn_ok_off.pvr.ccz 100x40 button:green \"확인 \\\"OK\\\"\"  # trailing comment\n"
        "files\n"
        "image/bg.pvr.ccz 576x1024 bg \"판\"\n"
        "sheet Empty\n",
        errors);
    ASSERT_TRUE(m) << (errors.empty() ? "" : errors[0].text());
    // The "files" section counts as a sheet of its own, marked standalone, and sheets keep the
    // order of their declaration.
    ASSERT_EQ(m->sheets.size(), 3u);
    const auto& sheet = m->sheets[0];
    EXPECT_EQ(sheet.plistPath(), "Ani/Test.plist");
    EXPECT_EQ(sheet.texturePath(), "Ani/Test.pvr.ccz");
    ASSERT_EQ(sheet.frames.size(), 4u);
    EXPECT_EQ(sheet.frames[2].name, "spin02.pvr.ccz");
    EXPECT_EQ(sheet.frames[2].index, 2);
    EXPECT_EQ(sheet.frames[2].pattern, "spin%02d.pvr.ccz");
    EXPECT_EQ(sheet.frames[2].colour, "sky");
    // Escaped quotes become plain quotes inside the caption, and the comment after the closing
    // quote is not part of it.
    EXPECT_EQ(sheet.frames[3].caption, "확인 \"OK\"");
    EXPECT_EQ(sheet.frames[3].width, 100);
    EXPECT_EQ(sheet.frames[3].line, 4);
    EXPECT_TRUE(m->sheets[1].standalone);
    // A sheet without frames is accepted, and its plist still appears among the names checked
    // below.
    EXPECT_TRUE(m->sheets[2].frames.empty());
    EXPECT_NE(m->findFrame("image/bg.pvr.ccz"), nullptr);
    // The range ends at 2, so the lookup must work on expanded names and not merely match the
    // pattern.
    EXPECT_EQ(m->findFrame("spin03.pvr.ccz"), nullptr);
    auto names = m->allNames();
    for (const char* n : {"Ani/Test.plist", "Ani/Test.pvr.ccz", "spin00.pvr.ccz", "image/bg.pvr.ccz", "Empty.plist"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
}

TEST(Manifest, RejectsMalformedLinesWithTheirLineNumber) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each message is only a fragment that must occur in the first error, so the full wording may
    // say more. The last line of each text has to be the faulty one, because the expected line
    // number is computed from that.
    const Case cases[] = {
        {"a.pvr.ccz 10x10 panel", "frame before the first sheet"},
        {"sheet\n", "sheet needs one base name"},
        {"sheet A\nx.pvr.ccz 10 panel", "expected <width>x<height>"},
        {"sheet A\nx.pvr.ccz 0x10 panel", "size out of 1..2048"},
        {"sheet A\nx.pvr.ccz 4096x10 panel", "size out of 1..2048"},
        {"sheet A\nx.pvr.ccz 10x10 wobble", "unknown style wobble"},
        {"sheet A\nx.pvr.ccz 10x10 panel:mauve", "unknown colour mauve"},
        {"sheet A\nx.pvr.ccz 10x10 panel \"open", "unterminated quote"},
        {"sheet A\nx.pvr.ccz 10x10 panel \"a\" \"b\"", "one quoted text at the end"},
        {"sheet A\nx%d.pvr.ccz 10x10 panel", "a printf name needs a range"},
        {"sheet A\nx.pvr.ccz 0..3 10x10 panel", "a range needs a printf conversion"},
        {"sheet A\nx%d.pvr.ccz 3..1 10x10 panel", "bad range"},
        {"sheet A\nx.pvr.ccz 10x10 panel\nx.pvr.ccz 10x10 panel", "duplicate name x.pvr.ccz"},
        {"sheet A\nx%d.pvr.ccz 1..2 10x10 panel\nx2.pvr.ccz 10x10 panel", "duplicate name x2.pvr.ccz"},
        {"sheet A\nsheet A", "sheet A is declared twice"},
    };
    for (const Case& c : cases) {
        std::vector<ManifestError> errors;
        EXPECT_FALSE(parseFrames(c.line, errors)) << c.line;
        ASSERT_FALSE(errors.empty()) << c.line;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << c.line << " -> " << errors[0].message;
        // The expected number is that of the last line: one more than the newlines, less one when
        // the text ends in a newline. So "sheet\n" gives 1 + 1 - 1 = 1, and the three-line
        // duplicate gives 3. A case text must not be empty, since its last character is read.
        int lines = 1 + int(std::count(c.line, c.line + std::strlen(c.line), '\n'));
        if (c.line[std::strlen(c.line) - 1] == '\n') --lines;
        EXPECT_EQ(errors[0].line, lines) << c.line;
    }
}

TEST(Manifest, RejectsBadFontsAndSounds) {
    struct Case {
        const char* fonts;
        const char* sounds;
        const char* message;
    };
    // Each row fills either the font text or the sound text and leaves the other empty, so the
    // error can only come from the one under test. In the first row, A is given a drawing but is
    // not among the quoted characters.
    const Case cases[] = {
        {"f.fnt bold 20 white \"0123\" A=경", "", "a character the font lacks"},
        {"f.fnt heavy 20 white \"0\"", "", "unknown face heavy"},
        {"f.fnt bold 200 white \"0\"", "", "font size out of 6..128"},
        {"f.fnt bold 20 white \"\"", "", "a font needs characters"},
        {"f.fnt bold 20 white", "", "expected <file> <face>"},
        {"", "a.ogg hum 1", "unknown sound style hum"},
        {"", "a.ogg tone 0.01", "duration out of"},
        {"", "a.ogg tone 1s", "bad duration"},
        {"", "a.wav tone 1", "sound files end in .ogg"},
        {"", "a.ogg tone 1\na.ogg tone 1", "duplicate name a.ogg"},
    };
    for (const Case& c : cases) {
        std::vector<ManifestError> errors;
        EXPECT_FALSE(assetgen::parseManifest("", c.fonts, c.sounds, errors)) << c.message;
        ASSERT_FALSE(errors.empty()) << c.message;
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
    std::vector<ManifestError> errors;
    auto ok =
        assetgen::parseManifest("", "fonts/R.fnt extrabold 30 yellow \"0123A\" A=위\n", "s/a.ogg chime 0.5\n", errors);
    ASSERT_TRUE(ok);
    // A stays in the character list under its own code; the mapping changes only what is drawn for
    // it.
    EXPECT_EQ(ok->fonts[0].characters, U"0123A");
    EXPECT_EQ(ok->fonts[0].drawnAs.at(U'A'), "위");
    EXPECT_FLOAT_EQ(ok->sounds[0].seconds, 0.5f);
}

TEST(Packer, PlacesFramesApartInsideTheSheet) {
    std::vector<assetgen::PackItem> items;
    // The multipliers scatter the sizes without randomness, so a failure repeats. Widths stay
    // within 20..199 and heights within 10..149; item 5, for example, is 25 by 135.
    for (int i = 0; i < 60; ++i) items.push_back({20 + (i * 37) % 180, 10 + (i * 53) % 140});
    auto packed = assetgen::packShelves(items, 2, 2048);
    ASSERT_TRUE(packed);
    EXPECT_LE(packed->height, packed->width);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_GE(packed->x[i], 0);
        EXPECT_LE(packed->x[i] + items[i].width, packed->width);
        EXPECT_LE(packed->y[i] + items[i].height, packed->height);
        for (size_t j = 0; j < i; ++j) {
            // Two frames are apart when at least 2 pixels separate them along one axis; the other
            // axis may then overlap. A frame 20 wide at x 0 lets a neighbour in the same rows
            // start at 22 at the earliest.
            bool apart = packed->x[i] + items[i].width + 2 <= packed->x[j] ||
                         packed->x[j] + items[j].width + 2 <= packed->x[i] ||
                         packed->y[i] + items[i].height + 2 <= packed->y[j] ||
                         packed->y[j] + items[j].height + 2 <= packed->y[i];
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST(Packer, RefusesWhatDoesNotFit) {
    EXPECT_FALSE(assetgen::packShelves({{2049, 10}}));
    // A square of 2048 holds at most four of these, two by two, even with no gap between them, so
    // the fifth has no place.
    EXPECT_FALSE(assetgen::packShelves(std::vector<assetgen::PackItem>(5, {1024, 1024})));
    // Two frames and the gap between them fill a row exactly: 1023 + 2 + 1023 = 2048. This fails
    // if the packer also reserves a gap at the outer edge.
    auto exact = assetgen::packShelves(std::vector<assetgen::PackItem>(4, {1023, 1023}), 2, 2048);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->width, 2048);
}

// A sheet the packer cannot fit is an error naming the sheet, not a clipped texture.
TEST(Pack, RefusesASheetLargerThanTheLimit) {
    std::vector<ManifestError> errors;
    // Each frame alone is within the size limit of the manifest, so parsing succeeds and the
    // refusal has to come from writing the pack.
    auto m = assetgen::parseManifest("sheet Huge/Sheet\nbig%d.pvr.ccz 0..4 1024x1024 panel\n", "", "", errors);
    ASSERT_TRUE(m);
    std::filesystem::path out = std::filesystem::temp_directory_path() / "moonpine-assetgen-huge";
    // Clears what an earlier run may have left, so that the check for the plist below speaks about
    // this run only.
    std::filesystem::remove_all(out);
    try {
        assetgen::writePack(*m, out.string(), "/usr/share/fonts/truetype/nanum");
        ADD_FAILURE() << "an oversized sheet was written";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Huge/Sheet"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(out / "Huge/Sheet.plist"));
    std::filesystem::remove_all(out);
}

TEST(Pack, FilesDroppedFromTheManifestLeaveThePack) {
    namespace fs = std::filesystem;
    // The pack folder and "outside" are siblings under one root, so that a path climbing out with
    // ".." reaches a real file whose survival can be checked.
    fs::path root = fs::temp_directory_path() / "moonpine-assetgen-stale";
    fs::remove_all(root);
    fs::path out = root / "assets";
    fs::create_directories(out / "Ani");
    fs::create_directories(root / "outside");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next step.
    auto touch = [](const fs::path& p) { std::ofstream(p) << "x"; };
    for (const char* f : {"Keep.plist", "Ani/Old.plist", "Ani/Old.pvr.ccz", "hand-made.txt"}) touch(out / f);
    touch(root / "outside" / "precious.txt");

    // The first call records the three names as the generator's own. The second is given a shorter
    // list and deletes what was recorded but is no longer named. hand-made.txt is never passed in,
    // so it must survive.
    assetgen::replaceFileList(out.string(), {"Keep.plist", "Ani/Old.plist", "Ani/Old.pvr.ccz"});
    // A damaged list must not reach outside the folder.
    std::ofstream(out / ".assetgen-files", std::ios::app) << "../outside/precious.txt\n/etc/hostname\n";
    assetgen::replaceFileList(out.string(), {"Keep.plist"});

    EXPECT_TRUE(fs::exists(out / "Keep.plist"));
    EXPECT_FALSE(fs::exists(out / "Ani/Old.plist"));
    EXPECT_FALSE(fs::exists(out / "Ani/Old.pvr.ccz"));
    EXPECT_TRUE(fs::exists(out / "hand-made.txt")) << "files the generator never wrote stay";
    EXPECT_TRUE(fs::exists(root / "outside" / "precious.txt"));
    std::ifstream list(out / ".assetgen-files");
    std::string content((std::istreambuf_iterator<char>(list)), std::istreambuf_iterator<char>());
    // The list is compared whole: the new one replaces the old, so neither the dropped names nor
    // the damaged lines may remain.
    EXPECT_EQ(content, "Keep.plist\n");
    fs::remove_all(root);
}

}  // namespace
}  // namespace assetstest
