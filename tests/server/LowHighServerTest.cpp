// The development server's high-low service over the wire: each request's acceptance and
// refusal (a refusal changes nothing in the database), one payout per staked game of the form
// bet x 2^wins, the retry price from the server's own table, and the settlement of games left
// open.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

#include "net/MessageCatalogue.h"
#include "server/LowHighDealer.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/server/LowHighFixture.h"

namespace servertest {
namespace {

// The number in each name counts units of ten thousand: k100 is 100 x 10,000 = 1,000,000.
constexpr int64_t k100 = 1000000;
constexpr int64_t k500 = 5000000;
constexpr int64_t k1000 = 10000000;

// Deals and stakes `bet`; the game is open afterwards.
void OpenGame(LowHighPlayer& player, int64_t bet) {
    // A failed ASSERT only leaves this helper, not the calling test, which then goes on without an
    // open game.
    ASSERT_EQ(player.deal().size(), 48u);
    ASSERT_EQ(player.start(bet).result, 1);
}

bool IsPermutation(std::vector<int32_t> cards) {
    std::sort(cards.begin(), cards.end());
    std::vector<int32_t> expected(48);
    std::iota(expected.begin(), expected.end(), 0);
    // Comparing with 0..47 in order catches a wrong length, a repeated card and a card out of
    // range at once.
    return cards == expected;
}

TEST_F(LowHighServerTest, ADealIsAPermutationKeptByTheServerAndMovesNoMoney) {
    // The money would cover any number of free deals but also a stake of 1,000,000, so a deal that
    // wrongly took one would show in the balance.
    LowHighPlayer& player = newPlayer(3 * k100, 10);
    const AccountSnapshot before = snapshot(player.userId());
    const std::vector<int32_t> first = player.deal();
    const std::vector<int32_t> second = player.deal();
    EXPECT_TRUE(IsPermutation(first));
    EXPECT_TRUE(IsPermutation(second));
    // The dealer's seed is fixed, so this comparison gives the same outcome on each run.
    EXPECT_NE(first, second);
    const AccountSnapshot after = snapshot(player.userId());
    EXPECT_EQ(after.balance.money, before.balance.money);
    // The opening money is not a ledger row, so an account that has only been dealt to has none.
    EXPECT_EQ(after.ledgerRows, 0u);
    ASSERT_TRUE(after.state);
    // The second deal replaces the first: the stored list must match it card by card, in order,
    // because later retries draw from that order.
    EXPECT_TRUE(std::equal(second.begin(), second.end(), after.state->cards.begin()));
    EXPECT_FALSE(after.state->staked);
}

TEST_F(LowHighServerTest, AStartIsAcceptedOnlyWithABetTheMoneyCoversOnAnUnstakedList) {
    // 6,000,000 covers the two smaller bets but not 10,000,000, so one balance serves both the
    // refusals and the accepted start at the end.
    LowHighPlayer& player = newPlayer(6 * k100, 10);
    // The case without a list has to stay first: the later ones deal, and a refused start leaves
    // that list in place.
    struct Case {
        const char* what;
        bool dealFirst;
        int64_t bet;
    } refused[] = {
        {"no list dealt", false, k100},
        {"a bet that is not one of the three", true, 2 * k100},
        {"a zero bet", true, 0},
        {"a negative bet", true, -k100},
        {"more than the money", true, k1000},
    };
    for (const Case& c : refused) {
        if (c.dealFirst) { ASSERT_EQ(player.deal().size(), 48u); }
        // Taken after the deal, which itself changes the stored state, so the comparison covers
        // the refused start alone.
        const AccountSnapshot before = snapshot(player.userId());
        const LowHighAnswer answer = player.start(c.bet);
        EXPECT_EQ(answer.result, 0) << c.what;
        EXPECT_EQ(answer.value, 6 * k100) << c.what;
        EXPECT_EQ(snapshot(player.userId()), before) << c.what;
    }
    // The list dealt last is still unstaked: 5,000,000 of 6,000,000 is taken.
    const LowHighAnswer taken = player.start(k500);
    EXPECT_EQ(taken.result, 1);
    EXPECT_EQ(taken.value, k100);
    const std::vector<devserver::LedgerRow> rows = ledger(player.userId());
    // A single row also shows that none of the five refusals left one behind.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].reason, "lowhigh.stake");
    EXPECT_EQ(rows[0].delta.money, -k500);
    // The same list cannot be staked twice; the second start ends the first game as given up.
    EXPECT_EQ(player.start(k100).result, 0);
    const std::vector<devserver::LowHighGame> games = snapshot(player.userId()).games;
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].outcome, "left-open");
    // The 1,000,000 left would have covered the second bet, so it was the staked list that refused
    // it. The first stake is not given back either: 6,000,000 - 5,000,000 stays 1,000,000.
    EXPECT_EQ(snapshot(player.userId()).balance.money, k100);
}

