// The development server's economy over the wire: every refusal changes nothing, every grant
// goes through the ledger, and the server's day and week decide the daily and weekly limits.
#include <algorithm>
#include <thread>
#include <tuple>

#include "net/MessageCatalogue.h"
#include "rules/Economy.h"
#include "server/EconomyStore.h"
#include "tests/economy/EconomyServerFixture.h"

namespace servertest {

namespace {

class EconomyServerTest : public EconomyTest {};

// These bodies have no field names, so the width of each value is part of the layout: an amount of
// money takes 64 bits, a kind of wheel or list 32.
harness::Bytes Own(int64_t id) { return OwnIdBody(id); }
harness::Bytes OwnAnd64(int64_t id, int64_t value) { return harness::Body().i64(id).i64(value); }
harness::Bytes OwnAnd32(int64_t id, int32_t value) { return harness::Body().i64(id).i32(value); }

}  // namespace

TEST_F(EconomyServerTest, BankRefusalsChangeNothing) {
    // Money 10 000 000, balance 1 000 000: the limit is 3 300 000, so 2 300 000 more may go in.
    Player& player = addPlayer({10000000, 2, 30}, true);
    setBalance(player.id, 1000000);
    std::optional<harness::Bytes> state =
        social(player, FN_CS_REQ_BANK_BALANCE, Own(player.id), FN_SC_ACK_BANK_BALANCE);
    ASSERT_TRUE(state);
    // Two int64: the balance, then the room left under the limit.
    ASSERT_EQ(state->size(), 16u);
    EXPECT_EQ(harness::I64At(*state, 0), 1000000);
    EXPECT_EQ(harness::I64At(*state, 8), 2300000);

    const struct {
        int32_t msgId;
        int64_t amount;
        // Gold held when the request is made. The two oversized deposits get 9, so that they are
        // refused for their amount and not for the fee.
        int64_t gold;
        // 2 refuses the amount itself, 3 means that the gold does not cover the fee.
        int32_t result;
        const char* why;
    } cases[] = {
        {FN_CS_REQ_BANK_DEPOSIT, 0, 2, 2, "nothing"},
        {FN_CS_REQ_BANK_DEPOSIT, -1000, 2, 2, "negative"},
        {FN_CS_REQ_BANK_DEPOSIT, 1500, 2, 2, "not whole thousands"},
        {FN_CS_REQ_BANK_DEPOSIT, 2301000, 9, 2, "above the limit"},
        {FN_CS_REQ_BANK_DEPOSIT, 20000000, 9, 2, "more than the money"},
        {FN_CS_REQ_BANK_DEPOSIT, 2300000, 2, 3, "fee 3 gold, 2 held"},
        {FN_CS_REQ_BANK_WITHDRAW, 0, 2, 2, "nothing"},
        {FN_CS_REQ_BANK_WITHDRAW, 1000001, 2, 2, "above the balance"},
        {FN_CS_REQ_BANK_WITHDRAW, 1000, 0, 3, "no gold for the fee"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Set before the snapshot, so that the preparation does not count as a change.
        setGold(player.id, c.gold);
        const Holdings before = holdings(player.id);
        const int32_t answerId = c.msgId == FN_CS_REQ_BANK_DEPOSIT ? FN_SC_ACK_BANK_DEPOSIT : FN_SC_ACK_BANK_WITHDRAW;
        std::optional<harness::Bytes> answer = social(player, c.msgId, OwnAnd64(player.id, c.amount), answerId);
        ASSERT_TRUE(answer);
        EXPECT_EQ(harness::I32At(*answer, 0), c.result);
        // The comparison includes the number of ledger rows, so a refusal must not leave a trace
        // there either.
        EXPECT_EQ(holdings(player.id), before);
    }

    // At the limit exactly the deposit goes in, with the fee of its share of the money.
    setGold(player.id, 3);
    // 2 300 000 is 23 % of the 10 000 000 in hand, so the fee is 3 and uses up the gold. The money
    // falls to 7 700 000 and the balance rises to 3 300 000.
    std::optional<harness::Bytes> done =
        social(player, FN_CS_REQ_BANK_DEPOSIT, OwnAnd64(player.id, 2300000), FN_SC_ACK_BANK_DEPOSIT);
    ASSERT_TRUE(done);
    EXPECT_EQ(harness::I32At(*done, 0), 1);
    Holdings after = holdings(player.id);
    EXPECT_EQ(after.money, 7700000);
    EXPECT_EQ(after.balance, 3300000);
    EXPECT_EQ(after.gold, 0);
    // Money and fee are booked in one ledger row, not in two.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM money_ledger WHERE user_id = ?1 AND reason = 'bank-in' "
                     "AND delta_money = -2300000 AND delta_gold = -3",
                     player.id),
              1);
    // A withdrawal costs 1 gold whatever its size, here for the whole balance: 7 700 000 + 3 300
    // 000 = 11 000 000.
    setGold(player.id, 1);
    done = social(player, FN_CS_REQ_BANK_WITHDRAW, OwnAnd64(player.id, 3300000), FN_SC_ACK_BANK_WITHDRAW);
    ASSERT_TRUE(done);
    EXPECT_EQ(harness::I32At(*done, 0), 1);
    after = holdings(player.id);
    EXPECT_EQ(after.money, 11000000);
    EXPECT_EQ(after.balance, 0);
    EXPECT_EQ(after.gold, 0);
}

