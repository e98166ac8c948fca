// The social port's lobby: suggested players (1051), friends (1052, 1012, 1013), profiles
// (1001) and the invitation option (1063), SMS invitations (1040), hearts (1002, 1016) and
// the empty answers of the gift list, attendance and review reward.
#include <gtest/gtest.h>

#include <limits>

#include "net/MessageCatalogue.h"
#include "tests/server/LobbyFixture.h"

namespace servertest {

namespace {

// The helpers are protected so that the tests of the derived hearts fixture can use them too.
// Players whose social connection is used are added with true as the second argument.
class LobbyServerSocial : public LobbyTest {
protected:
    // Sends on the social connection and hands back only the body of the answer with the given id.
    // Nothing comes back when that answer is missing, and the callers that dereference the result
    // at once depend on it being there.
    std::optional<harness::Bytes> ask(Player& player, int32_t id, const harness::Bytes& body, int32_t answerId) {
        std::optional<harness::WireFrame> answer = player.social->request(id, body, answerId);
        if (!answer) return std::nullopt;
        return answer->body;
    }
    void setLastLogin(int64_t userId, int64_t at) {
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            // The parameters are numbered, so the bind order below follows the numbers and not
            // their places in the SQL text. The result of run is returned to decide the
            // transaction.
            devserver::SqliteStatement update(db, "UPDATE account SET last_login_at = ?2 WHERE user_id = ?1");
            return update.bind(1, userId).bind(2, at).run();
        });
    }
};
class LobbyServerHearts : public LobbyServerSocial {};

// Twelve bytes, the id first. The integer's meaning depends on the request: a channel, a phone
// number, an option or a product.
harness::Bytes IdAndInt(int64_t id, int32_t value) { return harness::Body().i64(id).i32(value); }
harness::Bytes TwoIds(int64_t a, int64_t b) { return harness::Body().i64(a).i64(b); }

}  // namespace

// Each player differs from the suggested ones in one respect, so a wrong entry points to the rule
// that failed.
TEST_F(LobbyServerSocial, SuggestedPlayersAreOthersTheChannelAdmitsOnlineFirstThenRecentAndAlwaysFullSize) {
    Player& me = addPlayer({.money = 500000}, true);
    Player& online = addPlayer({.money = 600000});     // in channel 0: suggested
    Player& inChannel = addPlayer({.money = 700000});  // already in channel 1: in 20003, not here
    Player& poor = addPlayer({.money = 100000});       // channel 1 does not admit it
    Player& recent = addPlayer({.money = 800000});     // logged out three days ago
    Player& stale = addPlayer({.money = 900000});      // logged out eight days ago
    ASSERT_EQ(joinChannel(me, 2), 1);
    ASSERT_EQ(joinChannel(online, 0), 1);
    ASSERT_EQ(joinChannel(inChannel, 2), 1);
    for (Player* gone : {&recent, &stale}) {
        gone->game->close();
        // Both sessions have to be over before the list is built, or these two would count as
        // online and their log-in age would not matter.
        ASSERT_TRUE(waitSessionEnded(gone->id));
    }
    setLastLogin(recent.id, now() - 3 * 86400);
    // Three days is still recent and eight days is not, so the limit lies between them; the test
    // does not fix the exact day.
    setLastLogin(stale.id, now() - 8 * 86400);
    // A log-in of this moment leaves money as the only reason to drop this player.
    setLastLogin(poor.id, now());

    const std::optional<harness::Bytes> answer =
        ask(me, FN_CS_REQ_CHANNEL_USER_LIST, IdAndInt(me.id, 1), FN_SC_ACK_CHANNEL_USER_LIST);
    ASSERT_TRUE(answer);
    // The size is fixed however few players are suggested, so the reader finds the end by an entry
    // whose user id is 0.
    ASSERT_EQ(answer->size(), 6800u);
    const std::vector<ListedPlayer> listed = ReadUserList(*answer, 0, 3);
    // The recent player has 800000 against 600000 here, so being online outranks having more
    // money.
    EXPECT_EQ(listed[0].userId, online.id);
    EXPECT_EQ(listed[0].money, 600000);
    EXPECT_EQ(listed[0].nickname, online.nickname);
    EXPECT_EQ(listed[0].inChannel, 0);
    EXPECT_EQ(listed[1].userId, recent.id);
    EXPECT_EQ(listed[2].userId, 0);  // the list ends here
}

