#pragma once
// The random source of the single-mode engine. The production source is the
// drand48 family's 48-bit linear congruential generator, written out here so that a
// seed gives the same deal on every platform.
#include <cstdint>

class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    virtual void srand48(int64_t seed) = 0;
    // A non-negative value below 2^31.
    virtual int32_t lrand48() = 0;
};

class CDrand48 : public IRandomSource {
public:
    // Unseeded, the generator starts where the C library's does.
    CDrand48() = default;
    explicit CDrand48(int64_t seed) { CDrand48::srand48(seed); }
    void srand48(int64_t seed) override;
    int32_t lrand48() override;
    uint64_t stateForTest() const { return m_state; }

private:
    uint64_t m_state = 0x1234ABCD330EULL;
};
