/*
 * Checks how a label measures, wraps, aligns and outlines its text, with TrueType fonts and with a
 * small bitmap font defined here. Most checks compare one label with another or with its own
 * earlier size, so they do not depend on the exact metrics of the TrueType faces; the bitmap font
 * has known advances and allows exact sizes. Where the renderer matters, drawAlone draws the label
 * and the test reads the resulting text run from the fixture's recorder.
 */
#include "engine/nodes/Label.h"

#include <gtest/gtest.h>

#include "NodesFixture.h"
#include "engine/text/BitmapFont.h"

namespace mp::test {
namespace {

constexpr const char* kGothic = "fonts/NanumGothic.ttf";
constexpr const char* kExtraBold = "fonts/NanumGothicExtraBold.ttf";

// A level-number font: digits 10 points apart, "1" narrower, 24-point lines.
const char* kLevelFont =
    "info face=\"LevelNumber\" size=24 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=24 base=20 scaleW=64 scaleH=32 pages=1 packed=0\n"
    "page id=0 file=\"LevelNumber.png\"\n"
    "chars count=3\n"
    "char id=48 x=0  y=0 width=10 height=20 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n"
    "char id=49 x=10 y=0 width=6  height=20 xoffset=0 yoffset=2 xadvance=6  page=0 chnl=15\n"
    "char id=50 x=16 y=0 width=10 height=20 xoffset=0 yoffset=2 xadvance=10 page=0 chnl=15\n";

class LabelTest : public NodesTest {
protected:
    // Bitmap fonts are cleared before the base fixture tears down, so that a font loaded by one
    // test is not left for the next.
    void TearDown() override {
        clearBitmapFonts();
        NodesTest::TearDown();
    }
};

TEST_F(LabelTest, ContentSizeFollowsTheTextAtOnce) {
    RefPtr<Label> label = Label::createWithTTF("하트", kGothic, 24);
    const Size two = label->getContentSize();
    EXPECT_GT(two.width, 0);
    EXPECT_GT(two.height, 0);

    label->setString("하트 하트 하트");
    const Size longer = label->getContentSize();
    // The new text is three copies of the word plus two spaces, so a factor of 2.5 leaves some
    // slack for how the glyphs are measured.
    EXPECT_GT(longer.width, two.width * 2.5f);
    EXPECT_EQ(longer.height, two.height);

    label->setString("하트\n하트 하트 하트");  // two lines: as wide as the wider one, twice as high
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(label->getContentSize().width, longer.width);
    EXPECT_FLOAT_EQ(label->getContentSize().height, 2 * two.height);

    label->setString("");
    // Empty text has no height either; it does not keep the height of one line.
    EXPECT_EQ(label->getContentSize(), Size());

    // A larger size is larger; a bolder face of the same size is at least as wide.
    RefPtr<Label> big = Label::createWithTTF("하트 하트 하트", kGothic, 32);
    RefPtr<Label> bold = Label::createWithTTF("하트 하트 하트", kExtraBold, 24);
    EXPECT_GT(big->getContentSize().width, longer.width);
    EXPECT_GT(big->getContentSize().height, longer.height);
    EXPECT_GE(bold->getContentSize().width, longer.width);
}

// Message popups wrap their text at 360 points; Korean breaks between syllables.
TEST_F(LabelTest, WrapsAtTheMaximumLineWidth) {
    const std::string text =
        "룰렛은 다른 유저와 연속으로 게임 플레이시 발동되는 룰렛 게이지를 채우면 획득 할 수 있습니다.";
    RefPtr<Label> oneLine = Label::createWithTTF(text, kExtraBold, 20);
    // Both asserts guard the premise: unless the text is one line wider than 360 when unwrapped,
    // the wrapping checks below would prove nothing.
    ASSERT_EQ(oneLine->getStringNumLines(), 1);
    ASSERT_GT(oneLine->getContentSize().width, 360);

    RefPtr<Label> wrapped = Label::createWithTTF(text, kExtraBold, 20);
    wrapped->setMaxLineWidth(360);
    EXPECT_GE(wrapped->getStringNumLines(), 2);
    EXPECT_LE(wrapped->getContentSize().width, 360);
    // Lines stack with no extra gap, so n lines are n times the height of the single line.
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height,
                    static_cast<float>(wrapped->getStringNumLines()) * oneLine->getContentSize().height);
    std::string rejoined;
    // Spaces at a break may not survive in either line, so they are removed from both strings
    // before comparing. Erasing the space byte cannot damage Hangul, because the bytes of a
    // multi-byte UTF-8 character are all 0x80 or above.
    for (const TextLine& line : wrapped->getLayout().lines) rejoined += line.text;
    std::string withoutSpaces = text;
    std::erase(withoutSpaces, ' ');
    std::erase(rejoined, ' ');
    EXPECT_EQ(rejoined, withoutSpaces);  // nothing lost at the breaks

