/*
 * Puts players into a running development server and decodes the fixed-layout answers of the
 * lobby. addPlayer writes the account straight into the store and then logs in over a real
 * connection; later changes of money or hearts also bypass the wire and go to the database. Server
 * time is m_now, which moves when a test advances it. Frames are read strictly in order of
 * arrival, so a test has to take each frame it causes before it looks for the next one.
 */
#include "tests/server/LobbyFixture.h"

#include "net/MessageCatalogue.h"
#include "server/HeartStore.h"
#include "server/SqliteStatement.h"

namespace servertest {

// Entries are 68 bytes apart: with `offset` 4, entry 1 starts at 72 and its nickname fills 108 to
// 139. `count` has to fit the size of the body.
std::vector<ListedPlayer> ReadUserList(const harness::Bytes& body, size_t offset, size_t count) {
    std::vector<ListedPlayer> players;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = offset + i * 68;
        ListedPlayer player;
        player.userId = harness::I64At(body, at);
        player.inChannel = harness::I32At(body, at + 8);
        player.money = harness::I64At(body, at + 16);
        player.nickname = harness::TextAt(body, at + 36, 32);
        players.push_back(player);
    }
    return players;
}

// An 8-byte head, then two seats of 56 bytes: seat 1 starts at 64, its money at 80 and its
// nickname at 88. Both seats are read whatever `count` says.
JoinRecord ReadJoinRecord(const harness::Bytes& body) {
    JoinRecord record;
    record.kind = harness::I32At(body, 0);
    record.count = harness::I32At(body, 4);
    for (int i = 0; i < 2; ++i) {
        const size_t at = 8 + static_cast<size_t>(i) * 56;
        record.seatIds[i] = harness::I64At(body, at);
        record.seatMoney[i] = harness::I64At(body, at + 16);
        record.seatNicknames[i] = harness::TextAt(body, at + 24, 32);
    }
    return record;
}

// 8 + 8 + 8 + 4 + 32 = 60 bytes, which puts the channel at 24 and the nickname at 28.
harness::Bytes InviteBody(int64_t inviter, int64_t invitee, int32_t channel, const std::string& nickname) {
    return harness::Body().i64(inviter).i64(invitee).i64(0).i32(channel).text(nickname, 32);
}

harness::Bytes InviteAnswerBody(int64_t own, int64_t inviter, int32_t answer) {
    return harness::Body().i64(own).i64(inviter).i32(answer);
}

void LobbyTest::adjust(devserver::ServerSettings& settings) {
    settings.epochClock = [this] { return m_now.load(); };
    // Deadlines pass on the test's clock, but the sweep that notices them runs in real time; 20 ms
    // makes an expiry show soon after advance().
    settings.lobbySweepInterval = std::chrono::milliseconds(20);
}

// The running number keeps e-mails and nicknames distinct within a test. The account has to be
// stored before the log-in that uses it.
Player& LobbyTest::addPlayer(const PlayerSpec& spec, bool social) {
    ++m_nPlayers;
    auto player = std::make_unique<Player>();
    player->nickname = "선수" + std::to_string(m_nPlayers);
    const std::string email = "player" + std::to_string(m_nPlayers) + "@moonpine.local";
    devserver::AccountDefaults defaults;
    defaults.money = spec.money;
    defaults.gold = spec.gold;
    defaults.hearts = spec.hearts;
    const devserver::AddAccountResult added =
        server().accounts().addAccount(devserver::NewAccount{email, "pw", player->nickname, 0}, &player->id, defaults);
    EXPECT_EQ(added, devserver::AddAccountResult::Added) << devserver::Describe(added);
    player->game = std::make_unique<WireClient>(gamePort());
    EXPECT_EQ(login(*player->game, email, "pw").result, 1);
    if (social) player->social = std::make_unique<WireClient>(socialPort());
    // Held by pointer, so references returned earlier stay valid while the vector grows.
    m_players.push_back(std::move(player));
    return *m_players.back();
}

void LobbyTest::setMoney(int64_t userId, int64_t money) {
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement update(db, "UPDATE account SET money = ?2 WHERE user_id = ?1");
        return update.bind(1, userId).bind(2, money).run();
    });
}

void LobbyTest::setHearts(int64_t userId, int32_t count, int64_t nextAt) {
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        return devserver::WriteHearts(db, userId, devserver::HeartState{count, nextAt});
    });
}

devserver::HeartState LobbyTest::hearts(int64_t userId) {
    devserver::HeartState state;
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        // An account without readable hearts comes back as -1/-1, which no real state can be
        // mistaken for.
        state = devserver::ReadHearts(db, userId).value_or(devserver::HeartState{-1, -1});
        return true;
    });
    return state;
}

int32_t LobbyTest::gold(int64_t userId) {
    const std::optional<devserver::Account> account = server().accounts().findById(userId);
    return account ? account->gold : -1;
}

int32_t LobbyTest::joinChannel(Player& player, int32_t channelId) {
    std::optional<harness::WireFrame> answer =
        player.game->request(FN_CG_REQ_JOIN_CHANNEL, harness::Body().i32(channelId), FN_GC_ACK_JOIN_CHANNEL);
    if (!answer) return -1;
    EXPECT_EQ(answer->body.size(), 8u);
    EXPECT_EQ(harness::I32At(answer->body, 4), channelId);
    return harness::I32At(answer->body, 0);
}

std::vector<ListedPlayer> LobbyTest::userList(Player& player) {
    std::optional<harness::WireFrame> answer =
        player.game->request(FN_CG_REQ_USER_LIST, OwnIdBody(player.id), FN_GC_ACK_USER_LIST);
    if (!answer) {
        ADD_FAILURE() << "no 20003";
        return {};
    }
    const auto count = static_cast<size_t>(harness::I32At(answer->body, 0));
    // The count must explain the whole body: three entries make 4 + 3 * 68 = 208 bytes.
    EXPECT_EQ(answer->body.size(), 4 + count * 68);
    return ReadUserList(answer->body, 4, count);
}

// Takes exactly one frame. A frame with another id is not skipped: it fails the test and is used
// up.
std::optional<harness::Bytes> LobbyTest::expect(WireClient& client, int32_t id, std::chrono::milliseconds timeout) {
    std::optional<harness::WireFrame> frame = client.receive(timeout);
    if (!frame) {
        ADD_FAILURE() << "expected " << harness::Describe(id) << ", nothing came";
        return std::nullopt;
    }
    if (frame->id != id) {
        ADD_FAILURE() << "expected " << harness::Describe(id) << ", got " << harness::Describe(frame->id);
        return std::nullopt;
    }
    return frame->body;
}

// A passing call lasts the full `wait`; a frame that does arrive is consumed.
bool LobbyTest::silent(WireClient& client, std::chrono::milliseconds wait) {
    std::optional<harness::WireFrame> frame = client.receive(wait);
    if (frame) ADD_FAILURE() << "unexpected " << harness::Describe(frame->id);
    return !frame;
}

}  // namespace servertest