TEST_F(EconomyServerTest, ConcurrentBankTrafficKeepsMoneyBalanceAndFeesExact) {
    // Two players bank at once on four connections; each keeps money + balance and pays in gold
    // exactly the fees of what was done.
    Player& first = addPlayer({50000000, 1000, 30}, true);
    Player& second = addPlayer({50000000, 1000, 30}, true);
    // Runs on its own thread with its own player and adds up the fees it expects. The total is
    // written only after the last round, so a lost connection or a wrong answer on the way leaves
    // the caller's -1 in place.
    auto run = [this](Player* player, int rounds, int64_t* feesPaid) {
        int64_t fees = 0;
        for (int i = 0; i < rounds; ++i) {
            // The deposit fee depends on the money in hand at that moment, so it is read before
            // the request. No other thread touches this player, so the value still holds when the
            // server handles the deposit.
            const int64_t money = scalar("SELECT money FROM account WHERE user_id = ?1", player->id);
            // Varies from 1 000 000 to 1 006 000 in whole thousands, since other amounts are
            // refused.
            const int64_t amount = 1000000 + 1000 * (i % 7);
            const int32_t fee = BankDepositFee(amount, money);
            if (!player->social->send(FN_CS_REQ_BANK_DEPOSIT, OwnAnd64(player->id, amount))) return;
            std::optional<harness::WireFrame> in = player->social->receive(10s);
            if (!in || in->id != FN_SC_ACK_BANK_DEPOSIT) return;
            // A refused deposit takes no gold, so its fee is counted only after result 1.
            if (harness::I32At(in->body, 0) == 1) fees += fee;
            if (!player->social->send(FN_CS_REQ_BANK_WITHDRAW, OwnAnd64(player->id, 500000))) return;
            std::optional<harness::WireFrame> out = player->social->receive(10s);
            if (!out || out->id != FN_SC_ACK_BANK_WITHDRAW) return;
            if (harness::I32At(out->body, 0) == 1) fees += 1;
        }
        *feesPaid = fees;
    };
    // -1 marks a run that did not finish; the check for more than 0 below then fails.
    int64_t firstFees = -1;
    int64_t secondFees = -1;
    std::thread a(run, &first, 25, &firstFees);
    std::thread b(run, &second, 25, &secondFees);
    // Both threads write into local variables of this test, so they must have ended before the
    // totals are read.
    a.join();
    b.join();
    for (auto [player, fees] : {std::pair{&first, firstFees}, std::pair{&second, secondFees}}) {
        ASSERT_GT(fees, 0);
        const Holdings h = holdings(player->id);
        // Banking moves money between hand and bank and pays in gold, so this sum has to stay at
        // its starting value however the two threads interleave.
        EXPECT_EQ(h.money + h.balance, 50000000);
        EXPECT_EQ(h.gold, 1000 - fees);
        // A round deposits at least 1 000 000 and takes out 500 000, so something must be left. It
        // also keeps the ledger check from passing on zeros.
        EXPECT_GT(h.balance, 0);
        // The ledger holds every move: its money sum is what left the hand.
        EXPECT_EQ(scalar("SELECT SUM(delta_money) FROM money_ledger WHERE user_id = ?1", player->id), -h.balance);
    }
}

