#pragma once
// The lobby tests: the development server with a clock the test sets, players made with the
// money, gold and hearts a case needs, each logged in on its own game connection (and a
// social connection when asked), and small readers of the lobby's answers.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/DevServer.h"
#include "server/SqliteStatement.h"
#include "tests/server/ServerFixture.h"

namespace servertest {

struct PlayerSpec {
    int64_t money = 1000000;
    int32_t gold = 10;
    int32_t hearts = 30;
};

struct Player {
    int64_t id = 0;
    std::string nickname;  // UTF-8
    std::unique_ptr<WireClient> game;
    std::unique_ptr<WireClient> social;
};

// One 20003 / 2051 entry.
struct ListedPlayer {
    int64_t userId = 0;
    int32_t inChannel = 0;
    int64_t money = 0;
    std::string nickname;
};
std::vector<ListedPlayer> ReadUserList(const harness::Bytes& body, size_t offset, size_t count);

// One 20004 record.
struct JoinRecord {
    int32_t kind = 0;
    int32_t count = 0;
    int64_t seatIds[2] = {};
    int64_t seatMoney[2] = {};
    std::string seatNicknames[2];  // EUC-KR as sent
};
JoinRecord ReadJoinRecord(const harness::Bytes& body);

// The 60-byte invitation record.
harness::Bytes InviteBody(int64_t inviter, int64_t invitee, int32_t channel, const std::string& nickname);
harness::Bytes InviteAnswerBody(int64_t own, int64_t inviter, int32_t answer);

class LobbyTest : public ServerTest {
public:
    void adjust(devserver::ServerSettings& settings) override;

    int64_t now() const { return m_now.load(); }
    void advance(int64_t seconds) { m_now += seconds; }

    // A new account (a cheap password: the hash is still the real one) logged in on a game
    // connection of its own; with `social`, a social connection too.
    Player& addPlayer(const PlayerSpec& spec = {}, bool social = false);
    void setMoney(int64_t userId, int64_t money);
    void setHearts(int64_t userId, int32_t hearts, int64_t nextAt);
    devserver::HeartState hearts(int64_t userId);
    int32_t gold(int64_t userId);

    // Sends 10002 with `channelId` and returns the 20002 result (-1 when none came).
    int32_t joinChannel(Player& player, int32_t channelId);
    // 10003 -> the 20003 entries.
    std::vector<ListedPlayer> userList(Player& player);
    // The next frame of `client`, which must carry `id`; nullopt otherwise.
    std::optional<harness::Bytes> expect(WireClient& client, int32_t id, std::chrono::milliseconds timeout = 30s);
    // True when nothing arrives within `wait` (only used to show that no answer is sent).
    bool silent(WireClient& client, std::chrono::milliseconds wait = 300ms);

    std::vector<std::unique_ptr<Player>> m_players;

private:
    std::atomic<int64_t> m_now{1800000000};
    int m_nPlayers = 0;
};

}  // namespace servertest
