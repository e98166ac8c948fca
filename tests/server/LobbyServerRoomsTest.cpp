// The game port's lobby: channels (10002), the channel list (10003), quick match (10004),
// leaving between games (10015), the end of a connection, and the heart spent at a game start.
#include <gtest/gtest.h>

#include "net/MessageCatalogue.h"
#include "server/HeartStore.h"
#include "tests/server/LobbyFixture.h"

namespace servertest {

namespace {

// The three fixtures add nothing to LobbyTest; their names group the tests by subject, so that a
// gtest filter can run one group alone. The tests below compare room counts with absolute numbers,
// which needs a server that holds no rooms of an earlier test.
class LobbyServerChannels : public LobbyTest {};
class LobbyServerRooms : public LobbyTest {};
class LobbyServerHeartSpend : public LobbyTest {};

// A missing body gives -1, which none of the results compared here equals, so a lost answer fails
// the comparison instead of dereferencing an empty optional.
int32_t ResultOf(const std::optional<harness::Bytes>& body, size_t offset) {
    return body ? harness::I32At(*body, offset) : -1;
}

}  // namespace

// One player and one connection serve all cases, so a join is also tried while the player already
// stands in a channel. After 2999999 is admitted to channel id 2, 3000000 is refused there:
// earlier admission does not spare the check.
TEST_F(LobbyServerChannels, AJoinIsAnsweredByTheMoneyTheServerHoldsAtBothBounds) {
    struct Case {
        int64_t money;
        int32_t channelId;
        int32_t result;
    };
    // The values sit on both sides of each bound. Channel id 2 takes 300000 up to 2999999, so
    // 299999 and 3000000 fail. Id 11 starts at 10000000000, a value beyond 32 bits, so the money
    // has to be compared in 64 bits. That same amount is too much for id 4, and id 0 takes a
    // player with nothing.
    const Case cases[] = {
        {299999, 2, 0},       {300000, 2, 1},      {2999999, 2, 1},     {3000000, 2, 0}, {0, 0, 1},
        {10000000000, 11, 1}, {9999999999, 11, 0}, {10000000000, 4, 0}, {500000, 5, 0},  // 5 is no channel id
        {500000, -1, 0},
    };
    Player& player = addPlayer();
    for (const Case& c : cases) {
        // The stored money is changed behind the connected player's back. The join body carries no
        // money that the test sets, so the expected results hold only if the server reads its own
        // value at each join.
        setMoney(player.id, c.money);
        EXPECT_EQ(joinChannel(player, c.channelId), c.result) << "money " << c.money << " channel id " << c.channelId;
    }
}

TEST_F(LobbyServerChannels, ARefusedJoinKeepsTheChannelAndARepeatedJoinIsConfirmedAgain) {
    Player& player = addPlayer({.money = 500000});
    ASSERT_EQ(joinChannel(player, 2), 1);
    EXPECT_EQ(joinChannel(player, 2), 1);
    EXPECT_EQ(joinChannel(player, 4), 0);  // 1 000 000 at least
    // The registry counts channels by index while the request carries a channel id: id 2 is index
    // 1. Mixing the two up would look like a wrong channel here.
    EXPECT_EQ(server().rooms().channelOf(player.id), 1);
}

// Five players cover one rule each: the asker is left out, two are in the lobby with different
// money, one is at a table and one is in another channel. The expected list therefore has three
// entries.
TEST_F(LobbyServerChannels, TheChannelListShowsTheOthersOfTheChannelLobbyFirstThenByMoney) {
    Player& me = addPlayer();
    Player& poorer = addPlayer({.money = 400000});
    Player& richer = addPlayer({.money = 2000000});
    Player& seated = addPlayer({.money = 2500000});
    Player& elsewhere = addPlayer({.money = 2000000});
    for (Player* p : {&me, &poorer, &richer, &seated}) ASSERT_EQ(joinChannel(*p, 2), 1);
    ASSERT_EQ(joinChannel(elsewhere, 4), 1);
    // A quick match with nobody waiting seats this player alone in a new room. The broadcast has
    // to be awaited, because the list is asked for on another connection and nothing else orders
    // the two requests.
    ASSERT_TRUE(seated.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(seated.id)));
    ASSERT_TRUE(expect(*seated.game, FN_GC_BROADCAST_JOIN_ROOM_USER));

