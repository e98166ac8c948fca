// Invitations on the game port (10027, 10028, 10029, the unanswered invitation) and the
// presence answer 10030 that decides whether a home page offers one.
#include <gtest/gtest.h>

#include <functional>

#include "net/MessageCatalogue.h"
#include "tests/server/LobbyFixture.h"

namespace servertest {

namespace {

// Invitations carry the channel's id, not its index: after an accepted one channelOf() gives 1 for
// this 2.
constexpr int32_t kChannelId = 2;  // index 1: 300 000 up to 3 000 000

// The two ids have neutral names because their order depends on the event: an acceptance names the
// invitee first, while a refusal or a withdrawal names the inviter first.
struct InviteResult {
    int64_t first = 0;
    int64_t second = 0;
    int32_t result = 0;
};

// Every case starts from two fresh players with the default 1 000 000 money, which kChannelId
// admits. The helpers each consume frames from one connection, so their calls must follow the
// order in which the server sends: the 20027 first, then a result, then a join record.
class LobbyServerInvitations : public LobbyTest {
protected:
    // Two players in the lobby of channel 0.
    void SetUp() override {
        // Has to come first, as addPlayer needs the running server and its ports.
        LobbyTest::SetUp();
        inviter = &addPlayer();
        invitee = &addPlayer();
        ASSERT_EQ(joinChannel(*inviter, 0), 1);
        ASSERT_EQ(joinChannel(*invitee, 0), 1);
    }
    void invite(Player& from, Player& to, int32_t channelId = kChannelId) {
        // The nickname is deliberately not the sender's own, so a test can tell whether the server
        // passed on the claimed name or looked up the real one. A failed ASSERT here leaves this
        // helper, not the calling test.
        ASSERT_TRUE(from.game->send(FN_CG_REQ_INVITE_GAME, InviteBody(from.id, to.id, channelId, "아무개")));
    }
    // The code of the inviter's 20027.
    int32_t inviterCode(Player& from) {
        const std::optional<harness::Bytes> answer = expect(*from.game, FN_GC_ACK_INVITE_GAME);
        if (!answer) return -1;
        EXPECT_EQ(answer->size(), 60u);
        // Offset 24 follows three 8-byte fields. The inviter's copy holds the code there, 1 for
        // delivered and 2 for undeliverable, where the invitee's copy holds the channel id.
        return harness::I32At(*answer, 24);
    }
    std::optional<InviteResult> result(Player& player) {
        const std::optional<harness::Bytes> body = expect(*player.game, FN_GC_BROADCAST_INVITE_RESULT);
        if (!body) return std::nullopt;
        EXPECT_EQ(body->size(), 20u);
        return InviteResult{harness::I64At(*body, 0), harness::I64At(*body, 8), harness::I32At(*body, 16)};
    }
    // Sends the invitation and reads both 20027s.
    void delivered(Player& from, Player& to) {
        // Draining both connections matters: a 20027 left unread would be taken for the answer to
        // the next step, or break a later silent().
        invite(from, to);
        ASSERT_EQ(inviterCode(from), 1);
        ASSERT_TRUE(expect(*to.game, FN_GC_ACK_INVITE_GAME));
    }

