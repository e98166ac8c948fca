#pragma once
// The accounts and what belongs to them, in one SQLite file: e-mail, the password hash
// (never the password), the nickname in UTF-8, money, gold, experience, hearts, the options
// record, device information, and the web content the HTTP services answer with (notices,
// the exit advertisement, the switches). Every statement is prepared; values from outside
// are only ever bound. One connection, used under one lock, from any thread.
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/HeartClock.h"
#include "server/SqliteStatement.h"
#include "server/TransactionQueue.h"

namespace devserver {

constexpr size_t kOptionsRecordSize = 76;
using OptionsRecord = std::array<uint8_t, kOptionsRecordSize>;

// The options written for an account that never saved any: every switch on (offsets 4, 8,
// 12 and 16), everything else zero or empty.
OptionsRecord DefaultOptionsRecord();

struct Account {
    int64_t userId = 0;
    std::string email;
    std::string nickname;  // UTF-8
    int64_t phone = 0;     // national number as an integer (the leading 0 is not kept); 0 none
    int64_t money = 0;
    int32_t gold = 0;
    int32_t exp = 0;
    int32_t hearts = 0;
    int64_t heartNextAt = 0;
    int32_t freeChargesToday = 0;
    int32_t luckyDipPoints = 0;
    int32_t allowInvite = 1;
    int32_t premium = 0;
    int32_t nickChangeAvailable = 1;
};

struct NewAccount {
    std::string email;
    std::string password;
    std::string nickname;  // UTF-8
    int64_t phone = 0;
};

enum class AddAccountResult {
    Added,
    BadEmail,     // not IsWellFormedEmail
    BadPassword,  // not IsAllowedPassword
    BadNickname,  // not IsAllowedNickname
    EmailTaken,
    NicknameTaken,
    PhoneTaken,
    Failed,  // hashing or the database failed
};
const char* Describe(AddAccountResult result);

// The rules every account's fields keep, the registration's checks and addAccount alike:
// an address of one "@" after a non-empty name, a "." in the domain, at most 63 bytes, no
// spaces or control characters; a nickname of 1..31 bytes of UTF-8 that EUC-KR can carry, no
// control characters, at most 10 by the client's count (Hangul 2, anything else 1); a password
// of 1..31 bytes without Hangul.
bool IsWellFormedEmail(const std::string& email);
bool IsAllowedNickname(const std::string& nickname);
bool IsAllowedPassword(const std::string& password);

// Starting values of a new account.
struct AccountDefaults {
    int64_t money = 1000000;
    int32_t gold = 10;
    int32_t hearts = kHeartCap;
};

struct WebLink {
    std::string imgurl;  // absolute, or a path on this server starting with "/"
    std::string linkurl;
};

class AccountStore {
public:
    // Opens or creates the file and its tables; false with `error` set on failure.
    bool open(const std::string& path, std::string& error);

    AddAccountResult addAccount(const NewAccount& account, int64_t* userId = nullptr,
                                const AccountDefaults& defaults = {});

    std::optional<Account> findById(int64_t userId);
    std::optional<Account> findByEmail(const std::string& email);  // e-mail case ignored
    std::optional<Account> findByPhone(int64_t phone);
    // The stored password hash, "" when the account does not exist.
    std::string passwordHash(int64_t userId);
    bool setPasswordHash(int64_t userId, const std::string& hash);

    bool recordLogin(int64_t userId, int32_t storeKind, int64_t now);
    // Catches up the hearts that came due by `now` and stores the result.
    std::optional<HeartState> catchUpHearts(int64_t userId, int64_t now);

    // The stored options, or the defaults when the account never saved any.
    OptionsRecord loadOptions(int64_t userId);
    bool saveOptions(int64_t userId, const OptionsRecord& record);

    bool setDevice(int64_t userId, int64_t phone, const std::string& pushId);
    bool setClientVersion(int64_t userId, int32_t version);

    // "Y" / "N" of a web switch ("RouletteTime", "InviteMatch"); "N" when unknown.
    std::string switchValue(const std::string& name);
    bool setSwitch(const std::string& name, const std::string& value);
    std::vector<WebLink> notices();
    bool addNotice(const WebLink& notice);
    std::optional<WebLink> advertisement();

    int64_t accountCount();

    // Runs `work` in one transaction under the store's lock: committed when it returns true,
    // rolled back when it returns false. Other tables of the server (their owners create
    // them through here too) change together with money, gold and hearts this way, the
    // money through MoneyLedger. `work` must not call the store again (the lock is held).
    // The store's own thread runs it, together with the work of other callers that came
    // meanwhile (server/TransactionQueue.h); this returns once it is committed.
    bool transact(const std::function<bool(SqliteDatabase&)>& work);
    // The same, queued: returns at once; whatever is run through transact() after it sees
    // what it wrote. For writes nobody waits for (a failure is logged).
    void transactLater(std::function<bool(SqliteDatabase&)> work);
    // Commits no longer wait for the disk (SQLite's synchronous NORMAL in WAL mode): a killed
    // process still loses no committed transaction, a power cut may lose the last ones.
    bool relaxCommitSync();

private:
    std::optional<Account> findWhere(const char* sql, const std::string* text, int64_t number);

    std::mutex m_mutex;
    SqliteDatabase m_db;
    TransactionQueue m_transactions{m_db, m_mutex};
};

}  // namespace devserver