    const std::vector<ListedPlayer> list = userList(me);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].userId, richer.id);
    EXPECT_EQ(list[1].userId, poorer.id);
    // This player has 2500000, more than both others, so its last place shows that the seat is
    // compared before the money.
    EXPECT_EQ(list[2].userId, seated.id);  // at a table: cannot be invited, listed last
    EXPECT_EQ(list[0].money, 2000000);
    EXPECT_EQ(list[0].nickname, richer.nickname);  // UTF-8
    // The flag tells membership of the channel, so the seated player has it too.
    for (const ListedPlayer& p : list) EXPECT_EQ(p.inChannel, 1);
}

TEST_F(LobbyServerChannels, APlayerWhoseConnectionEndedIsNoLongerListed) {
    Player& me = addPlayer();
    Player& other = addPlayer();
    ASSERT_EQ(joinChannel(me, 0), 1);
    ASSERT_EQ(joinChannel(other, 0), 1);
    // Seeing the other player listed first makes the later empty list meaningful; it would
    // otherwise pass even if the player had never been listed.
    ASSERT_EQ(userList(me).size(), 1u);
    other.game->close();
    // Closing the socket returns before the server has noticed it. Without this wait the next list
    // could still hold the player.
    ASSERT_TRUE(waitSessionEnded(other.id));
    EXPECT_TRUE(userList(me).empty());
}

// The connection is logged in as one player while the body names the other. The id in the body has
// to match the connection's own account, or the request is dropped without an error answer.
TEST_F(LobbyServerChannels, RequestsForAnotherAccountGetNoAnswer) {
    Player& me = addPlayer();
    Player& other = addPlayer();
    ASSERT_EQ(joinChannel(me, 0), 1);
    for (int32_t id : {FN_CG_REQ_USER_LIST, FN_CG_REQ_JOIN_ROOM, FN_CG_REQ_EXIT_ROOM}) {
        ASSERT_TRUE(me.game->send(id, OwnIdBody(other.id)));
        EXPECT_TRUE(silent(*me.game)) << harness::Describe(id);
    }
    // Silence alone would not show that the join was ignored; the empty registry shows that it
    // seated neither player.
    EXPECT_EQ(server().rooms().roomCount(), 0u);
}

TEST_F(LobbyServerRooms, QuickMatchIsRefusedWithResultFiveWithoutChannelMoneyOrHeart) {
    // Each case breaks one condition and meets the other two, so a refusal can come only from the
    // condition named.
    struct Case {
        const char* name;
        bool joinChannel;
        // The money is lowered after the channel was joined because a join with 299999 would
        // itself be refused, and the case would then test the missing channel again.
        int64_t moneyAfterJoin;
        int32_t hearts;
    };
    const Case cases[] = {
        {"no channel", false, 500000, 30},
        {"below the channel's minimum", true, 299999, 30},
        {"no heart", true, 500000, 0},
    };
    for (const Case& c : cases) {
        Player& player = addPlayer({.money = 500000, .hearts = c.hearts});
        if (c.joinChannel) { ASSERT_EQ(joinChannel(player, 2), 1); }
        setMoney(player.id, c.moneyAfterJoin);
        ASSERT_TRUE(player.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(player.id)));
        // A refused quick match is answered with the invitation result message, not with a join
        // broadcast of an error kind.
        const std::optional<harness::Bytes> answer = expect(*player.game, FN_GC_BROADCAST_INVITE_RESULT);
        ASSERT_TRUE(answer) << c.name;
        // The 20 bytes are two 64-bit ids and a 32-bit result: the player's own id at 0, a zero at
        // 8 where no second player is involved, and the result at 16.
        EXPECT_EQ(answer->size(), 20u);
        EXPECT_EQ(harness::I64At(*answer, 0), player.id) << c.name;
        EXPECT_EQ(harness::I64At(*answer, 8), 0) << c.name;
        EXPECT_EQ(harness::I32At(*answer, 16), 5) << c.name;
        EXPECT_FALSE(server().rooms().roomOf(player.id)) << c.name;
    }
}