TEST_F(EconomyServerTest, FreeChargeCountsTheServerDayAndTheBank) {
    Player& player = addPlayer({99999, 10, 30}, true);
    // Returns the result, the number of charges today and the money granted. A missing answer
    // becomes three zeros, which match none of the expected tuples.
    auto charge = [&] {
        std::optional<harness::Bytes> answer =
            social(player, FN_CS_REQ_FREE_CHARGE, Own(player.id), FN_SC_ACK_FREE_CHARGE);
        EXPECT_TRUE(answer);
        EXPECT_EQ(answer ? answer->size() : 0, 16u);
        return answer ? std::tuple{harness::I32At(*answer, 0), harness::I32At(*answer, 4), harness::I64At(*answer, 8)}
                      : std::tuple{0, 0, int64_t{0}};
    };
    // 99 999 is the most a player may own and still be charged.
    EXPECT_EQ(charge(), std::tuple(1, 1, int64_t{100000}));
    EXPECT_EQ(holdings(player.id).money, 199999);
    // 100 000 in hand is too much; so is 99 999 with a balance in the bank.
    setMoney(player.id, 100000);
    Holdings before = holdings(player.id);
    // -2 refuses for owning too much. The answer still carries today's count, which has not moved,
    // and grants 0.
    EXPECT_EQ(charge(), std::tuple(-2, 1, int64_t{0}));
    EXPECT_EQ(holdings(player.id), before);
    // 90 000 in hand and 10 000 in the bank make 100 000 together, refused like the same sum in
    // hand.
    setMoney(player.id, 90000);
    setBalance(player.id, 10000);
    EXPECT_EQ(charge(), std::tuple(-2, 1, int64_t{0}));
    setBalance(player.id, 0);
    setMoney(player.id, 0);
    EXPECT_EQ(charge(), std::tuple(1, 2, int64_t{100000}));
    // The money just granted would block the next charge with -2, so the hand is emptied before
    // another try.
    setMoney(player.id, 0);
    EXPECT_EQ(charge(), std::tuple(1, 3, int64_t{100000}));
    setMoney(player.id, 0);
    before = holdings(player.id);
    // The player owns nothing now, so the refusal comes from the three charges already used today;
    // -1 tells this apart from -2.
    EXPECT_EQ(charge(), std::tuple(-1, 3, int64_t{0}));
    EXPECT_EQ(holdings(player.id), before);
    // 20023 carries today's count; one second before the server's midnight it is still today.
    auto userDataCount = [&] {
        std::optional<harness::Bytes> data = game(player, FN_CG_REQ_USER_DATA, Own(player.id), FN_GC_ACK_USER_DATA);
        // The count of free charges is the int32 at byte 48 of the user data. -1 stands for no
        // answer and cannot be taken for a count.
        return data ? harness::I32At(*data, 48) : -1;
    };
    EXPECT_EQ(userDataCount(), 3);
    // Stops one second short of midnight, so that the single second added later is what crosses
    // the border.
    advance(nextServerMidnight() - now() - 1);
    EXPECT_EQ(charge(), std::tuple(-1, 3, int64_t{0}));
    advance(1);
    EXPECT_EQ(userDataCount(), 0);
    // The count of a new day starts at 1 again, and the charge is granted although three were used
    // the day before.
    EXPECT_EQ(charge(), std::tuple(1, 1, int64_t{100000}));
    // Three charges on the first day and one on the second; the refused ones left no row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM money_ledger WHERE user_id = ?1 AND reason = 'charge'", player.id), 4);
}

TEST_F(EconomyServerTest, AttendanceStampsOncePerServerDayAndSendsPresents) {
    Player& player = addPlayer({}, true);
    // Checks the shape common to all answers, 8 bytes of header and ten rows of 20, and returns
    // the body. After a missing answer the result is empty, which the caller tests before reading
    // from it.
    auto attend = [&] {
        std::optional<harness::Bytes> answer =
            social(player, FN_CS_REQ_CHECK_ATTEND, Own(player.id), FN_SC_ACK_CHECK_ATTEND);
        EXPECT_TRUE(answer);
        if (!answer) return harness::Bytes{};
        EXPECT_EQ(answer->size(), 8u + 10 * 20);
        EXPECT_EQ(harness::I32At(*answer, 4), 10);
        return *answer;
    };
    harness::Bytes first = attend();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(harness::I32At(first, 0), 0);
    // Slot 0's reward (10 만냥) is a present of 100 thousands.
    EXPECT_EQ(harness::I32At(first, 8 + 4), kPrizeMoney);
    // A row holds a leading int32, two kinds and two amounts, so the first amount is 12 bytes into
    // it. The wire counts in 10 000s and the gift in thousands: 10 * 10 000 = 100 * 1000.
    EXPECT_EQ(harness::I32At(first, 8 + 12), 10);
    EXPECT_EQ(scalar("SELECT amount FROM gift WHERE owner_id = ?1 AND item_id = 8004 AND kind = 1", player.id), 100);
    const Holdings afterFirst = holdings(player.id);
    // The second request of the day gets the marker in place of a number of stamps, and the
    // comparison after it shows that no second present was sent.
    EXPECT_EQ(harness::I32At(attend(), 0), kAttendanceShown);
    EXPECT_EQ(holdings(player.id), afterFirst);
    // Past the server's midnight one stamp more; a gap of days does not reset the board.
    advance(nextServerMidnight() - now());
    // The answer gives the stamps before today's, which is why the first day reported 0 and this
    // one reports 1.
    EXPECT_EQ(harness::I32At(attend(), 0), 1);
    advance(5 * 24 * 3600);
    EXPECT_EQ(harness::I32At(attend(), 0), 2);
    // One present for each of the three days recorded; the repeated request added none.
    EXPECT_EQ(holdings(player.id).gifts, 3);
}

