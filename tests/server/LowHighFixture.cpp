/*
 * Turns each high-low call of a test into one request on the player's connection, waits for the
 * matching answer and picks its fields out by byte offset. Accounts are written straight into the
 * server's account store and then logged in over the wire, so a test starts with a known balance
 * and a live session. Snapshots and ledger reads bypass the wire and query the database, which
 * lets a test compare what the client was told with what was stored. Players stay in m_players
 * until the fixture ends, so a player replaced by a reconnect can still be asked for its user id.
 */
#include "tests/server/LowHighFixture.h"

#include <thread>

#include "net/MessageCatalogue.h"
#include "server/LowHighDealer.h"

namespace servertest {

std::vector<int32_t> LowHighPlayer::deal(int64_t ownId) {
    std::optional<harness::WireFrame> answer =
        m_client.request(FN_CG_REQ_LOWHIGH_CARDS, harness::Body().i64(own(ownId)), FN_GC_ACK_LOWHIGH_CARDS);
    if (!answer) return {};
    // 48 cards of 4 bytes each make 192, and card i is read at offset 4 * i.
    EXPECT_EQ(answer->body.size(), 192u);
    std::vector<int32_t> cards;
    for (size_t i = 0; i < 48; ++i) cards.push_back(harness::I32At(answer->body, 4 * i));
    return cards;
}

LowHighAnswer LowHighPlayer::ask(int32_t id, const harness::Bytes& body, int32_t answerId, bool goldAnswer) {
    std::optional<harness::WireFrame> frame = m_client.request(id, body, answerId);
    LowHighAnswer answer;
    // With no answer the result stays -1, so a silent server fails a check for a refusal, which
    // expects 0.
    if (!frame) return answer;
    EXPECT_EQ(frame->body.size(), goldAnswer ? 8u : 12u);
    answer.came = true;
    answer.result = harness::I32At(frame->body, 0);
    // Gold is a 4-byte value, so that answer has 8 bytes; money takes 8 bytes after the result,
    // which makes 12.
    answer.value = goldAnswer ? harness::I32At(frame->body, 4) : harness::I64At(frame->body, 4);
    return answer;
}

LowHighAnswer LowHighPlayer::start(int64_t bet, int64_t ownId) {
    // The bet travels as 32 bits, which holds the three real bets and the zero and negative ones
    // the tests try.
    return ask(FN_CG_REQ_LOWHIGH_START, harness::Body().i64(own(ownId)).i32(static_cast<int32_t>(bet)),
               FN_GC_ACK_LOWHIGH_START, false);
}

LowHighAnswer LowHighPlayer::retry(int32_t price, int64_t ownId) {
    return ask(FN_CG_REQ_LOWHIGH_RETRY, harness::Body().i64(own(ownId)).i32(price), FN_GC_ACK_LOWHIGH_RETRY, true);
}

LowHighAnswer LowHighPlayer::finish(int64_t bet, int32_t wins, int32_t kind, int64_t amount, int64_t ownId) {
    return ask(FN_CG_REQ_LOWHIGH_RESULT,
               harness::Body().i64(own(ownId)).i32(static_cast<int32_t>(bet)).i32(wins).i32(kind).i64(amount),
               FN_GC_ACK_LOWHIGH_RESULT, false);
}

bool LowHighPlayer::answersRaw(int32_t id, const harness::Bytes& body, std::chrono::milliseconds wait) {
    if (!m_client.send(id, body)) return false;
    // The wait comes before the round trip below; the other way round, a late answer could be
    // mixed up with the user data.
    const bool answered = m_client.receive(wait).has_value();
    EXPECT_TRUE(m_client.request(FN_CG_REQ_USER_DATA, OwnIdBody(m_nUserId), FN_GC_ACK_USER_DATA))
        << "the connection must go on";
    return answered;
}

void LowHighServerTest::adjust(devserver::ServerSettings& settings) {
    settings.lowHighDealer = std::make_shared<devserver::ShuffleDealer>(20260518);
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // An in-memory SQLite database is gone once it is closed, so a test that calls restart() must
    // not have a name containing this text.
    if (name.find("Conserv") != std::string::npos) {
        settings.databasePath = ":memory:";
        settings.photoFolder = folder().file("photos");
    }
}

LowHighPlayer& LowHighServerTest::newPlayer(int64_t money, int32_t gold, const std::string& name) {
    // The counter keeps emails and default nicknames apart. One test logs in again with the
    // literal email of account 1, so the numbering has to start there.
    const int n = ++m_nAccounts;
    const std::string nickname = name.empty() ? "하이로우" + std::to_string(n) : name;
    const std::string email = "lowhigh" + std::to_string(n) + "@moonpine.local";
    int64_t userId = 0;
    const devserver::AddAccountResult added = server().accounts().addAccount(
        devserver::NewAccount{email, "pw", nickname, 0}, &userId, devserver::AccountDefaults{money, gold, 5});
    EXPECT_EQ(added, devserver::AddAccountResult::Added) << devserver::Describe(added);
    // Each player is held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    m_players.push_back(std::make_unique<LowHighPlayer>(gamePort(), userId));
    LowHighPlayer& player = *m_players.back();
    EXPECT_EQ(login(player.wire(), email, "pw").result, 1);
    return player;
}

LowHighPlayer& LowHighServerTest::reconnect(LowHighPlayer& player) {
    player.wire().close();
    // Without this wait the new log-in could race the end of the old session.
    EXPECT_TRUE(waitSessionEnded(player.userId()));
    const std::optional<devserver::Account> account = server().accounts().findById(player.userId());
    EXPECT_TRUE(account);
    m_players.push_back(std::make_unique<LowHighPlayer>(gamePort(), player.userId()));
    LowHighPlayer& fresh = *m_players.back();
    EXPECT_EQ(login(fresh.wire(), account ? account->email : "", "pw").result, 1);
    return fresh;
}

AccountSnapshot LowHighServerTest::snapshot(int64_t userId) {
    AccountSnapshot shot;
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        shot.balance = devserver::MoneyLedger::Balance(db, userId).value_or(devserver::LedgerBalance{});
        shot.ledgerRows = devserver::MoneyLedger::Rows(db, userId).size();
        return true;
    });
    // The service is asked after the transaction above has ended, so the two halves are separate
    // reads; take a snapshot only when no request is in flight.
    devserver::LowHighService service = reader();
    shot.state = service.state(userId);
    shot.games = service.games(userId);
    return shot;
}

std::vector<devserver::LedgerRow> LowHighServerTest::ledger(int64_t userId) {
    std::vector<devserver::LedgerRow> rows;
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        rows = devserver::MoneyLedger::Rows(db, userId);
        return true;
    });
    return rows;
}

}  // namespace servertest
