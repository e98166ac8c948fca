#include "net/FrameCutter.h"

#include <cstring>

FrameCutter::FrameCutter(size_t capacity)
    : m_nCapacity(capacity < kHeaderSize + 1 ? kHeaderSize + 1 : capacity),
      m_pBuffer(std::make_unique<char[]>(m_nCapacity)) {}

uint64_t FrameCutter::frameLengthAt(size_t start) const {
    uint32_t bodyLength = 0;
    std::memcpy(&bodyLength, m_pBuffer.get() + start, sizeof bodyLength);
    return uint64_t{bodyLength} + kHeaderSize;
}

void FrameCutter::consume(size_t count) {
    if (count == 0) return;
    m_nBuffered -= count;
    // The remaining bytes move to the front once per receive, not once per frame.
    if (m_nBuffered > 0) std::memmove(m_pBuffer.get(), m_pBuffer.get() + count, m_nBuffered);
}
