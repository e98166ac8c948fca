/*
 * Brings two fresh accounts from log-in to a dealt table and lets both play at the same time.
 * seatTwo has to succeed before playBoth, since it creates the clients and players that playBoth
 * drives. Balances are read from the server's own store and changed through its ledger, not over
 * the wire.
 */
#include "tests/server/GameFixture.h"

#include "net/MessageCatalogue.h"
#include "server/MoneyLedger.h"

namespace servertest {

using namespace std::chrono_literals;

devserver::GameTimeouts GameTest::timeouts() const {
    devserver::GameTimeouts t;
    t.readyFallback = 60s;  // the tests send 10006 themselves
    return t;
}

// The time-outs come from a virtual method, so a derived test can change them by overriding
// timeouts() alone.
void GameTest::adjust(devserver::ServerSettings& settings) { settings.gameTimeouts = timeouts(); }

// A failed ASSERT leaves only this method and not the test that called it. In that case roomId has
// not been set.
void GameTest::seatTwo(int64_t money0, int64_t money1) {
    const int64_t money[2] = {money0, money1};
    for (int s = 0; s < 2; ++s) {
        const std::string email = "player" + std::to_string(s) + "@moonpine.local";
        seats[s].userId = addAccount(email, "pw-" + std::to_string(s), "선수" + std::to_string(s));
        setMoney(seats[s].userId, money[s]);
        seats[s].client = std::make_unique<WireClient>(gamePort());
        ASSERT_EQ(login(*seats[s].client, email, "pw-" + std::to_string(s)).result, 1);
        seats[s].player = std::make_unique<ScriptedPlayer>(*seats[s].client, seats[s].userId);
        seats[s].player->setOtherId(seats[1 - s].userId);
    }
    // In the first pass of the loop the second account did not exist yet and its id was still 0,
    // so seat 0 gets the real id here.
    seats[0].player->setOtherId(seats[1].userId);
    // The lobby's way in: channel 0, then a quick match; the second player joins the first.
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(seats[s].client->request(FN_CG_REQ_JOIN_CHANNEL, harness::Body().i32(0), FN_GC_ACK_JOIN_CHANNEL));
        ASSERT_TRUE(seats[s].client->request(FN_CG_REQ_JOIN_ROOM, harness::Body().i64(seats[s].userId),
                                             FN_GC_BROADCAST_JOIN_ROOM_USER));
    }
    // Takes the message off seat 0's connection, so that it does not stand in front of the answers
    // its player reads next.
    ASSERT_TRUE(seats[0].client->receive(5s));  // 20004 kind 12: the second player came
    const std::optional<devserver::RoomView> room = server().rooms().roomOf(seats[0].userId);
    ASSERT_TRUE(room);
    // Only seat 0's room was looked up; two taken seats show that the second player landed in it
    // too.
    ASSERT_EQ(room->seatedCount(), 2);
    roomId = room->room->id();
    for (int s = 0; s < 2; ++s) {
        seats[s].player->enterTable();
        // 20034 answers the built table.
        ASSERT_TRUE(seats[s].player->step(5s));
        ASSERT_EQ(seats[s].player->received().back().id, FN_GC_BROADCAST_CHANNEL_DEAL);
    }
}

// The games need both sides to act, so seat 1 runs on its own thread while seat 0 plays on the
// caller's. The results are combined only after the join, when the other thread has finished
// writing its own.
bool GameTest::playBoth(int games, std::chrono::milliseconds idle) {
    bool ok[2] = {false, false};
    std::thread other([&] { ok[1] = seats[1].player->playGames(games, idle); });
    ok[0] = seats[0].player->playGames(games, idle);
    other.join();
    return ok[0] && ok[1];
}

int64_t GameTest::money(int64_t userId) { return server().gameStore().balance(userId)->money; }
int64_t GameTest::hearts(int64_t userId) { return server().gameStore().balance(userId)->hearts; }

// The ledger books changes and not totals, so the difference is booked: going from 1,000,000 to
// 250,000 applies -750,000.
void GameTest::setMoney(int64_t userId, int64_t target) {
    const int64_t delta = target - money(userId);
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        return devserver::MoneyLedger::Apply(db, {userId, delta, 0, 0, "test.setup", ""}, 0) ==
               devserver::MoneyLedger::Result::Applied;
    });
}

void GameTest::setHearts(int64_t userId, int64_t target) {
    const int64_t delta = target - hearts(userId);
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        // Hearts are the fourth value of the entry, where money is the second; the money change
        // stays 0.
        return devserver::MoneyLedger::Apply(db, {userId, 0, 0, delta, "test.setup", ""}, 0) ==
               devserver::MoneyLedger::Result::Applied;
    });
}

}  // namespace servertest
