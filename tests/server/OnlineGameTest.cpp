// Whole online games by two scripted protocol clients against the development server:
// every record a seat received is replayed through the referee with the game's deck
// seed, each client's own copy of the table takes every record without a contradiction,
// and the money moved is what the settlement function says.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "net/MessageCatalogue.h"
#include "rules/GameReferee.h"
#include "rules/PlayOut.h"
#include "server/Connection.h"
#include "server/SqliteStatement.h"
#include "tests/server/GameFixture.h"

namespace servertest {

namespace {

template <class Record>
Record as(const harness::Bytes& body) {
    Record record{};
    readRecord(body.data(), body.size(), record);
    return record;
}

// Replays the records seat 0 received through a referee of its own, dealing each game
// from the seed the server stored for it; every record must be the one the referee
// builds (the other seat's bonus draw seen as 54).
class RefereeReplay {
public:
    RefereeReplay(int64_t seat0, int64_t seat1, std::vector<int64_t> seeds) : m_seeds(std::move(seeds)) {
        m_state.seatUserId[0] = seat0;
        m_state.seatUserId[1] = seat1;
    }

    std::vector<std::string> check(const std::vector<ReceivedRecord>& records) {
        for (const ReceivedRecord& r : records) {
            ++m_index;
            switch (r.id) {
                case FN_GC_BROADCAST_START_GAME: deal(as<_tagShuffleCard>(r.body)); break;
                case FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE: {
                    const auto pick = as<_tagSelectFirstTurn>(r.body);
                    if (pick.kind == 2) lead(pick.firstUserId);
                    break;
                }
                case FN_GC_BROADCAST_USER_PRESIDENT_CHOICE: {
                    const auto got = as<_tagRetSelectChongtong>(r.body);
                    const int seat = m_state.seatOf(got.userId);
                    expectSame(m_referee.presidentRecord(seat, got.kind == 13 ? 1 : 2), got, "20011");
                    break;
                }
                case FN_GC_BROADCAST_USER_CARD_SELECT: play(as<_tagRetPlayCard>(r.body)); break;
                case FN_GC_BROADCAST_USER_SAME_CARD_CHOICE: choice(as<_tagRetPlayCard>(r.body)); break;
                case FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE: playOutShake(m_state, as<_tagRetShakeCard>(r.body)); break;
                case FN_GC_BROADCAST_9_SSANG_PI_CHOICE: nine(as<_tagRetSelectNine>(r.body)); break;
                case FN_GC_BROADCAST_USER_GO_STOP_CHOICE: goStop(as<_tagRetGoSTOP>(r.body)); break;
                case FN_GC_BROADCAST_USER_SELECT_PUSH: {
                    const auto push = as<_tagRetGoSTOP>(r.body);
                    m_nextPush = push.pushMultiplier > 1 ? push.pushMultiplier : 1;
                    break;
                }
                default: break;
            }
        }
        if (m_game != m_seeds.size()) mismatch("the records dealt " + std::to_string(m_game) + " games");
        return m_mismatches;
    }

private:
    template <class Record>
    void expectSame(const Record& expected, const Record& got, const char* what) {
        if (std::memcmp(&expected, &got, sizeof(Record)) != 0) mismatch(what);
    }
    void mismatch(const std::string& what) {
        m_mismatches.push_back("record " + std::to_string(m_index) + ": " + what + " differs from the referee's");
    }

    void deal(const _tagShuffleCard& got) {
        if (m_game >= m_seeds.size()) {
            mismatch("a deal beyond the stored games");
            return;
        }
        m_state.resetForNewGame();
        m_state.m_nPushMulti = static_cast<uint8_t>(m_nextPush);
        m_nextPush = 1;
        m_referee.shuffle(m_seeds[m_game++]);
        m_deal = m_referee.deal(got.startKind);
        expectSame(m_deal, got, "20006");
        if (got.startKind == 1) lead(m_leader);
    }
    void lead(int64_t leader) {
        m_leader = leader;
        std::string error;
        if (!playOutDeal(m_state, m_deal, m_state.seatOf(leader), &error)) mismatch("deal play-out " + error);
        m_state.m_nFirstUserId = m_state.m_nTurnUserId = leader;
    }
    void after(int seat, int32_t playState) {
        switch (playState) {
            case _ePlayStateSelectNine:
            case _ePlayStateWin:
            case _ePlayStateNagari:
            case _ePlayStateWinEnd:
            case _ePlayStateWinThreeBBuck: return;
            default: m_state.m_nLastScore[seat] = SingleModeScoreCalc(m_state.pilesOf(seat));
        }
    }
    void play(const _tagRetPlayCard& got) {
        const int seat = m_state.seatOf(got.userId);
        _tagRetPlayCard expected = m_referee.resolvePlay(got.userId, got.playedCards, true);
        std::string error;
        if (!playOutPlayWithBothHands(m_state, expected, &error)) mismatch("play-out " + error);
        expected.score = scorePoints(m_state.scoreContext(), seat);
        if (seat == 1 && expected.playState == _ePlayStateBonus) expected.nextCards[0] = FACE_DOWN_CARD;
        expectSame(expected, got, "20007");
        if (expected.playState != _ePlayStateBonus && !m_referee.choicePending()) after(seat, expected.playState);
    }
    void choice(const _tagRetPlayCard& got) {
        const int seat = m_state.seatOf(got.userId);
        const _tagRetPlayCard& pending = m_referee.lastPlayCard();
        int n = 0;
        while (n < 10 && pending.takenCards[n] != CARD_NONE) ++n;
        const CardId hand = pending.handChoice[0] != CARD_NONE && n < 10 ? got.takenCards[n] : CARD_NONE;
        const int next = n + (hand != CARD_NONE ? 1 : 0);
        const CardId flip = pending.flipChoice[0] != CARD_NONE && next < 10 ? got.takenCards[next] : CARD_NONE;
        _tagRetPlayCard expected = m_referee.completeSameCardChoice(hand, flip);
        std::string error;
        if (!playOutSameCardChoice(m_state, expected, &error)) mismatch("choice play-out " + error);
        expected.score = scorePoints(m_state.scoreContext(), seat);
        expectSame(expected, got, "20013");
        after(seat, expected.playState);
    }
    void nine(const _tagRetSelectNine& got) {
        const int seat = m_state.seatOf(got.userId);
        _tagRetSelectNine expected = m_referee.nineAnswer(seat, got.choice, false);
        playOutNineChoice(m_state, expected);
        expected.score = scorePoints(m_state.scoreContext(), seat);
        expectSame(expected, got, "20009");
        after(seat, expected.playState);
    }
    void goStop(const _tagRetGoSTOP& got) {
        const int seat = m_state.seatOf(got.userId);
        _tagRetGoSTOP expected = m_referee.goStopRecord(seat, got.choice);
        if (got.choice == _ePlayStateStop && got.score == 7 && got.multiplier == 1)
            expected =
                m_referee.specialWinRecord(seat, got.presidentMark == 7 ? WinKind::President : WinKind::ThreeBbuck);
        expectSame(expected, got, "20010");
        playOutGoStop(m_state, got);
        if (got.choice == _ePlayStateGo) m_state.m_nLastScore[seat] = SingleModeScoreCalc(m_state.pilesOf(seat));
        if (got.choice == _ePlayStateStop) m_leader = got.userId;
    }

