/*
 * Converts a message between its record and its contiguous wire frame. FromFrame and ToFrame are
 * the two directions, and SetBody is where a record gets its body, so the stated length and the
 * owned array change together.
 */
#include "net/Packet.h"

#include <cstring>

#include "engine/base/Log.h"

void _TPacket::SetBody(const void* data, uint32_t size) {
    char* body = nullptr;
    if (size > 0) {
        body = new char[size];
        std::memcpy(body, data, size);
    }
    // Freed only after the copy is made, so `data` may point into the present body.
    delete[] m_pBody;
    m_pBody = body;
    m_nBodySize = size;
}

// The header fields lead the record in wire order; only those bytes are copied.
void _TPacket::WriteHeader(uint8_t* out) const {
    std::memcpy(out, this, PACKET_HEADER_SIZE);  // NOLINT(bugprone-undefined-memory-manipulation)
}

std::vector<uint8_t> _TPacket::ToFrame() const {
    std::vector<uint8_t> frame(GetFrameLength());
    WriteHeader(frame.data());
    if (m_nBodySize > 0) std::memcpy(frame.data() + PACKET_HEADER_SIZE, m_pBody, m_nBodySize);
    return frame;
}

std::unique_ptr<_TPacket> _TPacket::Clone() const {
    auto copy = std::make_unique<_TPacket>(m_nMsgID, m_pBody, m_nBodySize);
    // The constructor sets the id and the body but leaves the kind bytes at their defaults, so a
    // received record's own bytes have to be carried over here.
    std::memcpy(copy->m_byKind, m_byKind, sizeof m_byKind);
    copy->m_nReserved = m_nReserved;
    return copy;
}

std::unique_ptr<_TPacket> _TPacket::FromFrame(const void* frame, size_t length) {
    if (frame == nullptr || length < PACKET_HEADER_SIZE) {
        mp::log("_TPacket: a frame of %zu bytes is shorter than its header; dropped", frame ? length : 0);
        return nullptr;
    }
    const auto* bytes = static_cast<const uint8_t*>(frame);
    auto packet = std::make_unique<_TPacket>();
    std::memcpy(&packet->m_nBodySize, bytes + 0, 4);
    std::memcpy(packet->m_byKind, bytes + 4, 4);
    std::memcpy(&packet->m_nMsgID, bytes + 8, 4);
    std::memcpy(&packet->m_nReserved, bytes + 12, 4);
    // A stated body length of 4 needs a frame of exactly 20 bytes. The sum is 64-bit, so a huge
    // stated length can't wrap.
    if (packet->GetFrameLength() != length) {
        mp::log("_TPacket: message %d states body length %u but the frame has %zu bytes; dropped", packet->m_nMsgID,
                packet->m_nBodySize, length);
        return nullptr;
    }
    const uint32_t bodySize = packet->m_nBodySize;
    packet->m_nBodySize = 0;
    packet->SetBody(bytes + PACKET_HEADER_SIZE, bodySize);
    return packet;
}
