/*
 * Answers the availability checks and the registration request, then stores the profile values
 * that a bound account sends. An unbound packet goes through serveUnbound, and the account id it
 * returns tells the caller what to bind the connection to, with 0 for nothing. Registration checks
 * the fields, creates the account, adds its profile row and answers with the log-in record built
 * from the stored account. Later profile packets each change single columns of that row through
 * storeProfileField, and ProfileOf reads it back. Packets too short for their record are dropped
 * without an answer.
 */
#include "server/Registration.h"

#include <sodium.h>

#include <cstring>
#include <ctime>

#include "account/RegistrationRecords.h"
#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "server/KoreanText.h"
#include "server/LoginAnswer.h"
#include "server/PasswordHash.h"

namespace devserver {

namespace {

// One row per account. Each column other than the key has a default, zero or empty text, so a row
// can be created from a single known value and the rest reads as not given.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS profile (
    user_id INTEGER PRIMARY KEY REFERENCES account(user_id),
    gender INTEGER NOT NULL DEFAULT 0,
    birth_year INTEGER NOT NULL DEFAULT 0,
    region INTEGER NOT NULL DEFAULT 0,
    greeting TEXT NOT NULL DEFAULT '',
    device_model TEXT NOT NULL DEFAULT ''
);
)SQL";

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    // The length stops at the array's end, so a field filled to its last byte, with no terminator,
    // is still read within bounds.
    return std::string(field, strnlen(field, N));
}

// The number of UTF-8 characters in the text; nullopt when it is not UTF-8.
std::optional<int> Utf8Characters(const std::string& text) {
    size_t i = 0;
    int count = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the sequence length; 0x80 to 0xC1 cannot start a character and give
        // 0, which is refused below. The Korean syllable EA B0 80 has lead 0xEA, so length 3: i
        // moves by three and count by one.
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        // The bounds test comes before the continuation bytes are read, so a character cut off at
        // the end of the text is refused rather than read past.
        if (length == 0 || i + length > text.size()) return std::nullopt;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return std::nullopt;
        i += length;
        ++count;
    }
    return count;
}

int32_t JoinCodeFor(AddAccountResult result) {
    switch (result) {
        case AddAccountResult::Added: return JOIN_OK;
        case AddAccountResult::BadEmail: return JOIN_EMAIL_MALFORMED;
        case AddAccountResult::BadPassword: return JOIN_PASSWORD_NOT_ALLOWED;
        case AddAccountResult::BadNickname: return JOIN_NICK_NOT_ALLOWED;
        case AddAccountResult::EmailTaken: return JOIN_EMAIL_TAKEN;
        case AddAccountResult::NicknameTaken: return JOIN_NICK_TAKEN;
        case AddAccountResult::PhoneTaken: return JOIN_PHONE_TAKEN;
        case AddAccountResult::Failed: return JOIN_STORE_FAILED;
    }
    // Reached only by a value that is none of the enumerators; it is reported as a store failure.
    return JOIN_STORE_FAILED;
}

void SendResult(Connection& connection, int32_t msgId, int32_t result) { connection.sendRecord(msgId, result); }

void SendJoinCode(Connection& connection, int32_t code) {
    // The record is zeroed and only the result is set, so a refusal has the same size and layout
    // as a success but carries no account data.
    _tagRetRegistUser answer{};
    answer.m_nResult = code;
    connection.sendRecord(FN_GC_ACK_JOIN, answer);
}

}  // namespace

// The table is created if absent, so running this on an existing database leaves its rows alone.
Registration::Registration(AccountStore& accounts, LoginGuard& guard) : m_accounts(accounts), m_guard(guard) {
    if (!m_accounts.transact([](SqliteDatabase& db) { return db.exec(kSchema); }))
        mp::log("registration: the profile table could not be created");
}

bool Registration::IsServedUnbound(int32_t msgId) {
    // This list and the switch in serveUnbound must agree: an id added only here would reach the
    // default branch there and get no answer.
    return msgId == FN_CS_REQ_CHECK_EMAIL || msgId == FN_CS_REQ_CHECK_NICK || msgId == FN_CS_REQ_CHECK_PHONE ||
           msgId == FN_CG_REQ_JOIN;
}