TEST_F(LobbyServerSocial, FavouritesAreAddedOnceListedWithPresenceAndClampedMoneyAndRemoved) {
    Player& me = addPlayer({}, true);
    // 5000000000 does not fit the 32-bit money field of the friend list, which has to show
    // 2147483647 instead of a wrapped value.
    Player& rich = addPlayer({.money = 5000000000});
    Player& away = addPlayer({.money = 400000});
    away.game->close();
    ASSERT_TRUE(waitSessionEnded(away.id));

    for (Player* friendOf : {&rich, &away}) {
        const std::optional<harness::Bytes> added =
            ask(me, FN_CS_REQ_FAVORITE_ADD, TwoIds(me.id, friendOf->id), FN_SC_ACK_FAVORITE_ADD);
        ASSERT_TRUE(added);
        EXPECT_EQ(harness::I32At(*added, 0), 1);
    }
    // Result 2 reports a player who is already a favourite. The list count of 2 further down shows
    // that no second entry was stored.
    EXPECT_EQ(harness::I32At(*ask(me, FN_CS_REQ_FAVORITE_ADD, TwoIds(me.id, rich.id), FN_SC_ACK_FAVORITE_ADD), 0), 2);
    // A target that is no account gets no answer.
    ASSERT_TRUE(me.social->send(FN_CS_REQ_FAVORITE_ADD, TwoIds(me.id, 987654)));
    EXPECT_TRUE(silent(*me.social));

    const std::optional<harness::Bytes> list = ask(me, FN_CS_REQ_FRIEND_LIST, OwnIdBody(me.id), FN_SC_ACK_FRIEND_LIST);
    ASSERT_TRUE(list);
    ASSERT_EQ(harness::I32At(*list, 0), 2);
    // Unlike the fixed-size suggestions, this answer grows with the list: a 32-bit count, then 56
    // bytes for each friend. The second entry thus begins at 4 + 56 = 60.
    ASSERT_EQ(list->size(), 4u + 2 * 56);
    EXPECT_EQ(harness::I64At(*list, 4), rich.id);
    EXPECT_EQ(harness::I32At(*list, 4 + 8), 1);  // logged in
    EXPECT_EQ(harness::I32At(*list, 4 + 12), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(harness::TextAt(*list, 4 + 24, 32), rich.nickname);
    EXPECT_EQ(harness::I64At(*list, 60), away.id);
    EXPECT_EQ(harness::I32At(*list, 60 + 8), 0);
    EXPECT_EQ(harness::I32At(*list, 60 + 12), 400000);

    EXPECT_EQ(harness::I32At(*ask(me, FN_CS_REQ_FAVORITE_DEL, TwoIds(me.id, rich.id), FN_SC_ACK_FAVORITE_DEL), 0), 1);
    EXPECT_EQ(harness::I32At(*ask(me, FN_CS_REQ_FRIEND_LIST, OwnIdBody(me.id), FN_SC_ACK_FRIEND_LIST), 0), 1);
}

TEST_F(LobbyServerSocial, AProfileCarriesIdMoneyNicknameAndTheStoredInvitationOption) {
    Player& me = addPlayer({}, true);
    Player& other = addPlayer({.money = 1234567}, true);
    // The lambda asks the server afresh on each call, so later calls see what the other player
    // stored in between.
    auto profile = [&]() { return ask(me, FN_CS_REQ_VISIT_USER, TwoIds(me.id, other.id), FN_SC_ACK_VISIT_USER); };
    std::optional<harness::Bytes> answer = profile();
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->size(), 240u);
    EXPECT_EQ(harness::I64At(*answer, 0), other.id);
    EXPECT_EQ(harness::I64At(*answer, 8), 1234567);
    EXPECT_EQ(harness::TextAt(*answer, 60, 32), ToEucKrForTest(other.nickname));
    // The option is 1 before the player has ever set it.
    EXPECT_EQ(harness::I32At(*answer, 228), 1);

    // The option is set on its owner's connection and read through someone else's, so it has to be
    // stored with the account and not with the asking session.
    ASSERT_TRUE(other.social->send(FN_CS_REQ_ALLOW_INVITE, IdAndInt(other.id, 0)));
    EXPECT_TRUE(silent(*other.social));  // no answer
    EXPECT_EQ(harness::I32At(*profile(), 228), 0);
    ASSERT_TRUE(other.social->send(FN_CS_REQ_ALLOW_INVITE, IdAndInt(other.id, 7)));  // refused
    // This follows the refused value on the same connection, so a bad option must not cost the
    // player the connection.
    ASSERT_TRUE(other.social->send(FN_CS_REQ_ALLOW_INVITE, IdAndInt(other.id, 1)));
    EXPECT_TRUE(silent(*other.social));
    EXPECT_EQ(harness::I32At(*profile(), 228), 1);
}