    // Not owned: both point into m_players. They are pointers so that table-driven tests can put a
    // new pair in place for each case.
    Player* inviter = nullptr;
    Player* invitee = nullptr;
};

}  // namespace

TEST_F(LobbyServerInvitations, ADeliveredInvitationAcceptedSeatsBothInTheInviteOnlyRoom) {
    invite(*inviter, *invitee);
    EXPECT_EQ(inviterCode(*inviter), 1);
    const std::optional<harness::Bytes> received = expect(*invitee->game, FN_GC_ACK_INVITE_GAME);
    ASSERT_TRUE(received);
    EXPECT_EQ(harness::I64At(*received, 0), inviter->id);
    EXPECT_EQ(harness::I64At(*received, 8), invitee->id);
    EXPECT_EQ(harness::I64At(*received, 16), 0);
    EXPECT_EQ(harness::I32At(*received, 24), kChannelId);
    // The nickname the server holds, in EUC-KR, not the one the body claimed.
    EXPECT_EQ(harness::TextAt(*received, 28, 32), ToEucKrForTest(inviter->nickname));
    // The table exists before any answer: sending the invitation already seats the inviter, in
    // seat 0.
    const std::optional<devserver::RoomView> room = server().rooms().roomOf(inviter->id);
    ASSERT_TRUE(room);
    EXPECT_TRUE(room->room->inviteOnly());
    EXPECT_EQ(room->seats[0].userId, inviter->id);

    ASSERT_TRUE(invitee->game->send(FN_CG_REQ_INVITE_ANSWER, InviteAnswerBody(invitee->id, inviter->id, 1)));
    const std::optional<InviteResult> accepted = result(*invitee);
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->first, invitee->id);
    EXPECT_EQ(accepted->second, inviter->id);
    EXPECT_EQ(accepted->result, 1);
    // The invitee gets its result before the join record, while the inviter gets the join record
    // as its very next frame and no result.
    for (Player* p : {invitee, inviter}) {
        const std::optional<harness::Bytes> join = expect(*p->game, FN_GC_BROADCAST_JOIN_ROOM_USER);
        ASSERT_TRUE(join);
        const JoinRecord record = ReadJoinRecord(*join);
        EXPECT_EQ(record.kind, 12);
        // The record lists the invitee first although the inviter holds seat 0 of the room, so its
        // order is not the seat order.
        EXPECT_EQ(record.seatIds[0], invitee->id);
        EXPECT_EQ(record.seatIds[1], inviter->id);
    }
    // `room` was taken before the answer, so equal ids show that the invitee joined the waiting
    // table and no second one was opened.
    EXPECT_EQ(server().rooms().roomOf(invitee->id)->room->id(), room->room->id());
    EXPECT_EQ(server().rooms().channelOf(invitee->id), 1);
}

TEST_F(LobbyServerInvitations, AnUndeliverableInvitationAnswersCodeTwoThenResultSixAndTellsNobodyElse) {
    // `arrange` spoils one condition after both players have joined channel 0, so the joins
    // themselves run with default money and settings.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int32_t channelId;
    };
    // The sums sit on the limits: 199 999 is one short of 200 000, and 3 000 000 is already
    // outside kChannelId, whose upper bound is exclusive. The lambdas capture `this` and read the
    // player pointers when called, so they act on the pair of the current case.
    const Case cases[] = {
        {"invitee below 200 000", [this] { setMoney(invitee->id, 199999); }, 0},
        {"inviter below 200 000", [this] { setMoney(inviter->id, 199999); }, 0},
        {"channel admits only the inviter", [this] { setMoney(invitee->id, 3000000); }, kChannelId},
        {"unknown channel id", [] {}, 5},
        {"invitee at a table",
         [this] {
             ASSERT_TRUE(invitee->game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(invitee->id)));
             // Reading the join record proves that the invitee is seated before the invitation
             // goes out on the other connection, and keeps the later silent() from finding this
             // frame.
             ASSERT_TRUE(expect(*invitee->game, FN_GC_BROADCAST_JOIN_ROOM_USER));
         },
         kChannelId},
        {"invitations off",
         [this] {
             server().accounts().transact([&](devserver::SqliteDatabase& db) {
                 devserver::SqliteStatement off(db, "UPDATE account SET allow_invite = 0 WHERE user_id = ?1");
                 return off.bind(1, invitee->id).run();
             });
         },
         kChannelId},
        {"invitee logged out",
         [this] {
             invitee->game->close();
             // Closing the socket does not end the session at once; without the wait the
             // invitation could still find the invitee logged in.
             ASSERT_TRUE(waitSessionEnded(invitee->id));
         },
         kChannelId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair per case, so that money, settings or a seat changed by one case cannot decide
        // the next.
        inviter = &addPlayer();
        invitee = &addPlayer();
        ASSERT_EQ(joinChannel(*inviter, 0), 1);
        ASSERT_EQ(joinChannel(*invitee, 0), 1);
        c.arrange();
        invite(*inviter, *invitee, c.channelId);
        EXPECT_EQ(inviterCode(*inviter), 2);
        const std::optional<InviteResult> refused = result(*inviter);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->first, inviter->id);
        EXPECT_EQ(refused->second, invitee->id);
        EXPECT_EQ(refused->result, 6);
        // The logged-out invitee has no open connection left to listen on.
        if (invitee->game->isOpen()) { EXPECT_TRUE(silent(*invitee->game)); }
        EXPECT_FALSE(server().rooms().roomOf(inviter->id));
    }
}

