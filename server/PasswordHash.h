#pragma once
// Passwords are kept only as salted slow hashes (Argon2id through libsodium's
// crypto_pwhash_str, which stores algorithm, limits, salt and hash in one text). The clear
// text never leaves these functions except inside the caller's own buffers.
//
// Limits: Argon2id with 7 MiB of memory and 5 passes (one lane), one of the configurations
// of equal strength that OWASP's password storage guidance lists (alongside 19 MiB with 2
// passes, 12 MiB with 3 and 9 MiB with 4); it costs about a ninth of the memory of libsodium's
// "interactive" 64 MiB preset, and the hashes of every slot fit in the processor cache at
// once, so a burst of log-ins is served several times faster than with the larger limits. A hash stored
// with other limits still verifies (its limits are part of the text) and is stored again
// with these at the next successful log-in.
//
// Every hash runs in one of a fixed number of slots, taken strictly first come first served:
// a burst of log-ins waits in arrival order and the memory they take together stays bounded
// (slots x 7 MiB; one slot per processor, 2 to 8: at most 56 MiB).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace devserver {

// Initialises libsodium once; false when it cannot be used (the server does not start).
bool InitPasswordHashing();

// The memory one hash takes, in bytes, and the number of slots (at most this many hashes run
// at once). SetPasswordHashSlots changes the count for hashes that start afterwards (at least 1).
size_t PasswordHashMemory();
size_t PasswordHashSlots();
void SetPasswordHashSlots(size_t slots);

// The stored form of `password`, or nullopt when hashing failed (out of memory).
std::optional<std::string> HashPassword(const std::string& password);

// True when `password` matches the stored form. A malformed stored form never matches.
bool VerifyPassword(const std::string& stored, const std::string& password);

// How many password checks (VerifyPassword calls that ran a hash) were made so far.
uint64_t PasswordChecksMade();

// True when a stored form was made with other limits than the current ones.
bool NeedsRehash(const std::string& stored);

// A fresh random password of `length` characters from letters and digits that are hard to
// confuse on a phone screen (no 0/O, 1/l/I).
std::string GenerateTemporaryPassword(size_t length = 10);

}  // namespace devserver