TEST_F(EconomyServerTest, RouletteSpinsAreChargedAndCreditedAsTheSectorTheServerRecorded) {
    Player& player = addPlayer({1000000, 5, 10}, true);
    // Returns the 20 bytes of the answer. Zeros replace a missing one so that reading fields stays
    // within bounds; the test has already failed by then.
    auto spin = [&](int32_t wireKind) {
        std::optional<harness::Bytes> answer =
            game(player, FN_CG_REQ_ROULETTE, OwnAnd32(player.id, wireKind), FN_GC_ACK_ROULETTE);
        EXPECT_TRUE(answer);
        EXPECT_EQ(answer ? answer->size() : 0, 20u);
        return answer.value_or(harness::Bytes(20, 0));
    };
    // No ticket, an unknown kind, and the gold wheel while it is switched off: refused.
    setGold(player.id, 100);
    Holdings before = holdings(player.id);
    // Kind 1 has no ticket, 3 and 0 are no wheels, and 2 is the gold wheel. The 100 gold set above
    // would pay for a gold spin, so that refusal is due to the switch.
    for (int32_t kind : {1, 3, 0, 2}) {
        SCOPED_TRACE(kind);
        const harness::Bytes refused = spin(kind);
        EXPECT_EQ(refused, harness::Bytes(20, 0));
    }
    EXPECT_EQ(holdings(player.id), before);

    // A ticket buys one spin; the answer is the recorded sector's row and its prize is credited.
    setTickets(player.id, 1);
    before = holdings(player.id);
    const harness::Bytes won = spin(1);
    ASSERT_EQ(harness::I32At(won, 0), 1);
    // scalar() reads the first row, so the descending order picks the latest spin.
    const int64_t sector = scalar("SELECT sector FROM roulette_spin WHERE user_id = ?1 ORDER BY id DESC", player.id);
    ASSERT_GE(sector, 0);
    ASSERT_LT(sector, 8);
    // The table holds the eight sectors of the ticket wheel first and those of the gold wheel
    // after them.
    const RoulettePrize& row = g_tRoulettePrizes[sector];
    EXPECT_EQ(harness::I32At(won, 4), row.kind);
    EXPECT_EQ(harness::I64At(won, 12), row.amount);
    // The answer names a kind and an amount but the sector has to be found from them, so within a
    // wheel the pair must lead back to the sector that was recorded.
    EXPECT_EQ(RouletteSectorOf(kRouletteNormal, row.kind, row.amount), sector);
    const Holdings after = holdings(player.id);
    EXPECT_EQ(after.tickets, 0);
    // Each difference is checked whichever prize was drawn, so money, gold or hearts credited
    // beside the real prize would be noticed.
    EXPECT_EQ(after.money - before.money, row.kind == kPrizeMoney ? row.amount : 0);
    EXPECT_EQ(after.gold - before.gold, row.kind == kPrizeGold ? row.amount : 0);
    // Hearts won are added to the 10 the player has, while a refill sets them to 30 and so cannot
    // be checked as a difference.
    const int64_t hearts = row.kind == kPrizeHearts        ? before.hearts + row.amount
                           : row.kind == kPrizeHeartRefill ? 30
                                                           : before.hearts;
    EXPECT_EQ(after.hearts, hearts);
    std::optional<harness::Bytes> count =
        game(player, FN_CG_REQ_ROULETTE_TICKET_COUNT, Own(player.id), FN_GC_ACK_ROULETTE_TICKET_COUNT);
    ASSERT_TRUE(count);
    EXPECT_EQ(harness::I32At(*count, 0), 0);

    // With the switch on the gold wheel costs 6 gold: 5 is refused, 6 spins.
    server().accounts().setSwitch("RouletteTime", "Y");
    setGold(player.id, 5);
    // The snapshot is renewed because the ticket spin may have changed any of the holdings.
    before = holdings(player.id);
    EXPECT_EQ(spin(2), harness::Bytes(20, 0));
    EXPECT_EQ(holdings(player.id), before);
    setGold(player.id, 6);
    const harness::Bytes gold = spin(2);
    ASSERT_EQ(harness::I32At(gold, 0), 1);
    const int64_t goldSector =
        scalar("SELECT sector FROM roulette_spin WHERE user_id = ?1 ORDER BY id DESC", player.id);
    // The recorded sector starts at 0 for either wheel, so the gold wheel's row lies 8 further on.
    const RoulettePrize& goldRow = g_tRoulettePrizes[8 + goldSector];
    EXPECT_EQ(harness::I32At(gold, 4), goldRow.kind);
    EXPECT_EQ(harness::I64At(gold, 12), goldRow.amount);
    // The 6 gold are all spent, so what remains is the prize, or nothing when another kind was
    // won.
    EXPECT_EQ(holdings(player.id).gold, goldRow.kind == kPrizeGold ? goldRow.amount : 0);
}