    GameCardState m_state;
    CDrand48 m_random;
    CGameReferee m_referee{m_state, m_random};
    std::vector<int64_t> m_seeds;
    size_t m_game = 0;
    size_t m_index = 0;
    _tagShuffleCard m_deal{};
    int64_t m_leader = 0;
    int32_t m_nextPush = 1;
    std::vector<std::string> m_mismatches;
};

class OnlineGameTest : public GameTest {
protected:
    std::vector<int64_t> seeds() {
        std::vector<int64_t> out;
        for (const auto& game : server().gameStore().games()) out.push_back(game.deckSeed);
        return out;
    }
    void expectFaithful() {
        for (int s = 0; s < 2; ++s) {
            for (const std::string& p : seats[s].player->problems()) ADD_FAILURE() << "seat " << s << ": " << p;
        }
        RefereeReplay replay(seats[0].userId, seats[1].userId, seeds());
        for (const std::string& m : replay.check(seats[0].player->received())) ADD_FAILURE() << m;
        // Both seats received the same broadcasts of the game in one order.
        std::vector<int32_t> ids[2];
        for (int s = 0; s < 2; ++s) {
            for (const ReceivedRecord& r : seats[s].player->received()) {
                if (r.id >= FN_GC_BROADCAST_START_GAME && r.id <= FN_GC_BROADCAST_USER_SELECT_PUSH)
                    ids[s].push_back(r.id);
            }
        }
        EXPECT_EQ(ids[0], ids[1]);
    }
};

TEST_F(OnlineGameTest, WholeGamesAreTheRefereesAndMoveTheSettledMoney) {
    seatTwo();
    const int64_t before = server().gameStore().moneyAndFeesTotal();
    seats[1].player->sendReady();
    ASSERT_TRUE(playBoth(4));
    expectFaithful();

    const auto games = server().gameStore().games();
    ASSERT_EQ(games.size(), 4u);
    int64_t fees = 0;
    for (const auto& game : games) {
        EXPECT_NE(game.state, "running");
        fees += game.fee;
    }
    EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), before);
    EXPECT_EQ(money(seats[0].userId) + money(seats[1].userId) + fees, 2'000'000);
    // One heart for each game started.
    EXPECT_EQ(hearts(seats[0].userId), 30 - 4);
    // The first game had the first-turn selection, the following ones did not.
    int kinds[3] = {0, 0, 0};
    for (const ReceivedRecord& r : seats[0].player->received()) {
        if (r.id == FN_GC_BROADCAST_START_GAME) ++kinds[std::clamp(harness::I32At(r.body, 0), 0, 2)];
    }
    EXPECT_EQ(kinds[2], 1);
    EXPECT_EQ(kinds[1], 3);
    // Each seat saw only its own hand.
    const auto& mine = seats[0].player->received();
    const auto& theirs = seats[1].player->received();
    const auto firstDeal = [](const std::vector<ReceivedRecord>& list) {
        for (const ReceivedRecord& r : list) {
            if (r.id == FN_GC_BROADCAST_START_GAME) return as<_tagShuffleCard>(r.body);
        }
        return _tagShuffleCard{};
    };
    const _tagShuffleCard a = firstDeal(mine);
    const _tagShuffleCard b = firstDeal(theirs);
    for (CardId card : a.hand) EXPECT_EQ(std::count(std::begin(b.hand), std::end(b.hand), card), 0) << card;
    EXPECT_EQ(std::memcmp(a.field, b.field, sizeof a.field), 0);
}

TEST_F(OnlineGameTest, APushDoublesTheNextGameAndMovesNothing) {
    seatTwo();
    seats[0].player->policy().pushes = 1;
    seats[1].player->policy().pushes = 1;
    seats[0].player->sendReady();
    ASSERT_TRUE(playBoth(2));
    expectFaithful();
    const auto games = server().gameStore().games();
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].state, "pushed");
    EXPECT_EQ(games[0].amount, 0);
    EXPECT_EQ(games[1].push, 2);  // the pushed game's multiplier counted in the next
    EXPECT_EQ(money(seats[0].userId) + money(seats[1].userId) + games[1].fee, 2'000'000);
}

TEST_F(OnlineGameTest, APresidentIsAskedAndItsWinCountsSevenTimesOne) {
    // A seed whose deal gives seat 1 four of a month (found with the referee itself).
    int64_t seed = 0;
    for (int64_t candidate = 1; candidate < 100000 && seed == 0; ++candidate) {
        GameCardState state;
        state.seatUserId[0] = 1;
        state.seatUserId[1] = 2;
        CDrand48 random;
        CGameReferee referee(state, random);
        referee.shuffle(candidate);
        const _tagShuffleCard deal = referee.deal(2);
        if (deal.presidentUserId[0] == 2 && deal.presidentUserId[1] == 0) seed = candidate;
    }
    ASSERT_NE(seed, 0);
    server().games().setSeedSource([seed] { return seed; });
    seatTwo();
    seats[1].player->policy().takePresident = true;
    seats[0].player->sendReady();
    ASSERT_TRUE(playBoth(1));
    expectFaithful();
    const auto games = server().gameStore().games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].kind, "president");
    EXPECT_EQ(games[0].winner, seats[1].userId);
    EXPECT_EQ(games[0].amount, 7 * 1000);
    EXPECT_EQ(money(seats[1].userId), 1'000'000 + 7000 - 350);
}

// ---------------------------------------------------------------------------
// Requests that do not fit the game

class IllegalPlayTest : public OnlineGameTest {};