TEST_F(LowHighServerTest, ACollectPaysBetTimesTwoToTheWinsOnceAndAGiveUpPaysNothing) {
    LowHighPlayer& player = newPlayer(100 * k1000, 10);
    // The cases run from one win to the full eight, for example 5,000,000 after three wins pays
    // 5,000,000 x 8 = 40,000,000. The give-ups report no wins and six wins, and both pay nothing.
    struct Case {
        int64_t bet;
        int32_t wins;
        int32_t kind;
        int64_t paid;
    } cases[] = {
        {k100, 1, 1, 2 * k100},     {k100, 7, 1, 128 * k100}, {k500, 3, 1, 8 * k500},
        {k1000, 8, 1, 256 * k1000}, {k1000, 0, 2, 0},         {k500, 6, 2, 0},
    };
    for (const Case& c : cases) {
        OpenGame(player, c.bet);
        // Read after the stake was taken, so the expected balance is this plus the payout. After
        // eight wins at 10,000,000 the payout alone is 2,560,000,000, more than a signed 32-bit
        // value can hold.
        const int64_t staked = snapshot(player.userId()).balance.money;
        const LowHighAnswer answer = player.finish(c.bet, c.wins, c.kind, c.kind == 1 ? c.paid : 0);
        EXPECT_EQ(answer.result, 1) << c.bet << " " << c.wins;
        EXPECT_EQ(answer.value, staked + c.paid) << c.bet << " " << c.wins;
        // The same report again moves nothing.
        const AccountSnapshot settled = snapshot(player.userId());
        // The repeat is identical to the accepted report, so only the game being settled already
        // can refuse it. The answer still carries the current money.
        const LowHighAnswer again = player.finish(c.bet, c.wins, c.kind, c.kind == 1 ? c.paid : 0);
        EXPECT_EQ(again.result, 0);
        EXPECT_EQ(again.value, staked + c.paid);
        EXPECT_EQ(snapshot(player.userId()), settled);
    }
}

TEST_F(LowHighServerTest, AClaimThatBreaksTheRecordIsNeverPaid) {
    LowHighPlayer& player = newPlayer(100 * k1000, 100);
    // Each claim is right apart from the one thing it tests, so no other check can hide a missing
    // one. The other bet claims 10,000,000 x 4, correct for the bet it reports; nine wins claims
    // exactly bet x 2^9; minus one win claims 2,500,000, half the bet. Kind 3 asks for the right
    // 20,000,000.
    struct Case {
        const char* what;
        int32_t bet;  // as reported; the game's bet is 5,000,000
        int32_t wins;
        int32_t kind;
        int64_t amount;
    } cases[] = {
        {"another bet", 10000000, 2, 1, 4 * k1000},
        {"an amount not bet x 2^wins", 5000000, 2, 1, 5 * k500},
        {"an amount of another number of wins", 5000000, 2, 1, 8 * k500},
        {"nine wins", 5000000, 9, 1, 512 * k500},
        {"negative wins", 5000000, -1, 1, k500 / 2},
        {"a kind that is neither", 5000000, 2, 3, 4 * k500},
        {"a give-up claiming money", 5000000, 2, 2, 4 * k500},
    };
    for (const Case& c : cases) {
        // A refused claim ends its game, so each case needs a new one.
        OpenGame(player, k500);
        // The stake is already gone here; a refused claim neither pays nor returns it.
        const int64_t staked = snapshot(player.userId()).balance.money;
        const LowHighAnswer answer = player.finish(c.bet, c.wins, c.kind, c.amount);
        EXPECT_EQ(answer.result, 0) << c.what;
        EXPECT_EQ(answer.value, staked) << c.what;
        EXPECT_EQ(snapshot(player.userId()).balance.money, staked) << c.what;
        EXPECT_EQ(snapshot(player.userId()).games.back().outcome, "claim-refused") << c.what;
    }
    // Without an open game nothing is paid either.
    const AccountSnapshot before = snapshot(player.userId());
    // Five million after one win pays ten million, so the claim is well formed and only the lack
    // of an open game refuses it. The whole snapshot must match, which means no game record is
    // added either.
    EXPECT_EQ(player.finish(k500, 1, 1, 2 * k500).result, 0);
    EXPECT_EQ(snapshot(player.userId()), before);
}

