/*
 * Builds frames as a 16-byte header (body length, four kind bytes, id, reserved word) followed by
 * the body, and reads single fields back out of a body. The header integers go through PutU32,
 * least significant byte first. The readers check bounds and give zero or a shorter text instead
 * of failing, so a truncated body shows up in a test as a wrong value.
 */
#include "tests/harness/net/WireFrame.h"

#include <algorithm>
#include <cstdio>

#include "net/MessageCatalogue.h"

namespace harness {

namespace {
void PutU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

// statedLength is written unchecked, and no body is appended.
Bytes EncodeHeader(int32_t id, uint32_t statedLength, std::array<uint8_t, 4> kind) {
    Bytes out;
    PutU32(out, statedLength);
    out.insert(out.end(), kind.begin(), kind.end());
    PutU32(out, static_cast<uint32_t>(id));
    PutU32(out, 0);
    return out;
}

Bytes EncodeFrame(int32_t id, const Bytes& body, std::array<uint8_t, 4> kind, int32_t reserved) {
    Bytes out;
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), kind.begin(), kind.end());
    PutU32(out, static_cast<uint32_t>(id));
    PutU32(out, static_cast<uint32_t>(reserved));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Body& Body::text(std::string_view text, size_t fieldSize) {
    // Without this, fieldSize - 1 would wrap round to the largest size_t.
    if (fieldSize == 0) return *this;
    // One byte is kept for the ending zero: "hello" in a field of 4 becomes "hel" and one zero, in
    // a field of 8 all five letters and three zeros.
    const size_t n = std::min(text.size(), fieldSize - 1);
    raw(text.data(), n);
    return zeros(fieldSize - n);
}

int32_t I32At(const Bytes& body, size_t offset) {
    int32_t v = 0;
    // In a 6-byte body offset 2 still fits (2 + 4 = 6); offset 3 does not, and v stays 0.
    if (offset + sizeof v <= body.size()) std::memcpy(&v, body.data() + offset, sizeof v);
    return v;
}

int64_t I64At(const Bytes& body, size_t offset) {
    int64_t v = 0;
    if (offset + sizeof v <= body.size()) std::memcpy(&v, body.data() + offset, sizeof v);
    return v;
}

std::string TextAt(const Bytes& body, size_t offset, size_t fieldSize) {
    if (offset >= body.size()) return {};
    const size_t end = std::min(body.size(), offset + fieldSize);
    std::string out;
    for (size_t i = offset; i < end && body[i] != 0; ++i) out.push_back(static_cast<char>(body[i]));
    return out;
}

std::string Describe(int32_t id) { return std::to_string(id) + " " + MessageName(id); }

std::string HexDump(const Bytes& bytes, size_t limit) {
    std::string out;
    char buf[4];
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        std::snprintf(buf, sizeof buf, "%02X ", bytes[i]);
        out += buf;
    }
    if (bytes.size() > limit) out += "...";
    return out;
}

}  // namespace harness
