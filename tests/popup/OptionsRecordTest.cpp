// The options record: its layout and the stored record of 2032, whatever its length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "app/Options.h"

namespace {

// Feeds hand-built 2032 bodies to CSave::RecvLoad and looks at what ends up in the global
// g_STR_Option. StoredRecord makes the record bytes, Body2032 puts a count in front, and the tests
// compare the global afterwards. Because that global outlives a test, the tests put it into a
// known state before loading. The offsets are pinned here since StoredRecord writes to them by
// number and the stored bytes must line up with the struct: the last field starts at 72 and its 4
// bytes end at 76.
static_assert(offsetof(_STR_Option, m_nLastChannel) == 0);
static_assert(offsetof(_STR_Option, m_nSwitch5) == 4);
static_assert(offsetof(_STR_Option, m_nSound) == 8);
static_assert(offsetof(_STR_Option, m_nVoice) == 12);
static_assert(offsetof(_STR_Option, m_nVibration) == 16);
static_assert(offsetof(_STR_Option, m_szLastLoginDate) == 20);
static_assert(offsetof(_STR_Option, m_szSmsName) == 36);
static_assert(offsetof(_STR_Option, m_nReviewDone) == 68);
static_assert(offsetof(_STR_Option, m_nEmoticonSet) == 72);

// A 2032 body: int32 n, then `record` bytes.
std::vector<uint8_t> Body2032(int32_t n, const std::vector<uint8_t>& record) {
    // The count goes in as given and is not compared with record.size(), which lets a test build a
    // body whose count is wrong.
    std::vector<uint8_t> body(4);
    std::memcpy(body.data(), &n, 4);
    body.insert(body.end(), record.begin(), record.end());
    return body;
}

// A stored record of `size` bytes: the first 76 as a newer or older server would keep them
// (cut to `size`), then extra bytes of a newer server's fields.
std::vector<uint8_t> StoredRecord(size_t size) {
    std::vector<uint8_t> full(76, 0);
    // Five ints fill bytes 0 to 19, so byte 0 holds channel 5, byte 8 sound 1 and byte 16
    // vibration 1.
    const int32_t fields[] = {5, 0, 1, 0, 1};
    std::memcpy(full.data(), fields, sizeof fields);
    // Nine bytes are the eight digits plus the terminator; "Moon" likewise takes five.
    std::memcpy(full.data() + 20, "20261223", 9);
    std::memcpy(full.data() + 36, "Moon", 5);
    const int32_t review = 1, emoticons = 3;
    std::memcpy(full.data() + 68, &review, 4);
    std::memcpy(full.data() + 72, &emoticons, 4);
    // Size 12 keeps the first three ints, while size 100 keeps all 76 bytes and gets 24 bytes of
    // 0xEE behind them.
    std::vector<uint8_t> record(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(size, 76)));
    record.resize(size, 0xEE);
    return record;
}

// A non-zero fill makes a byte that loading failed to write show up in the checks for zero.
void FillOptions() { std::memset(&g_STR_Option, 0x7F, sizeof g_STR_Option); }

TEST(OptionsRecord, EmptyStoredRecordClearsEveryOption) {
    FillOptions();
    // A count of 0 is a valid load, not a failure: it must wipe the old values.
    const auto body = Body2032(0, {});
    ASSERT_TRUE(CSave::RecvLoad(body.data(), body.size()));
    const _STR_Option zero{};
    EXPECT_EQ(std::memcmp(&g_STR_Option, &zero, sizeof zero), 0);
    EXPECT_EQ(g_STR_Option.m_nSound, 0) << "all switches off";
    EXPECT_EQ(g_STR_Option.m_nLastChannel, 0);
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 0);
}

TEST(OptionsRecord, FullStoredRecordReplacesTheOptionsField_by_field) {
    FillOptions();
    const auto body = Body2032(76, StoredRecord(76));
    ASSERT_TRUE(CSave::RecvLoad(body.data(), body.size()));
    EXPECT_EQ(g_STR_Option.m_nLastChannel, 5);
    EXPECT_EQ(g_STR_Option.m_nSwitch5, 0);
    EXPECT_EQ(g_STR_Option.m_nSound, 1);
    EXPECT_EQ(g_STR_Option.m_nVoice, 0);
    EXPECT_EQ(g_STR_Option.m_nVibration, 1);
    EXPECT_STREQ(g_STR_Option.m_szLastLoginDate, "20261223");
    EXPECT_STREQ(g_STR_Option.m_szSmsName, "Moon");
    EXPECT_EQ(g_STR_Option.m_nReviewDone, 1);
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 3);
}

TEST(OptionsRecord, LongerStoredRecordFillsOurSeventySixBytesAndTheRestIsIgnored) {
    FillOptions();
    const auto record = StoredRecord(100);
    const auto body = Body2032(100, record);
    ASSERT_TRUE(CSave::RecvLoad(body.data(), body.size()));
    EXPECT_EQ(std::memcmp(&g_STR_Option, record.data(), 76), 0);
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 3);
}

TEST(OptionsRecord, ShorterStoredRecordLeavesTheRemainingFieldsZero) {
    FillOptions();
    const auto body = Body2032(12, StoredRecord(12));
    ASSERT_TRUE(CSave::RecvLoad(body.data(), body.size()));
    EXPECT_EQ(g_STR_Option.m_nLastChannel, 5);
    EXPECT_EQ(g_STR_Option.m_nSound, 1);
    EXPECT_EQ(g_STR_Option.m_nVoice, 0);
    // The full record has 1 here, but byte 16 lies beyond the 12 sent, so neither that 1 nor the
    // 0x7F fill may appear.
    EXPECT_EQ(g_STR_Option.m_nVibration, 0);
    EXPECT_EQ(g_STR_Option.m_szSmsName[0], 0);
    EXPECT_EQ(g_STR_Option.m_nEmoticonSet, 0);
}

TEST(OptionsRecord, BodyShorterThanItsOwnCountOrNegativeCountLeavesTheOptionsAsTheyWere) {
    struct Case {
        int32_t n;
        size_t recordBytes;
    };
    // The first case promises 76 bytes and brings 40, the second has a negative count, and the
    // third promises 100 but brings 75.
    for (const Case c : {Case{76, 40}, Case{-1, 0}, Case{100, 75}}) {
        SCOPED_TRACE(c.n);
        ResetOptionsToDefaults();
        // The stored record carries 3 in this field, so a 9 that survives shows nothing was copied
        // over it.
        g_STR_Option.m_nEmoticonSet = 9;
        const _STR_Option before = g_STR_Option;
        const auto body = Body2032(c.n, StoredRecord(c.recordBytes));
        EXPECT_FALSE(CSave::RecvLoad(body.data(), body.size()));
        EXPECT_EQ(std::memcmp(&g_STR_Option, &before, sizeof before), 0);
    }
    ResetOptionsToDefaults();
    const _STR_Option before = g_STR_Option;
    // Two bytes cannot even hold the four-byte count.
    const uint8_t tooShort[2] = {1, 0};
    EXPECT_FALSE(CSave::RecvLoad(tooShort, sizeof tooShort));
    EXPECT_EQ(std::memcmp(&g_STR_Option, &before, sizeof before), 0);
}

}  // namespace