TEST_F(IllegalPlayTest, RequestsThatDoNotFitAreRefusedAndChangeNothing) {
    // A deal without a president in either hand or on the field, so that no question is
    // asked and answered while the refused requests are checked.
    int64_t seed = 0;
    for (int64_t candidate = 1; candidate < 100000 && seed == 0; ++candidate) {
        GameCardState state;
        state.seatUserId[0] = 1;
        state.seatUserId[1] = 2;
        CDrand48 random;
        CGameReferee referee(state, random);
        referee.shuffle(candidate);
        const _tagShuffleCard deal = referee.deal(2);
        const bool fieldPresident = std::any_of(std::begin(deal.fieldPresident), std::end(deal.fieldPresident),
                                                [](int32_t card) { return card != CARD_NONE; });
        if (deal.presidentUserId[0] == 0 && deal.presidentUserId[1] == 0 && !fieldPresident) seed = candidate;
    }
    ASSERT_NE(seed, 0);
    server().games().setSeedSource([seed] { return seed; });
    seatTwo();
    for (SeatedPlayer& s : seats) s.player->policy().play = false;
    // An index out of range during the selection is refused; the players' own picks follow.
    seats[0].client->send(FN_CG_REQ_GAME_READY, harness::Body().i64(seats[0].userId));
    ASSERT_TRUE(seats[0].player->step(5s));  // 20006
    ASSERT_TRUE(seats[1].player->step(5s));
    seats[0].client->send(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, harness::Body().i32(3));
    // Both picks (kind 1, kind 2) reach both players.
    for (int i = 0; i < 2; ++i) {
        for (SeatedPlayer& s : seats) ASSERT_TRUE(s.player->step(5s));
    }
    const GameCardState& view = seats[0].player->table();
    const int turn = view.m_nTurnUserId == seats[0].userId ? 0 : 1;
    const GameCardState& turnView = seats[turn].player->table();
    const int64_t waiter = seats[1 - turn].userId;
    // Cards by where they are: in the turn player's hand, on the field, elsewhere.
    CardId inHand = CARD_NONE;
    for (CardId c : turnView.m_nMyHandCard) {
        if (isRegularCard(c)) inHand = c;
    }
    CardId onField = CARD_NONE;
    for (const auto& position : turnView.m_nBadakCard) {
        if (position[0] != CARD_NONE) onField = position[0];
    }
    CardId otherHand = CARD_NONE;
    for (CardId c : seats[1 - turn].player->table().m_nMyHandCard) {
        if (isRegularCard(c)) otherHand = c;
    }
    ASSERT_NE(inHand, CARD_NONE);
    struct Case {
        const char* what;
        int seat;  // 0: the turn player, 1: the other
        int32_t id;
        harness::Bytes body;
    } cases[] = {
        {"a card not in the hand", 0, FN_CG_REQ_USER_CARD_SELECT,
         harness::Body().i32(1).i32(onField).i32(-1).i32(-1).i32(-1)},
        {"the other player's card", 0, FN_CG_REQ_USER_CARD_SELECT,
         harness::Body().i32(1).i32(otherHand).i32(-1).i32(-1).i32(-1)},
        {"out of turn", 1, FN_CG_REQ_USER_CARD_SELECT, harness::Body().i32(1).i32(otherHand).i32(-1).i32(-1).i32(-1)},
        {"a bomb body that does not fit", 0, FN_CG_REQ_USER_CARD_SELECT,
         harness::Body().i32(3).i32(inHand).i32(inHand).i32(onField).i32(-1)},
        {"a two-card body of one card", 0, FN_CG_REQ_USER_CARD_SELECT,
         harness::Body().i32(2).i32(inHand).i32(inHand).i32(-1).i32(-1)},
        {"a dummy with none in the hand", 0, FN_CG_REQ_USER_CARD_SELECT,
         harness::Body().i32(1).i32(DUMMY_CARD).i32(-1).i32(-1).i32(-1)},
        {"a count out of range", 0, FN_CG_REQ_USER_CARD_SELECT,
         harness::Body().i32(7).i32(inHand).i32(-1).i32(-1).i32(-1)},
        {"a shake of cards that are no three of a month", 0, FN_CG_REQ_SHAKE_CHOICE,
         harness::Body().i32(inHand).i32(onField).i32(otherHand)},
        {"a double-pi answer without the question", 0, FN_CG_REQ_9_SSANG_PI_CHOICE, harness::Body().i32(1)},
        {"a go without the question", 0, FN_CG_REQ_USER_GO_STOP_CHOICE, harness::Body().i32(1)},
        {"a stop from the other seat", 1, FN_CG_REQ_USER_GO_STOP_CHOICE, harness::Body().i32(2)},
        {"a president answer without the question", 0, FN_CG_REQ_USER_PRESIDENT_CHOICE, harness::Body().i32(1)},
        {"a same-card pick without the question", 0, FN_CG_REQ_USER_SAME_CARD_CHOICE,
         harness::Body().i32(onField).i32(-1)},
        {"a result choice without a result", 0, FN_CG_REQ_RESULT_CHOICE, harness::Body().i32(2)},
        {"a first-turn pick after the selection", 1, FN_CG_REQ_SUN_SELECT_CARD_CHOICE, harness::Body().i32(1)},
        {"a take-over report without a take-over", 1, FN_CG_REQ_SOLO_RESULT,
         harness::Body().i64(waiter).i64(seats[turn].userId).i32(0).i32(50).i32(1).zeros(52)},
        {"a request in another player's name", 1, FN_CG_REQ_EXPIRE_WAIT, harness::Body().i64(seats[turn].userId)},
    };
    for (const Case& c : cases) {
        const int seat = c.seat == 0 ? turn : 1 - turn;
        seats[seat].client->send(c.id, c.body);
    }
    // Nothing answers any of them, on either connection: each connection's requests are
    // handled in order, so the answer to a 10034 sent after them is the next frame.
    for (SeatedPlayer& s : seats) {
        s.client->send(FN_CG_REQ_CHANNEL_DEAL, harness::Body().i64(s.userId));
        const std::optional<harness::WireFrame> next = s.client->receive(10s);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->id, FN_GC_BROADCAST_CHANNEL_DEAL) << "an answer to a refused request";
    }
    // The game goes on as if they had never been sent.
    for (SeatedPlayer& s : seats) s.player->policy().play = true;
    seats[turn].player->resume();
    ASSERT_TRUE(playBoth(1));
    expectFaithful();
    EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), 3'000'000);
}

// ---------------------------------------------------------------------------
// The server's time-outs

