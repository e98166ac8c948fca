#pragma once
// Bodies a broken or hostile server could send for one message id: empty, one byte short of
// the record, the record's size filled with random bytes, texts without their zero, list
// counts far beyond their lists, every word at an extreme, the longest body a frame can carry,
// and random garbage. Deterministic for a given seed.
#include <cstdint>
#include <string>
#include <vector>

#include "rules/Random.h"

namespace robustnesstest {

using Bytes = std::vector<uint8_t>;

// What the client expects in a message body: its usual size, and where a list count sits
// (and the size of one entry) when the body is a counted list.
struct BodyShape {
    size_t size = 4;
    int countOffset = -1;  // -1: no count
    size_t entrySize = 0;
};

// The shape of each message of the catalogue (4 bytes for an id without a known body).
BodyShape ShapeOf(int32_t id);

struct HostileBody {
    std::string what;
    Bytes body;
};

// Every hostile body for `id`; `random` picks the random bytes.
std::vector<HostileBody> HostileBodiesFor(int32_t id, CDrand48& random);

// `size` random bytes.
Bytes RandomBytes(CDrand48& random, size_t size);

}  // namespace robustnesstest