TEST_F(LowHighServerTest, ARetryCostsTheServersPriceForTheBetAndDealsTheNextCard) {
    LowHighPlayer& player = newPlayer(100 * k1000, 100);
    // The price table: wins 0..4 for each bet.
    const int32_t prices[3][5] = {{1, 1, 1, 3, 3}, {3, 3, 3, 5, 5}, {3, 5, 5, 10, 10}};
    // The price follows the pot, bet x 2^wins. At 10,000,000 three wins make 80,000,000 and cost
    // 10 gold, while two wins make 40,000,000 and cost 5.
    for (int b = 0; b < 3; ++b)
        for (int wins = 0; wins <= 4; ++wins)
            EXPECT_EQ(LowHighRetryGold(kLowHighBets[b], wins), prices[b][wins]) << b << " " << wins;
    // The function also prices wins above four, where a retry is not for sale, and gives 0 for a
    // bet that is not one of the three.
    EXPECT_EQ(LowHighRetryGold(k100, 5), 3);
    EXPECT_EQ(LowHighRetryGold(k1000, 7), 20);
    EXPECT_EQ(LowHighRetryGold(2 * k100, 0), 0);

    OpenGame(player, k1000);
    int32_t gold = 100;
    // The first eight cards are laid out at the deal, so the first retry draws index 8 and leaves
    // nextIndex at 9.
    int32_t next = 8;
    // The prices never fall, because wins do not go down within a game: 3 fits no wins, 5 fits one
    // or two, and 10 fits three or four.
    for (int32_t price : {3, 3, 5, 10, 10}) {
        const LowHighAnswer answer = player.retry(price);
        gold -= price;
        EXPECT_EQ(answer.result, 1) << price;
        EXPECT_EQ(answer.value, gold);
        EXPECT_EQ(snapshot(player.userId()).state->nextIndex, ++next);
    }
    // A retry bought at ten gold means at least three wins: reporting one win is refused.
    EXPECT_EQ(player.finish(k1000, 1, 1, 2 * k1000).result, 0);
    const devserver::LowHighGame game = snapshot(player.userId()).games.back();
    EXPECT_EQ(game.retries, 5);
    // 3 + 3 + 5 + 10 + 10 = 31 gold, the sum of the retries bought above.
    EXPECT_EQ(game.retryGold, 31);
    EXPECT_EQ(game.outcome, "claim-refused");
    const std::vector<devserver::LedgerRow> rows = ledger(player.userId());
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const auto& r) { return r.reason == "lowhigh.retry"; }), 5);
}