class TurnTimeoutTest : public OnlineGameTest {
protected:
    devserver::GameTimeouts timeouts() const override {
        devserver::GameTimeouts t = OnlineGameTest::timeouts();
        t.play = t.question = t.firstTurn = t.result = 40ms;
        return t;
    }
};

TEST_F(TurnTimeoutTest, APlayerWhoNeverActsIsPlayedForAsItsTableWould) {
    seatTwo();
    for (SeatedPlayer& s : seats) {
        s.player->policy().play = false;
        s.player->policy().answer = false;
    }
    seats[0].player->sendReady();
    // The first-turn picks, every play, every question and the result choice are the
    // server's: the game still ends, with records the referee would build.
    ASSERT_TRUE(playBoth(1, 10s));
    expectFaithful();
    const auto games = server().gameStore().games();
    ASSERT_GE(games.size(), 1u);
    EXPECT_TRUE(games[0].state == "ended" || games[0].state == "pushed") << games[0].state;
    // The time-outs picked a face-down card for each seat and played the lowest card.
    int picks = 0;
    for (const ReceivedRecord& r : seats[0].player->received()) picks += r.id == FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE;
    EXPECT_EQ(picks, 2);
    for (const ReceivedRecord& r : seats[0].player->received()) {
        if (r.id != FN_GC_BROADCAST_USER_CARD_SELECT) continue;
        const auto play = as<_tagRetPlayCard>(r.body);
        EXPECT_NE(play.playedCards[0], CARD_NONE);
        EXPECT_EQ(play.playedCards[1], CARD_NONE);  // one card at a time, never a bomb
        break;
    }
}

// ---------------------------------------------------------------------------
// Settlement

class SettlementTest : public OnlineGameTest {
protected:
    // Both players play, nagaris followed by the next game, until a stop record; its
    // result then waits for the winner. The winner's id (0 when no stop came).
    int64_t playUntilAStop() {
        for (SeatedPlayer& s : seats) {
            s.player->policy().confirmResult = false;
            s.player->keepAsking();  // a nagari is followed by the next game
        }
        seats[0].player->sendReady();
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            for (SeatedPlayer& s : seats) {
                if (!s.player->step(20ms)) continue;
                const ReceivedRecord& r = s.player->received().back();
                if (r.id == FN_GC_BROADCAST_USER_GO_STOP_CHOICE && as<_tagRetGoSTOP>(r.body).choice == _ePlayStateStop)
                    return as<_tagRetGoSTOP>(r.body).userId;
            }
        }
        return 0;
    }
    SeatedPlayer& seatOf(int64_t userId) { return seats[0].userId == userId ? seats[0] : seats[1]; }
};

TEST_F(SettlementTest, AmountsAreCappedAtThePoorerPlayersMoneyAndConserved) {
    seatTwo(1'000'000, 700);
    seats[1].player->sendReady();
    ASSERT_TRUE(playBoth(3));
    expectFaithful();
    int64_t fees = 0;
    for (const auto& game : server().gameStore().games()) {
        EXPECT_LE(game.amount, 1'000'000);
        fees += game.fee;
    }
    EXPECT_GE(money(seats[1].userId), 0);
    EXPECT_EQ(money(seats[0].userId) + money(seats[1].userId) + fees, 1'000'700);
    EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), 2'000'700);
    // Every row moved exactly its own amount: the loser's loss is the winner's gain and fee.
    const auto games = server().gameStore().games();
    ASSERT_FALSE(games.empty());
    // The first game is capped by the poorer player's money at its settlement: 700, or
    // what a first ppuk paid to it made of that (its 20017 tells the new money).
    int64_t poorer = 700;
    for (const ReceivedRecord& r : seats[1].player->received()) {
        if (r.id == FN_GC_BROADCAST_USER_SELECT_PUSH) break;
        if (r.id == FN_GC_BROADCAST_MONEY_CHANGE) poorer = as<_tagMoneyChange>(r.body).money;
    }
    EXPECT_LE(games[0].amount, poorer);
}

TEST_F(SettlementTest, AWinnerWhoLeavesInsteadOfChoosingIsSettled) {
    seatTwo();
    const int64_t winner = playUntilAStop();
    ASSERT_NE(winner, 0) << "no stop";
    SeatedPlayer& w = seatOf(winner);
    w.client->send(FN_CG_REQ_EXIT_ROOM, harness::Body().i64(winner));
    // The settlement comes first (20014 with the money), then the leave.
    std::optional<harness::WireFrame> push;
    while ((push = w.client->receive(30s)) && push->id != FN_GC_BROADCAST_USER_SELECT_PUSH) {}
    ASSERT_TRUE(push);
    EXPECT_EQ(harness::I32At(push->body, 92), 1);
    std::optional<harness::WireFrame> exit = w.client->receive(30s);
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->id, FN_GC_BROADCAST_EXIT_ROOM_USER);
    const auto games = server().gameStore().games();
    ASSERT_FALSE(games.empty());
    EXPECT_EQ(games.back().state, "ended");  // any games before it were nagaris
    EXPECT_GT(games.back().amount, 0);
    EXPECT_EQ(harness::I64At(push->body, 100), money(winner));
    EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), 3'000'000);
}

TEST_F(SettlementTest, MoneySpentElsewhereDuringTheGameCapsTheSettlement) {
    // The table announces a result from the money the start found. Money that another
    // service took meanwhile (a purchase on the social connection) is not lost sight of:
    // the store counts the amounts again from what the players hold.
    seatTwo();
    const int64_t winner = playUntilAStop();
    ASSERT_NE(winner, 0) << "no stop";
    const int64_t loser = winner == seats[0].userId ? seats[1].userId : seats[0].userId;
    setMoney(winner, 300);
    setMoney(loser, 300);
    SeatedPlayer& w = seatOf(winner);
    w.client->send(FN_CG_REQ_RESULT_CHOICE, harness::Body().i32(2));
    std::optional<harness::WireFrame> push;
    while ((push = w.client->receive(30s)) && push->id != FN_GC_BROADCAST_USER_SELECT_PUSH) {}
    ASSERT_TRUE(push);
    const auto games = server().gameStore().games();
    ASSERT_FALSE(games.empty());
    EXPECT_EQ(games.back().state, "ended");
    // Any won game is worth at least the 1 000 stake: the 300 the loser holds is the cap.
    EXPECT_EQ(games.back().amount, 300);
    EXPECT_EQ(games.back().fee, 15);
    EXPECT_EQ(money(loser), 0);
    EXPECT_EQ(money(winner), 300 + 300 - 15);
    EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), 1'000'000 + 600);  // the third account, the two seats, the fee
}