TEST_F(EconomyServerTest, EveryPrizeKindIsCreditedWhenItsSectorIsTheOnlyOne) {
    // The sector drawn decides the prize: each one is credited as its row says.
    for (int sector : {0, 1, 2, 4, 6, 7}) {
        SCOPED_TRACE(sector);
        // A new player for each sector leaves one spin row per id, and 3 hearts leave space to see
        // a refill to 30.
        Player& player = addPlayer({1000000, 0, 3});
        setTickets(player.id, 1);
        const Holdings before = holdings(player.id);
        int64_t recorded = -1;
        // Calls the spin directly with the sector given, past the wire, so that the outcome does
        // not depend on chance.
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            std::mt19937_64 random(7);
            const devserver::SpinResult spin =
                devserver::Spin(db, player.id, kRouletteNormal, sector, false, now(), random);
            // -1 is no sector, so a refused spin fails the comparison below.
            recorded = spin.outcome == devserver::Outcome::Done ? spin.sector : -1;
            return spin.outcome == devserver::Outcome::Done;
        });
        ASSERT_EQ(recorded, sector);
        const Holdings after = holdings(player.id);
        const RoulettePrize& row = g_tRoulettePrizes[sector];
        EXPECT_EQ(after.tickets, 0);
        switch (row.kind) {
            case kPrizeMoney: EXPECT_EQ(after.money - before.money, row.amount); break;
            case kPrizeGold: EXPECT_EQ(after.gold - before.gold, row.amount); break;
            case kPrizeHearts: EXPECT_EQ(after.hearts - before.hearts, row.amount); break;
            case kPrizeHeartRefill: EXPECT_EQ(after.hearts, 30); break;
            // This prize does not go into the account at once: the spin stays recorded with its
            // delivered mark at 0.
            case kPrizeDelivered:
                EXPECT_EQ(scalar("SELECT delivered FROM roulette_spin WHERE user_id = ?1", player.id), 0);
                break;
            // A row changed to a kind without a check here fails the test and is not passed over.
            default: ADD_FAILURE() << "kind " << row.kind;
        }
    }
}