TEST_F(LobbyServerInvitations, ARefusalTellsTheInviterAndDropsItsRoom) {
    delivered(*inviter, *invitee);
    // Answer 2 refuses, 1 accepts. The inviter then sees the same result 6 as for an undeliverable
    // invitation.
    ASSERT_TRUE(invitee->game->send(FN_CG_REQ_INVITE_ANSWER, InviteAnswerBody(invitee->id, inviter->id, 2)));
    const std::optional<InviteResult> refused = result(*inviter);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->first, inviter->id);
    EXPECT_EQ(refused->second, invitee->id);
    EXPECT_EQ(refused->result, 6);
    // The room is looked up directly in the server, so it must be gone by the time the inviter has
    // its result.
    EXPECT_FALSE(server().rooms().roomOf(inviter->id));
    EXPECT_TRUE(silent(*invitee->game));
}

TEST_F(LobbyServerInvitations, AWithdrawnInvitationTellsTheInviteeAndCannotBeAcceptedAfterwards) {
    delivered(*inviter, *invitee);
    // The channel field of 10029 carries an index; it is not read.
    ASSERT_TRUE(inviter->game->send(FN_CG_REQ_INVITE_CANCEL, InviteBody(inviter->id, invitee->id, 1, "x")));
    const std::optional<InviteResult> gone = result(*invitee);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->first, inviter->id);
    EXPECT_EQ(gone->second, invitee->id);
    EXPECT_EQ(gone->result, 2);
    EXPECT_FALSE(server().rooms().roomOf(inviter->id));

    // A late acceptance gets the same result 2 as the withdrawal notice, and seats nobody.
    ASSERT_TRUE(invitee->game->send(FN_CG_REQ_INVITE_ANSWER, InviteAnswerBody(invitee->id, inviter->id, 1)));
    const std::optional<InviteResult> late = result(*invitee);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->result, 2);
    EXPECT_FALSE(server().rooms().roomOf(invitee->id));
}

TEST_F(LobbyServerInvitations, AnInvitationNobodyAnswersIsWithdrawnAfterThreeAndAHalfMinutes) {
    delivered(*inviter, *invitee);
    // The limit is checked from both sides: one second short the invitation still stands, and at
    // exactly the lifetime it is withdrawn. The 200 ms of silence span several 20 ms sweeps, so a
    // sweep that withdrew too early would be noticed.
    advance(devserver::GameLobby::kInvitationLifetime - 1);
    EXPECT_TRUE(silent(*invitee->game, 200ms));
    advance(1);
    const std::optional<InviteResult> gone = result(*invitee);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->result, 2);
    EXPECT_FALSE(server().rooms().roomOf(inviter->id));
}

TEST_F(LobbyServerInvitations, AcceptingWithoutAHeartOrWithMoneyTheChannelNoLongerAdmitsIsRefused) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int32_t result;
    };
    // The next heart is due 500 seconds ahead on a clock that stands still, so none can be
    // refilled before the answer. 5 000 000 lies above the channel's 3 000 000.
    const Case cases[] = {
        {"no heart", [this] { setHearts(invitee->id, 0, now() + 500); }, 4},
        {"money out of the channel", [this] { setMoney(invitee->id, 5000000); }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inviter = &addPlayer();
        invitee = &addPlayer();
        ASSERT_EQ(joinChannel(*inviter, 0), 1);
        ASSERT_EQ(joinChannel(*invitee, 0), 1);
        delivered(*inviter, *invitee);
        // Changed only after delivery: any earlier, the invitation itself could be turned down and
        // the check made on acceptance would not be reached.
        c.arrange();
        ASSERT_TRUE(invitee->game->send(FN_CG_REQ_INVITE_ANSWER, InviteAnswerBody(invitee->id, inviter->id, 1)));
        const std::optional<InviteResult> refused = result(*invitee);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->result, c.result);
        // The inviter's table stops waiting.
        const std::optional<InviteResult> told = result(*inviter);
        ASSERT_TRUE(told);
        EXPECT_EQ(told->result, 6);
        EXPECT_FALSE(server().rooms().roomOf(invitee->id));
    }
}

TEST_F(LobbyServerInvitations, ARepeatedInvitationIsAnsweredToTheInviterOnly) {
    delivered(*inviter, *invitee);
    invite(*inviter, *invitee);
    // The inviter is told 1 again, as if newly delivered, while the invitee hears nothing and the
    // first room is kept.
    EXPECT_EQ(inviterCode(*inviter), 1);
    EXPECT_TRUE(silent(*invitee->game));
    EXPECT_EQ(server().rooms().roomCount(), 1u);
}