// A first game whose leader, with seat 0 picking first, can ppuk with a card it holds
// alone of its month (found with the referee itself, as the server deals and resolves).
struct FirstPpukDeal {
    int64_t seed = 0;
    int leader = -1;
    CardId card = CARD_NONE;
};

FirstPpukDeal FindFirstPpukDeal() {
    for (int64_t seed = 1; seed < 100000; ++seed) {
        GameCardState state;
        state.seatUserId[0] = 1;
        state.seatUserId[1] = 2;
        CDrand48 random;
        CGameReferee referee(state, random);
        referee.shuffle(seed);
        const _tagShuffleCard deal = referee.deal(2);
        if (deal.presidentUserId[0] != 0 || deal.presidentUserId[1] != 0 || deal.fieldPresident[0] != CARD_NONE)
            continue;
        int32_t values[2] = {0, 0};
        referee.drawFirstTurnValues(values);
        const int leader = values[0] > values[1] ? 0 : 1;
        CardId hand[kHandSize];
        std::copy_n(state.handOf(leader), kHandSize, hand);
        for (CardId card : hand) {
            if (!isRegularCard(card)) continue;
            const auto sameMonth = std::count_if(std::begin(hand), std::end(hand), [card](CardId c) {
                return isRegularCard(c) && cardMonth(c) == cardMonth(card);
            });
            if (sameMonth != 1) continue;
            // The same deal again, then this card as the leader's first play.
            GameCardState trial;
            trial.seatUserId[0] = 1;
            trial.seatUserId[1] = 2;
            CDrand48 trialRandom;
            CGameReferee trialReferee(trial, trialRandom);
            trialReferee.shuffle(seed);
            const _tagShuffleCard again = trialReferee.deal(2);
            int32_t ignored[2];
            trialReferee.drawFirstTurnValues(ignored);
            if (!playOutDeal(trial, again, leader, nullptr)) continue;
            trial.m_nFirstUserId = trial.m_nTurnUserId = trial.seatUserId[leader];
            const int32_t cards[3] = {card, CARD_NONE, CARD_NONE};
            const _tagRetPlayCard play = trialReferee.resolvePlay(trial.seatUserId[leader], cards, true);
            if (play.playState == _ePlayStateNormal && trial.m_nBbuckCount[leader] == 1) return {seed, leader, card};
        }
    }
    return {};
}

class FirstPpukTest : public SettlementTest {
protected:
    // Plays the found deal's game with the payer holding `payerMoney`; the ppuk must move
    // `moved` from the payer to the leader at once.
    void playTheFirstPpuk(int64_t payerMoney, int64_t moved) {
        const FirstPpukDeal found = FindFirstPpukDeal();
        ASSERT_NE(found.seed, 0);
        const int payer = 1 - found.leader;
        server().games().setSeedSource([seed = found.seed] { return seed; });
        ASSERT_NO_FATAL_FAILURE(seatTwo(payer == 0 ? payerMoney : 1'000'000, payer == 1 ? payerMoney : 1'000'000));
        const int64_t total = server().gameStore().moneyAndFeesTotal();
        seats[1].player->policy().pickAfterOther = true;  // seat 0 picks first, as the search did
        seats[found.leader].player->policy().nextCard = found.card;
        seats[0].player->sendReady();
        ASSERT_TRUE(playBoth(1));
        expectFaithful();
        // Each seat is told its own new money, kind 2, once.
        const int64_t after[2] = {payer == 0 ? payerMoney - moved : 1'000'000 + moved,
                                  payer == 1 ? payerMoney - moved : 1'000'000 + moved};
        for (int s = 0; s < 2; ++s) {
            std::vector<_tagMoneyChange> told;
            for (const ReceivedRecord& r : seats[s].player->received()) {
                if (r.id == FN_GC_BROADCAST_MONEY_CHANGE) told.push_back(as<_tagMoneyChange>(r.body));
            }
            ASSERT_EQ(told.size(), 1u) << "seat " << s;
            EXPECT_EQ(told[0].money, after[s]) << "seat " << s;
            EXPECT_EQ(told[0].extra, 2) << "seat " << s;
        }
        // The ledger holds the move under the game's reference; nothing was made or lost.
        const auto games = server().gameStore().games();
        ASSERT_EQ(games.size(), 1u);
        for (int s = 0; s < 2; ++s) {
            int64_t ledger = 0;
            server().accounts().transact([&](devserver::SqliteDatabase& db) {
                for (const devserver::LedgerRow& row : devserver::MoneyLedger::Rows(db, seats[s].userId, 0)) {
                    if (row.reason == "game.first-ppuk" && row.ref == "game " + std::to_string(games[0].gameId))
                        ledger += row.delta.money;
                }
                return true;
            });
            EXPECT_EQ(ledger, s == payer ? -moved : moved) << "seat " << s;
        }
        EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), total);
    }
};

