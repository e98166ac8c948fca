/*
 * Turns recorded offer-wall credits into money, each tied to an account and an exact number of
 * points. addCredit stores an open credit, and claim finds a matching one, marks it and books the
 * money through MoneyLedger in the same transaction. onReward wraps claim for a client's packet
 * and answers it either way. The command at the end opens the database itself and records a credit
 * through the same addCredit, so both routes share its range check.
 */
#include "server/OfferWall.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "net/PacketReader.h"
#include "server/MoneyLedger.h"

namespace devserver {

namespace {

// A NULL claimed_at is what makes a credit open. The partial index holds only open credits, so the
// lookup in claim does not slow down as claimed ones pile up.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS offerwall_credit (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id INTEGER NOT NULL REFERENCES account(user_id),
    points INTEGER NOT NULL CHECK (points > 0),
    created_at INTEGER NOT NULL,
    claimed_at INTEGER
);
CREATE INDEX IF NOT EXISTS offerwall_credit_open ON offerwall_credit(user_id, points) WHERE claimed_at IS NULL;
)SQL";

#pragma pack(push, 1)
struct RewardAnswer {
    int32_t m_nResult;  // 1 credited
    int32_t m_nPoints;  // the points credited
};
#pragma pack(pop)
static_assert(sizeof(RewardAnswer) == 8, "2047 is 8 bytes");

}  // namespace

OfferWall::OfferWall(AccountStore& accounts) : m_accounts(accounts) {
    if (!m_accounts.transact([](SqliteDatabase& db) { return db.exec(kSchema); }))
        mp::log("offer wall: the credit table could not be created");
}

bool OfferWall::addCredit(const std::string& email, int64_t points, std::string& error) {
    if (points <= 0 || points > kMaxPoints) {
        error = "the points must be 1 to " + std::to_string(kMaxPoints);
        return false;
    }
    const std::optional<Account> account = m_accounts.findByEmail(email);
    if (!account) {
        error = "no account has the e-mail address " + email;
        return false;
    }
    const bool stored = m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement insert(db, "INSERT INTO offerwall_credit(user_id, points, created_at) VALUES (?1, ?2, ?3)");
        return insert.bind(1, account->userId).bind(2, points).bind(3, static_cast<int64_t>(std::time(nullptr))).run();
    });
    if (!stored) error = "the credit could not be stored";
    return stored;
}

int32_t OfferWall::claim(int64_t userId, int64_t points) {
    // The upper bound also keeps the int32 cast below exact, and the largest payout is 1,000,000 x
    // 10,000 = 10,000,000,000, which needs the 64-bit product.
    if (points <= 0 || points > kMaxPoints) return 0;
    bool granted = false;
    m_accounts.transact([&](SqliteDatabase& db) {
        // Points must match exactly and credits are never added up or split: with open credits of
        // 5, 5 and 10, a claim of 5 takes the older 5, while a claim of 15 finds nothing. The id
        // settles ties within one second.
        SqliteStatement select(db,
                               "SELECT id FROM offerwall_credit WHERE user_id = ?1 AND points = ?2 AND claimed_at IS "
                               "NULL ORDER BY created_at, id LIMIT 1");
        if (!select.bind(1, userId).bind(2, points).step()) return false;
        const int64_t creditId = select.columnInt(0);
        const int64_t now = std::time(nullptr);
        // Testing claimed_at again and requiring one changed row means a credit already marked
        // cannot be paid a second time.
        SqliteStatement mark(db, "UPDATE offerwall_credit SET claimed_at = ?1 WHERE id = ?2 AND claimed_at IS NULL");
        if (!mark.bind(1, now).bind(2, creditId).run() || db.changes() != 1) return false;
        LedgerChange change;
        change.userId = userId;
        change.money = points * kMoneyPerPoint;
        change.reason = "offerwall.reward";
        change.ref = "credit " + std::to_string(creditId);
        // The credit is already marked here, so a refused or failed ledger change must return
        // false to undo the mark and leave the credit open.
        granted = MoneyLedger::Apply(db, change, now) == MoneyLedger::Result::Applied;
        return granted;
    });
    return granted ? static_cast<int32_t>(points) : 0;
}

void OfferWall::onReward(Connection& connection, int64_t userId, const _TPacket& packet) {
    PacketReader reader(packet);
    int64_t points = 0;
    // The first 8 bytes are the id the client states; it is skipped, and the claim uses the
    // account bound to the connection.
    reader.skip(8);
    reader.readInt64(points);
    const int32_t credited = claim(userId, points);
    if (credited == 0)
        mp::log("offer wall: user %lld claims %lld points without a matching credit; refused",
                static_cast<long long>(userId), static_cast<long long>(points));
    // A granted claim of 5 answers {1, 5}; a refused one answers {0, 0}, so the client gets a
    // reply in both cases.
    const RewardAnswer answer{credited > 0 ? 1 : 0, credited};
    connection.sendRecord(FN_SC_ACK_REFRESH, answer);
}

int64_t OfferWall::openCredits(int64_t userId) {
    int64_t count = 0;
    m_accounts.transact([&](SqliteDatabase& db) {
        SqliteStatement select(db, "SELECT COUNT(*) FROM offerwall_credit WHERE user_id = ?1 AND claimed_at IS NULL");
        if (select.bind(1, userId).step()) count = select.columnInt(0);
        return true;
    });
    return count;
}

int RunOfferWallCreditCommand(const std::string& databasePath, const std::string& email,
                              const std::string& pointsText) {
    char* end = nullptr;
    // strtoll reports overflow only through errno and does not clear it on success, so an old
    // value would look like a failure.
    errno = 0;
    const long long points = std::strtoll(pointsText.c_str(), &end, 10);
    // The end check refuses trailing text such as "5x" with status 2. "0" and "-5" are whole
    // numbers and pass here, but addCredit refuses them, which gives status 1.
    if (pointsText.empty() || errno != 0 || *end != '\0') {
        std::fprintf(stderr, "moonpine-server: --offerwall-credit needs whole points, for example 5\n");
        return 2;
    }
    AccountStore store;
    std::string error;
    if (!store.open(databasePath, error)) {
        std::fprintf(stderr, "moonpine-server: %s\n", error.c_str());
        return 1;
    }
    OfferWall offerWall(store);
    if (!offerWall.addCredit(email, points, error)) {
        std::fprintf(stderr, "moonpine-server: credit not recorded: %s\n", error.c_str());
        return 1;
    }
    std::printf("offer-wall credit of %lld points recorded for %s in %s\n", points, email.c_str(),
                databasePath.c_str());
    return 0;
}

}  // namespace devserver
