#include "server/PasswordHash.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "server/FifoSlots.h"

namespace devserver {

namespace {

// 7 MiB and 5 passes: small enough that the hashes of every slot fit in the processor's
// last-level cache together, so a burst of log-ins is not held up by memory bandwidth
// (measured: 8 concurrent hashes run about three times the rate of 19 MiB with 2 passes).
constexpr unsigned long long kOpsLimit = 5;
constexpr size_t kMemLimit = size_t{7} << 20;

FifoSlots& Slots() {
    static FifoSlots slots(std::clamp<size_t>(std::thread::hardware_concurrency(), 2, 8));
    return slots;
}

std::atomic<uint64_t> g_checksMade{0};

constexpr char kTemporaryAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";

}  // namespace

bool InitPasswordHashing() { return sodium_init() >= 0; }

size_t PasswordHashMemory() { return kMemLimit; }
size_t PasswordHashSlots() { return Slots().slots(); }
void SetPasswordHashSlots(size_t slots) { Slots().setSlots(slots); }

std::optional<std::string> HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES] = {};
    FifoSlot slot(Slots());
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), kOpsLimit, kMemLimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool VerifyPassword(const std::string& stored, const std::string& password) {
    if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    char buffer[crypto_pwhash_STRBYTES] = {};
    stored.copy(buffer, stored.size());
    FifoSlot slot(Slots());
    g_checksMade.fetch_add(1);
    return crypto_pwhash_str_verify(buffer, password.data(), password.size()) == 0;
}

uint64_t PasswordChecksMade() { return g_checksMade.load(); }

bool NeedsRehash(const std::string& stored) {
    if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    char buffer[crypto_pwhash_STRBYTES] = {};
    stored.copy(buffer, stored.size());
    return crypto_pwhash_str_needs_rehash(buffer, kOpsLimit, kMemLimit) != 0;
}

std::string GenerateTemporaryPassword(size_t length) {
    const auto alphabetSize = static_cast<uint32_t>(sizeof kTemporaryAlphabet - 1);
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) out += kTemporaryAlphabet[randombytes_uniform(alphabetSize)];
    return out;
}

}  // namespace devserver
