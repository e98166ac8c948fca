/*
 * Turns economy requests into store transactions and wire answers. handle picks a handler by
 * message id. The handler reads the clock once, runs the matching rule function inside
 * AccountStore::transact, and builds its answer after the transaction has ended. For requests that
 * change something, the lambda returns true just for Outcome::Done, and success is reported when
 * transact also returned true, so a failed commit is never announced as a win or a payment.
 * Handlers share the settings and one random engine, which m_randomMutex guards. RunGrantCommand
 * stands apart: it opens its own store and reports through its exit code.
 */
#include "server/EconomyService.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "net/MessageCatalogue.h"
#include "server/ItemStore.h"
#include "server/KoreanText.h"
#include "server/MoneyLedger.h"
#include "server/PacketFields.h"

namespace devserver {

namespace {

// Pairs each served message id with its minimum body size. Handlers read their argument at byte 8,
// so a request with a 64-bit argument needs 8 + 8 = 16 bytes and one with a 32-bit argument needs
// 8 + 4 = 12. A new case in handle needs a row here too, because IsSocialRequest and IsGameRequest
// recognise a request by its nonzero minimum.
constexpr ServedRequest kServed[] = {
    {FN_CS_REQ_BANK_BALANCE, 8},    {FN_CS_REQ_BANK_DEPOSIT, 16}, {FN_CS_REQ_BANK_WITHDRAW, 16},
    {FN_CS_REQ_FREE_CHARGE, 8},     {FN_CS_REQ_OPEN_LUCKYDIP, 8}, {FN_CS_REQ_RANK_MONEY, 12},
    {FN_CS_REQ_RANK_GOOD, 12},      {FN_CS_REQ_CHECK_ATTEND, 8},  {FN_CG_REQ_ROULETTE_TICKET_COUNT, 8},
    {FN_CG_REQ_ROULETTE_TICKET, 8}, {FN_CG_REQ_ROULETTE, 12},
};

// The field is cleared first, so a nickname that cannot be converted to EUC-KR goes out as an
// empty name and no stale bytes reach the client.
void NicknameField(const std::string& utf8, char* field, size_t size) {
    std::memset(field, 0, size);
    if (const std::optional<std::string> euckr = Utf8ToEucKr(utf8)) CopyEucKrField(*euckr, field, size);
}

// A nonzero seed makes the draws repeatable. Seed 0 asks the random device for two values and
// joins them into one 64-bit seed; the cast must come before the shift, since shifting a 32-bit
// value by 32 is undefined.
std::mt19937_64 Seeded(uint64_t seed) {
    if (seed != 0) return std::mt19937_64(seed);
    std::random_device device;
    return std::mt19937_64((static_cast<uint64_t>(device()) << 32) ^ device());
}

}  // namespace

// The account store is held by reference and must outlive the service. The engine is seeded from
// the constructor's parameter, not from m_settings, so it does not depend on the order of the
// members.
EconomyService::EconomyService(AccountStore& accounts, EpochClock clock, EconomySettings settings)
    : m_accounts(accounts),
      m_clock(OrWallClock(std::move(clock))),
      m_settings(settings),
      m_random(Seeded(settings.seed)) {}

uint32_t EconomyService::MinimumBody(int32_t msgId) { return MinimumBodyOf(kServed, msgId); }

// The arguments at byte 8 are read without a length check here, so the caller must have compared
// the body with MinimumBody first. An id without a case is dropped without an answer.
void EconomyService::handle(Connection& connection, int64_t userId, const _TPacket& packet) {
    switch (packet.m_nMsgID) {
        case FN_CS_REQ_BANK_BALANCE: onBankState(connection, userId); break;
        case FN_CS_REQ_BANK_DEPOSIT:
        case FN_CS_REQ_BANK_WITHDRAW: onBankMove(connection, userId, packet.m_nMsgID, I64At(packet, 8)); break;
        case FN_CS_REQ_FREE_CHARGE: onFreeCharge(connection, userId); break;
        case FN_CS_REQ_OPEN_LUCKYDIP: onLuckyDip(connection, userId); break;
        case FN_CS_REQ_RANK_MONEY:
        case FN_CS_REQ_RANK_GOOD: onRanking(connection, userId, packet.m_nMsgID, I32At(packet, 8)); break;
        case FN_CS_REQ_CHECK_ATTEND: onAttendance(connection, userId); break;
        case FN_CG_REQ_ROULETTE_TICKET_COUNT: onTicketCount(connection, userId); break;
        case FN_CG_REQ_ROULETTE_TICKET: onTicketClaim(userId); break;
        case FN_CG_REQ_ROULETTE: onSpin(connection, userId, I32At(packet, 8)); break;
        default: break;
    }
}

// A count that cannot be read comes back as 0, the same as a day without charges.
int32_t EconomyService::freeChargesToday(int64_t userId) {
    int32_t used = 0;
    const int64_t now = m_clock();
    m_accounts.transact([&](SqliteDatabase& db) {
        used = FreeChargesToday(db, userId, now, m_settings.zoneOffsetSeconds);
        return true;
    });
    return used;
}

// Reads the money in hand, the premium flag and the bank balance in one transaction, so that the
// deposit room is worked out from figures that belong together. A user without an account row gets
// no answer.
void EconomyService::onBankState(Connection& connection, int64_t userId) {
    _tagRetCheckBalance answer{};
    bool found = false;
    m_accounts.transact([&](SqliteDatabase& db) {
        const std::optional<LedgerBalance> holdings = MoneyLedger::Balance(db, userId);
        if (!holdings) return true;
        SqliteStatement premium(db, "SELECT premium FROM account WHERE user_id = ?1");
        // step must succeed before the column is read; a missing row counts as not premium.
        const bool isPremium = premium.bind(1, userId).step() && premium.columnInt(0) != 0;
        answer.m_llBalance = BankBalance(db, userId);
        answer.m_llRoom = BankDepositRoom(holdings->money, answer.m_llBalance, isPremium);
        found = true;
        return true;
    });
    if (found) connection.sendRecord(FN_SC_ACK_BANK_BALANCE, answer);
}

// Deposits and withdrawals share this path: the message id selects the rule function, the log word
// and the answer id. The client receives just the result number, while the reason text goes to the
// log.
void EconomyService::onBankMove(Connection& connection, int64_t userId, int32_t msgId, int64_t amount) {
    const bool deposit = msgId == FN_CS_REQ_BANK_DEPOSIT;
    const int64_t now = m_clock();
    BankAnswer answer;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        answer = deposit ? Deposit(db, userId, amount, now) : Withdraw(db, userId, amount, now);
        // A refusal or failure returns false, which rolls back whatever the rule function had
        // already written.
        return answer.outcome == Outcome::Done;
    });
    // The rule function may have finished while the commit did not. Without this change of outcome
    // the client would be told that money had moved.
    if (answer.outcome == Outcome::Done && !committed) answer = {Outcome::Failed, 0, "the commit failed"};
    const char* what = deposit ? "deposit" : "withdrawal";
    if (answer.outcome == Outcome::Done) {
        mp::log("bank: user %lld %s of %lld done", static_cast<long long>(userId), what,
                static_cast<long long>(amount));
    } else {
        mp::log("social connection %llu: bank %s of %lld by user %lld refused: %s", LogId(connection), what,
                static_cast<long long>(amount), static_cast<long long>(userId), answer.why);
    }
    // A store failure is reported as an amount refusal: the client ends its wait either way.
    const int32_t result = answer.outcome == Outcome::Failed ? 2 : answer.result;
    connection.sendRecord(deposit ? FN_SC_ACK_BANK_DEPOSIT : FN_SC_ACK_BANK_WITHDRAW, result);
}