TEST_F(FirstPpukTest, TenStakesMoveFromTheOtherPlayerAtOnce) { playTheFirstPpuk(1'000'000, 10'000); }

TEST_F(FirstPpukTest, APayerWithLessPaysAllItHolds) { playTheFirstPpuk(4'000, 4'000); }

// ---------------------------------------------------------------------------
// Experience and the level-up reward

class LevelUpTest : public OnlineGameTest {
protected:
    void setExperience(int64_t userId, int64_t exp) {
        ASSERT_TRUE(server().accounts().transact([&](devserver::SqliteDatabase& db) {
            devserver::SqliteStatement update(db, "UPDATE account SET exp = ?2 WHERE user_id = ?1");
            return update.bind(1, userId).bind(2, exp).run();
        }));
    }
    // Read as a transaction, which is served after every write queued before it (as the
    // level-up request is).
    int64_t experience(int64_t userId) {
        int64_t exp = -1;
        server().accounts().transact([&](devserver::SqliteDatabase& db) {
            devserver::SqliteStatement select(db, "SELECT exp FROM account WHERE user_id = ?1");
            if (select.bind(1, userId).step()) exp = select.columnInt(0);
            return true;
        });
        return exp;
    }
    // 1048 on the player's own social connection; the flag of 2048.
    int32_t askLevelUp(WireClient& social, int64_t userId, int32_t claimedLevel) {
        const std::optional<harness::WireFrame> answer =
            social.request(FN_CS_REQ_LEVEL_UP, harness::Body().i64(userId).i32(claimedLevel), FN_SC_ACK_LEVEL_UP, 10s);
        EXPECT_TRUE(answer);
        if (!answer) return -1;
        EXPECT_EQ(answer->body.size(), 4u);
        return harness::I32At(answer->body, 0);
    }
};

TEST_F(LevelUpTest, TheRewardGoesByTheServersExperienceOncePerLevel) {
    seatTwo();
    const int64_t user = seats[0].userId;
    WireClient social(socialPort());
    const struct {
        int64_t exp;
        int32_t claimed;  // what the client says its level is (never taken)
        int32_t flag;
        int64_t heartsAfter;
    } steps[] = {
        {0, 9, 0, 3},     // level 1: nothing to reward, whatever the claim
        {140, 3, 1, 30},  // level 3: rewarded, the hearts filled
        {359, 3, 0, 3},   // still level 3: not again
        {360, 4, 1, 30},  // level 4
        {5436332, 150, 1, 30}, {5436332, 150, 0, 3},
    };
    for (const auto& step : steps) {
        setExperience(user, step.exp);
        setHearts(user, 3);
        EXPECT_EQ(askLevelUp(social, user, step.claimed), step.flag) << step.exp;
        EXPECT_EQ(hearts(user), step.heartsAfter) << step.exp;
    }
    // Another account's reward is not asked for on this connection: refused, unanswered
    // (the answer that comes is the one to the request after it, served in order).
    setExperience(seats[1].userId, 140);
    setHearts(seats[1].userId, 3);
    social.send(FN_CS_REQ_LEVEL_UP, harness::Body().i64(seats[1].userId).i32(3));
    EXPECT_EQ(askLevelUp(social, user, 150), 0);
    EXPECT_EQ(hearts(seats[1].userId), 3);
}

TEST_F(LevelUpTest, TheExperienceIsWrittenBeforeTheStopRecordGoesOut) {
    seatTwo();
    for (SeatedPlayer& s : seats) {
        setExperience(s.userId, 29);  // one point short of level 2
        s.player->policy().confirmResult = false;
        s.player->keepAsking();  // a nagari (no experience) is followed by the next game
    }
    seats[0].player->sendReady();
    // Play until one seat receives the stop record; nothing is settled yet.
    int64_t winner = 0;
    int stopSeat = -1;
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (winner == 0 && std::chrono::steady_clock::now() < until) {
        for (int s = 0; s < 2 && winner == 0; ++s) {
            if (!seats[s].player->step(20ms)) continue;
            const ReceivedRecord& r = seats[s].player->received().back();
            if (r.id != FN_GC_BROADCAST_USER_GO_STOP_CHOICE) continue;
            const _tagRetGoSTOP stop = as<_tagRetGoSTOP>(r.body);
            if (stop.choice == _ePlayStateStop) {
                winner = stop.userId;
                stopSeat = s;
            }
        }
    }
    ASSERT_NE(winner, 0) << "no stop";
    // The winner gains the score of the last record of its own play it was sent; a
    // president or three-ppuk win gives 10.
    int32_t gain = 0;
    bool specialWin = false;
    for (const ReceivedRecord& r : seats[stopSeat].player->received()) {
        if (r.id == FN_GC_BROADCAST_USER_CARD_SELECT || r.id == FN_GC_BROADCAST_USER_SAME_CARD_CHOICE) {
            const _tagRetPlayCard play = as<_tagRetPlayCard>(r.body);
            if (play.userId == winner) gain = play.score;
            specialWin = specialWin || play.playState == _ePlayStateWinThreeBBuck;
        } else if (r.id == FN_GC_BROADCAST_9_SSANG_PI_CHOICE) {
            const _tagRetSelectNine nine = as<_tagRetSelectNine>(r.body);
            if (nine.userId == winner) gain = nine.score;
        } else if (r.id == FN_GC_BROADCAST_USER_PRESIDENT_CHOICE) {
            specialWin = specialWin || as<_tagRetSelectChongtong>(r.body).kind == 13;
        }
    }
    if (specialWin) gain = 10;
    ASSERT_GE(gain, 1);
    EXPECT_EQ(experience(winner), 29 + gain);
    EXPECT_EQ(server().gameStore().games().back().state, "running");
    // The result shows at once; its level-up request finds the new level.
    WireClient social(socialPort());
    EXPECT_EQ(askLevelUp(social, winner, 2), 1);
    EXPECT_EQ(hearts(winner), 30);
}

// ---------------------------------------------------------------------------
// A dropped player

class DroppedPlayerTest : public OnlineGameTest {
protected:
    devserver::GameTimeouts timeouts() const override {
        devserver::GameTimeouts t = OnlineGameTest::timeouts();
        t.expireWait = 3s;
        return t;
    }
    // Plays until the first play record has reached both seats (bounded generously: a loaded
    // machine may take seconds to start the game; a quiet one takes milliseconds).
    void playIntoTheGame() {
        for (SeatedPlayer& s : seats) s.player->policy().play = false;
        seats[0].player->sendReady();
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            for (SeatedPlayer& s : seats) s.player->step(20ms);
            if (seats[0].player->table().m_nTurnUserId != 0 && seats[1].player->table().m_nTurnUserId != 0) break;
        }
        ASSERT_NE(seats[0].player->table().m_nTurnUserId, 0);
    }
    std::optional<harness::WireFrame> next(WireClient& client, int32_t id) {
        while (std::optional<harness::WireFrame> frame = client.receive(10s)) {
            if (frame->id == id) return frame;
        }
        return std::nullopt;
    }
    // Asks the remaining seat's take-over (10034) until the server's wait, counted from the
    // drop, has run out and it answers 20016; it never answers before.
    std::optional<harness::WireFrame> takeOverOnceTheWaitRunsOut(std::chrono::steady_clock::time_point dropped) {
        const int64_t y = seats[0].userId;
        const auto until = dropped + 60s;
        while (std::chrono::steady_clock::now() < until) {
            seats[0].client->send(FN_CG_REQ_EXPIRE_WAIT, harness::Body().i64(y));
            while (std::optional<harness::WireFrame> frame = seats[0].client->receive(500ms)) {
                if (frame->id == FN_GC_BROADCAST_OTHER_PLAYER_INFO) return frame;
            }
        }
        return std::nullopt;
    }
    // A refused request has no answer: the next frame is the answer to a 10034 sent after it
    // (the server handles one connection's requests in order).
    void nextIsTheChannelDeal(const char* what) {
        seats[0].client->send(FN_CG_REQ_CHANNEL_DEAL, harness::Body().i64(seats[0].userId));
        const std::optional<harness::WireFrame> frame = seats[0].client->receive(10s);
        ASSERT_TRUE(frame) << what;
        EXPECT_EQ(frame->id, FN_GC_BROADCAST_CHANNEL_DEAL) << what;
    }
    static harness::Bytes soloReport(int64_t reporter, int64_t leaver, int32_t notWon, int32_t score,
                                     int32_t multiplier) {
        return harness::Body().i64(reporter).i64(leaver).i32(notWon).i32(score).i32(multiplier).zeros(48).bytes();
    }
};

TEST_F(DroppedPlayerTest, AConnectionThatEndsBetweenGamesIsKindThreeToTheOtherSeat) {
    seatTwo();
    seats[0].player->sendReady();
    ASSERT_TRUE(playBoth(1));
    const int64_t x = seats[1].userId;
    seats[1].client->close();
    std::optional<harness::WireFrame> left = next(*seats[0].client, FN_GC_BROADCAST_EXIT_ROOM_USER);
    ASSERT_TRUE(left);
    EXPECT_EQ(harness::I64At(left->body, 0), x);
    EXPECT_EQ(harness::I32At(left->body, 8), 3);
}

TEST_F(DroppedPlayerTest, TheOtherSeatIsToldAndARejoinGivesBothSeatsTheGame) {
    seatTwo();
    playIntoTheGame();
    const int64_t x = seats[1].userId;
    seats[1].client->close();
    std::optional<harness::WireFrame> dropped = next(*seats[0].client, FN_GC_BROADCAST_EXIT_ROOM_USER);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(harness::I64At(dropped->body, 0), x);
    EXPECT_EQ(harness::I32At(dropped->body, 8), 3);

    // X logs in again on a new connection and asks to rejoin.
    WireClient again(gamePort());
    ASSERT_EQ(login(again, "player1@moonpine.local", "pw-1").result, 1);
    again.send(FN_CG_REQ_REJOIN_GAME, harness::Body().i64(x));
    std::optional<harness::WireFrame> mine = next(again, FN_GC_ACK_REJOIN_GAME);
    std::optional<harness::WireFrame> theirs = next(*seats[0].client, FN_GC_ACK_REJOIN_GAME);
    ASSERT_TRUE(mine);
    ASSERT_TRUE(theirs);
    for (const auto* answer : {&*mine, &*theirs}) {
        ASSERT_EQ(answer->body.size(), 784u);
        EXPECT_EQ(harness::I32At(answer->body, 0), 1);
        EXPECT_EQ(harness::I64At(answer->body, 4), seats[0].player->table().m_nTurnUserId);
        for (size_t offset = 12; offset < 276; offset += 4) ASSERT_EQ(harness::I32At(answer->body, offset), 0);
    }
    // The field as the remaining seat's table holds it.
    const GameCardState& view = seats[0].player->table();
    for (int p = 0; p < 12; ++p) {
        for (int slot = 0; slot < 6; ++slot)
            EXPECT_EQ(harness::I32At(theirs->body, 484 + 4 * static_cast<size_t>(6 * p + slot)),
                      view.m_nBadakCard[p][slot]);
    }
}

// The server's side of a connection the test holds the other end of (a socket pair).
struct TestConnection {
    std::shared_ptr<devserver::Connection> server;
    int peer = -1;
    TestConnection() {
        int fds[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
        server = std::make_shared<devserver::Connection>(fds[0], "test", uint64_t{1} << 40);
        peer = fds[1];
    }
    ~TestConnection() {
        if (peer >= 0) ::close(peer);
    }
    bool readExactly(uint8_t* out, size_t size) const {
        size_t got = 0;
        while (got < size) {
            pollfd fd{peer, POLLIN, 0};
            if (::poll(&fd, 1, 10000) <= 0) return false;
            const ssize_t n = ::read(peer, out + got, size - got);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }
    // The next frame the server sent on it.
    std::optional<harness::WireFrame> receive() const {
        uint8_t header[PACKET_HEADER_SIZE];
        if (!readExactly(header, sizeof header)) return std::nullopt;
        harness::WireFrame frame;
        uint32_t size = 0;
        std::memcpy(&size, header, 4);
        std::memcpy(&frame.id, header + 8, 4);
        frame.body.resize(size);
        if (size > 0 && !readExactly(frame.body.data(), size)) return std::nullopt;
        return frame;
    }
};

TEST_F(DroppedPlayerTest, ARejoinBeforeTheOldConnectionIsTornDownIsAskedToWait) {
    seatTwo();
    playIntoTheGame();
    const int64_t x = seats[1].userId;
    TestConnection fresh;
    ASSERT_TRUE(fresh.server);
    const _TPacket rejoin(FN_CG_REQ_REJOIN_GAME, &x, sizeof x);
    // X's seat still has its first connection (its teardown has not reached the game).
    ASSERT_TRUE(server().games().handle(x, fresh.server, rejoin));
    std::optional<harness::WireFrame> wait = fresh.receive();
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->id, FN_GC_ACK_REJOIN_GAME);
    ASSERT_EQ(wait->body.size(), 784u);
    EXPECT_EQ(harness::I32At(wait->body, 0), 2);
    // Once the game has seen the old connection end, the same request rejoins: both seats
    // get their 20025 {1}.
    seats[1].client->close();
    ASSERT_TRUE(next(*seats[0].client, FN_GC_BROADCAST_EXIT_ROOM_USER));
    ASSERT_TRUE(server().games().handle(x, fresh.server, rejoin));
    std::optional<harness::WireFrame> back = fresh.receive();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, FN_GC_ACK_REJOIN_GAME);
    EXPECT_EQ(harness::I32At(back->body, 0), 1);
    std::optional<harness::WireFrame> theirs = next(*seats[0].client, FN_GC_ACK_REJOIN_GAME);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(harness::I32At(theirs->body, 0), 1);
}

class LateTakeOverTest : public DroppedPlayerTest {
protected:
    devserver::GameTimeouts timeouts() const override {
        devserver::GameTimeouts t = DroppedPlayerTest::timeouts();
        t.dropKeep = 1s;  // shorter than the wait before a take-over may be asked
        t.expireWait = 2s;
        return t;
    }
};

TEST_F(LateTakeOverTest, ATakeOverAskedAfterTheSeatsKeepIsStillServed) {
    seatTwo();
    playIntoTheGame();
    const int64_t y = seats[0].userId;
    seats[1].client->close();
    ASSERT_TRUE(next(*seats[0].client, FN_GC_BROADCAST_EXIT_ROOM_USER));
    // The server saw the drop before it sent 20015: once the take-over wait has passed from
    // here, it has passed for the server too (and so has the seat's keep).
    std::this_thread::sleep_for(3s);
    seats[0].client->send(FN_CG_REQ_EXPIRE_WAIT, harness::Body().i64(y));
    const std::optional<harness::WireFrame> info = next(*seats[0].client, FN_GC_BROADCAST_OTHER_PLAYER_INFO);
    ASSERT_TRUE(info) << "the late take-over request was refused";
    EXPECT_EQ(info->body.size(), 356u);
}

TEST_F(DroppedPlayerTest, TheRemainingPlayerTakesOverAndReportsOnce) {
    seatTwo();
    playIntoTheGame();
    const int64_t x = seats[1].userId;
    const int64_t y = seats[0].userId;
    std::vector<CardId> hand;
    for (CardId c : seats[1].player->table().m_nMyHandCard) {
        if (c != CARD_NONE) hand.push_back(c);
    }
    const auto dropped = std::chrono::steady_clock::now();
    seats[1].client->close();
    ASSERT_TRUE(next(*seats[0].client, FN_GC_BROADCAST_EXIT_ROOM_USER));
    // Too early: the seat is kept. Requests are handled in order, so the answer to a 10034
    // sent after it is the next frame.
    seats[0].client->send(FN_CG_REQ_EXPIRE_WAIT, harness::Body().i64(y));
    seats[0].client->send(FN_CG_REQ_CHANNEL_DEAL, harness::Body().i64(y));
    const std::optional<harness::WireFrame> early = seats[0].client->receive(10s);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->id, FN_GC_BROADCAST_CHANNEL_DEAL) << "the wait was cut short";
    // Asked again until the server's wait (shortened for the test) has run out.
    const std::optional<harness::WireFrame> info = takeOverOnceTheWaitRunsOut(dropped);
    ASSERT_TRUE(info);
    EXPECT_GE(std::chrono::steady_clock::now() - dropped, 3s);
    ASSERT_EQ(info->body.size(), 356u);
    EXPECT_EQ(harness::I64At(info->body, 0), x);
    EXPECT_EQ(harness::I32At(info->body, 8), 1);
    std::vector<CardId> sent;
    for (size_t i = 0; i < 10; ++i) {
        const int32_t c = harness::I32At(info->body, 12 + 4 * i);
        if (c != CARD_NONE) sent.push_back(c);
    }
    std::sort(hand.begin(), hand.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, hand);
    int deckCards = 0;
    for (size_t i = 0; i < 24; ++i) deckCards += harness::I32At(info->body, 260 + 4 * i) >= 0;
    EXPECT_GT(deckCards, 0);

    auto report = [&](int32_t notWon, int32_t score, int32_t multiplier) {
        return soloReport(y, x, notWon, score, multiplier);
    };
    const int64_t before = money(y);
    // A claim beyond every card that was left is refused.
    seats[0].client->send(FN_CG_REQ_SOLO_RESULT, report(0, 500, 1));
    nextIsTheChannelDeal("an impossible claim was answered");
    seats[0].client->send(FN_CG_REQ_SOLO_RESULT, report(0, 7, 1));
    std::optional<harness::WireFrame> paid = next(*seats[0].client, FN_GC_BROADCAST_MONEY_CHANGE);
    ASSERT_TRUE(paid);
    EXPECT_EQ(harness::I32At(paid->body, 8), 3);
    EXPECT_EQ(harness::I64At(paid->body, 0), money(y));
    EXPECT_EQ(money(y), before + 7000 - 350);
    // Once only.
    seats[0].client->send(FN_CG_REQ_SOLO_RESULT, report(0, 7, 1));
    nextIsTheChannelDeal("a second report was answered");
    EXPECT_EQ(server().gameStore().games()[0].kind, "take-over");
    EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), 3'000'000);
    // X is out of the room: its rejoin finds no game.
    WireClient again(gamePort());
    ASSERT_EQ(login(again, "player1@moonpine.local", "pw-1").result, 1);
    again.send(FN_CG_REQ_REJOIN_GAME, harness::Body().i64(x));
    std::optional<harness::WireFrame> none = next(again, FN_GC_ACK_REJOIN_GAME);
    ASSERT_TRUE(none);
    EXPECT_EQ(harness::I32At(none->body, 0), 3);
}

