// Texts crossing to and from the shell's Java strings: our own UTF-8 <-> UTF-16 conversion
// and the cuts that keep characters whole.
#include <gtest/gtest.h>

#include "app/shell/Utf16Text.h"

namespace {

using namespace std::string_literals;

TEST(JniTextTest, Utf8ToUtf16) {
    // A complete but forbidden sequence, such as an overlong form or an encoded surrogate, becomes
    // one U+FFFD as a whole. A broken lead byte is replaced alone and the ASCII after it survives.
    // The s suffix keeps the text behind the zero.
    const struct {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"ASCII", "abc", u"abc"},
        {"Hangul", "솔방이", u"솔방이"},
        {"a supplementary character becomes a surrogate pair", "a\xF0\x9F\x83\x8F", u"a\xD83C\xDCCF"},
        {"U+0000 inside the text is carried", "a\0b"s, u"a\0b"s},
        {"a stray continuation byte", "a\x80z", u"a\xFFFDz"},
        {"a lead byte cut at the end", "ab\xED\x95", u"ab\xFFFD"},
        {"a lead byte followed by ASCII", "\xEDz", u"\xFFFDz"},
        {"an overlong slash", "\xC0\xAF", u"\xFFFD"},
        {"an encoded surrogate", "\xED\xA0\x80", u"\xFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\xFFFD"},
        {"bytes F8 and FF", "\xF8\xFF", u"\xFFFD\xFFFD"},
        {"empty", "", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

TEST(JniTextTest, Utf16ToUtf8) {
    // Unlike the other direction, U+0000 ends the text here. Some literals are split in two
    // because the letter b is a hex digit and would otherwise be read as part of the escape before
    // it.
    const struct {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"Hangul", u"하이로우", "하이로우"},
        {"a surrogate pair becomes one four-byte character", u"\xD83C\xDCCFx", "\xF0\x9F\x83\x8Fx"},
        {"a lone high surrogate", u"a\xD83C", "a\xEF\xBF\xBD"},
        {"a high surrogate before a non-surrogate",
         u"\xD83C"
         u"b",
         "\xEF\xBF\xBD"
         "b"},
        {"a lone low surrogate",
         u"\xDCCF"
         u"b",
         "\xEF\xBF\xBD"
         "b"},
        {"U+0000 ends the text", u"ab\0cd"s, "ab"},
        {"U+FFFF is a character", u"\xFFFF", "\xEF\xBF\xBF"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
}

TEST(JniTextTest, RoundTripKeepsEveryScalarValue) {
    std::u16string all;
    // Every code point of one or two UTF-8 bytes is tried, then every 37th. It starts at 1 because
    // U+0000 would end the text.
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 37)) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (cp < 0x10000) {
            all.push_back(static_cast<char16_t>(cp));
        } else {
            // For U+1F0CF the remainder is 0xF0CF: its upper bits 0x3C give D83C and its lower ten
            // bits 0xCF give DCCF.
            all.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            all.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        }
    }
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
}

TEST(JniTextTest, CutsKeepCharactersWhole) {
    // Marks rows where the UTF-8 cut is not checked; no text can have this length.
    constexpr size_t kNotUtf8 = SIZE_MAX;
    const struct {
        const char* what;
        std::string text;
        size_t limit;
        size_t utf8;  // kNotUtf8 for the EUC-KR texts
        size_t euckr;
    } cases[] = {
        // "가나" is 6 bytes of UTF-8; "\xB0\xA1\xB3\xAA" is the same in EUC-KR (4 bytes).
        {"UTF-8 that fits", "가나", 6, 6, 6},
        {"UTF-8 cut inside the second character", "가나", 5, 3, 4},
        {"UTF-8 cut inside the first character", "가나", 2, 0, 2},
        {"EUC-KR cut inside a character", "a\xB0\xA1\xB3\xAA", 4, kNotUtf8, 3},
        {"EUC-KR ending on a lone lead byte", "ab\xB0", 10, kNotUtf8, 2},
        {"a full field of ASCII", std::string(31, 'x'), 31, 31, 31},
        {"limit 0", "abc", 0, 0, 0},
    };
    for (const auto& c : cases) {
        if (c.utf8 != kNotUtf8) { EXPECT_EQ(Utf8WholePrefix(c.text, c.limit), c.utf8) << c.what; }
        // EUC-KR is cut by pairs: one letter and one pair make 3, as the next pair would end at 5,
        // past the limit of 4. A lone lead byte is dropped even when the limit leaves room for it.
        EXPECT_EQ(EucKrWholePrefix(c.text, c.limit), c.euckr) << c.what;
    }
}

}  // namespace
