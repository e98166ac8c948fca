#include "server/PasswordHash.h"

#include <sodium.h>

#include <semaphore>

namespace devserver {

namespace {
// Interactive limits: about a tenth of a second per hash on a desktop, well inside the
// client's five seconds for a log-in answer.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// Each hash takes 64 MiB for its run: a burst of log-ins waits for a free slot instead of
// taking the machine's memory.
std::counting_semaphore<4> g_hashSlots(4);

class HashSlot {
public:
    HashSlot() { g_hashSlots.acquire(); }
    ~HashSlot() { g_hashSlots.release(); }
    HashSlot(const HashSlot&) = delete;
    HashSlot& operator=(const HashSlot&) = delete;
};

constexpr char kTemporaryAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
}  // namespace

bool InitPasswordHashing() { return sodium_init() >= 0; }

std::optional<std::string> HashPassword(const std::string& password) {
    char out[crypto_pwhash_STRBYTES] = {};
    HashSlot slot;
    if (crypto_pwhash_str(out, password.data(), password.size(), kOpsLimit, kMemLimit) != 0) return std::nullopt;
    return std::string(out);
}

bool VerifyPassword(const std::string& stored, const std::string& password) {
    if (stored.empty() || stored.size() >= crypto_pwhash_STRBYTES) return false;
    char buffer[crypto_pwhash_STRBYTES] = {};
    stored.copy(buffer, stored.size());
    HashSlot slot;
    return crypto_pwhash_str_verify(buffer, password.data(), password.size()) == 0;
}

std::string GenerateTemporaryPassword(size_t length) {
    const auto alphabetSize = static_cast<uint32_t>(sizeof kTemporaryAlphabet - 1);
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) out += kTemporaryAlphabet[randombytes_uniform(alphabetSize)];
    return out;
}

}  // namespace devserver
