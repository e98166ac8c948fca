// Fixed texts and the EUC-KR conversion through the installed platform bridge.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/PlatformBridge.h"
#include "app/TextTable.h"
#include "shell/desktop/bridge/DesktopBridge.h"

namespace {

TEST(TextGetText, NamedEntriesAndOutOfRange) {
    EXPECT_STREQ(Text_GetText(7), "card_%02d.pvr.ccz");
    EXPECT_STREQ(Text_GetText(8), "point%d.pvr.ccz");
    EXPECT_STREQ(Text_GetText(9), "mission%d.pvr.ccz");
    EXPECT_STREQ(Text_GetText(0), "");
    EXPECT_STREQ(Text_GetText(57), "");
    EXPECT_STREQ(Text_GetText(58), "Null");
    EXPECT_STREQ(Text_GetText(-1), "Null");
}

// "홍길동" in EUC-KR.
const char kHongEucKr[] = "\xc8\xab\xb1\xe6\xb5\xbf";

class EucKrConversion : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetPlatformBridge(&bridge_); }
    void TearDown() override { SetPlatformBridge(previous_); }
    CDesktopBridge bridge_;
    CPlatformBridge* previous_ = nullptr;
};

TEST_F(EucKrConversion, ConvertsIntoASeparateField) {
    char src[40] = {};
    std::memcpy(src, kHongEucKr, sizeof kHongEucKr);
    char dst[44];
    EUCKRtoUTF8(src, dst, sizeof dst);
    EXPECT_STREQ(dst, "홍길동");
}

TEST_F(EucKrConversion, ConvertsInPlaceWithinTheField) {
    // A received nickname field: 6 EUC-KR bytes grow to 9 UTF-8 bytes in the same field.
    char field[40] = {};
    std::memcpy(field, kHongEucKr, sizeof kHongEucKr);
    EUCKRtoUTF8(field, field, sizeof field);
    EXPECT_STREQ(field, "홍길동");
}

TEST_F(EucKrConversion, CutsBeforeACharacterThatDoesNotFit) {
    char field[8] = {};
    std::memcpy(field, kHongEucKr, sizeof kHongEucKr);
    // 9 UTF-8 bytes do not fit in 7: two whole characters stay, never half of the third.
    EUCKRtoUTF8(field, field, sizeof field);
    EXPECT_STREQ(field, "홍길");
}

TEST_F(EucKrConversion, FieldWithoutItsZeroIsReadOnlyWithinTheField) {
    struct {
        char field[4];
        char next[4];
    } record;
    std::memcpy(record.field, "ABCD", 4);
    std::memcpy(record.next, "EFG", 4);
    EUCKRtoUTF8(record.field, record.field, sizeof record.field);
    EXPECT_STREQ(record.field, "ABC");
    EXPECT_STREQ(record.next, "EFG");
}

TEST_F(EucKrConversion, RoundTripThroughEucKr) {
    char euckr[16];
    UTF8toEUCKR("홍길동 abc", euckr, sizeof euckr);
    EXPECT_EQ(std::string(euckr), std::string(kHongEucKr) + " abc");
    // A field too small for the last two-byte character keeps only whole characters.
    char small[6];
    UTF8toEUCKR("홍길동", small, sizeof small);
    EXPECT_EQ(std::string(small), std::string(kHongEucKr, 4));
}

TEST(EucKrWithoutConverter, BytesAreCopiedAsTheyAre) {
    ASSERT_EQ(SetPlatformBridge(nullptr), nullptr);
    char dst[4];
    char src[] = "abcdef";
    EUCKRtoUTF8(src, dst, sizeof dst);
    EXPECT_STREQ(dst, "abc");
}

}  // namespace