int32_t Registration::checkEmail(const std::string& email) {
    if (!IsWellFormedEmail(email)) return 2;
    // The form is tested first, so a malformed address gets 2 without a lookup. A found account
    // means 0, taken.
    return m_accounts.findByEmail(email) ? 0 : 1;
}

bool Registration::nicknameTaken(const std::string& nickname) {
    bool taken = false;
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement select(db, "SELECT 1 FROM account WHERE nickname = ?1");
        // A row means the nickname is in use; the selected constant itself is not read.
        taken = select.bind(1, nickname).step();
        return true;
    });
    return taken;
}

int32_t Registration::checkNickname(const std::string& nickname) {
    if (!IsAllowedNickname(nickname)) return 2;
    return nicknameTaken(nickname) ? 0 : 1;
}

int32_t Registration::checkPhone(int64_t phone) {
    // Zero stands for no number, which any count of accounts may share, so it is free without a
    // lookup.
    if (phone == 0) return 1;
    return m_accounts.findByPhone(phone) ? 0 : 1;
}

int64_t Registration::serveUnbound(Connection& connection, const _TPacket& packet) {
    PacketReader reader(packet);
    switch (packet.m_nMsgID) {
        case FN_CS_REQ_CHECK_EMAIL: {
            char email[64] = {};
            if (!reader.readBytes(email, sizeof email)) return 0;
            SendResult(connection, FN_SC_ACK_CHECK_EMAIL, checkEmail(FieldText(email)));
            return 0;
        }
        case FN_CS_REQ_CHECK_NICK: {
            char nickname[32] = {};
            if (!reader.readBytes(nickname, sizeof nickname)) return 0;
            SendResult(connection, FN_SC_ACK_CHECK_NICK, checkNickname(FieldText(nickname)));
            return 0;
        }
        case FN_CS_REQ_CHECK_PHONE: {
            int32_t phone = 0;
            if (!reader.readInt32(phone)) return 0;
            SendResult(connection, FN_SC_ACK_CHECK_PHONE, checkPhone(phone));
            return 0;
        }
        // The one case that can return an account id; the checks above return 0 and leave the
        // connection unbound.
        case FN_CG_REQ_JOIN: return onJoin(connection, packet);
        default: return 0;
    }
}