// A take-over game the remaining player did not win (lost, or a draw) is reported with 1 at
// offset 16: the game is closed with no winner and no money moves; a win claimed after it is
// refused.
TEST_F(DroppedPlayerTest, ANotWonReportClosesTheTakeOverWithoutMoney) {
    seatTwo();
    playIntoTheGame();
    const int64_t x = seats[1].userId;
    const int64_t y = seats[0].userId;
    const int64_t moneyBefore[2] = {money(y), money(x)};
    const auto dropped = std::chrono::steady_clock::now();
    seats[1].client->close();
    ASSERT_TRUE(next(*seats[0].client, FN_GC_BROADCAST_EXIT_ROOM_USER));
    ASSERT_TRUE(takeOverOnceTheWaitRunsOut(dropped));
    seats[0].client->send(FN_CG_REQ_SOLO_RESULT, soloReport(y, x, 1, 0, 0));
    // The report has no answer; the 10034 after it is answered first and nothing else came.
    nextIsTheChannelDeal("the not-won report was answered");
    EXPECT_EQ(money(y), moneyBefore[0]);
    EXPECT_EQ(money(x), moneyBefore[1]);
    const std::vector<devserver::GameStore::GameRow> games = server().gameStore().games();
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].kind, "take-over");
    EXPECT_EQ(games[0].winner, 0);
    EXPECT_EQ(games[0].amount, 0);
    EXPECT_EQ(games[0].fee, 0);
    seats[0].client->send(FN_CG_REQ_SOLO_RESULT, soloReport(y, x, 0, 7, 1));
    nextIsTheChannelDeal("a win claimed after the not-won report was answered");
    EXPECT_EQ(money(y), moneyBefore[0]);
    EXPECT_EQ(server().gameStore().moneyAndFeesTotal(), 3'000'000);
}

}  // namespace

}  // namespace servertest
