/*
 * Checks text measuring and line layout with real font faces and with a small bitmap font held as
 * text below. For the real faces, limits and expected widths mostly come from measureTextWidth
 * itself, so the tests state relations, such as which words share a line, and not pixel numbers
 * tied to a font file. The bitmap font has known advances, so its sums are exact. A missing font
 * must fall back to Nanum Gothic with one log line, and malformed text or font data must be
 * handled without a crash.
 */
#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include "Fixtures.h"
#include "engine/resources/FileUtils.h"
#include "engine/text/BitmapFont.h"
#include "engine/text/Utf8.h"

namespace mp {
namespace {

const FontSpec kGothic20{"fonts/NanumGothic.ttf", 20};

// Lines are put together with nothing between them, so the result equals the input only if the
// layout dropped nothing at its breaks.
std::string joined(const TextLayout& layout) {
    std::string out;
    for (const TextLine& line : layout.lines) out += line.text;
    return out;
}

// Strips ASCII spaces only. Both sides of a comparison go through it, since the layout trims
// spaces at breaks.
std::string withoutSpaces(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// The limits are loose because exact widths belong to the face. Going from size 20 to 40 need only
// give more than 1.8 times the width, which leaves room for rounding.
TEST(TextLayoutTest, TrueTypeWidthsComeFromTheFont) {
    float a = measureTextWidth(kGothic20, "A");
    float aa = measureTextWidth(kGothic20, "AA");
    float i = measureTextWidth(kGothic20, "i");
    EXPECT_GT(a, 5.0f);
    EXPECT_LT(a, 20.0f);
    EXPECT_NEAR(aa, 2 * a, 2.0f);
    EXPECT_LT(i, a) << "a proportional face";
    EXPECT_EQ(measureTextWidth(kGothic20, ""), 0.0f);
    // Bigger size, wider text; the same call always gives the same answer.
    EXPECT_GT(measureTextWidth({"fonts/NanumGothic.ttf", 40}, "Moonpine"),
              1.8f * measureTextWidth(kGothic20, "Moonpine"));
    EXPECT_EQ(measureTextWidth(kGothic20, "Moonpine"), measureTextWidth(kGothic20, "Moonpine"));
    // The bold faces open as themselves (a fallback would log).
    test::LogCapture logs;
    EXPECT_GT(measureTextWidth({"fonts/NanumGothicBold.ttf", 20}, "Moonpine"), 0.0f);
    EXPECT_GT(measureTextWidth({"fonts/NanumGothicExtraBold.ttf", 20}, "Moonpine"), 0.0f);
    EXPECT_EQ(logs.count(), 0u);
    // Korean syllables have real glyphs: wider than a Latin letter, the same for each.
    float han = measureTextWidth(kGothic20, "한");
    EXPECT_GT(han, a);
    EXPECT_NEAR(measureTextWidth(kGothic20, "한글"), 2 * han, 1.0f);
}

// A width of 0 turns wrapping off, so only newlines break lines. A newline at the very end opens
// one more, empty line, yet an empty string has no lines at all. Its line height stays positive
// even so.
TEST(TextLayoutTest, LinesBreakAtNewlinesAndSizeFollowsThem) {
    TextLayout one = layoutText(kGothic20, "Moonpine", 0);
    ASSERT_EQ(one.lines.size(), 1u);
    EXPECT_GT(one.lineHeight, 15.0f);
    EXPECT_EQ(one.size, Size(one.lines[0].width, one.lineHeight));

    TextLayout three = layoutText(kGothic20, "short\na much longer line\n", 0);
    ASSERT_EQ(three.lines.size(), 3u);
    EXPECT_EQ(three.lines[0].text, "short");
    EXPECT_EQ(three.lines[1].text, "a much longer line");
    EXPECT_EQ(three.lines[2].text, "");
    EXPECT_EQ(three.size.width, three.lines[1].width);
    EXPECT_EQ(three.size.height, 3 * three.lineHeight);

    TextLayout empty = layoutText(kGothic20, "", 0);
    EXPECT_TRUE(empty.lines.empty());
    EXPECT_EQ(empty.size, Size(0, 0));
    EXPECT_GT(empty.lineHeight, 0.0f);
}

TEST(TextLayoutTest, WrappingKeepsLinesWithinTheWidth) {
    struct Case {
        const char* name;
        std::string text;
        float width;
    } cases[] = {
        {"Latin words", "The quick brown fox jumps over the lazy dog again and again", 120},
        {"Korean", "게임 머니가 부족합니다. 충전 후 다시 시도해 주세요.", 130},
        {"Korean without spaces", "하트를사용하면게임머니를받을수있습니다", 90},
        {"mixed", "Moonpine 맞고 에 오신 것을 환영합니다 welcome", 100},
    };
    for (const Case& c : cases) {
        TextLayout layout = layoutText(kGothic20, c.text, c.width);
        EXPECT_GT(layout.lines.size(), 1u) << c.name;
        for (const TextLine& line : layout.lines) {
            EXPECT_LE(line.width, c.width) << c.name << ": \"" << line.text << "\"";
            // The stored width must equal a fresh measurement of the trimmed text exactly; one
            // that still counted the trimmed space would fail.
            EXPECT_EQ(line.width, measureTextWidth(kGothic20, line.text)) << c.name;
            EXPECT_FALSE(line.text.empty()) << c.name;
            EXPECT_NE(line.text.back(), ' ') << c.name << ": trailing spaces are trimmed";
        }
        // Nothing is lost or repeated: only the spaces at the breaks go.
        EXPECT_EQ(withoutSpaces(joined(layout)), withoutSpaces(c.text)) << c.name;
        EXPECT_LE(layout.size.width, c.width) << c.name;
        EXPECT_EQ(layout.size.height, float(layout.lines.size()) * layout.lineHeight) << c.name;
    }
}

TEST(TextLayoutTest, LatinBreaksAtSpacesAndKoreanBetweenSyllables) {
    // Latin: each line ends at a word end.
    std::string latin = "alpha beta gamma delta epsilon";
    // One unit of slack lets "alpha beta" fit despite rounding but leaves no room for "gamma", so
    // the break must come at the space between them.
    TextLayout words = layoutText(kGothic20, latin, measureTextWidth(kGothic20, "alpha beta") + 1);
    ASSERT_GE(words.lines.size(), 2u);
    EXPECT_EQ(words.lines[0].text, "alpha beta");
    for (const TextLine& line : words.lines) {
        EXPECT_NE(latin.find(line.text), std::string::npos);
        size_t at = latin.find(line.text);
        // The end-of-text test lets the last line pass with no space after it. Finding a line by
        // its text works because no word occurs twice.
        bool endsAtWord = at + line.text.size() == latin.size() || latin[at + line.text.size()] == ' ';
        EXPECT_TRUE(endsAtWord) << line.text;
    }
    // Korean: a line may end in the middle of a word, but never inside a syllable.
    std::string korean = "안녕하세요반갑습니다";
    float threeSyllables = measureTextWidth(kGothic20, "안녕하");
    TextLayout syllables = layoutText(kGothic20, korean, threeSyllables + 0.5f);
    ASSERT_FALSE(syllables.lines.empty());
    EXPECT_EQ(syllables.lines[0].text, "안녕하");
    // Each of these Hangul syllables takes three bytes in UTF-8, so a length of 9 is whole while 8
    // would mean a cut one.
    for (const TextLine& line : syllables.lines) EXPECT_EQ(line.text.size() % 3, 0u) << "whole UTF-8 syllables";
    EXPECT_EQ(joined(syllables), korean);

    // A word wider than the line is split rather than overflowing.
    TextLayout split = layoutText(kGothic20, "Supercalifragilistic", measureTextWidth(kGothic20, "Super"));
    // With no space to break at, the word is cut between letters. The limit is exactly the width
    // of "Super", and a line that just meets it is allowed.
    EXPECT_GT(split.lines.size(), 2u);
    EXPECT_EQ(joined(split), "Supercalifragilistic");
    for (const TextLine& line : split.lines) EXPECT_LE(line.width, measureTextWidth(kGothic20, "Super"));
}

TEST(TextLayoutTest, PunctuationStaysWithItsSyllable) {
    // Each width is chosen so that plain filling would break beside a mark. In the first case the
    // full stop does not fit after 합니다 and may not open a line, so 다 goes down with it and 합니 is
    // left. In 가(나) the opening bracket would fit after 가 but may not end a line, so it moves down
    // with 나.
    struct Case {
        const char* name;
        std::string text;
        const char* fits;  // the widest first line that should come out
        std::string firstLine;
    } cases[] = {
        {"full stop after Korean", "합니다.", "합니다", "합니"},
        {"question and exclamation", "할까요?!", "할까요", "할까"},
        {"closing bracket", "(충전)", "(충전", "(충"},
        {"opening bracket", "가(나)", "(나)", "가"},
        {"corner brackets", "말「안녕」", "말「", "말"},
        {"ideographic full stop", "한끝。", "끝。", "한"},
    };
    for (const Case& c : cases) {
        float width = measureTextWidth(kGothic20, c.fits) + 0.5f;
        TextLayout layout = layoutText(kGothic20, c.text, width);
        ASSERT_FALSE(layout.lines.empty()) << c.name;
        EXPECT_EQ(joined(layout), c.text) << c.name;
        for (const TextLine& line : layout.lines) {
            char32_t first = 0, last = 0;
            utf8::decode(line.text, 0, &first);
            // Finds the start of the last character by stepping back over continuation bytes,
            // which have the form 10xxxxxx. For 합니, six bytes long, it goes from index 5 to 3. The
            // line must not be empty, or size() - 1 would wrap around.
            size_t lastStart = line.text.size() - 1;
            while (lastStart > 0 && (static_cast<unsigned char>(line.text[lastStart]) & 0xC0) == 0x80) --lastStart;
            utf8::decode(line.text, lastStart, &last);
            EXPECT_FALSE(utf8::isClosingPunctuation(first)) << c.name << ": line \"" << line.text << "\"";
            EXPECT_FALSE(utf8::isOpeningPunctuation(last)) << c.name << ": line \"" << line.text << "\"";
        }
        if (!c.firstLine.empty()) { EXPECT_EQ(layout.lines[0].text, c.firstLine) << c.name; }
    }
    // An ideographic space is a space, not a syllable: a line may end there and it is trimmed.
    TextLayout spaced = layoutText(kGothic20, "하나\xE3\x80\x80둘", measureTextWidth(kGothic20, "하나") + 0.5f);
    ASSERT_EQ(spaced.lines.size(), 2u);
    EXPECT_EQ(spaced.lines[1].text, "둘");
}

// The missing path is used at sizes 20 and 26 and for several texts, yet one log line is expected,
// so the report is not made per call or per size.
TEST(TextLayoutTest, AMissingFontFallsBackToNanumGothicWithOneLogLine) {
    test::LogCapture logs;
    FontSpec missing{"fonts/NoSuchFont.ttf", 20};
    EXPECT_EQ(measureTextWidth(missing, "fallback"), measureTextWidth(kGothic20, "fallback"));
    EXPECT_EQ(measureTextWidth(missing, "again"), measureTextWidth(kGothic20, "again"));
    EXPECT_EQ(layoutText({"fonts/NoSuchFont.ttf", 26}, "x", 0).lineHeight,
              layoutText({"fonts/NanumGothic.ttf", 26}, "x", 0).lineHeight);
    EXPECT_EQ(logs.count(), 1u);
    EXPECT_TRUE(logs.contains("fonts/NoSuchFont.ttf"));
}

TEST(TextLayoutTest, MalformedUtf8NeitherStopsNorCrashesLayout) {
    // In order: bytes that never occur in UTF-8, a three-byte sequence cut short, an overlong
    // slash, an encoded surrogate, a continuation byte with no lead, and a zero byte in the
    // middle. The last needs its explicit length of 3, or the string would end at the zero.
    const std::string bad[] = {"\xFF\xFE",     "abc\xE3\x81", "\xC0\xAF",
                               "\xED\xA0\x80", "ok\x80ok",    std::string("a\0b", 3)};
    for (const std::string& text : bad) {
        TextLayout layout = layoutText(kGothic20, text, 30);
        EXPECT_FALSE(layout.lines.empty());
        EXPECT_GE(layout.size.width, 0.0f);
    }
    char32_t c = 0;
    EXPECT_EQ(utf8::decode("\xED\x95\x9C", 0, &c), 3u);
    EXPECT_EQ(c, U'한');
    // A malformed byte gives U+FFFD and a length of 1, so a loop that adds the length to its
    // position still moves on. A length of 0 would make it hang.
    EXPECT_EQ(utf8::decode("\xE3\x81", 0, &c), 1u);
    EXPECT_EQ(c, 0xFFFDu);
    EXPECT_EQ(utf8::decode("\xF0\x9F\x99\x82", 0, &c), 4u);
    EXPECT_EQ(c, 0x1F642u);
    EXPECT_EQ(utf8::decode("\xC0\xAF", 0, &c), 1u) << "overlong";
}

// A two-page font shaped like the number fonts of the art pack.
const char* kNumberFont =
    "info face=\"ResultNumber\" size=32 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=36 base=30 scaleW=128 scaleH=64 pages=2 packed=0\n"
    "page id=0 file=\"ResultNumber.png\"\n"
    "page id=1 file=\"ResultNumber_2.png\"\n"
    "chars count=4\n"
    "char id=48   x=0     y=0     width=20    height=30    xoffset=1     yoffset=3     xadvance=22    page=0  chnl=15\n"
    "char id=49   x=20    y=0     width=12    height=30    xoffset=2     yoffset=3     xadvance=14    page=0  chnl=15\n"
    "char id=65   x=0     y=30    width=30    height=30    xoffset=0     yoffset=3     xadvance=31    page=1  chnl=15\n"
    "char id=32   x=0     y=0     width=0     height=0     xoffset=0     yoffset=0     xadvance=10    page=0  chnl=15\n"
    "kernings count=1\n"
    "kerning first=49 second=48 amount=-3\n";

TEST(BitmapFontTest, GlyphTableAndMetricsAreRead) {
    std::string error;
    auto font = parseBitmapFont(kNumberFont, &error);
    ASSERT_TRUE(font) << error;
    EXPECT_EQ(font->face, "ResultNumber");
    EXPECT_EQ(font->size, 32);
    EXPECT_EQ(font->lineHeight, 36);
    EXPECT_EQ(font->base, 30);
    EXPECT_EQ(font->pages, (std::vector<std::string>{"ResultNumber.png", "ResultNumber_2.png"}));
    const BitmapGlyph* zero = font->glyph('0');
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->rect, Rect(0, 0, 20, 30));
    EXPECT_EQ(zero->xOffset, 1);
    EXPECT_EQ(zero->yOffset, 3);
    EXPECT_EQ(zero->xAdvance, 22);
    EXPECT_EQ(font->glyph('A')->page, 1);
    EXPECT_EQ(font->glyph('Z'), nullptr);
    // Advances plus kerning; unknown characters take no room.
    EXPECT_EQ(font->measure("10"), 14 + 22 - 3);
    // Kerning is listed for 1 followed by 0, not the reverse, so no -3 applies here.
    EXPECT_EQ(font->measure("01"), 22 + 14);
    // The unknown Z adds no width and does not part its neighbours, so 1 and 0 are still kerned:
    // 14 + 22 - 3 = 33.
    EXPECT_EQ(font->measure("1Z0"), 14 + 22 - 3);
    EXPECT_EQ(font->measure("A 0"), 31 + 10 + 22);
}

TEST(BitmapFontTest, GarbageIsRejectedWithTheLine) {
    std::string good = kNumberFont;
    // Only the first match changes, so the search text must be specific: "x=20 " hits the glyph
    // for 1. If the text is absent, find gives npos and replace throws out_of_range, so a case
    // that no longer matches the font cannot pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    // The glyph outside the page starts at x = 120 and is 12 wide, so it ends at 132 on a page 128
    // wide. Code point 1114112 is 0x110000, one past the last Unicode value. The binary case
    // passes its length, 11, to keep the trailing zero bytes.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0", 11)},
        {"xml form", "<?xml version=\"1.0\"?><font></font>"},
        {"unknown line", good + "glyph id=1\n"},
        {"no common", replaced("common lineHeight=36 base=30 scaleW=128 scaleH=64 pages=2 packed=0\n", "")},
        {"zero line height", replaced("lineHeight=36", "lineHeight=0")},
        {"number with letters", replaced("x=20 ", "x=2O ")},
        {"negative x", replaced("x=20 ", "x=-20 ")},
        {"huge width", replaced("width=12 ", "width=999999 ")},
        {"missing xadvance", replaced("xadvance=14", "")},
        {"glyph on a missing page", replaced("page=1  chnl", "page=5  chnl")},
        {"glyph outside the page", replaced("x=20    y=0 ", "x=120    y=0 ")},
        {"page twice", replaced("page id=1", "page id=0")},
        {"page gap", replaced("page id=1", "page id=3")},
        {"page count wrong", replaced("pages=2", "pages=3")},
        {"page outside the folder", replaced("ResultNumber_2.png", "../../etc/passwd")},
        {"unterminated quote", replaced("face=\"ResultNumber\"", "face=\"ResultNumber")},
        {"no glyphs", "common lineHeight=10 base=8 pages=1\npage id=0 file=\"a.png\"\n"},
        {"code point too large", replaced("char id=65 ", "char id=1114112 ")},
        {"key without value", replaced("kerning first=49", "kerning first")},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseBitmapFont(c.text, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(BitmapFontTest, LayoutUsesTheBitmapFontAndFallsBackWhenItIsMissing) {
    test::SearchPathGuard guard;
    test::TempDir dir;
    dir.write("fonts/ResultNumber.fnt", std::string(kNumberFont));
    // Only the test's folder: the generated art pack has a real "fonts/level_num.fnt".
    FileUtils::instance().setSearchPaths({dir.path()});

    const BitmapFont* font = loadBitmapFont("fonts/ResultNumber.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->pages[0], "fonts/ResultNumber.png") << "pages are named from the font's folder";

    FontSpec spec{"fonts/ResultNumber.fnt", 99};  // size does not scale a bitmap font
    EXPECT_EQ(measureTextWidth(spec, "10"), 33);
    TextLayout layout = layoutText(spec, "10\n0", 0);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lineHeight, 36);
    // The width is that of "10", kerning included, as the second line is only 22 wide; the height
    // is two lines of 36.
    EXPECT_EQ(layout.size, Size(33, 72));

    test::LogCapture logs;
    FontSpec missing{"fonts/level_num.fnt", 20};
    // The fallback keeps the size in the spec, 20, which is why its widths match kGothic20.
    EXPECT_EQ(measureTextWidth(missing, "12"), measureTextWidth(kGothic20, "12"));
    EXPECT_EQ(measureTextWidth(missing, "34"), measureTextWidth(kGothic20, "34"));
    EXPECT_EQ(logs.count(), 1u);
    EXPECT_TRUE(logs.contains("fonts/level_num.fnt"));
    // Loaded bitmap fonts are kept between calls, so they are dropped here to stop one read from
    // this test's temporary folder from reaching later tests.
    clearBitmapFonts();
}

}  // namespace
}  // namespace mp