TEST_F(LowHighServerTest, ARefusedRetryMovesNoGoldAndEndsTheGameAsLost) {
    // Four gold is enough for the 3-gold retry one case buys first, but not for the 5 gold of the
    // last case, which is a genuine price for a 10,000,000 bet after one win.
    LowHighPlayer& player = newPlayer(100 * k1000, 4);
    // At a bet of 1,000,000 a price of 3 means three or four wins and a price of 1 at most two.
    // Buying at 3 and then asking for 1 would need wins to go down, so it is refused.
    struct Case {
        const char* what;
        int64_t bet;
        std::vector<int32_t> before;  // retries bought first
        int32_t price;
    } cases[] = {
        {"a price not in the table", k100, {}, 2},
        {"the price of another bet", k100, {}, 5},
        {"a zero price", k100, {}, 0},
        {"the price of more than four wins", k1000, {}, 20},
        {"fewer wins than an earlier retry implied", k100, {3}, 1},
        {"more gold than the account has", k1000, {}, 5},
    };
    for (const Case& c : cases) {
        OpenGame(player, c.bet);
        for (int32_t price : c.before) { ASSERT_EQ(player.retry(price).result, 1) << c.what; }
        // Taken after the retries bought first, so their cost is not counted against the refused
        // one.
        const AccountSnapshot before = snapshot(player.userId());
        const LowHighAnswer answer = player.retry(c.price);
        EXPECT_EQ(answer.result, 0) << c.what;
        EXPECT_EQ(answer.value, before.balance.gold) << c.what;
        const AccountSnapshot after = snapshot(player.userId());
        EXPECT_EQ(after.balance.money, before.balance.money) << c.what;
        EXPECT_EQ(after.balance.gold, before.balance.gold) << c.what;
        EXPECT_EQ(after.games.back().outcome, "retry-refused") << c.what;
        // No 10038 follows a refused retry; one that comes anyway is not paid.
        EXPECT_EQ(player.finish(c.bet, 1, 1, 2 * c.bet).result, 0);
        EXPECT_EQ(snapshot(player.userId()).balance.money, before.balance.money) << c.what;
        player.wire().request(FN_CG_REQ_USER_DATA, OwnIdBody(player.userId()), FN_GC_ACK_USER_DATA);
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            // Tops the gold up to 4 again so that the cases do not depend on each other: after the
            // case that bought a retry for 3, one gold is left and 3 are added.
            return devserver::MoneyLedger::Apply(db, {player.userId(), 0, 4 - after.balance.gold, 0, "test.refill", ""},
                                                 0) == devserver::MoneyLedger::Result::Applied;
        });
    }
    // Without an open game a retry is refused and nothing changes.
    const AccountSnapshot before = snapshot(player.userId());
    // The price is valid for the smallest bet, so it is the missing game that refuses it.
    EXPECT_EQ(player.retry(1).result, 0);
    EXPECT_EQ(snapshot(player.userId()), before);
}

TEST_F(LowHighServerTest, FortyRetriesUseUpTheListAndAFortyFirstIsRefused) {
    LowHighPlayer& player = newPlayer(10 * k100, 100);
    OpenGame(player, k100);
    // 48 cards less the eight laid out leave 40 for retries. Each costs 1 gold, the price at the
    // smallest bet with up to two wins.
    for (int i = 0; i < 40; ++i) { ASSERT_EQ(player.retry(1).result, 1) << i; }
    EXPECT_EQ(snapshot(player.userId()).state->nextIndex, 48);
    const LowHighAnswer refused = player.retry(1);
    EXPECT_EQ(refused.result, 0);
    // 100 - 40 = 60 gold are left, so the refusal comes from the empty list and not from a lack of
    // gold.
    EXPECT_EQ(refused.value, 60);
    EXPECT_EQ(snapshot(player.userId()).games.back().outcome, "retry-refused");
}