TEST_F(LobbyServerRooms, QuickMatchPairsTwoPlayersOfOneChannelAndTellsBoth) {
    Player& first = addPlayer({.money = 700000});
    Player& second = addPlayer({.money = 800000});
    ASSERT_EQ(joinChannel(first, 2), 1);
    ASSERT_EQ(joinChannel(second, 2), 1);

    ASSERT_TRUE(first.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(first.id)));
    // Waiting for this broadcast makes sure the first player is seated before the second asks. The
    // entry order checked below depends on who came first.
    std::optional<harness::Bytes> alone = expect(*first.game, FN_GC_BROADCAST_JOIN_ROOM_USER);
    ASSERT_TRUE(alone);
    ASSERT_EQ(alone->size(), 128u);
    JoinRecord record = ReadJoinRecord(*alone);
    EXPECT_EQ(record.kind, 10);
    EXPECT_EQ(record.count, 1);
    EXPECT_EQ(record.seatIds[0], first.id);

    ASSERT_TRUE(second.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(second.id)));
    // Both players get the same order of entries, joiner first, so a receiver has to find itself
    // by id and not by position.
    for (Player* p : {&second, &first}) {
        std::optional<harness::Bytes> pair = expect(*p->game, FN_GC_BROADCAST_JOIN_ROOM_USER);
        ASSERT_TRUE(pair);
        record = ReadJoinRecord(*pair);
        EXPECT_EQ(record.kind, 12);
        EXPECT_EQ(record.count, 2);
        EXPECT_EQ(record.seatIds[0], second.id);  // the joiner's own entry first
        EXPECT_EQ(record.seatIds[1], first.id);
        EXPECT_EQ(record.seatMoney[0], 800000);
        EXPECT_EQ(record.seatMoney[1], 700000);
        // The nickname travels in EUC-KR in this record, unlike the channel list, which carries it
        // in UTF-8.
        EXPECT_EQ(record.seatNicknames[0], ToEucKrForTest(second.nickname));
    }
    const std::optional<devserver::RoomView> room = server().rooms().roomOf(first.id);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->seatedCount(), 2);
    EXPECT_EQ(room->room->channelIndex(), 1);
}

