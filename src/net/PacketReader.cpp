/*
 * Walks a message body with one moving offset. The reads check their size through need() before
 * touching the bytes, and the offset moves only after success. The first refusal sets m_bFailed,
 * which need() tests first, so later reads fail without another log line.
 */
#include "net/PacketReader.h"

#include "engine/base/Log.h"

PacketReader::PacketReader(const _TPacket& packet)
    : PacketReader(packet.m_nMsgID, packet.m_pBody, packet.m_pBody ? packet.m_nBodySize : 0) {}

PacketReader::PacketReader(int32_t msgId, const void* body, size_t size)
    : m_nMsgID(msgId), m_pBody(static_cast<const uint8_t*>(body)), m_nSize(body ? size : 0) {}

bool PacketReader::need(size_t size, const char* what) {
    if (m_bFailed) return false;
    // The offset never passes the size, so the subtraction can't wrap, while offset + size could.
    // In a 10-byte body at offset 8, a 4-byte read is refused because 4 > 2.
    if (size <= m_nSize - m_nOffset) return true;
    mp::log("message %d refused: %s of %zu bytes at offset %zu, the body has %zu", m_nMsgID, what, size, m_nOffset,
            m_nSize);
    m_bFailed = true;
    return false;
}

bool PacketReader::refuse(const char* what) {
    if (!m_bFailed) mp::log("message %d refused: %s at offset %zu", m_nMsgID, what, m_nOffset);
    m_bFailed = true;
    return false;
}

bool PacketReader::readBytes(void* out, size_t size) {
    if (!need(size, "bytes")) return false;
    if (size > 0) std::memcpy(out, m_pBody + m_nOffset, size);
    m_nOffset += size;
    return true;
}

bool PacketReader::skip(size_t size) {
    if (!need(size, "skipped bytes")) return false;
    m_nOffset += size;
    return true;
}

bool PacketReader::readText(size_t fieldSize, std::string& out) {
    if (!need(fieldSize, "text field")) return false;
    const auto* field = reinterpret_cast<const char*>(m_pBody + m_nOffset);
    const void* zero = std::memchr(field, 0, fieldSize);
    if (zero == nullptr) return refuse("text field without its terminating zero");
    out.assign(field, static_cast<size_t>(static_cast<const char*>(zero) - field));
    // Moves by the field size, not the text length: a 4-byte field holding "ab", a zero and one
    // more byte gives "ab" and moves the offset by 4.
    m_nOffset += fieldSize;
    return true;
}

bool PacketReader::readCount(int32_t& count, size_t entrySize, size_t maxEntries) {
    int32_t value = 0;
    if (!readInt32(value)) return false;
    if (value < 0) { return refuse("negative list count"); }
    const auto n = static_cast<size_t>(value);
    if (n > maxEntries) {
        mp::log("message %d refused: list count %d beyond the list's %zu entries", m_nMsgID, value, maxEntries);
        m_bFailed = true;
        return false;
    }
    // Division avoids the overflow that n * entrySize could have. The count's own 4 bytes are
    // already consumed: with 10 bytes left and 4-byte entries, a count of 2 passes and 3 is
    // refused.
    if (entrySize > 0 && n > (m_nSize - m_nOffset) / entrySize) {
        mp::log("message %d refused: list count %d of %zu-byte entries at offset %zu, the body has %zu", m_nMsgID,
                value, entrySize, m_nOffset, m_nSize);
        m_bFailed = true;
        return false;
    }
    // `count` is written only once the checks have passed, so a refused count leaves the caller's
    // value alone.
    count = value;
    return true;
}

bool ReadFixedText(const char* field, size_t fieldSize, std::string& out, const char* what) {
    const void* zero = std::memchr(field, 0, fieldSize);
    if (zero == nullptr) {
        mp::log("text field %s refused: no terminating zero in its %zu bytes", what, fieldSize);
        return false;
    }
    out.assign(field, static_cast<size_t>(static_cast<const char*>(zero) - field));
    return true;
}
