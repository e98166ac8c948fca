#pragma once
// Secrets (the remembered password) kept apart from the plain settings.
//
// The desktop store seals them with libsodium's secretbox: a random per-install key in
// "secure.key" (mode 0600) and the sealed secrets in "secrets.dat", both in the settings
// folder, rewritten atomically with a fresh nonce on every change. Without the right key
// the secrets read as absent (logged once): a lost or changed key never crashes and never
// shows garbage. The phone build plugs its platform's credential storage in instead.
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace mp {

class SecureStore {
public:
    virtual ~SecureStore();
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // False (logged) when the secret could not be stored.
    virtual bool set(const std::string& key, const std::string& secret) = 0;
    virtual bool remove(const std::string& key) = 0;

    // The application's store: a FileSecureStore in FileUtils' writable path, unless
    // another one was installed.
    static SecureStore& instance();
    static void setInstance(std::unique_ptr<SecureStore> store);
};

class FileSecureStore : public SecureStore {
public:
    explicit FileSecureStore(std::string folder);
    ~FileSecureStore() override;

    std::optional<std::string> get(const std::string& key) override;
    bool set(const std::string& key, const std::string& secret) override;
    bool remove(const std::string& key) override;

    std::string keyPath() const { return folder_ + "/secure.key"; }
    std::string secretsPath() const { return folder_ + "/secrets.dat"; }

private:
    bool ensureLoaded();
    bool loadKey(bool create);
    bool save();
    void wipe();

    std::string folder_;
    std::mutex mutex_;
    bool loaded_ = false;
    bool haveKey_ = false;
    bool unreadable_ = false;  // secrets.dat exists but could not be opened with our key
    unsigned char key_[32] = {};
    std::map<std::string, std::string> secrets_;
};

}  // namespace mp