TEST_F(LobbyServerSocial, AnSmsInvitationCountsOncePerPhoneAndMonth) {
    Player& me = addPlayer({.hearts = 3}, true);
    setHearts(me.id, 3, now() + 600);
    // The three numbers are the result, the invitations counted this month and the hearts
    // afterwards. A missing answer gives zeros, which no expectation matches.
    auto smsInvite = [&](int32_t phone) {
        const std::optional<harness::Bytes> answer =
            ask(me, FN_CS_REQ_SMS_INVITE, IdAndInt(me.id, phone), FN_SC_ACK_SMS_INVITE);
        EXPECT_TRUE(answer);
        return answer ? std::array<int32_t, 3>{harness::I32At(*answer, 0), harness::I32At(*answer, 4),
                                               harness::I32At(*answer, 8)}
                      : std::array<int32_t, 3>{};
    };
    EXPECT_EQ(smsInvite(1012345678), (std::array<int32_t, 3>{1, 1, 4}));
    // The same phone again gives result 2, and the count 1 and the 4 hearts stay as they were.
    // Another phone then raises them to 2 and 5.
    EXPECT_EQ(smsInvite(1012345678), (std::array<int32_t, 3>{2, 1, 4}));
    EXPECT_EQ(smsInvite(1087654321), (std::array<int32_t, 3>{1, 2, 5}));
    // No month has more than 31 days, so 32 days reach a later month from any starting date.
    advance(32 * 86400);  // another month
    // Only the result is compared, because hearts also grow with time over those 32 days.
    EXPECT_EQ(smsInvite(1012345678)[0], 1);
}

TEST_F(LobbyServerSocial, TheEmptyAnswersHaveTheirSizes) {
    Player& me = addPlayer({}, true);
    const std::optional<harness::Bytes> gifts = ask(me, FN_CS_REQ_GIFT_LIST, OwnIdBody(me.id), FN_SC_ACK_GIFT_LIST);
    ASSERT_TRUE(gifts);
    EXPECT_EQ(gifts->size(), 11204u);
    EXPECT_EQ(harness::I32At(*gifts, 0), 0);
    const std::optional<harness::Bytes> review =
        ask(me, FN_CS_REQ_REVIEW_DONE, OwnIdBody(me.id), FN_SC_ACK_REVIEW_DONE);
    ASSERT_TRUE(review);
    EXPECT_EQ(harness::I32At(*review, 0), 1);
    // These two requests go over the game connection, and the whole body is a single 32-bit zero.
    for (auto [request, answer] : {std::pair{FN_CG_REQ_EMOTICON_LIST, FN_GC_ACK_EMOTICON_LIST},
                                   std::pair{FN_CG_REQ_ROULETTE_TICKET_COUNT, FN_GC_ACK_ROULETTE_TICKET_COUNT}}) {
        const std::optional<harness::WireFrame> frame = me.game->request(request, OwnIdBody(me.id), answer);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->body, harness::Bytes(4, 0));
    }
}

