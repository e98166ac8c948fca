/*
 * Tests the bounds-checked reader for message bodies and the helpers that read a whole packet or a
 * fixed text field. A table runs small bodies through single reads and compares the outcome, the
 * reader's state and the log. Further tests pin down what follows a refusal: later reads fail,
 * nothing more is logged, and the caller's output keeps its old value. Bodies for the reader sit
 * in heap blocks of their exact size, so a read too far is caught even when its result looks
 * right.
 */
#include "net/PacketReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "tests/harness/common/LogCapture.h"
#include "tests/harness/net/WireFrame.h"

using harness::Body;
using harness::Bytes;
using mp::test::LogCapture;

namespace {

#pragma pack(push, 1)
// Packed, so the fields lie as in the body with no padding: 8 + 4 + 8 = 20 bytes. With the usual
// 8-byte alignment the size would be 24, and the 20-byte bodies in the tests would be too short.
struct SmallRecord {
    int64_t userId;
    int32_t result;
    char nick[8];
};
#pragma pack(pop)
static_assert(sizeof(SmallRecord) == 20);

#pragma pack(push, 1)
// Packed to 12 bytes, which the list cases count on: two entries take 24 bytes, three take 36.
struct Entry {
    int32_t key;
    int64_t value;
};
#pragma pack(pop)

// The body in a heap block of exactly its size, so that AddressSanitizer catches any read
// past its end.
struct ExactBody {
    // An empty body still gets a one-byte block, so the data pointer is never null while the size
    // stays 0.
    explicit ExactBody(const Bytes& bytes) : size(bytes.size()), data(new uint8_t[bytes.size() ? bytes.size() : 1]) {
        if (size) std::memcpy(data.get(), bytes.data(), size);
    }
    size_t size;
    std::unique_ptr<uint8_t[]> data;
};

// One row of the table: `read` returns whether its reads succeeded with the expected values, and
// `accepted` is what both that result and the reader's ok() must equal.
struct Case {
    const char* name;
    Bytes body;
    std::function<bool(PacketReader&)> read;
    bool accepted;
};

}  // namespace

