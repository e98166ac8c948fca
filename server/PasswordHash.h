#pragma once
// Passwords are kept only as salted slow hashes (Argon2id through libsodium's
// crypto_pwhash_str, which stores algorithm, limits, salt and hash in one text). The clear
// text never leaves these functions except inside the caller's own buffers.
#include <optional>
#include <string>

namespace devserver {

// Initialises libsodium once; false when it cannot be used (the server does not start).
bool InitPasswordHashing();

// The stored form of `password`, or nullopt when hashing failed (out of memory).
std::optional<std::string> HashPassword(const std::string& password);

// True when `password` matches the stored form. A malformed stored form never matches.
bool VerifyPassword(const std::string& stored, const std::string& password);

// A fresh random password of `length` characters from letters and digits that are hard to
// confuse on a phone screen (no 0/O, 1/l/I).
std::string GenerateTemporaryPassword(size_t length = 10);

}  // namespace devserver