TEST_F(EconomyServerTest, TheEmoticonPrizeGivesAnUnownedSetOrExtendsTheFirstToExpire) {
    Player& player = addPlayer();
    // Makes one gold spin that lands on sector 3. The gold is set anew each time, because the spin
    // before has used up its 6.
    auto spinEmoticon = [&] {
        setTickets(player.id, 0);
        server().accounts().setSwitch("RouletteTime", "Y");
        setGold(player.id, 6);
        return server().accounts().transact([&](devserver::SqliteDatabase& db) {
            std::mt19937_64 random(3);
            return devserver::Spin(db, player.id, kRouletteGold, 3, true, now(), random).outcome ==
                   devserver::Outcome::Done;
        });
    };
    // Five wins must give five different sets, since a set not yet owned comes before any
    // extension.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(spinEmoticon());
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT set_id) FROM emoticon WHERE user_id = ?1", player.id), 5);
    // Moving all other sets 100 seconds later makes 3004 the first to expire, so it is known which
    // one the next prize must extend.
    exec("UPDATE emoticon SET expires_at = expires_at + 100 WHERE user_id = ?1 AND set_id <> 3004", player.id);
    const int64_t first = scalar("SELECT expires_at FROM emoticon WHERE user_id = ?1 AND set_id = 3004", player.id);
    ASSERT_TRUE(spinEmoticon());
    // The seven days are added to the old expiry and not to the present time, so the days still
    // left are kept.
    EXPECT_EQ(scalar("SELECT expires_at FROM emoticon WHERE user_id = ?1 AND set_id = 3004", player.id),
              first + 7 * 24 * 3600);
}

TEST_F(EconomyServerTest, ATicketClaimNeedsTheServersOwnCountOfGames) {
    Player& player = addPlayer();
    // Each claim is followed by 10041, answered in order: the claim was handled before it.
    auto claimThenCount = [&] {
        player.game->send(FN_CG_REQ_ROULETTE_TICKET, Own(player.id));
        std::optional<harness::Bytes> count =
            game(player, FN_CG_REQ_ROULETTE_TICKET_COUNT, Own(player.id), FN_GC_ACK_ROULETTE_TICKET_COUNT);
        return count ? harness::I32At(*count, 0) : -1;
    };
    EXPECT_EQ(claimThenCount(), 0);  // no games at all
    setGamesInARow(player.id, 4);
    // One game short of the five needed for the first two tickets of a day.
    EXPECT_EQ(claimThenCount(), 0);
    setGamesInARow(player.id, 5);
    EXPECT_EQ(claimThenCount(), 1);
    EXPECT_EQ(claimThenCount(), 0 + 1);  // the count started again
    setGamesInARow(player.id, 5);
    // The second ticket of the day still costs five games in a row.
    EXPECT_EQ(claimThenCount(), 2);
    // Two tickets today: the third needs 10 games.
    setGamesInARow(player.id, 9);
    // Nine games would have been enough for the earlier tickets, so the refusal shows the higher
    // threshold.
    EXPECT_EQ(claimThenCount(), 2);
    setGamesInARow(player.id, 10);
    EXPECT_EQ(claimThenCount(), 3);
    // Three tickets granted, three booked: the refused claims left nothing in the ledger.
    EXPECT_EQ(scalar("SELECT SUM(delta_tickets) FROM money_ledger WHERE user_id = ?1", player.id), 3);
    // A new server day starts again at 5.
    advance(nextServerMidnight() - now());
    setGamesInARow(player.id, 5);
    // The tickets are kept over midnight and reach 4; what starts again is the number of games
    // needed.
    EXPECT_EQ(claimThenCount(), 4);
}

TEST_F(EconomyServerTest, TheLuckyDipSpendsFivePointsForAPrizeOfTheTable) {
    Player& player = addPlayer({1000000, 0, 30}, true);
    // One point short of the price.
    setPoints(player.id, 4);
    const Holdings before = holdings(player.id);
    std::optional<harness::Bytes> refused =
        social(player, FN_CS_REQ_OPEN_LUCKYDIP, Own(player.id), FN_SC_ACK_OPEN_LUCKYDIP);
    ASSERT_TRUE(refused);
    // A refusal is three int32 of zero: result, kind and amount.
    EXPECT_EQ(*refused, harness::Bytes(12, 0));
    EXPECT_EQ(holdings(player.id), before);
    // The prize is drawn at random, so several rounds are played and every check depends on the
    // kind that came out.
    for (int round = 0; round < 4; ++round) {
        setPoints(player.id, 5);
        const Holdings start = holdings(player.id);
        std::optional<harness::Bytes> answer =
            social(player, FN_CS_REQ_OPEN_LUCKYDIP, Own(player.id), FN_SC_ACK_OPEN_LUCKYDIP);
        ASSERT_TRUE(answer);
        ASSERT_EQ(harness::I32At(*answer, 0), 1);
        const int32_t kind = harness::I32At(*answer, 4);
        const int32_t amount = harness::I32At(*answer, 8);
        ASSERT_GE(kind, kPrizeHearts);
        ASSERT_LE(kind, kPrizeMoney);
        // The kinds from hearts to money are consecutive, so the distance from hearts selects the
        // row. The two range checks before it keep the index inside the table.
        const int32_t* values = g_nLuckyDipDecoys[kind - kPrizeHearts];
        // std::find returns the end of the row when the amount is not one of its values.
        EXPECT_NE(std::find(values, values + kLuckyDipValues, amount), values + kLuckyDipValues);
        const Holdings end = holdings(player.id);
        EXPECT_EQ(end.points, 0);
        EXPECT_EQ(end.hearts - start.hearts, kind == kPrizeHearts ? amount : 0);
        EXPECT_EQ(end.gold - start.gold, kind == kPrizeGold ? amount : 0);
        // Money is sent in units of 10 000, so 30 would mean 300 000. Widening before the
        // multiplication keeps the product from overflowing 32 bits.
        EXPECT_EQ(end.money - start.money, kind == kPrizeMoney ? int64_t{amount} * 10000 : 0);
    }
}