// The list rows separate two limits. A count of 3 over two entries needs 36 bytes but finds 24, so
// the body is too short. A count of 3 over 36 zero bytes fits the body and is refused only by the
// capacity of 2. The count 0x7FFFFFFF times 12 bytes does not fit in 32 bits, so a size computed
// that narrowly could wrap to a small number and pass. The last row shows a handler turning down a
// value that was read correctly.
TEST(PacketReader, AcceptsWhatIsThereAndRefusesWhatIsNot) {
    // clang-format off
    const Case cases[] = {
        {"int32 in four bytes", Body().i32(5), [](PacketReader& r) { int32_t v; return r.readInt32(v) && v == 5; }, true},
        {"int32 from three bytes", Bytes(3, 0), [](PacketReader& r) { int32_t v; return r.readInt32(v); }, false},
        {"int64 from seven bytes", Bytes(7, 0), [](PacketReader& r) { int64_t v; return r.readInt64(v); }, false},
        {"int64 after int32 is not realigned", Body().i32(1).i64(-2),
         [](PacketReader& r) { int32_t a; int64_t b; return r.readInt32(a) && r.readInt64(b) && b == -2; }, true},
        {"empty body, nothing read", {}, [](PacketReader& r) { return r.ok() && r.remaining() == 0; }, true},
        {"empty body, int32", {}, [](PacketReader& r) { int32_t v; return r.readInt32(v); }, false},
        {"whole record", Body().i64(9).i32(1).text("pig", 8),
         [](PacketReader& r) { SmallRecord s; return r.readRecord(s) && s.userId == 9; }, true},
        {"record one byte short", Bytes(19, 0), [](PacketReader& r) { SmallRecord s; return r.readRecord(s); }, false},
        {"skip past the end", Bytes(4, 0), [](PacketReader& r) { return r.skip(5); }, false},
        {"text with its zero", Body().text("nick", 8),
         [](PacketReader& r) { std::string s; return r.readText(8, s) && s == "nick" && r.remaining() == 0; }, true},
        {"text filling the field but the last byte", Body().text("1234567", 8),
         [](PacketReader& r) { std::string s; return r.readText(8, s) && s == "1234567"; }, true},
        {"text without its zero", Body().fill('A', 8), [](PacketReader& r) { std::string s; return r.readText(8, s); }, false},
        {"text field cut short", Body().text("ab", 3), [](PacketReader& r) { std::string s; return r.readText(8, s); }, false},
        {"text into an array", Body().text("hi", 4),
         [](PacketReader& r) { char s[4] = {'x', 'x', 'x', 'x'}; return r.readText(s) && std::string(s) == "hi"; }, true},
        {"count matching its list", Body().i32(2).i32(1).i64(10).i32(2).i64(20),
         [](PacketReader& r) { std::vector<Entry> e; return r.readList(e) && e.size() == 2 && e[1].value == 20; }, true},
        {"count of zero", Body().i32(0), [](PacketReader& r) { std::vector<Entry> e; return r.readList(e) && e.empty(); }, true},
        {"count beyond its list", Body().i32(3).i32(1).i64(10).i32(2).i64(20),
         [](PacketReader& r) { std::vector<Entry> e; return r.readList(e); }, false},
        {"negative count", Body().i32(-1), [](PacketReader& r) { std::vector<Entry> e; return r.readList(e); }, false},
        {"huge count", Body().i32(0x7FFFFFFF).i32(1).i64(1),
         [](PacketReader& r) { std::vector<Entry> e; return r.readList(e); }, false},
        {"count beyond the list's capacity", Body().i32(3).zeros(36),
         [](PacketReader& r) { std::vector<Entry> e; return r.readList(e, 2); }, false},
        {"count at the list's capacity", Body().i32(2).zeros(24),
         [](PacketReader& r) { std::vector<Entry> e; return r.readList(e, 2); }, true},
        {"handler's own refusal", Body().i32(99), [](PacketReader& r) { int32_t v; return r.readInt32(v) && (v < 10 || r.refuse("result out of range")); }, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Adds the row's name to each failure, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        ExactBody body(c.body);
        // A fresh capture per row, so that the count below belongs to this row alone.
        LogCapture log;
        PacketReader reader(20023, body.data.get(), body.size);
        const bool result = c.read(reader);
        EXPECT_EQ(result, c.accepted);
        EXPECT_EQ(reader.ok(), c.accepted);
        // A refusal is one line naming the message; an accepted body logs nothing.
        ASSERT_EQ(log.count(), c.accepted ? 0u : 1u);
        if (!c.accepted) { EXPECT_NE(log.lines()[0].find("20023"), std::string::npos) << log.lines()[0]; }
    }
}

TEST(PacketReader, AfterARefusalEveryReadFailsAndNothingMoreIsLogged) {
    ExactBody body(Body().i32(1).i32(2));
    LogCapture log;
    PacketReader reader(2010, body.data.get(), body.size);
    int64_t big = 0;
    // The body has 8 bytes, so the first read takes all of them and succeeds; the second finds
    // nothing left and refuses.
    EXPECT_FALSE(reader.readInt64(big) && reader.readInt64(big));
    int32_t small = 0;
    EXPECT_FALSE(reader.readInt32(small));  // would fit, but the body was already refused
    EXPECT_FALSE(reader.ok());
    // Zero because of the refusal, so a loop that runs on remaining() also ends.
    EXPECT_EQ(reader.remaining(), 0u);
    EXPECT_EQ(log.count(), 1u);
}

TEST(PacketReader, RefusedListLeavesTheOutputAlone) {
    // A count of 5 asks for 60 bytes of entries and only 12 follow. One entry would fit, so this
    // also shows that no partial list is handed out.
    ExactBody body(Body().i32(5).zeros(12));
    LogCapture log;
    PacketReader reader(2051, body.data.get(), body.size);
    // A recognisable old value, so that a cleared or half-filled list can be told from an
    // untouched one.
    std::vector<Entry> entries(1, Entry{7, 7});
    EXPECT_FALSE(reader.readList(entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, 7);
}

TEST(PacketReader, ReadsAPacketsBody) {
    const Bytes bytes = Body().i64(42).i32(1).text("abc", 8);
    _TPacket packet(20001, bytes.data(), static_cast<uint32_t>(bytes.size()));
    SmallRecord record{};
    ASSERT_TRUE(ReadPacketRecord(packet, record));
    EXPECT_EQ(record.userId, 42);
    EXPECT_EQ(record.result, 1);
    std::string nick;
    // The record read copies `nick` as raw bytes; whether it holds a terminating zero is checked
    // only here.
    ASSERT_TRUE(ReadFixedText(record.nick, nick, "nickname"));
    EXPECT_EQ(nick, "abc");

    // A longer body is fine: the bytes after the record are not read.
    Bytes longer = bytes;
    longer.resize(bytes.size() + 30, 0xEE);
    _TPacket longPacket(20001, longer.data(), static_cast<uint32_t>(longer.size()));
    EXPECT_TRUE(ReadPacketRecord(longPacket, record));
}

TEST(PacketReader, ShortPacketLeavesTheRecordAsItWas) {
    // 12 bytes where the record needs 20: the user id alone would fit, yet it must not be written.
    const Bytes bytes = Body().i64(42).i32(1);
    _TPacket packet(20001, bytes.data(), static_cast<uint32_t>(bytes.size()));
    SmallRecord record{};
    record.userId = -5;
    LogCapture log;
    EXPECT_FALSE(ReadPacketRecord(packet, record));
    EXPECT_EQ(record.userId, -5);
    EXPECT_EQ(log.count(), 1u);

    // A packet without a body is refused in the same way as one whose body is too short.
    _TPacket empty(20001);
    EXPECT_FALSE(ReadPacketRecord(empty, record));
}

TEST(PacketReader, FixedTextWithoutItsZeroIsRefused) {
    SmallRecord record{};
    // All 8 bytes are filled, which leaves no room for a zero; treating the field as a C string
    // would read on past the record.
    std::memset(record.nick, 'Z', sizeof record.nick);
    std::string nick = "unchanged";
    LogCapture log;
    EXPECT_FALSE(ReadFixedText(record.nick, nick, "nickname"));
    EXPECT_EQ(nick, "unchanged");
    ASSERT_EQ(log.count(), 1u);
    EXPECT_NE(log.lines()[0].find("nickname"), std::string::npos);
}