int64_t Registration::onJoin(Connection& connection, const _TPacket& packet) {
    _tagRegistUserNew2 record{};
    PacketReader reader(packet);
    if (!reader.readRecord(record)) return 0;
    const std::string email = FieldText(record.m_szEmail);
    std::string password = FieldText(record.m_szPassword);
    // The clear password is wiped from the record as soon as it is copied; the copy is wiped by
    // the guard object below on every way out of the function.
    sodium_memzero(record.m_szPassword, sizeof record.m_szPassword);
    const std::string nickname = FieldText(record.m_szNickName);
    const int64_t phone = record.m_nPhoneNum > 0 ? record.m_nPhoneNum : 0;  // 0: no number to register
    const std::string model = FieldText(record.m_szModel);
    struct Wipe {
        std::string& text;
        ~Wipe() { sodium_memzero(text.data(), text.size()); }
    } wipe{password};

    // Held until the function returns, so that the lookups and the insertion that relies on them
    // form one step among registrations on this object.
    std::lock_guard<std::mutex> lock(m_joinMutex);
    if (!IsWellFormedEmail(email)) {
        mp::log("social connection %llu: registration refused: malformed e-mail (5)", LogId(connection));
        SendJoinCode(connection, JOIN_EMAIL_MALFORMED);
        return 0;
    }
    if (std::optional<Account> existing = m_accounts.findByEmail(email)) {
        // The client repeats 1060 every 3 s until answered: the same registration within ten
        // minutes is answered again, anything else for that address is "taken".
        int64_t createdAt = 0;
        // createdAt stays 0 when no row is read, which makes the account look old and so not a
        // repeat.
        m_accounts.transact([&](SqliteDatabase& db) {
            SqliteStatement select(db, "SELECT created_at FROM account WHERE user_id = ?1");
            if (select.bind(1, existing->userId).step()) createdAt = select.columnInt(0);
            return true;
        });
        // With 600 seconds allowed, an account created at 1000 is still recent at 1600 and no
        // longer at 1601.
        const bool recent = std::time(nullptr) - createdAt <= kRepeatSeconds;
        bool same = recent && existing->phone == phone;
        if (same) {
            // The guard is asked before the password is verified. A refused admission skips the
            // verification and counts neither as a success nor as a failure; otherwise the outcome
            // is reported back to the guard.
            const LoginGuard::Admission admission = m_guard.admit(email, connection.peerAddress());
            same = !admission.refused && VerifyPassword(m_accounts.passwordHash(existing->userId), password);
            if (same)
                m_guard.succeeded(email);
            else if (!admission.refused)
                m_guard.failed(connection.peerAddress());
        }
        if (!same) {
            mp::log("social connection %llu: registration refused: the e-mail is taken (2)", LogId(connection));
            SendJoinCode(connection, JOIN_EMAIL_TAKEN);
            return 0;
        }
        const std::optional<_tagRetRegistUser> answer = LoginAnswerFor(*existing);
        if (!answer) {
            SendJoinCode(connection, JOIN_STORE_FAILED);
            return 0;
        }
        mp::log("social connection %llu: registration of user %lld repeated; answered again", LogId(connection),
                static_cast<long long>(existing->userId));
        connection.sendRecord(FN_GC_ACK_JOIN, *answer);
        // Returning the existing id binds this connection too, so a client that lost the first
        // answer continues as if it had just registered.
        return existing->userId;
    }
    int32_t code = JOIN_OK;
    // The first failing test decides the code. The format tests come before the lookups, and the
    // phone lookup is skipped for 0, since accounts without a number do not clash.
    if (!IsAllowedPassword(password))
        code = JOIN_PASSWORD_NOT_ALLOWED;
    else if (!IsAllowedNickname(nickname))
        code = JOIN_NICK_NOT_ALLOWED;
    else if (nicknameTaken(nickname))
        code = JOIN_NICK_TAKEN;
    else if (phone != 0 && m_accounts.findByPhone(phone))
        code = JOIN_PHONE_TAKEN;
    int64_t userId = 0;
    if (code == JOIN_OK)
        code = JoinCodeFor(m_accounts.addAccount(NewAccount{email, password, nickname, phone}, &userId));
    if (code != JOIN_OK) {
        mp::log("social connection %llu: registration refused (%d)", LogId(connection), code);
        SendJoinCode(connection, code);
        return 0;
    }
    const int32_t storeCode = record.m_iServiceStore;
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement store(db, "UPDATE account SET store_kind = ?2 WHERE user_id = ?1");
        // REPLACE would reset the other columns to their defaults, which loses nothing here
        // because the account is new. Later changes must use storeProfileField, which keeps them.
        SqliteStatement profile(db, "INSERT OR REPLACE INTO profile(user_id, device_model) VALUES (?1, ?2)");
        return store.bind(1, userId).bind(2, int64_t{storeCode}).run() && profile.bind(1, userId).bind(2, model).run();
    });
    // Read back after the update, so the answer is built from the account as stored.
    const std::optional<Account> account = m_accounts.findById(userId);
    const std::optional<_tagRetRegistUser> answer = account ? LoginAnswerFor(*account) : std::nullopt;
    if (!answer) {
        SendJoinCode(connection, JOIN_STORE_FAILED);
        return 0;
    }
    mp::log("social connection %llu: user %lld registered", LogId(connection), static_cast<long long>(userId));
    connection.sendRecord(FN_GC_ACK_JOIN, *answer);
    return userId;
}

// Sets one column and leaves the others as they are, creating the row if needed. The column name
// is joined into the SQL because names cannot be bound as parameters, so pass only literals from
// the code, never client text. A non-null text is bound and number is then ignored; otherwise
// number is bound.
bool Registration::storeProfileField(int64_t userId, const char* column, const std::string* text, int64_t number) {
    const std::string sql = std::string("INSERT INTO profile(user_id, ") + column +
                            ") VALUES (?1, ?2) ON CONFLICT(user_id) DO UPDATE SET " + column + " = excluded." + column;
    return m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement upsert(db, sql.c_str());
        upsert.bind(1, userId);
        if (text)
            upsert.bind(2, *text);
        else
            upsert.bind(2, number);
        return upsert.run();
    });
}

