/*
 * Keeps a map of named secrets in memory and mirrors it to one encrypted file, with the key in a
 * file of its own. The first get, set or remove reads and decrypts the file; each change then
 * seals the whole map again under a new nonce and replaces the file atomically. If that write
 * fails, the change in memory is undone. A file that cannot be opened counts as an empty store and
 * is moved aside at the next save. These three calls run under the object's mutex, and the helpers
 * they use rely on it being held.
 */
#include "engine/storage/SecureStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/base/Log.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/AtomicFile.h"

namespace mp {

static_assert(crypto_secretbox_KEYBYTES == 32, "the key file holds exactly one secretbox key");

// secrets.dat: "MPSS", version 1, a 24-byte nonce, then the secretbox of the plain list
// (for each secret: u32 LE key length, key, u32 LE secret length, secret).
namespace {

constexpr char kMagic[4] = {'M', 'P', 'S', 'S'};
constexpr unsigned char kVersion = 1;
// 4 + 1 + 24 = 29 bytes: the version is at offset 4, the nonce at 5 and the box at 29.
constexpr size_t kPrefix = sizeof kMagic + 1 + crypto_secretbox_NONCEBYTES;

bool sodiumReady() {
    // sodium_init returns 1 when the library was already started, so only a negative result is a
    // failure. The static makes the call happen once.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void putU32(std::string& out, uint32_t v) {
    // Lowest byte first: 258 is written as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// Needs pos <= in.size(), which it also preserves. Lengths are compared with the bytes left, not
// as pos + n, so a huge stored length cannot wrap round and pass.
bool takeString(const std::string& in, size_t& pos, std::string* out) {
    if (in.size() - pos < 4) return false;
    uint32_t n = 0;
    // Without the cast to unsigned char, a byte of 0x80 or more could be sign-extended and spoil
    // the higher bits.
    for (size_t i = 0; i < 4; ++i) n |= uint32_t(static_cast<unsigned char>(in[pos + i])) << (8 * i);
    pos += 4;
    if (in.size() - pos < n) return false;
    out->assign(in, pos, n);
    pos += n;
    return true;
}

// Length prefixes let keys and secrets hold any bytes, with no separator to escape. Key "a" with
// secret "xy" takes 4 + 1 + 4 + 2 = 11 bytes.
std::string serializeSecrets(const std::map<std::string, std::string>& secrets) {
    std::string out;
    for (const auto& [key, secret] : secrets) {
        putU32(out, uint32_t(key.size()));
        out += key;
        putU32(out, uint32_t(secret.size()));
        out += secret;
    }
    return out;
}

// Empty input is a valid empty list; a list cut short is rejected as a whole. If a key appears
// twice, the later secret wins.
std::optional<std::map<std::string, std::string>> parseSecrets(const std::string& plain) {
    std::map<std::string, std::string> secrets;
    size_t pos = 0;
    while (pos < plain.size()) {
        std::string key, secret;
        if (!takeString(plain, pos, &key) || !takeString(plain, pos, &secret)) return std::nullopt;
        secrets[key] = std::move(secret);
    }
    return secrets;
}

// Zeroes the characters before clear, which alone would just reset the length. sodium_memzero is
// used because the compiler may not optimise it away.
void wipeString(std::string& s) {
    if (!s.empty()) sodium_memzero(s.data(), s.size());
    s.clear();
}

// Missing and Bad are kept apart because a bad file is moved aside before a new key is made, while
// a missing one needs no such step.
enum class KeyRead { Ok, Missing, Bad };

// Reads the 32-byte key, refusing anything but a plain file of that size, and tightening
// its permissions if someone loosened them.
KeyRead readKeyFile(const std::string& path, unsigned char* key) {
    // O_NOFOLLOW makes a symbolic link fail to open, which counts as Bad. The checks then use
    // fstat on the open descriptor, so they describe the very file that is read.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? KeyRead::Missing : KeyRead::Bad;
    struct stat st {};
    KeyRead result = KeyRead::Bad;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == crypto_secretbox_KEYBYTES) {
        // Tests the group and other bits: mode 0644 leaves 044 and is tightened, 0600 leaves 0.
        if ((st.st_mode & 077) != 0) {
            log("SecureStore: \"%s\" was readable by others; making it private", path.c_str());
            ::fchmod(fd, 0600);
        }
        size_t got = 0;
        // A read may return fewer bytes than asked. If the file ends early the result stays Bad,
        // and `key` may be partly filled.
        while (got < crypto_secretbox_KEYBYTES) {
            ssize_t n = ::read(fd, key + got, crypto_secretbox_KEYBYTES - got);
            if (n <= 0) break;
            got += size_t(n);
        }
        if (got == crypto_secretbox_KEYBYTES) result = KeyRead::Ok;
    }
    ::close(fd);
    return result;
}

// Function-local statics are built on first use, so the store and its mutex work even when called
// during another file's static initialisation.
std::unique_ptr<SecureStore>& installed() {
    static std::unique_ptr<SecureStore> store;
    return store;
}
std::mutex& installedMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

SecureStore::~SecureStore() = default;

SecureStore& SecureStore::instance() {
    std::lock_guard<std::mutex> lock(installedMutex());
    auto& store = installed();
    // The file store is created on the first call unless another store was installed before. The
    // lock covers this lookup, not the later use of the returned reference.
    if (!store) store = std::make_unique<FileSecureStore>(FileUtils::instance().writablePath());
    return *store;
}

// Destroys the previous store, so references obtained from instance() before this call must no
// longer be used. Passing null makes the next instance() create the file store again.
void SecureStore::setInstance(std::unique_ptr<SecureStore> store) {
    std::lock_guard<std::mutex> lock(installedMutex());
    installed() = std::move(store);
}

FileSecureStore::FileSecureStore(std::string folder) : folder_(std::move(folder)) {
    while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

FileSecureStore::~FileSecureStore() { wipe(); }

// Overwrites the key and the secret values before their memory is released; the map's keys are not
// zeroed.
void FileSecureStore::wipe() {
    sodium_memzero(key_, sizeof key_);
    for (auto& entry : secrets_) wipeString(entry.second);
    secrets_.clear();
}

// Reading passes create = false, so a lost key is reported and not replaced; saving passes true
// and gets a new key if needed. Once loaded or made, the key stays in memory and the file is not
// read again.
bool FileSecureStore::loadKey(bool create) {
    if (haveKey_) return true;
    switch (readKeyFile(keyPath(), key_)) {
        case KeyRead::Ok: haveKey_ = true; return true;
        case KeyRead::Missing: break;
        case KeyRead::Bad:
            if (!create) return false;
            log("SecureStore: \"%s\" is not a key; replacing it", keyPath().c_str());
            keepAside(keyPath(), "bad");
            break;
    }
    if (!create) return false;
    randombytes_buf(key_, sizeof key_);
    std::string bytes(reinterpret_cast<const char*>(key_), sizeof key_);
    std::string error;
    bool written = writeFileAtomically(keyPath(), bytes, 0600, &error);
    // Wiped before the result is checked, so the copy is cleared on both paths.
    wipeString(bytes);
    if (!written) {
        log("SecureStore: cannot create the key: %s", error.c_str());
        sodium_memzero(key_, sizeof key_);
        return false;
    }
    // Set only once the key is on disk. Sealing with a key that was never saved would leave
    // secrets that the next run could not open.
    haveKey_ = true;
    return true;
}

// True means the store can be used, not that the old secrets were read: with no file, or one that
// does not open, the map is empty. False means libsodium did not start.
bool FileSecureStore::ensureLoaded() {
    if (loaded_) return true;
    if (!sodiumReady()) {
        log("SecureStore: libsodium failed to start");
        return false;
    }
    // Set before the read, so the file is read once per object and a failure is logged once.
    loaded_ = true;
    std::optional<std::string> sealed = readWholeFile(secretsPath());
    if (!sealed) return true;  // nothing stored yet
    if (!loadKey(false)) {
        log("SecureStore: no usable key for \"%s\"; stored secrets are unreadable", secretsPath().c_str());
        unreadable_ = true;
        return true;
    }
    // The size test comes first: it guards the byte accesses after it and keeps the subtraction
    // below from wrapping. The smallest valid file is 29 + 16 = 45 bytes, an empty list.
    bool ok = sealed->size() >= kPrefix + crypto_secretbox_MACBYTES && std::memcmp(sealed->data(), kMagic, 4) == 0 &&
              static_cast<unsigned char>((*sealed)[4]) == kVersion;
    std::string plain;
    if (ok) {
        const auto* nonce = reinterpret_cast<const unsigned char*>(sealed->data() + 5);
        const auto* box = reinterpret_cast<const unsigned char*>(sealed->data() + kPrefix);
        size_t boxLength = sealed->size() - kPrefix;
        plain.resize(boxLength - crypto_secretbox_MACBYTES);
        // Opening also checks the authentication tag, so a wrong key or a changed box fails here
        // instead of giving garbage. A 60-byte file has a 31-byte box and 15 bytes of plain text.
        ok = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), box, boxLength, nonce, key_) ==
             0;
    }
    std::optional<std::map<std::string, std::string>> secrets;
    if (ok) secrets = parseSecrets(plain);
    // Done whether or not parsing worked, since the text may hold secrets either way.
    wipeString(plain);
    if (!secrets) {
        log("SecureStore: \"%s\" does not open with this install's key; stored secrets are unreadable",
            secretsPath().c_str());
        unreadable_ = true;
        return true;
    }
    secrets_ = std::move(*secrets);
    return true;
}

// Expects ensureLoaded to have succeeded, because the file is rewritten from the map alone.
bool FileSecureStore::save() {
    if (!loadKey(true)) return false;
    // Has to come before the write, whose rename would replace the old file.
    if (unreadable_) {
        // Keep what we could not open: the right key may come back.
        keepAside(secretsPath(), "unreadable");
        unreadable_ = false;
    }
    std::string plain = serializeSecrets(secrets_);
    std::string sealed(kPrefix + crypto_secretbox_MACBYTES + plain.size(), '\0');
    std::memcpy(sealed.data(), kMagic, 4);
    sealed[4] = char(kVersion);
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data() + 5);
    // A nonce must not repeat under the same key, so each save draws a new one; 24 random bytes
    // make a repeat negligible.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(reinterpret_cast<unsigned char*>(sealed.data() + kPrefix),
                          reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), nonce, key_);
    wipeString(plain);
    std::string error;
    if (!writeFileAtomically(secretsPath(), sealed, 0600, &error)) {
        log("SecureStore: cannot save: %s", error.c_str());
        return false;
    }
    return true;
}

