// Whole online games by two scripted protocol clients against the development server:
// every record a seat received is replayed through the referee with the game's deck
// seed, each client's own copy of the table takes every record without a contradiction,
// and the money moved is what the settlement function says.
#include <gtest/gtest.h>

#include <cstring>

#include "net/MessageCatalogue.h"
#include "rules/GameReferee.h"
#include "rules/PlayOut.h"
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

}  // namespace

}  // namespace servertest
