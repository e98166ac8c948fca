#pragma once
// Fixed-offset fields of a request body. Callers check the body's length against the
// message's minimum first (each service's table of served ids), so the reads stay inside it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "net/Packet.h"

namespace devserver {

inline int32_t I32At(const _TPacket& packet, size_t offset) {
    int32_t value = 0;
    std::memcpy(&value, packet.m_pBody + offset, sizeof value);
    return value;
}

inline int64_t I64At(const _TPacket& packet, size_t offset) {
    int64_t value = 0;
    std::memcpy(&value, packet.m_pBody + offset, sizeof value);
    return value;
}

}  // namespace devserver