TEST_F(EconomyServerTest, RankingsOrderByValueThenIdWithTheOwnPlace) {
    Player& a = addPlayer({5000000}, true);
    Player& b = addPlayer({3000000});
    Player& c = addPlayer({3000000});
    setBalance(b.id, 2000000);  // b: 5 000 000 in all, ties with a, a has the lower id
    // Requests one money list for a player: kind 1 is the total, kind 2 the current week.
    auto money = [&](Player& player, int32_t kind) {
        return social(player, FN_CS_REQ_RANK_MONEY, OwnAnd32(player.id, kind), FN_SC_ACK_RANK_MONEY);
    };
    std::optional<harness::Bytes> total = money(a, 1);
    ASSERT_TRUE(total);
    // 16 bytes of header and 100 rows of 60. The size is fixed; rows without a player have id 0.
    ASSERT_EQ(total->size(), 6016u);
    EXPECT_EQ(harness::I32At(*total, 0), 1);
    // The demo account (1 000 000) is ranked too, below these three.
    std::vector<int64_t> order;
    // The first id of 0 ends the list, and the limit of 100 keeps the reading inside the body when
    // all rows are taken.
    for (size_t i = 0; i < 100 && harness::I64At(*total, 16 + i * 60) != 0; ++i)
        order.push_back(harness::I64At(*total, 16 + i * 60));
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<int64_t>(order.begin(), order.begin() + 3), (std::vector<int64_t>{a.id, b.id, c.id}));
    EXPECT_EQ(harness::I64At(*total, 16 + 60 + 8), 5000000);   // b's total
    EXPECT_EQ(harness::I64At(*total, 16 + 60 + 16), 3000000);  // b's money in hand for the icon
    // The nickname starts 24 bytes into a row, after the id and two amounts, in a field of 32
    // bytes encoded as EUC-KR.
    EXPECT_EQ(harness::TextAt(*total, 16 + 24, 32), ToEucKrForTest(a.nickname));
    // The header carries the asking player's own place after the list kind, and then the own
    // value.
    EXPECT_EQ(harness::I32At(*total, 4), 1);
    EXPECT_EQ(harness::I64At(*total, 8), 5000000);

    // Weekly: game rows of this week only; the week starts Thursday 00:00 server time.
    const int64_t weekStart = devserver::ServerWeekStart(now(), 9 * 3600);
    // A struct, not a structured binding: clang 14 cannot capture a binding in the lambda below.
    struct Win {
        decltype(&c) player;
        int delta;
        int64_t at;
    };
    // b's 900 were won one second before the week began. If they counted, b would have 1200 and
    // lead; without them c's 700 come before b's 300. c's win falls on the very first second and
    // belongs to the week.
    for (const Win& win : {Win{&c, 700, weekStart}, Win{&b, 900, weekStart - 1}, Win{&b, 300, weekStart + 10}}) {
        // The wins are written straight into the ledger, since its rows and not the money in hand
        // make up the weekly list.
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            devserver::SqliteStatement insert(
                db,
                "INSERT INTO money_ledger(user_id, delta_money, delta_gold, delta_hearts, money_after, gold_after, "
                "hearts_after, reason, ref, at) VALUES (?1, ?2, 0, 0, 0, 0, 0, 'game.win', '', ?3)");
            return insert.bind(1, win.player->id).bind(2, int64_t{win.delta}).bind(3, win.at).run();
        });
    }
    std::optional<harness::Bytes> weekly = money(a, 2);
    ASSERT_TRUE(weekly);
    EXPECT_EQ(harness::I32At(*weekly, 0), 2);
    EXPECT_EQ(harness::I64At(*weekly, 16), c.id);
    EXPECT_EQ(harness::I64At(*weekly, 16 + 8), 700);
    EXPECT_EQ(harness::I64At(*weekly, 16 + 60), b.id);
    EXPECT_EQ(harness::I64At(*weekly, 16 + 60 + 8), 300);
    // An id of 0 in the third row: the list ends after the two players who won something.
    EXPECT_EQ(harness::I64At(*weekly, 16 + 120), 0);
    EXPECT_EQ(harness::I32At(*weekly, 4), 0);  // a played no game this week
    // Past the Wednesday close the week is empty again.
    advance(weekStart + 7 * 24 * 3600 - now());
    weekly = money(a, 2);
    ASSERT_TRUE(weekly);
    // The old wins are still in the ledger but now lie before the start of the week.
    EXPECT_EQ(harness::I64At(*weekly, 16), 0);

    // Likes: received ones, total and this week; 5 612 bytes.
    exec("INSERT INTO likes(liker_id, target_id, amount, at) VALUES (?1, ?2, 1, 0)", a.id, c.id);
    std::optional<harness::Bytes> likes = social(a, FN_CS_REQ_RANK_GOOD, OwnAnd32(a.id, 1), FN_SC_ACK_RANK_GOOD);
    ASSERT_TRUE(likes);
    // 12 bytes of header and 100 rows of 56, both smaller than in the money list.
    ASSERT_EQ(likes->size(), 5612u);
    EXPECT_EQ(harness::I64At(*likes, 12), c.id);
    EXPECT_EQ(harness::I32At(*likes, 12 + 8), 1);
    // a gave the like and received none, so the own place is 0, meaning not ranked.
    EXPECT_EQ(harness::I32At(*likes, 4), 0);
    likes = social(a, FN_CS_REQ_RANK_GOOD, OwnAnd32(a.id, 2), FN_SC_ACK_RANK_GOOD);
    ASSERT_TRUE(likes);
    EXPECT_EQ(harness::I64At(*likes, 12), 0);  // that like was long ago

    // Any other list kind has no answer: the next request's answer comes first.
    a.social->send(FN_CS_REQ_RANK_MONEY, OwnAnd32(a.id, 3));
    EXPECT_TRUE(money(a, 1));
}

