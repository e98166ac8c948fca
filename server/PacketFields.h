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

// One request a service serves and the shortest body it reads of it.
struct ServedRequest {
    int32_t id;
    uint32_t minimumBody;
};

// The shortest body a service reads of `msgId`, from its table of served requests (rows with
// `id` and `minimumBody`); 0 when the table does not serve it.
template <class Row, size_t N>
constexpr uint32_t MinimumBodyOf(const Row (&table)[N], int32_t msgId) {
    for (const Row& row : table)
        if (row.id == msgId) return row.minimumBody;
    return 0;
}

}  // namespace devserver