// Each of the three reasons to skip a room gets its own room, so a wrong match shows up as kind 12
// where 10 is expected. The default player's money has to suit both channel ids 2 and 4.
TEST_F(LobbyServerRooms, QuickMatchSkipsFullRoomsOtherChannelsAndOccupantsTheChannelNoLongerAdmits) {
    Player& a = addPlayer();
    Player& b = addPlayer();
    Player& other = addPlayer();
    Player& broke = addPlayer();
    Player& late = addPlayer();
    for (Player* p : {&a, &b, &broke, &late}) ASSERT_EQ(joinChannel(*p, 2), 1);
    ASSERT_EQ(joinChannel(other, 4), 1);
    // Kind 0 stands for no answer and equals neither 10 nor 12. The lambda uses EXPECT because
    // gtest's ASSERT macros return without a value and so do not compile in a function that
    // returns one.
    auto quickMatch = [&](Player& p) {
        EXPECT_TRUE(p.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(p.id)));
        const std::optional<harness::Bytes> body = expect(*p.game, FN_GC_BROADCAST_JOIN_ROOM_USER);
        return body ? ReadJoinRecord(*body).kind : 0;
    };
    ASSERT_EQ(quickMatch(a), 10);
    ASSERT_EQ(quickMatch(b), 12);
    ASSERT_TRUE(expect(*a.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    ASSERT_EQ(quickMatch(other), 10);  // another channel
    ASSERT_EQ(quickMatch(broke), 10);  // a-b is full
    // The balance drops only after the player was seated, so the room stays open with a free seat
    // and only the check of its occupant can rule it out.
    setMoney(broke.id, 1000);          // the channel no longer admits the one waiting
    ASSERT_TRUE(late.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(late.id)));
    const JoinRecord record = ReadJoinRecord(*expect(*late.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    EXPECT_EQ(record.kind, 10);
    EXPECT_EQ(record.count, 1);
    // Had the late player been seated here, the occupant would have received a join broadcast as
    // well.
    EXPECT_TRUE(silent(*broke.game));
    // The rooms are the full pair and one each for the player in the other channel, the one
    // without money and the late one.
    EXPECT_EQ(server().rooms().roomCount(), 4u);
}

TEST_F(LobbyServerRooms, ASecondQuickMatchLeavesTheOldRoomForAnother) {
    Player& a = addPlayer();
    Player& b = addPlayer();
    for (Player* p : {&a, &b}) ASSERT_EQ(joinChannel(*p, 0), 1);
    ASSERT_TRUE(a.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(a.id)));
    ASSERT_TRUE(expect(*a.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    ASSERT_TRUE(b.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(b.id)));
    ASSERT_TRUE(expect(*b.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    ASSERT_TRUE(expect(*a.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    // The id is noted while both sit together, since after the next request it can no longer be
    // read through the player who moves.
    const int64_t firstRoom = server().rooms().roomOf(b.id)->room->id();

    ASSERT_TRUE(b.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(b.id)));
    // The player left behind is told with result 1, the same as for a leave by request, so a
    // second quick match counts as an ordinary leave.
    const std::optional<harness::Bytes> left = expect(*a.game, FN_GC_BROADCAST_EXIT_ROOM_USER);
    ASSERT_TRUE(left);
    EXPECT_EQ(harness::I64At(*left, 0), b.id);
    EXPECT_EQ(harness::I32At(*left, 8), 1);
    const JoinRecord record = ReadJoinRecord(*expect(*b.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    // The old room has a free seat and an occupant of the same channel, so it would be the natural
    // match; kind 10 shows that it was passed over.
    EXPECT_EQ(record.kind, 10);  // not back into the room it left
    EXPECT_NE(server().rooms().roomOf(b.id)->room->id(), firstRoom);
    EXPECT_EQ(server().rooms().roomOf(a.id)->seatedCount(), 1);
}

TEST_F(LobbyServerRooms, LeavingBetweenGamesTellsBothSeatsAndTheLastOneClosesTheRoom) {
    Player& a = addPlayer();
    Player& b = addPlayer();
    for (Player* p : {&a, &b}) ASSERT_EQ(joinChannel(*p, 0), 1);
    ASSERT_TRUE(a.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(a.id)));
    ASSERT_TRUE(expect(*a.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    ASSERT_TRUE(b.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(b.id)));
    ASSERT_TRUE(expect(*b.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    ASSERT_TRUE(expect(*a.game, FN_GC_BROADCAST_JOIN_ROOM_USER));

    ASSERT_TRUE(a.game->send(FN_CG_REQ_EXIT_ROOM, OwnIdBody(a.id)));
    // The one who leaves gets the broadcast too, as its confirmation. The 12 bytes are the
    // leaver's id and the result at offset 8.
    for (Player* p : {&a, &b}) {
        const std::optional<harness::Bytes> exit = expect(*p->game, FN_GC_BROADCAST_EXIT_ROOM_USER);
        ASSERT_TRUE(exit);
        ASSERT_EQ(exit->size(), 12u);
        EXPECT_EQ(harness::I64At(*exit, 0), a.id);
        EXPECT_EQ(ResultOf(exit, 8), 1);
    }
    // The room outlives the player who opened it as long as one seat is taken.
    EXPECT_EQ(server().rooms().roomCount(), 1u);
    ASSERT_TRUE(b.game->send(FN_CG_REQ_EXIT_ROOM, OwnIdBody(b.id)));
    EXPECT_TRUE(expect(*b.game, FN_GC_BROADCAST_EXIT_ROOM_USER));
    EXPECT_EQ(server().rooms().roomCount(), 0u);
    // Leaving when in no room is still answered: the client waits for it.
    ASSERT_TRUE(b.game->send(FN_CG_REQ_EXIT_ROOM, OwnIdBody(b.id)));
    EXPECT_TRUE(expect(*b.game, FN_GC_BROADCAST_EXIT_ROOM_USER));
}

TEST_F(LobbyServerRooms, AnEndedConnectionLeavesChannelAndRoomAndTheOtherSeatHearsKindThree) {
    Player& a = addPlayer();
    Player& b = addPlayer();
    for (Player* p : {&a, &b}) ASSERT_EQ(joinChannel(*p, 0), 1);
    ASSERT_TRUE(a.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(a.id)));
    ASSERT_TRUE(expect(*a.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    ASSERT_TRUE(b.game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(b.id)));
    ASSERT_TRUE(expect(*b.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    ASSERT_TRUE(expect(*a.game, FN_GC_BROADCAST_JOIN_ROOM_USER));

    b.game->close();
    const std::optional<harness::Bytes> exit = expect(*a.game, FN_GC_BROADCAST_EXIT_ROOM_USER);
    ASSERT_TRUE(exit);
    EXPECT_EQ(harness::I64At(*exit, 0), b.id);
    // Kind 3 marks a lost connection, where a requested leave gives 1. The broadcast also serves
    // as the signal that the end was handled, so the registry can be read next without another
    // wait.
    EXPECT_EQ(harness::I32At(*exit, 8), 3);
    EXPECT_FALSE(server().rooms().channelOf(b.id));
    EXPECT_EQ(server().rooms().roomOf(a.id)->seatedCount(), 1);
}

// The registry alone: a seat whose game runs is kept when its connection ends, and an old
// connection's end does not touch the newer connection's seat.
TEST(LobbyServerRegistry, ConnectionEndsKeepRunningGamesAndNewerConnections) {
    // The registry takes its time from this callback, so the test decides the value that
    // seatedSince gets and needs no server or real clock.
    int64_t clock = 100;
    devserver::RoomRegistry rooms([&] { return clock; });
    // The arguments are user id, connection id and channel index. The connection id is what lets a
    // later end be matched to the right log-in.
    rooms.joinChannel(1, 11, 0);
    rooms.joinChannel(2, 12, 0);
    ASSERT_TRUE(rooms.quickMatch(1, nullptr, nullptr).seated);
    const devserver::RoomRegistry::QuickMatch pair = rooms.quickMatch(2, nullptr, nullptr);
    ASSERT_EQ(pair.room.seatedCount(), 2);
    EXPECT_EQ(pair.room.seats[1].seatedSince, 100);

    ASSERT_TRUE(rooms.setPhase(pair.room.room->id(), devserver::RoomPhase::Playing));
    const devserver::RoomRegistry::ConnectionEnd kept = rooms.connectionEnded(2, 12);
    // While the phase is Playing the result reports a kept seat instead of a left room: the count
    // stays 2, yet the channel membership is gone.
    EXPECT_FALSE(kept.left);
    ASSERT_TRUE(kept.keptSeat);
    EXPECT_EQ(rooms.roomOf(2)->seatedCount(), 2);
    EXPECT_FALSE(rooms.channelOf(2));

    // User 1 logged in again on connection 21; the end of its old connection 11 changes nothing.
    rooms.joinChannel(1, 21, 0);
    EXPECT_FALSE(rooms.connectionEnded(1, 11).left);
    // In the Playing phase the seat would be kept anyway, so the surviving channel is what shows
    // that connection 11 was recognised as outdated.
    EXPECT_EQ(rooms.channelOf(1), 0);

    // Back in Waiting, the same kind of end frees the seat. User 2 still holds its kept seat, so
    // it is the one remaining and the room does not close.
    ASSERT_TRUE(rooms.setPhase(pair.room.room->id(), devserver::RoomPhase::Waiting));
    const devserver::RoomRegistry::ConnectionEnd left = rooms.connectionEnded(1, 21);
    ASSERT_TRUE(left.left);
    EXPECT_EQ(left.left->remaining.userId, 2);
    EXPECT_FALSE(left.left->roomClosed);
    // An invite-only room is never offered to quick match.
    rooms.joinChannel(3, 13, 1);
    rooms.joinChannel(4, 14, 1);
    const devserver::RoomRegistry::InviteRoom invite = rooms.openInviteRoom(3, nullptr, 1);
    EXPECT_TRUE(invite.room.room->inviteOnly());
    // User 3 waits alone in the same channel, but in the invite-only room, so user 4 gets a room
    // of its own with one seat taken.
    EXPECT_EQ(rooms.quickMatch(4, nullptr, nullptr).room.seatedCount(), 1);
    ASSERT_TRUE(rooms.seatInRoom(invite.room.room->id(), 4, nullptr));  // moves 4 out of its own room
    EXPECT_EQ(rooms.roomOf(4)->room->id(), invite.room.room->id());
    EXPECT_FALSE(rooms.seatInRoom(invite.room.room->id(), 5, nullptr));  // full
}

// Both seats pay or neither does. The two one-sided cases swap the places, so a spend that took
// the first heart before finding the second missing would leave 4 instead of 5 in the last case.
TEST_F(LobbyServerHeartSpend, OneHeartOfEachSeatInsideTheCallersTransactionOrNone) {
    struct Case {
        const char* name;
        int32_t first, second;
        bool spent;
    };
    const Case cases[] = {
        {"both full", 30, 30, true},
        {"one each", 1, 1, true},
        {"first has none", 0, 5, false},
        {"second has none", 5, 0, false},
    };
    for (const Case& c : cases) {
        Player& a = addPlayer({.hearts = c.first});
        Player& b = addPlayer({.hearts = c.second});
        // A heart due later is not counted as there now.
        setHearts(a.id, c.first, c.first >= 30 ? 0 : now() + 100);
        // A next time of 0 means that no period is running, which fits a full count of 30; below
        // that, the next heart is due in 100 seconds.
        setHearts(b.id, c.second, c.second >= 30 ? 0 : now() + 100);
        // The lambda's result decides the transaction: false undoes what was written, and transact
        // passes the outcome on, so it can be compared with the expected spend.
        const bool committed = server().accounts().transact(
            [&](devserver::SqliteDatabase& db) { return devserver::SpendGameHearts(db, a.id, b.id, now()); });
        EXPECT_EQ(committed, c.spent) << c.name;
        EXPECT_EQ(hearts(a.id).hearts, c.spent ? c.first - 1 : c.first) << c.name;
        EXPECT_EQ(hearts(b.id).hearts, c.spent ? c.second - 1 : c.second) << c.name;
        if (c.spent && c.first == 30) {
            // Going from 30 to 29 starts a period of 900 seconds. The exact comparison needs a
            // test clock that does not move between the spend and the check.
            EXPECT_EQ(hearts(a.id).nextAt, now() + 900) << c.name;  // its period starts
        }
        if (c.spent && c.first == 1) {
            // Going from 1 to 0 must not restart the period, or each game would push the next
            // heart further away.
            EXPECT_EQ(hearts(a.id).nextAt, now() + 100) << c.name;  // the running period is kept
        }
    }
    // A heart that came due meanwhile is counted before the spend.
    Player& a = addPlayer({.hearts = 0});
    Player& b = addPlayer();
    setHearts(a.id, 0, now() - 1);
    EXPECT_TRUE(server().accounts().transact(
        [&](devserver::SqliteDatabase& db) { return devserver::SpendGameHearts(db, a.id, b.id, now()); }));
    // The due heart raises 0 to 1 and the spend takes it back to 0. The count looks untouched, so
    // the successful commit above is the real evidence.
    EXPECT_EQ(hearts(a.id).hearts, 0);
}

}  // namespace servertest