TEST_F(LobbyServerInvitations, ANewerInvitationReplacesTheOlderWhichTheInviteeRefuses) {
    Player& second = addPlayer();
    ASSERT_EQ(joinChannel(second, 0), 1);
    delivered(*inviter, *invitee);
    delivered(second, *invitee);
    // The invitee's client refuses the older invitation when the newer replaces it.
    ASSERT_TRUE(invitee->game->send(FN_CG_REQ_INVITE_ANSWER, InviteAnswerBody(invitee->id, inviter->id, 2)));
    EXPECT_EQ(result(*inviter)->result, 6);
    ASSERT_TRUE(invitee->game->send(FN_CG_REQ_INVITE_ANSWER, InviteAnswerBody(invitee->id, second.id, 1)));
    // The refusal just sent brings the invitee no frame of its own, so its next one is the result
    // of the acceptance.
    EXPECT_EQ(result(*invitee)->result, 1);
    const JoinRecord record = ReadJoinRecord(*expect(*second.game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    EXPECT_EQ(record.seatIds[1], second.id);
}

TEST_F(LobbyServerInvitations, AnInviterWhoseConnectionEndsWithdrawsItsInvitation) {
    delivered(*inviter, *invitee);
    inviter->game->close();
    // No withdrawal is sent here; the end of the connection alone has to produce the same result 2
    // as a 10029.
    const std::optional<InviteResult> gone = result(*invitee);
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->result, 2);
    EXPECT_EQ(server().rooms().roomCount(), 0u);
}

TEST_F(LobbyServerInvitations, InvitationsInSomeoneElsesNameGetNoAnswer) {
    // A real, logged-in account, so the ids in the bodies are valid and differ only from the one
    // the sending connection belongs to.
    Player& third = addPlayer();
    ASSERT_TRUE(inviter->game->send(FN_CG_REQ_INVITE_GAME, InviteBody(third.id, invitee->id, kChannelId, "x")));
    ASSERT_TRUE(inviter->game->send(FN_CG_REQ_INVITE_ANSWER, InviteAnswerBody(third.id, invitee->id, 1)));
    ASSERT_TRUE(inviter->game->send(FN_CG_REQ_INVITE_CANCEL, InviteBody(third.id, invitee->id, 1, "x")));
    // One wait covers all three requests, as they went out on this same connection.
    EXPECT_TRUE(silent(*inviter->game));
    EXPECT_TRUE(silent(*invitee->game));
}

TEST_F(LobbyServerInvitations, PresenceTellsLobbyTableAndOffline) {
    // Answers 1 for in the lobby, 4 for in the lobby with invitations off, 2 for alone at a table,
    // 3 for a table with both seats taken and 5 for offline. -1 means that no answer came.
    auto state = [&](Player& asker, int64_t target) {
        const std::optional<harness::WireFrame> answer =
            asker.game->request(FN_CG_REQ_USER_STATE, OwnIdBody(target), FN_GC_ACK_USER_STATE);
        EXPECT_TRUE(answer);
        EXPECT_EQ(answer ? answer->body.size() : 0u, 4u);
        return answer ? harness::I32At(answer->body, 0) : -1;
    };
    EXPECT_EQ(state(*inviter, invitee->id), 1);
    server().accounts().transact([&](devserver::SqliteDatabase& db) {
        devserver::SqliteStatement off(db, "UPDATE account SET allow_invite = 0 WHERE user_id = ?1");
        return off.bind(1, invitee->id).run();
    });
    EXPECT_EQ(state(*inviter, invitee->id), 4);
    ASSERT_TRUE(invitee->game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(invitee->id)));
    ASSERT_TRUE(expect(*invitee->game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    // Invitations are still switched off here, so being at a table takes precedence over that
    // setting.
    EXPECT_EQ(state(*inviter, invitee->id), 2);
    ASSERT_TRUE(inviter->game->send(FN_CG_REQ_JOIN_ROOM, OwnIdBody(inviter->id)));
    ASSERT_TRUE(expect(*inviter->game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    // The invitee receives a record too, which shows that the inviter was put at its table; from
    // then on the state is 3 instead of 2.
    ASSERT_TRUE(expect(*invitee->game, FN_GC_BROADCAST_JOIN_ROOM_USER));
    EXPECT_EQ(state(*inviter, invitee->id), 3);
    // The demo account exists, but nobody has logged in to it in this test.
    EXPECT_EQ(state(*inviter, server().demoAccount().userId), 5);
}

}  // namespace servertest