TEST_F(LobbyServerHearts, AHeartIsGrantedOnlyWhenDueByTheServersClock) {
    Player& me = addPlayer({}, true);
    // The count starts two below 30, which leaves room for two grants before the full case is
    // reached.
    setHearts(me.id, 28, now() + 100);
    auto generate = [&] {
        const std::optional<harness::Bytes> answer =
            ask(me, FN_CS_REQ_GEN_HEART, OwnIdBody(me.id), FN_SC_ACK_GEN_HEART);
        EXPECT_TRUE(answer);
        return answer ? std::pair{harness::I32At(*answer, 0), harness::I32At(*answer, 4)} : std::pair{-1, -1};
    };
    EXPECT_EQ(generate(), (std::pair{0, 28}));  // 100 s early
    advance(89);
    EXPECT_EQ(generate(), (std::pair{0, 28}));  // 11 s early
    advance(1);
    // 90 of the 100 seconds have passed, so the heart is 10 seconds early and granted; at 89
    // seconds it was 11 early and refused.
    EXPECT_EQ(generate(), (std::pair{1, 29}));  // within 10 s
    EXPECT_EQ(generate(), (std::pair{0, 29}));  // asking again at once gives nothing
    // The next period runs from the time the heart was due, not from the early grant. Asking 10
    // seconds early each time therefore gains nothing.
    EXPECT_EQ(hearts(me.id).nextAt, now() + 10 + 900);
    advance(910);
    EXPECT_EQ(generate(), (std::pair{1, 30}));
    // A full player gets result 1 with the count unchanged, so result 0 means only that it is too
    // early.
    EXPECT_EQ(generate(), (std::pair{1, 30}));  // full
}

TEST_F(LobbyServerHearts, HeartsAreBoughtOnlyWithTheGoldAndBeyondThirty) {
    // With 15 gold the first purchase leaves exactly the price of the cheaper product, so both
    // refusal for lack of gold and spending down to zero can be reached.
    Player& me = addPlayer({.gold = 15, .hearts = 25}, true);
    auto buy = [&](int32_t product) {
        const std::optional<harness::Bytes> answer =
            ask(me, FN_CS_REQ_BUY_ITEM, IdAndInt(me.id, product), FN_SC_ACK_BUY_ITEM);
        EXPECT_TRUE(answer);
        return answer ? harness::I32At(*answer, 0) : -1;
    };
    EXPECT_EQ(buy(5102), 1);  // 11 hearts for 10 gold
    EXPECT_EQ(gold(me.id), 5);
    EXPECT_EQ(hearts(me.id).hearts, 36);
    // The purchase lifts 25 to 36, past the limit of regeneration, so the running period is
    // cancelled.
    EXPECT_EQ(hearts(me.id).nextAt, 0);
    EXPECT_EQ(buy(5102), 3);  // 5 gold left
    EXPECT_EQ(buy(9999), 2);  // no such product
    EXPECT_EQ(buy(5101), 1);  // 5 hearts for 5 gold
    EXPECT_EQ(buy(5101), 3);
    EXPECT_EQ(gold(me.id), 0);
    // 25 + 11 + 5 = 41: the refused purchases added no hearts, just as they took no gold.
    EXPECT_EQ(hearts(me.id).hearts, 41);
}

}  // namespace servertest