void EconomyService::onFreeCharge(Connection& connection, int64_t userId) {
    const int64_t now = m_clock();
    ChargeResult charge;
    // The charge and its bonus are worked out inside the transaction, so the badge is judged at
    // the same moment as the charge. An amount of 10000 with a 20 percent badge gives 10000 +
    // 10000 * 20 / 100 = 12000.
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        // A free-charge badge in use adds its share to every charge.
        const int64_t amount =
            m_settings.freeChargeAmount + m_settings.freeChargeAmount * FreeChargeBonusPercent(db, userId, now) / 100;
        charge = FreeCharge(db, userId, amount, now, m_settings.zoneOffsetSeconds);
        return charge.outcome == Outcome::Done;
    });
    if (charge.outcome != Outcome::Done || !committed) {
        // A refusal keeps the -1 or -2 that FreeCharge put in the answer. Every other unsuccessful
        // case, a failed commit included, becomes -3 with an amount of 0.
        if (charge.outcome != Outcome::Refused) charge.answer = _tagRetFreeCharge{-3, charge.answer.m_nUsed, 0};
        mp::log("social connection %llu: free charge of user %lld refused (%d)", LogId(connection),
                static_cast<long long>(userId), charge.answer.m_nResult);
    }
    connection.sendRecord(FN_SC_ACK_FREE_CHARGE, charge.answer);
}