TEST_F(LowHighServerTest, RequestsOfAnotherAccountOrWithShortBodiesAreNotAnswered) {
    LowHighPlayer& player = newPlayer(10 * k100, 10);
    // Any id other than the logged-in one will do; the connection may only act for its own
    // account.
    const int64_t other = player.userId() + 1000;
    // A staked game is open throughout, so a request that was handled by mistake would end it,
    // charge it or pay it, and the snapshot would differ.
    OpenGame(player, k100);
    const AccountSnapshot before = snapshot(player.userId());
    // The short bodies stop before the last field is complete. A result needs 8 + 4 + 4 + 4 + 8 =
    // 28 bytes, and 27 is the account id, three 4-byte fields and 7 zero bytes. The requests for
    // another account have full length and plausible values, so only the id can stop them.
    struct Case {
        const char* what;
        int32_t id;
        harness::Bytes body;
    } cases[] = {
        {"10037 for another account", FN_CG_REQ_LOWHIGH_CARDS, harness::Body().i64(other)},
        {"10040 for another account", FN_CG_REQ_LOWHIGH_START, harness::Body().i64(other).i32(1000000)},
        {"10039 for another account", FN_CG_REQ_LOWHIGH_RETRY, harness::Body().i64(other).i32(1)},
        {"10038 for another account", FN_CG_REQ_LOWHIGH_RESULT,
         harness::Body().i64(other).i32(1000000).i32(1).i32(1).i64(2000000)},
        {"10037 of 7 bytes", FN_CG_REQ_LOWHIGH_CARDS, harness::Bytes(7, 0)},
        {"10040 of 11 bytes", FN_CG_REQ_LOWHIGH_START, harness::Body().i64(player.userId()).zeros(3)},
        {"10039 of 8 bytes", FN_CG_REQ_LOWHIGH_RETRY, harness::Body().i64(player.userId())},
        {"10038 of 27 bytes", FN_CG_REQ_LOWHIGH_RESULT,
         harness::Body().i64(player.userId()).i32(1000000).i32(1).i32(1).zeros(7)},
    };
    for (const Case& c : cases) {
        // No answer at all is expected, not a result of 0, so each case waits out the full time
        // limit.
        EXPECT_FALSE(player.answersRaw(c.id, c.body)) << c.what;
        EXPECT_EQ(snapshot(player.userId()), before) << c.what;
    }
    // Before a log-in nothing is served at all.
    WireClient stranger(gamePort());
    ASSERT_TRUE(stranger.send(FN_CG_REQ_LOWHIGH_CARDS, harness::Body().i64(player.userId())));
    EXPECT_FALSE(stranger.receive(300ms));
    // The stranger named a real account with an open game; a deal for it would have settled that
    // game and replaced the list.
    EXPECT_EQ(snapshot(player.userId()), before);
}

TEST_F(LowHighServerTest, TheSameResultFromTwoConnectionsOfOneAccountIsPaidOnce) {
    LowHighPlayer& first = newPlayer(10 * k100, 10);
    OpenGame(first, k100);
    // The first connection reports and goes away at once; the second logs in and reports the same.
    ASSERT_TRUE(first.wire().send(FN_CG_REQ_LOWHIGH_RESULT,
                                  harness::Body().i64(first.userId()).i32(1000000).i32(3).i32(1).i64(8 * k100)));
    // Closes the first connection and waits for its session to end before logging in, so the two
    // reports come one after the other.
    LowHighPlayer& second = reconnect(first);
    const LowHighAnswer again = second.finish(k100, 3, 1, 8 * k100);
    EXPECT_EQ(again.result, 0);
    // 10,000,000 - 1,000,000 + 8 x 1,000,000 = 17,000,000. The first report has to count although
    // its sender left without reading the answer; had the close settled the game as given up, the
    // money would be 9,000,000.
    EXPECT_EQ(again.value, 17 * k100);
    EXPECT_EQ(snapshot(first.userId()).balance.money, 17 * k100);

    // Many reports of one game at once (as from several server threads) pay once.
    OpenGame(second, k100);
    // Called directly, without the wire, since one connection could not deliver eight reports at
    // the same moment.
    devserver::LowHighService service = reader();
    std::atomic<int> paid{0};
    std::vector<std::thread> threads;
    // The claim and the service are shared by all the threads through references, so both must
    // outlive the joins below.
    const _tagReqLowHighResult claim{first.userId(), 1000000, 2, 1, 4 * k100};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Exactly one thread may find the game open; each later one must see it settled and
            // get a result other than 1.
            if (service.finish(first.userId(), claim).m_nResult == 1) ++paid;
        });
    // The counter and the balance are read only after every thread has finished.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(paid.load(), 1);
    // 17,000,000 - 1,000,000 + 4,000,000 = 20,000,000; a second payout would make it 24,000,000.
    EXPECT_EQ(snapshot(first.userId()).balance.money, 20 * k100);
}