// Nullopt covers both an unknown key and a store that could not start. The result is a copy,
// usable after the lock is gone.
std::optional<std::string> FileSecureStore::get(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ensureLoaded()) return std::nullopt;
    auto it = secrets_.find(key);
    if (it == secrets_.end()) return std::nullopt;
    return it->second;
}

bool FileSecureStore::set(const std::string& key, const std::string& secret) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ensureLoaded()) return false;
    auto it = secrets_.find(key);
    std::string previous;
    bool had = it != secrets_.end();
    // Copied before the overwrite, so a failed save can put the old value back.
    if (had) previous = it->second;
    secrets_[key] = secret;
    if (save()) {
        wipeString(previous);
        return true;
    }
    // Memory keeps matching the file.
    if (had) {
        secrets_[key] = previous;
        wipeString(previous);
    } else {
        // There was no earlier value, so undoing means removing the new entry.
        secrets_.erase(key);
    }
    return false;
}

bool FileSecureStore::remove(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!ensureLoaded()) return false;
    auto it = secrets_.find(key);
    // Removing an absent key succeeds without writing the file.
    if (it == secrets_.end()) return true;
    // The copy must be taken before the wipe, since a failed save restores the entry from it.
    std::string previous = it->second;
    wipeString(it->second);
    secrets_.erase(it);
    if (save()) {
        wipeString(previous);
        return true;
    }
    secrets_[key] = previous;
    wipeString(previous);
    return false;
}

}  // namespace mp