void Registration::onRegistProfile(int64_t userId, const _TPacket& packet) {
    _tagReqRegistProfile profile{};
    PacketReader reader(packet);
    if (!reader.readRecord(profile)) return;
    // Gender and birth year are judged separately: a bad value in one is logged and does not stop
    // the other from being stored.
    if (profile.m_nGender == 1 || profile.m_nGender == 2)
        storeProfileField(userId, "gender", nullptr, profile.m_nGender);
    else
        mp::log("profile of user %lld: gender %d ignored", static_cast<long long>(userId), profile.m_nGender);
    const std::string birth = FieldText(profile.m_szBirth);
    int year = 0;
    bool digits = birth.size() >= 4;
    // Only the first four characters count. "19900514" builds 1, 19, 199, 1990. A non-digit ends
    // the loop with digits false, and the half-built year is then not used.
    for (size_t i = 0; digits && i < 4; ++i) {
        digits = birth[i] >= '0' && birth[i] <= '9';
        year = year * 10 + (birth[i] - '0');
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900. In 2024 the accepted years are 1904 to 2024, both ends included.
    const int thisYear = local.tm_year + 1900;
    if (digits && year <= thisYear && year >= thisYear - kBirthYearSpan)
        storeProfileField(userId, "birth_year", nullptr, year);
    else
        mp::log("profile of user %lld: birth date \"%s\" ignored", static_cast<long long>(userId), birth.c_str());
}

void Registration::onSaveProfile(int64_t userId, const _TPacket& packet) {
    _tagReqSaveProfile request{};
    PacketReader reader(packet);
    if (!reader.readRecord(request)) return;
    const std::string greeting = FieldText(request.m_szGreeting);
    const std::optional<int> characters = Utf8Characters(greeting);
    // This tests for a missing count, not for zero: an empty greeting has 0 characters, passes,
    // and overwrites the stored one with empty text.
    if (!characters) {
        mp::log("profile of user %lld: a greeting that is not UTF-8 refused", static_cast<long long>(userId));
        return;
    }
    // The editors take no more than this; a longer one is refused whole rather than cut.
    if (*characters > kGreetingCharacters) {
        mp::log("profile of user %lld: a greeting of %d characters refused (at most %d)",
                static_cast<long long>(userId), *characters, kGreetingCharacters);
        return;
    }
    storeProfileField(userId, "greeting", &greeting, 0);
}

void Registration::onLocation(int64_t userId, const _TPacket& packet) {
    _tagReqLocation request{};
    PacketReader reader(packet);
    if (!reader.readRecord(request)) return;
    // Zero is refused as well, so a region once set cannot be returned to not given by this
    // request.
    if (request.m_nLocation < 1 || request.m_nLocation > 11) {
        mp::log("profile of user %lld: region %d refused", static_cast<long long>(userId), request.m_nLocation);
        return;
    }
    storeProfileField(userId, "region", nullptr, request.m_nLocation);
}

std::optional<Profile> ProfileOf(AccountStore& accounts, int64_t userId) {
    std::optional<Profile> found;
    accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement select(
            db, "SELECT gender, birth_year, region, greeting, device_model FROM profile WHERE user_id = ?1");
        // Result columns are numbered from 0 in the order of the SELECT list, while parameters
        // start at 1; a change to the list must be matched below. Registration writes a row with
        // just the device model, so a found profile may still have gender, birth year and region
        // 0.
        if (select.bind(1, userId).step()) {
            Profile p;
            p.gender = static_cast<int32_t>(select.columnInt(0));
            p.birthYear = static_cast<int32_t>(select.columnInt(1));
            p.region = static_cast<int32_t>(select.columnInt(2));
            p.greeting = select.columnText(3);
            p.deviceModel = select.columnText(4);
            found = p;
        }
        return true;
    });
    return found;
}

}  // namespace devserver
