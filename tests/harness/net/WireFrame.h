#pragma once
// Frames and bodies as the servers write them, built independently of the client's own
// record so that a fault in one is not hidden by the same fault in the other.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace harness {

using Bytes = std::vector<uint8_t>;

constexpr std::array<uint8_t, 4> kKindBytes = {0x0A, 0xDC, 0xCD, 0xBB};

// One frame: the header fields as they were on the wire, and the body.
struct WireFrame {
    uint32_t bodyLength = 0;
    std::array<uint8_t, 4> kind = kKindBytes;
    int32_t id = 0;
    int32_t reserved = 0;
    Bytes body;
};

// Header then body; the body length is the body's size unless `statedLength` is given
// (a header that lies about its body, for the framing limits).
Bytes EncodeFrame(int32_t id, const Bytes& body = {}, std::array<uint8_t, 4> kind = kKindBytes, int32_t reserved = 0);
Bytes EncodeHeader(int32_t id, uint32_t statedLength, std::array<uint8_t, 4> kind = kKindBytes);
Bytes Join(std::initializer_list<Bytes> parts);

// Little-endian packed body, field by field.
class Body {
public:
    Body& i32(int32_t v) { return raw(&v, sizeof v); }
    Body& u32(uint32_t v) { return raw(&v, sizeof v); }
    Body& i64(int64_t v) { return raw(&v, sizeof v); }
    // A fixed-size text field: the bytes of `text`, then zeros up to `fieldSize`. A text
    // that does not leave room for its zero is cut (use raw() to build a broken field).
    Body& text(std::string_view text, size_t fieldSize);
    Body& zeros(size_t count) {
        m_bytes.insert(m_bytes.end(), count, 0);
        return *this;
    }
    Body& raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return *this;
    }
    Body& fill(uint8_t value, size_t count) {
        m_bytes.insert(m_bytes.end(), count, value);
        return *this;
    }
    template <class Record>
    Body& record(const Record& r) {
        static_assert(std::is_trivially_copyable_v<Record>);
        return raw(&r, sizeof r);
    }
    const Bytes& bytes() const { return m_bytes; }
    operator Bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

private:
    Bytes m_bytes;
};

// Reads little-endian fields of a body the client sent; out-of-range offsets read as 0.
int32_t I32At(const Bytes& body, size_t offset);
int64_t I64At(const Bytes& body, size_t offset);
std::string TextAt(const Bytes& body, size_t offset, size_t fieldSize);

std::string Describe(int32_t id);  // "10001 FN_CG_REQ_LOGIN"
std::string HexDump(const Bytes& bytes, size_t limit = 64);

}  // namespace harness