    // Narrower wrap, more lines.
    wrapped->setMaxLineWidth(200);
    EXPECT_LE(wrapped->getContentSize().width, 200);
    EXPECT_GT(wrapped->getStringNumLines(), 2);
}

TEST_F(LabelTest, DimensionsFixTheBoxAndAlignmentPlacesTheText) {
    // The invitation text: a 370 x 78 box, centred.
    RefPtr<Label> label = Label::createWithTTF("누군가님께서\n게임에 초대하셨습니다.", kExtraBold, 20, Size(370, 78),
                                               TextHAlign::Center, TextVAlign::Center);
    // The size is the fixed box, whatever room the two lines of text take up.
    EXPECT_EQ(label->getContentSize(), Size(370, 78));
    label->setColor(Color3B{255, 255, 0});
    label->setOpacity(128);
    drawAlone(label);
    ASSERT_EQ(recorder.texts.size(), 1u);
    const auto& run = recorder.texts[0];
    EXPECT_EQ(run.lines, (std::vector<std::string>{"누군가님께서", "게임에 초대하셨습니다."}));
    EXPECT_EQ(run.box, Rect(0, 0, 370, 78));
    EXPECT_EQ(run.hAlign, TextHAlign::Center);
    EXPECT_EQ(run.vAlign, TextVAlign::Center);
    // The renderer gets one colour: red, green and blue from setColor, alpha from setOpacity.
    EXPECT_EQ(run.color, (Color4B{255, 255, 0, 128}));
    EXPECT_EQ(run.font.file, kExtraBold);

    // Width only: wraps at it, height from the text.
    label->setDimensions(120, 0);
    EXPECT_EQ(label->getContentSize().width, 120);
    EXPECT_FLOAT_EQ(label->getContentSize().height,
                    static_cast<float>(label->getStringNumLines()) * label->getLayout().lineHeight);
    // The newline in the text accounts for two lines, so a third can only come from wrapping at
    // 120.
    EXPECT_GT(label->getStringNumLines(), 2);
}

// Request popups outline their text by 2 points in (85, 152, 173).
TEST_F(LabelTest, OutlineWidensTheLabelAndReachesTheRenderer) {
    RefPtr<Label> plain = Label::createWithTTF("지금 사용하시겠습니까?", kExtraBold, 20);
    RefPtr<Label> outlined = Label::createWithTTF("지금 사용하시겠습니까?", kExtraBold, 20);
    outlined->enableOutline(Color4B{85, 152, 173, 255}, 2);
    // The outline adds its size on both sides: 2 + 2 = 4 points in each direction.
    EXPECT_FLOAT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 4);
    EXPECT_FLOAT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 4);
    outlined->setOpacity(0x80);
    drawAlone(outlined);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].outlineSize, 2);
    // The label's opacity fades the outline too: an opaque outline at opacity 0x80 is drawn with
    // alpha 0x80.
    EXPECT_EQ(recorder.texts[0].outlineColor, (Color4B{85, 152, 173, 0x80}));
    // The text keeps its plain size and moves in by 2 points, which leaves room for the outline on
    // every side.
    EXPECT_EQ(recorder.texts[0].box, Rect(2, 2, plain->getContentSize().width, plain->getContentSize().height));
    outlined->disableOutline();
    EXPECT_EQ(outlined->getContentSize(), plain->getContentSize());
}

TEST_F(LabelTest, BitmapFontsMeasureWithTheirGlyphAdvances) {
    // Must be written before the label is created from it. The page image it names is not written
    // here, and the log must stay empty all the same.
    assets.write("fonts/LevelNumber.fnt", std::string(kLevelFont));
    LogCapture log;
    RefPtr<Label> level = Label::createWithBMFont("fonts/LevelNumber.fnt", "12");
    EXPECT_TRUE(level->isBitmapFont());
    // The width is the sum of the xadvance values, 6 + 10 = 16, and the height is lineHeight, 24.
    EXPECT_EQ(level->getContentSize(), Size(16, 24));
    level->setString("2012");
    // 10 + 10 + 6 + 10 = 36.
    EXPECT_EQ(level->getContentSize(), Size(36, 24));
    level->setString("10\n2");
    // The lines are 6 + 10 = 16 and 10 wide; the wider one counts, and two lines of 24 give 48.
    EXPECT_EQ(level->getContentSize(), Size(16, 48));
    EXPECT_EQ(log.count(), 0u);
}

}  // namespace
}  // namespace mp::test