TEST_F(LowHighServerTest, AGameLeftOpenIsSettledAsGivenUp) {
    LowHighPlayer& player = newPlayer(50 * k100, 10);
    // Looks the account up by id in the database, so it keeps working after the player's
    // connection is closed and after the server restarts.
    const auto lastOutcome = [&] { return snapshot(player.userId()).games.back(); };

    OpenGame(player, k100);  // a new deal ends it
    ASSERT_EQ(player.deal().size(), 48u);
    EXPECT_EQ(lastOutcome().outcome, "left-open");

    // Stakes the list that the deal above handed out, so no further deal is needed.
    ASSERT_EQ(player.start(k100).result, 1);  // a new start ends it (and is refused: the list is staked)
    EXPECT_EQ(player.start(k100).result, 0);
    EXPECT_EQ(lastOutcome().outcome, "left-open");

    OpenGame(player, k100);  // a new log-in on the same connection ends it
    // The stake was placed before this log-in, and the connection never closed: logging in again
    // is enough to end the game.
    EXPECT_EQ(login(player.wire(), "lowhigh1@moonpine.local", "pw").result, 1);
    EXPECT_EQ(lastOutcome().outcome, "left-open");

    OpenGame(player, k100);  // the end of the connection ends it
    LowHighPlayer& back = reconnect(player);
    EXPECT_EQ(lastOutcome().outcome, "left-open");
    // Four games were staked at 1,000,000 each and none came back: 50,000,000 - 4,000,000 =
    // 46,000,000. The refused second start took nothing.
    EXPECT_EQ(snapshot(back.userId()).balance.money, 46 * k100);
    // The claim would be right for two wins, but the game ended with the old connection and cannot
    // be collected from the new one.
    EXPECT_EQ(back.finish(k100, 2, 1, 4 * k100).result, 0);

    // A game open when the server stopped is settled when it starts again.
    devserver::LowHighService service = reader();
    // This game is dealt and staked through the service itself and not by a request from the
    // connected player; it has to stay open until the restart.
    ASSERT_TRUE(service.deal(back.userId()));
    ASSERT_EQ(service.start(back.userId(), 999999, 1000000).m_nResult, 1);
    restart();
    EXPECT_EQ(lastOutcome().outcome, "left-open");
    // The stake of the game cut off by the restart is lost as well: 46,000,000 - 1,000,000.
    EXPECT_EQ(snapshot(back.userId()).balance.money, 45 * k100);
    // The loop runs over a member of a temporary snapshot; binding to it keeps the whole snapshot
    // alive until the loop ends.
    for (const devserver::LowHighGame& game : snapshot(back.userId()).games) EXPECT_EQ(game.payout, 0);
}

TEST_F(LowHighServerTest, DealsFilesAreCheckedLineByLine) {
    std::string line;
    // Builds the list downwards with mixed separators, "47,46 45,44" and so on to "1,0 ", so
    // commas and spaces are both tried. It ends in a space, which the cut-off lengths below count
    // on.
    for (int i = 47; i >= 0; --i) line += std::to_string(i) + (i % 2 ? "," : " ");
    std::string error;
    const auto deals = devserver::ParseLowHighDeals(line + "\n\n" + line + "\n", error);
    ASSERT_TRUE(deals) << error;
    // The blank line between the two lists is skipped and does not count as a deal.
    ASSERT_EQ(deals->size(), 2u);
    EXPECT_EQ((*deals)[0][0], 47);
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"a repeated id", line + "\n" + line.substr(0, line.size() - 3) + " 1 1\n", "line 2:"},
        {"47 ids", line.substr(0, line.size() - 2) + "\n", "line 1:"},
        {"an id of 48", "\n" + line + "48\n", "line 2:"},
        {"a word", line + "x\n", "line 1:"},
        {"nothing", "\n \n", "no deal"},
    };
    for (const Case& c : cases) {
        // Cleared so that a message left by the case before cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(devserver::ParseLowHighDeals(c.text, error)) << c.what;
        // Only a part of the message is compared, so the rest of its wording can change freely.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    // Scripted deals are used in turn and then again from the first.
    std::vector<devserver::LowHighDeal> two(2);
    std::iota(two[0].begin(), two[0].end(), 0);
    // Filling from the back gives 47 down to 0, which differs from the first list in every place,
    // so the two deals cannot be confused.
    std::iota(two[1].rbegin(), two[1].rend(), 0);
    devserver::ScriptedDealer dealer(two);
    EXPECT_EQ(dealer.deal(), two[0]);
    EXPECT_EQ(dealer.deal(), two[1]);
    EXPECT_EQ(dealer.deal(), two[0]);
    // A seed gives the same shuffles again.
    devserver::ShuffleDealer a(7), b(7);
    EXPECT_EQ(a.deal(), b.deal());
}

}  // namespace
}  // namespace servertest
