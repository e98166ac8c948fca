#pragma once
// The bounds-checked reader every message handler reads its body with. A body shorter than
// what is read, a list count beyond the entries present (or beyond the list's capacity), or
// a text field without its terminating zero is refused: the read returns false, nothing is
// read past the end of the body, one line goes to the log (only the first refusal of a
// reader is logged), and every later read of the same reader fails too, so a handler can do
// all its reads and check ok() once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "net/Packet.h"

class PacketReader {
public:
    explicit PacketReader(const _TPacket& packet);
    PacketReader(int32_t msgId, const void* body, size_t size);

    bool ok() const { return !m_bFailed; }
    size_t offset() const { return m_nOffset; }
    size_t remaining() const { return m_bFailed ? 0 : m_nSize - m_nOffset; }
    int32_t msgId() const { return m_nMsgID; }

    bool readInt32(int32_t& out) { return readPlain(out, "int32"); }
    bool readUInt32(uint32_t& out) { return readPlain(out, "uint32"); }
    bool readInt64(int64_t& out) { return readPlain(out, "int64"); }
    bool readBytes(void* out, size_t size);
    bool skip(size_t size);

    // A packed record of the body, copied whole after a size check.
    template <class Record>
    bool readRecord(Record& out) {
        static_assert(std::is_trivially_copyable_v<Record>, "records are packed plain structs");
        return readPlain(out, "record");
    }

    // A fixed-size text field of `fieldSize` bytes (EUC-KR or UTF-8 as the message says):
    // the text is the bytes before the first zero, which must lie inside the field. The
    // whole field is consumed.
    bool readText(size_t fieldSize, std::string& out);
    // The same into a char array of the field's size, always zero-terminated on success.
    template <size_t N>
    bool readText(char (&out)[N]) {
        std::string text;
        if (!readText(N, text)) return false;
        std::memset(out, 0, N);
        std::memcpy(out, text.data(), text.size());
        return true;
    }

    // A 32-bit list count, checked before any entry is read: not negative, at most
    // `maxEntries` (the capacity of the list the handler fills), and no more entries of
    // `entrySize` bytes than the rest of the body holds.
    bool readCount(int32_t& count, size_t entrySize, size_t maxEntries = std::numeric_limits<size_t>::max());

    // A 32-bit count followed by that many packed entries.
    template <class Entry>
    bool readList(std::vector<Entry>& out, size_t maxEntries = std::numeric_limits<size_t>::max()) {
        static_assert(std::is_trivially_copyable_v<Entry>, "list entries are packed plain structs");
        int32_t count = 0;
        if (!readCount(count, sizeof(Entry), maxEntries)) return false;
        out.resize(static_cast<size_t>(count));
        if (count > 0) readBytes(out.data(), sizeof(Entry) * static_cast<size_t>(count));
        return true;
    }

    // Marks the body as refused for a reason found by the handler itself (a value out of
    // its range); logs like any other refusal. Always returns false.
    bool refuse(const char* what);

private:
    template <class T>
    bool readPlain(T& out, const char* what) {
        if (!need(sizeof(T), what)) return false;
        std::memcpy(&out, m_pBody + m_nOffset, sizeof(T));
        m_nOffset += sizeof(T);
        return true;
    }
    bool need(size_t size, const char* what);

    int32_t m_nMsgID;
    const uint8_t* m_pBody;
    size_t m_nSize;
    size_t m_nOffset = 0;
    bool m_bFailed = false;
};

// Reads a whole packed record from a body after a size check: the body must hold at least
// sizeof(Record) bytes (bytes after the record are ignored). A shorter body is refused with
// one log line and `out` is left as it was.
template <class Record>
bool ReadPacketRecord(const _TPacket& packet, Record& out) {
    PacketReader reader(packet);
    return reader.readRecord(out);
}

// Checks a fixed-size text field of a record read whole: the text is the bytes before the
// first zero, which must lie inside the field. Without a zero it is refused with one log
// line naming `what`.
bool ReadFixedText(const char* field, size_t fieldSize, std::string& out, const char* what);
template <size_t N>
bool ReadFixedText(const char (&field)[N], std::string& out, const char* what) {
    return ReadFixedText(field, N, out, what);
}