// The value is drawn before the transaction starts, and draw takes the random lock by itself. If
// no weight is positive the index is -1, which OpenLuckyDip rejects before it spends points.
void EconomyService::onLuckyDip(Connection& connection, int64_t userId) {
    const int valueIndex = draw(m_settings.luckyDipWeights.data(), m_settings.luckyDipWeights.size());
    const int64_t now = m_clock();
    LuckyDipResult dip;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        dip = OpenLuckyDip(db, userId, valueIndex, now);
        return dip.outcome == Outcome::Done;
    });
    // Starts as the refusal, all zeros; a committed win replaces it with 1, the prize kind and the
    // amount as listed in the prize table.
    _tagRetOpenGiftBox answer{0, 0, 0};
    if (dip.outcome == Outcome::Done && committed) {
        answer = _tagRetOpenGiftBox{1, dip.kind, dip.amount};
        mp::log("lucky dip: user %lld wins %d x %d", static_cast<long long>(userId), dip.kind, dip.amount);
    } else {
        mp::log("social connection %llu: lucky dip of user %lld refused: %s", LogId(connection),
                static_cast<long long>(userId), dip.outcome == Outcome::Refused ? "fewer than 5 points" : "store");
    }
    connection.sendRecord(FN_SC_ACK_OPEN_LUCKYDIP, answer);
}

// An unknown list kind or an unreadable ranking is logged and gets no answer. The money and likes
// lists come from the same Ranking and differ in the record they are copied into.
void EconomyService::onRanking(Connection& connection, int64_t userId, int32_t msgId, int32_t kind) {
    if (kind != kRankingTotal && kind != kRankingWeekly) {
        mp::log("social connection %llu: ranking list kind %d refused", LogId(connection), kind);
        return;
    }
    const bool money = msgId == FN_CS_REQ_RANK_MONEY;
    const int64_t now = m_clock();
    std::optional<Ranking> ranking;
    m_accounts.transact([&](SqliteDatabase& db) {
        ranking = ComputeRanking(db, money ? RankingMeasure::Money : RankingMeasure::Likes, kind == kRankingWeekly,
                                 userId, now, m_settings.zoneOffsetSeconds);
        return true;
    });
    if (!ranking) {
        mp::log("social connection %llu: ranking of user %lld could not be read", LogId(connection),
                static_cast<long long>(userId));
        return;
    }
    if (money) {
        // The record lives on the heap because it holds the whole list. It is cleared first, so
        // that rows beyond the players found go out as zeros. The loop relies on ComputeRanking
        // keeping at most kRankingRows rows, which m_tList must have room for.
        auto answer = std::make_unique<_tagRetCheckRankMoney>();
        std::memset(answer.get(), 0, sizeof *answer);
        answer->m_nKind = kind;
        answer->m_nMyRank = ranking->ownPlace;
        answer->m_llMyMoney = ranking->ownValue;
        for (size_t i = 0; i < ranking->top.size(); ++i) {
            _tagRankInfoMoney2& row = answer->m_tList[i];
            row.m_llUserID = ranking->top[i].userId;
            row.m_llMoney = ranking->top[i].value;
            row.m_llRankMoney = ranking->top[i].money;
            NicknameField(ranking->top[i].nickname, row.m_szNickName, sizeof row.m_szNickName);
        }
        connection.sendRecord(FN_SC_ACK_RANK_MONEY, *answer);
        return;
    }
    // Same steps as for money, but likes travel as 32-bit numbers, hence the casts from the 64-bit
    // sums.
    auto answer = std::make_unique<_tagRetCheckRankGood>();
    std::memset(answer.get(), 0, sizeof *answer);
    answer->m_nKind = kind;
    answer->m_nMyRank = ranking->ownPlace;
    answer->m_nMyGood = static_cast<int32_t>(ranking->ownValue);
    for (size_t i = 0; i < ranking->top.size(); ++i) {
        _tagRankInfoGood2& row = answer->m_tList[i];
        row.m_llUserID = ranking->top[i].userId;
        row.m_nGood = static_cast<int32_t>(ranking->top[i].value);
        row.m_llRankMoney = ranking->top[i].money;
        NicknameField(ranking->top[i].nickname, row.m_szNickName, sizeof row.m_szNickName);
    }
    connection.sendRecord(FN_SC_ACK_RANK_GOOD, *answer);
}

