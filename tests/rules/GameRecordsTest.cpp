/*
 * Checks that game records are turned into bytes at fixed offsets, least significant byte first,
 * and read back only from bodies that are long enough. Each layout test fills a zeroed record with
 * distinct values, serializes it through bytesOf and picks single fields out again with int32At
 * and int64At. Those helpers assemble the numbers byte by byte, so the expected offsets are
 * checked without relying on the record structs or the byte order of the host.
 */
#include "rules/GameRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Starts at the highest byte and shifts each lower one in, so 04 03 02 01 gives 0x01020304. The
// condition tests i before decrementing it, so the body sees 3 down to 0 and the unsigned index
// ends the loop correctly. The caller must leave four bytes after offset.
int32_t int32At(const std::vector<uint8_t>& bytes, size_t offset) {
    uint32_t value = 0;
    for (size_t i = 4; i-- > 0;) value = value << 8 | bytes[offset + i];
    return static_cast<int32_t>(value);
}

int64_t int64At(const std::vector<uint8_t>& bytes, size_t offset) {
    uint64_t value = 0;
    for (size_t i = 8; i-- > 0;) value = value << 8 | bytes[offset + i];
    return static_cast<int64_t>(value);
}

// The buffer is exactly sizeof(Record) bytes, so a record must be packed to its wire size for the
// offsets to hold.
template <typename Record>
std::vector<uint8_t> bytesOf(const Record& record) {
    std::vector<uint8_t> bytes(sizeof(Record));
    writeRecord(record, bytes.data());
    return bytes;
}

TEST(GameRecords, PlayRecordFieldsSitAtTheirOffsetsLittleEndian) {
    _tagRetPlayCard r{};
    r.userId = -6573;
    r.playState = _ePlayStateWinThreeBBuck;
    r.playedCards[0] = 0x01020304;
    r.nextCards[3] = 48;
    r.takenCards[9] = 47;
    r.stolenPi[0] = 41;
    r.handChoice[1] = 7;
    r.flipChoice[0] = 9;
    r.score = 12;
    const auto bytes = bytesOf(r);
    EXPECT_EQ(int64At(bytes, 0), -6573);
    EXPECT_EQ(int32At(bytes, 16), 12);
    EXPECT_EQ(bytes[20], 0x04);  // least significant byte first
    EXPECT_EQ(bytes[23], 0x01);
    // Array offsets are written as start plus four bytes per element: nextCards starts at 32, so
    // element 3 is at 32 + 12.
    EXPECT_EQ(int32At(bytes, 32 + 12), 48);
    EXPECT_EQ(int32At(bytes, 48 + 36), 47);
    EXPECT_EQ(int32At(bytes, 88), 41);
    EXPECT_EQ(int32At(bytes, 132), 7);
    EXPECT_EQ(int32At(bytes, 136), 9);
    EXPECT_EQ(int32At(bytes, 440), 12);
}

TEST(GameRecords, DealAndDecisionRecordsMatchTheWireLayout) {
    _tagShuffleCard deal{};
    deal.startKind = 2;
    deal.missionReward = 3;
    deal.hand[9] = 40;
    deal.field[11][5] = 33;
    deal.dealBonus[2] = 50;
    deal.fieldPresident[3] = 7;
    deal.presidentUserId[1] = 123456789012345LL;
    deal.resultExtra[4] = 1;
    auto bytes = bytesOf(deal);
    EXPECT_EQ(int32At(bytes, 0), 2);
    EXPECT_EQ(int32At(bytes, 24), 3);
    EXPECT_EQ(int32At(bytes, 28 + 36), 40);
    // The field is stored position by position with six slots each. This last slot, 11 * 6 + 5 =
    // 71, ends at byte 356, where dealBonus begins.
    EXPECT_EQ(int32At(bytes, 68 + 4 * (11 * 6 + 5)), 33);
    EXPECT_EQ(int32At(bytes, 356 + 8), 50);
    EXPECT_EQ(int32At(bytes, 368 + 12), 7);
    EXPECT_EQ(int64At(bytes, 392), 123456789012345LL);
    EXPECT_EQ(int32At(bytes, 416), 1);

    _tagRetGoSTOP stop{};
    stop.userId = 77;
    stop.choice = _ePlayStateStop;
    stop.score = 9;
    stop.goCount = 2;
    stop.multiplier = 4;
    stop.presidentMark = 7;
    stop.pushMultiplier = 2;
    stop.chooserMoney = -5;
    stop.otherMoney = 6;
    bytes = bytesOf(stop);
    EXPECT_EQ(int32At(bytes, 8), 8);
    EXPECT_EQ(int32At(bytes, 12), 9);
    EXPECT_EQ(int32At(bytes, 16), 2);
    EXPECT_EQ(int32At(bytes, 20), 4);
    EXPECT_EQ(int32At(bytes, 32), 7);
    EXPECT_EQ(int32At(bytes, 92), 2);
    EXPECT_EQ(int64At(bytes, 100), -5);
    EXPECT_EQ(int64At(bytes, 108), 6);

    _tagSelectFirstTurn pick{};
    pick.kind = 2;
    pick.userId = -6573;
    pick.cardIndex = 1;
    pick.cardValue = 44;
    pick.firstUserId = 9;
    bytes = bytesOf(pick);
    // The 8-byte id directly follows the 4-byte kind. Natural alignment would move it to offset 8,
    // so this fails if the packing is lost.
    EXPECT_EQ(int64At(bytes, 4), -6573);
    EXPECT_EQ(int32At(bytes, 12), 1);
    EXPECT_EQ(int32At(bytes, 16), 44);
    EXPECT_EQ(int64At(bytes, 20), 9);

    _tagRetSelectNine nine{};
    nine.userId = 5;
    nine.choice = 1;
    nine.playState = 6;
    nine.score = 8;
    bytes = bytesOf(nine);
    EXPECT_EQ(int64At(bytes, 4), 5);
    EXPECT_EQ(int32At(bytes, 12), 1);
    EXPECT_EQ(int32At(bytes, 16), 6);
    EXPECT_EQ(int32At(bytes, 28), 8);

    _tagRetSelectChongtong president{13, 5, 11};
    bytes = bytesOf(president);
    EXPECT_EQ(int32At(bytes, 0), 13);
    EXPECT_EQ(int64At(bytes, 4), 5);
    EXPECT_EQ(int32At(bytes, 12), 11);

    _tagRetShakeCard shake{-6573, {12, 13, 14}};
    bytes = bytesOf(shake);
    EXPECT_EQ(int64At(bytes, 0), -6573);
    EXPECT_EQ(int32At(bytes, 16), 14);
}

// A body one byte short is refused and leaves the target as it was, and a null pointer is refused
// whatever size is claimed. Extra bytes at the end are ignored.
TEST(GameRecords, ShortBodiesAreRefusedAndLongerOnesRead) {
    _tagRetSelectNine source{};
    source.userId = 42;
    source.choice = 2;
    std::vector<uint8_t> body = bytesOf(source);
    _tagRetSelectNine out{};
    out.userId = 7;
    EXPECT_FALSE(readRecord(body.data(), body.size() - 1, out));
    EXPECT_EQ(+out.userId, 7);  // untouched
    EXPECT_FALSE(readRecord(nullptr, 100, out));
    body.push_back(0xFF);
    ASSERT_TRUE(readRecord(body.data(), body.size(), out));
    EXPECT_EQ(+out.userId, 42);
    EXPECT_EQ(out.choice, 2);
}

}  // namespace
