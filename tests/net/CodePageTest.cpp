// Conversions between UTF-8 and CP949 under both answers to a bad byte: the servers' side
// refuses the whole text, the client's bridge writes '?' for each bad byte and goes on.
#include "net/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, RefuseFailsWholeAndReplaceMarksEachBadByte) {
    // The table's "a\xff" and "b" are separate literals because a hex escape takes in all hex
    // digits that follow it, and b is one.
    const struct {
        const char* name;
        const char *from, *to;
        std::string in;
        // An empty string and nullopt mean different things here: empty input converts to an empty
        // text, while a refused text gives no value at all.
        std::optional<std::string> refused, replaced;
    } cases[] = {
        {"empty", "CP949", "UTF-8", "", "", ""},
        {"hangul to UTF-8", "CP949", "UTF-8", "\xb0\xa1\xb3\xaa", "가나", "가나"},
        {"beyond EUC-KR", "CP949", "UTF-8", "\x8c\x63", "똠", "똠"},
        {"byte CP949 lacks", "CP949", "UTF-8",
         "a\xff"
         "b",
         std::nullopt, "a?b"},
        {"lead byte cut at the end", "CP949", "UTF-8", "a\xb0", std::nullopt, "a?"},
        {"hangul to CP949", "UTF-8", "CP949", "가나", "\xb0\xa1\xb3\xaa", "\xb0\xa1\xb3\xaa"},
        {"UTF-8 cut at the end", "UTF-8", "CP949", "a\xe1\x80", std::nullopt, "a??"},
        {"character CP949 lacks", "UTF-8", "CP949",
         "a\xf0\x9f\x98\x80"
         "b",
         std::nullopt, "a????b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConvertCodePage(c.from, c.to, c.in, InvalidBytes::Refuse), c.refused) << c.name;
        EXPECT_EQ(ConvertCodePage(c.from, c.to, c.in, InvalidBytes::Replace), c.replaced) << c.name;
    }
}

TEST(CodePage, LongTextsConvertWholeAndUnknownCodePagesFail) {
    std::string euckr, utf8;
    // This makes 6000 bytes of CP949 and 9000 of UTF-8, so output outgrows the input one way and
    // shrinks the other.
    for (int i = 0; i < 3000; ++i) euckr += "\xb0\xa1", utf8 += "가";
    EXPECT_EQ(ConvertCodePage("CP949", "UTF-8", euckr, InvalidBytes::Refuse), utf8);
    EXPECT_EQ(ConvertCodePage("UTF-8", "CP949", utf8, InvalidBytes::Replace), euckr);
    // Replace forgives bad bytes, not an unknown code page.
    EXPECT_EQ(ConvertCodePage("NO-SUCH-PAGE", "UTF-8", "abc", InvalidBytes::Replace), std::nullopt);
    EXPECT_EQ(ConvertCodePage("UTF-8", "NO-SUCH-PAGE", "abc", InvalidBytes::Refuse), std::nullopt);
}

}  // namespace