// The board is sent in every case; the day number tells the client whether to show it. A repeated
// visit on the same day arrives as Done with kAttendanceShown and is not logged.
void EconomyService::onAttendance(Connection& connection, int64_t userId) {
    const int64_t now = m_clock();
    AttendanceResult attendance;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        attendance = CheckAttendance(db, userId, now, m_settings.zoneOffsetSeconds);
        return attendance.outcome == Outcome::Done;
    });
    if (attendance.outcome != Outcome::Done || !committed) {
        // Nothing was recorded: the board stays hidden, and the next entry asks again.
        mp::log("social connection %llu: attendance of user %lld could not be stored", LogId(connection),
                static_cast<long long>(userId));
        attendance.days = kAttendanceShown;
    } else if (attendance.days != kAttendanceShown) {
        // days counts from 0, so the first slot is logged as day 1.
        mp::log("attendance: user %lld attends day %d of the board", static_cast<long long>(userId),
                attendance.days + 1);
    }
    // The body is built by hand: 4 bytes for the day, 4 bytes for the slot count, then the items
    // copied as they lie in memory. The layout of _tagAttendItem is therefore the wire layout, and
    // changing it changes the message.
    std::vector<uint8_t> body(8 + sizeof(_tagAttendItem) * kAttendanceSlots, 0);
    const int32_t count = kAttendanceSlots;
    std::memcpy(body.data(), &attendance.days, 4);
    std::memcpy(body.data() + 4, &count, 4);
    std::memcpy(body.data() + 8, attendance.items.data(), sizeof(_tagAttendItem) * kAttendanceSlots);
    connection.send(FN_SC_ACK_CHECK_ATTEND, body.data(), static_cast<uint32_t>(body.size()));
}

// A user who has no roulette row yet, or whose count cannot be read, is told 0 tickets.
void EconomyService::onTicketCount(Connection& connection, int64_t userId) {
    int32_t tickets = 0;
    m_accounts.transact([&](SqliteDatabase& db) {
        tickets = RouletteTickets(db, userId);
        return true;
    });
    connection.sendRecord(FN_GC_ACK_ROULETTE_TICKET_COUNT, tickets);
}

// The result goes to the log alone, since this request has no answer. The refusal line is also
// written when the store fails.
void EconomyService::onTicketClaim(int64_t userId) {
    const int64_t now = m_clock();
    TicketClaim claim;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        claim = ClaimTicket(db, userId, now, m_settings.zoneOffsetSeconds);
        return claim.outcome == Outcome::Done;
    });
    if (claim.outcome == Outcome::Done && committed)
        mp::log("roulette: user %lld earns a ticket after %d games", static_cast<long long>(userId), claim.games);
    else
        mp::log("roulette: ticket claim of user %lld refused: %d games in a row, %d needed",
                static_cast<long long>(userId), claim.games, claim.needed);
}