TEST_F(EconomyServerTest, AnotherPlayersIdIsRefusedOnBothPorts) {
    Player& owner = addPlayer({10000000, 10, 30}, true);
    Player& other = addPlayer({10000000, 10, 30});
    setTickets(other.id, 3);
    setPoints(other.id, 5);
    // This account could pay for a deposit, a spin and a lucky dip. Its holdings staying the same
    // therefore shows that the requests were refused for the id and not for lack of means.
    const Holdings before = holdings(other.id);
    ASSERT_TRUE(social(owner, FN_CS_REQ_BANK_BALANCE, Own(owner.id), FN_SC_ACK_BANK_BALANCE));
    // The bodies are well formed and name the other player, while the connection belongs to the
    // owner. Their answers are not awaited.
    for (const auto& [id, body] :
         std::vector<std::pair<int32_t, harness::Bytes>>{{FN_CS_REQ_BANK_DEPOSIT, OwnAnd64(other.id, 1000000)},
                                                         {FN_CS_REQ_FREE_CHARGE, Own(other.id)},
                                                         {FN_CS_REQ_OPEN_LUCKYDIP, Own(other.id)},
                                                         {FN_CS_REQ_CHECK_ATTEND, Own(other.id)}})
        owner.social->send(id, body);
    for (const auto& [id, body] : std::vector<std::pair<int32_t, harness::Bytes>>{
             {FN_CG_REQ_ROULETTE, OwnAnd32(other.id, 1)}, {FN_CG_REQ_ROULETTE_TICKET, Own(other.id)}})
        owner.game->send(id, body);
    // Answered in order: the own requests' answers are the next frames on both connections.
    EXPECT_TRUE(social(owner, FN_CS_REQ_BANK_BALANCE, Own(owner.id), FN_SC_ACK_BANK_BALANCE));
    EXPECT_TRUE(game(owner, FN_CG_REQ_ROULETTE_TICKET_COUNT, Own(owner.id), FN_GC_ACK_ROULETTE_TICKET_COUNT));
    // The gifts are part of the holdings, so a present from the attendance request would show up
    // here too.
    EXPECT_EQ(holdings(other.id), before);
}

}  // namespace servertest
