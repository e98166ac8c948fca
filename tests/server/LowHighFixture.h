#pragma once
// The high-low service over the wire: a player connection that sends 10037..10040 laid out
// field by field as the client does and reads the answers by offset, and a snapshot of
// everything the database holds for an account, to show that a refusal changed nothing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/LowHighService.h"
#include "server/MoneyLedger.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

// An answer's result and its value (money for 20040 and 20038, gold for 20039); `came` is
// false when no answer arrived.
struct LowHighAnswer {
    bool came = false;
    int32_t result = -1;
    int64_t value = 0;
};

class LowHighPlayer {
public:
    LowHighPlayer(int port, int64_t userId) : m_client(port), m_nUserId(userId) {}
    WireClient& wire() { return m_client; }
    int64_t userId() const { return m_nUserId; }

    // 10037 -> the 48 cards of 20037 (empty when no answer came).
    std::vector<int32_t> deal(int64_t ownId = 0);
    LowHighAnswer start(int64_t bet, int64_t ownId = 0);
    LowHighAnswer retry(int32_t price, int64_t ownId = 0);
    LowHighAnswer finish(int64_t bet, int32_t wins, int32_t kind, int64_t amount, int64_t ownId = 0);
    // Sends a body as it is and returns whether any answer came within `wait`; then a 10023
    // round trip shows the server has handled it.
    bool answersRaw(int32_t id, const harness::Bytes& body, std::chrono::milliseconds wait = 300ms);

private:
    LowHighAnswer ask(int32_t id, const harness::Bytes& body, int32_t answerId, bool goldAnswer);
    int64_t own(int64_t ownId) const { return ownId != 0 ? ownId : m_nUserId; }

    WireClient m_client;
    int64_t m_nUserId;
};

// Everything of one account the high-low service and the ledger keep.
struct AccountSnapshot {
    devserver::LedgerBalance balance;
    size_t ledgerRows = 0;
    std::optional<devserver::LowHighState> state;
    std::vector<devserver::LowHighGame> games;
    bool operator==(const AccountSnapshot& other) const {
        return balance.money == other.balance.money && balance.gold == other.balance.gold &&
               balance.hearts == other.balance.hearts && ledgerRows == other.ledgerRows && state == other.state &&
               games == other.games;
    }
};

// The suite's fixture: the deals come from a fixed seed. The conservation test, which commits
// tens of thousands of transactions, keeps its database in memory: on a shared machine a
// synced file would take many minutes.
class LowHighServerTest : public ServerTest {
protected:
    void adjust(devserver::ServerSettings& settings) override;
    // An account with the given money and gold, logged in on a new connection.
    LowHighPlayer& newPlayer(int64_t money, int32_t gold, const std::string& name = "");
    // Logs `player`'s account in on a fresh connection (the old one is closed first).
    LowHighPlayer& reconnect(LowHighPlayer& player);

    AccountSnapshot snapshot(int64_t userId);
    std::vector<devserver::LedgerRow> ledger(int64_t userId);
    devserver::LowHighService reader() { return devserver::LowHighService(server().accounts(), nullptr); }

    std::vector<std::unique_ptr<LowHighPlayer>> m_players;
    int m_nAccounts = 0;
};

}  // namespace servertest