// Picks the sector here and leaves payment and prize to Spin. Every path sends an answer, and all
// zeros stand for a refusal.
void EconomyService::onSpin(Connection& connection, int64_t userId, int32_t wireKind) {
    // The wire numbers the wheels one above the server's constants, and Spin uses the server's
    // number to index the prize table.
    const int kind = wireKind - 1;
    _tagRetDoRoulette answer{0, 0, 0, 0};
    if (kind != kRouletteNormal && kind != kRouletteGold) {
        mp::log("game connection %llu: roulette kind %d refused", LogId(connection), wireKind);
        connection.sendRecord(FN_GC_ACK_ROULETTE, answer);
        return;
    }
    const auto& weights = kind == kRouletteGold ? m_settings.goldWeights : m_settings.normalWeights;
    // This draw must stay outside the transaction lambda below. That lambda holds m_randomMutex,
    // draw locks it as well, and a std::mutex must not be locked twice by one thread.
    const int sector = draw(weights.data(), weights.size());
    // Any value other than "Y" keeps the gold wheel closed; the normal wheel ignores the switch.
    const bool goldEnabled = m_accounts.switchValue("RouletteTime") == "Y";
    const int64_t now = m_clock();
    SpinResult spin;
    const bool committed = m_accounts.transact([&](SqliteDatabase& db) {
        // Spin may use the engine to choose an emoticon set, so the lock covers the whole call.
        // The order is transaction first, then mutex; code that holds the mutex must not start a
        // transaction, or two threads could wait for each other.
        std::lock_guard<std::mutex> lock(m_randomMutex);
        spin = Spin(db, userId, kind, sector, goldEnabled, now, m_random);
        return spin.outcome == Outcome::Done;
    });
    if (spin.outcome == Outcome::Done && committed) {
        answer = _tagRetDoRoulette{1, spin.prize.kind, 0, spin.prize.amount};
        mp::log("roulette: user %lld spins the %s wheel: sector %d (%d x %lld), spin %lld",
                static_cast<long long>(userId), kind == kRouletteGold ? "gold" : "normal", spin.sector, spin.prize.kind,
                static_cast<long long>(spin.prize.amount), static_cast<long long>(spin.spinId));
    } else {
        mp::log("game connection %llu: roulette spin of user %lld refused: %s", LogId(connection),
                static_cast<long long>(userId), spin.outcome == Outcome::Refused ? spin.why : "store");
    }
    connection.sendRecord(FN_GC_ACK_ROULETTE, answer);
}

// Returns an index with a probability proportional to its weight. Negative weights count as 0: {0,
// 3, 1} never gives 0, gives 1 three times in four and 2 once in four.
int EconomyService::draw(const int32_t* weights, size_t count) {
    std::vector<double> positive(count);
    double total = 0;
    for (size_t i = 0; i < count; ++i) {
        positive[i] = weights[i] > 0 ? weights[i] : 0;
        total += positive[i];
    }
    // Without a positive weight there is nothing to draw from, and the distribution needs a sum
    // above 0.
    if (total <= 0) return -1;
    std::discrete_distribution<int> distribution(positive.begin(), positive.end());
    std::lock_guard<std::mutex> lock(m_randomMutex);
    return distribution(m_random);
}

// Returns 2 for bad arguments, 1 when the store, the account or the change fails, and 0 on
// success. The arguments are checked first, so a mistyped command does not touch the database.
int RunGrantCommand(const std::string& databasePath, const std::string& email, const std::string& what,
                    const std::string& amountText) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old value would look
    // like an error.
    errno = 0;
    const long long amount = std::strtoll(amountText.c_str(), &end, 10);
    // The three tests catch a number out of range, text without digits such as "abc", and trailing
    // characters such as "12x".
    if (errno != 0 || end == amountText.c_str() || *end != '\0') {
        std::fprintf(stderr, "moonpine-server: --grant: %s is not a whole number\n", amountText.c_str());
        return 2;
    }
    if (what != "tickets" && what != "gold" && what != "money" && what != "hearts" && what != "points") {
        std::fprintf(stderr, "moonpine-server: --grant: give tickets, gold, money, hearts or points\n");
        return 2;
    }
    AccountStore store;
    std::string error;
    // The tables are created here as well, because the command may be the first to use this
    // database.
    if (!store.open(databasePath, error) ||
        !store.transact([](SqliteDatabase& db) { return CreateEconomyTables(db); })) {
        std::fprintf(stderr, "moonpine-server: %s\n", error.empty() ? "the economy tables" : error.c_str());
        return 1;
    }
    const std::optional<Account> account = store.findByEmail(email);
    if (!account) {
        std::fprintf(stderr, "moonpine-server: no account %s\n", email.c_str());
        return 1;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // GrantForTrying returning false rolls the transaction back, so a grant that leaves the
    // allowed range changes nothing.
    if (!store.transact([&](SqliteDatabase& db) { return GrantForTrying(db, account->userId, what, amount, now); })) {
        std::fprintf(stderr, "moonpine-server: %lld %s would take user %lld out of range; nothing changed\n", amount,
                     what.c_str(), static_cast<long long>(account->userId));
        return 1;
    }
    std::printf("user %lld (%s) got %lld %s\n", static_cast<long long>(account->userId), email.c_str(), amount,
                what.c_str());
    return 0;
}

}  // namespace devserver
