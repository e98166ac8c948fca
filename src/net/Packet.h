#pragma once
// One protocol message. On the wire: a 16-byte header (body length, the kind bytes
// 0x0A 0xDC 0xCD 0xBB, message id, a reserved word; little-endian, no padding) followed by
// the body. In memory the same four header fields come first, in wire order, followed by a
// pointer to the separately allocated body the record owns.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "records are copied to and from the wire as they are in memory");

constexpr uint32_t PACKET_HEADER_SIZE = 16;
constexpr uint8_t PACKET_KIND_BYTES[4] = {0x0A, 0xDC, 0xCD, 0xBB};
// The receive buffer is 32 768 bytes and one byte of it is never filled, so no frame longer
// than this can be completed on a client connection.
constexpr uint32_t PACKET_MAX_FRAME_LENGTH = 32767;
constexpr uint32_t PACKET_MAX_BODY_LENGTH = PACKET_MAX_FRAME_LENGTH - PACKET_HEADER_SIZE;

struct _TPacket {
    uint32_t m_nBodySize = 0;
    uint8_t m_byKind[4] = {PACKET_KIND_BYTES[0], PACKET_KIND_BYTES[1], PACKET_KIND_BYTES[2], PACKET_KIND_BYTES[3]};
    int32_t m_nMsgID = 0;
    int32_t m_nReserved = 0;
    char* m_pBody = nullptr;  // owned; null when the body is empty

    _TPacket() = default;
    explicit _TPacket(int32_t msgId) : m_nMsgID(msgId) {}
    _TPacket(int32_t msgId, const void* body, uint32_t size) : m_nMsgID(msgId) { SetBody(body, size); }
    ~_TPacket() { delete[] m_pBody; }

    // A record is never copied by value between owners (the body would be freed twice);
    // Clone makes an independent copy with its own body.
    _TPacket(const _TPacket&) = delete;
    _TPacket& operator=(const _TPacket&) = delete;

    // Replaces the body with a copy of `size` bytes and sets the body length to match.
    void SetBody(const void* data, uint32_t size);

    // Replaces the body with a copy of a packed request record.
    template <class Record>
    void SetBody(const Record& record) {
        static_assert(std::is_trivially_copyable_v<Record>, "bodies are packed plain records");
        SetBody(&record, static_cast<uint32_t>(sizeof(Record)));
    }

    // Header and body length: what CClientSocket::Send is given.
    uint64_t GetFrameLength() const { return uint64_t{m_nBodySize} + PACKET_HEADER_SIZE; }

    // Writes the 16 header bytes exactly as they go on the wire.
    void WriteHeader(uint8_t* out) const;
    // The whole frame (header then body) in one contiguous buffer.
    std::vector<uint8_t> ToFrame() const;

    // A deep copy: same header fields, a new body array.
    std::unique_ptr<_TPacket> Clone() const;

    // Builds a record from one complete received frame: the four header fields as they came
    // (the kind bytes are not checked), the body copied into a new array. Returns null, with
    // one log line, when `length` is not 16 + the body length the header states.
    static std::unique_ptr<_TPacket> FromFrame(const void* frame, size_t length);
};

static_assert(offsetof(_TPacket, m_nBodySize) == 0);
static_assert(offsetof(_TPacket, m_byKind) == 4);
static_assert(offsetof(_TPacket, m_nMsgID) == 8);
static_assert(offsetof(_TPacket, m_nReserved) == 12);
static_assert(offsetof(_TPacket, m_pBody) == PACKET_HEADER_SIZE, "the header is the first 16 bytes");
