// The two-seat referee as the development server drives it: both seats are players
// who are asked their same-card choices, both hands live in the one card state, and
// each record is played out on it before the next play. And the settlement amounts.
#include "rules/GameReferee.h"

#include <gtest/gtest.h>

#include <limits>

#include "EngineFixture.h"
#include "rules/GameResult.h"
#include "rules/PlayOut.h"
#include "rules/Settlement.h"

namespace {

using Cards = std::vector<CardId>;
constexpr int64_t kSeatIds[2] = {501, 502};

struct RefereeFixture {
    GameCardState s;
    CScriptedRandom random;
    CGameReferee referee{s, random};

    RefereeFixture() {
        s.seatUserId[0] = kSeatIds[0];
        s.seatUserId[1] = kSeatIds[1];
        s.m_nFirstUserId = kSeatIds[0];
        s.m_nTurnUserId = kSeatIds[0];
    }
    void field(const std::vector<std::vector<CardId>>& positions) {
        int p = 0;
        for (const auto& cards : positions) {
            int slot = 0;
            for (CardId c : cards) s.m_nBadakCard[p][slot++] = c;
            ++p;
        }
    }
    void deck(const std::vector<CardId>& drawOrder) {
        s.m_vDeck.assign(drawOrder.rbegin(), drawOrder.rend());
        s.m_nDeckCount = static_cast<int32_t>(drawOrder.size());
    }
    void hand(int seat, const std::vector<CardId>& cards) {
        CardId* h = s.handOf(seat);
        for (int i = 0; i < kHandSize; ++i) h[i] = CARD_NONE;
        int i = 0;
        for (CardId c : cards) h[i++] = c;
    }
    // Resolves with the card still in the hand and plays the record out, as the server does.
    _tagRetPlayCard play(int seat, CardId a, CardId b = CARD_NONE, CardId c = CARD_NONE) {
        const int32_t cards[3] = {a, b, c};
        const _tagRetPlayCard r = referee.resolvePlay(kSeatIds[seat], cards, true);
        std::string error;
        EXPECT_TRUE(playOutPlayWithBothHands(s, r, &error)) << error;
        return r;
    }
    std::vector<CardId> handOf(int seat) {
        std::vector<CardId> out;
        for (int i = 0; i < kHandSize; ++i) {
            if (s.handOf(seat)[i] != CARD_NONE) out.push_back(s.handOf(seat)[i]);
        }
        return out;
    }
};

}  // namespace

TEST(GameRefereePlay, EitherSeatPlaysAndIsAskedItsSameCardChoice) {
    for (int seat = 0; seat < 2; ++seat) {
        RefereeFixture f;
        f.field({{4, 5}, {40}});
        f.deck({30});
        f.hand(seat, {6, 2});
        f.hand(1 - seat, {8, 9});
        const _tagRetPlayCard r = f.play(seat, 6);
        EXPECT_EQ(r.userId, kSeatIds[seat]);
        EXPECT_EQ(r.playState, _ePlayStateSelectCard) << "seat " << seat;
        EXPECT_EQ(listOf(r.handChoice, 2), Cards({4, 5}));
        EXPECT_EQ(f.handOf(seat), Cards({2}));         // the played card left the hand
        EXPECT_EQ(f.handOf(1 - seat), Cards({8, 9}));  // the other hand is untouched
        EXPECT_TRUE(f.referee.choicePending());

        const _tagRetPlayCard done = f.referee.completeSameCardChoice(5, CARD_NONE);
        EXPECT_EQ(taken(done), Cards({6, 5}));
        EXPECT_EQ(done.handChoice[0], CARD_NONE);
        std::string error;
        EXPECT_TRUE(playOutSameCardChoice(f.s, done, &error)) << error;
        EXPECT_TRUE(f.s.pilesOf(seat).contains(5));
        EXPECT_TRUE(f.s.pilesOf(seat).contains(6));
        EXPECT_EQ(f.s.findOnField(4), 0);  // the card not chosen stays
    }
}

TEST(GameRefereePlay, AComputerSeatTakesTheFirstCardWithoutAQuestion) {
    RefereeFixture f;
    f.referee.setAsksSameCardChoice(1, false);
    f.field({{4, 5}, {40}});
    f.deck({30});
    f.hand(1, {6, 2});
    const _tagRetPlayCard r = f.play(1, 6);
    EXPECT_EQ(r.playState, _ePlayStateNormal);
    EXPECT_EQ(taken(r), Cards({4, 6}));
}

TEST(GameRefereePlay, TheCompletionRepeatsThePlaysStolenPi) {
    // The played card finds two of its month, so the choice is open; the flip turns up
    // a bonus card first, which steals one pi.
    RefereeFixture f;
    f.field({{4, 5}, {40}});
    f.deck({49, 30});
    f.hand(0, {6, 2});
    f.s.pilesOf(1).add(22);
    f.s.pilesOf(1).add(23);
    const _tagRetPlayCard r = f.play(0, 6);
    ASSERT_EQ(r.playState, _ePlayStateSelectCard);
    EXPECT_EQ(stolen(r), Cards({22}));
    const _tagRetPlayCard done = f.referee.completeSameCardChoice(4, CARD_NONE);
    EXPECT_EQ(stolen(done), Cards({22}));
    std::string error;
    EXPECT_TRUE(playOutSameCardChoice(f.s, done, &error)) << error;
    // Applied once: one pi moved, the other stays with its owner.
    EXPECT_TRUE(f.s.pilesOf(0).rowContains(ROW_PI, 22));
    EXPECT_TRUE(f.s.pilesOf(1).rowContains(ROW_PI, 23));
    EXPECT_EQ(checkCardConservation(f.s).find("twice"), std::string::npos);
}

TEST(GameRefereePlay, BombsLeaveDummyCardsInEitherHandAndADummyPlaysOnlyTheFlip) {
    struct Case {
        int seat;
        std::vector<CardId> bomb;
        std::vector<std::vector<CardId>> field;
        size_t dummies;
    } cases[] = {
        {0, {5, 6, 7}, {{4}, {40}}, 2},
        {1, {5, 6, 7}, {{4}, {40}}, 2},
        {1, {6, 7}, {{4, 5}, {40}}, 1},
    };
    for (const Case& c : cases) {
        RefereeFixture f;
        f.field(c.field);
        f.deck({30, 41});
        std::vector<CardId> hand = c.bomb;
        hand.push_back(2);
        f.hand(c.seat, hand);
        const _tagRetPlayCard r = f.play(c.seat, c.bomb[0], c.bomb[1], c.bomb.size() > 2 ? c.bomb[2] : CARD_NONE);
        EXPECT_EQ(r.playState, _ePlayStateNormal);
        size_t dummies = 0;
        for (CardId card : f.handOf(c.seat)) dummies += card == DUMMY_CARD;
        EXPECT_EQ(dummies, c.dummies) << "seat " << c.seat << " bomb of " << c.bomb.size();
        for (CardId card : c.bomb) EXPECT_TRUE(f.s.pilesOf(c.seat).contains(card)) << card;

        // The dummy card: nothing from the field, only the flip (41 finds 40).
        const _tagRetPlayCard d = f.play(c.seat, DUMMY_CARD);
        EXPECT_EQ(taken(d), Cards({41, 40}));
        dummies = 0;
        for (CardId card : f.handOf(c.seat)) dummies += card == DUMMY_CARD;
        EXPECT_EQ(dummies, c.dummies - 1);
        EXPECT_EQ(checkCardConservation(f.s).find("twice"), std::string::npos);
    }
}

TEST(GameRefereePlay, TheSecondSeatsLastCardWithoutAWinIsANagari) {
    RefereeFixture f;
    f.field({{4}, {40}});
    f.deck({30});
    f.hand(1, {20});
    const _tagRetPlayCard r = f.play(1, 20);
    EXPECT_EQ(r.playState, _ePlayStateNagari);
    EXPECT_TRUE(f.handOf(1).empty());
}

TEST(GameRefereeDeal, BothHandsAndTheSeatsHoldersOfFourOfAMonth) {
    RefereeFixture f;
    // Draw order: eight field cards (one bonus card on the way), seat 1's hand with
    // four of March, seat 0's hand.
    std::vector<CardId> order = {0, 4, 48, 9, 13, 17, 21, 25, 29};
    for (CardId c : {8, 10, 11, 33, 34, 35, 36, 37, 38, 39}) order.push_back(c);
    for (CardId c : {1, 2, 3, 12, 14, 15, 16, 18, 19, 20}) order.push_back(c);
    f.deck(order);
    const _tagShuffleCard deal = f.referee.deal(2);
    EXPECT_EQ(deal.startKind, 2);
    EXPECT_EQ(deal.missionKind, 22);
    EXPECT_EQ(deal.dealBonus[0], 48);
    EXPECT_EQ(deal.field[2][0], 9);
    EXPECT_EQ(listOf(deal.hand, 10), Cards({1, 2, 3, 12, 14, 15, 16, 18, 19, 20}));
    EXPECT_EQ(listOf(f.s.m_nYourHandCard, 10), Cards({8, 10, 11, 33, 34, 35, 36, 37, 38, 39}));
    EXPECT_EQ(deal.presidentUserId[0], kSeatIds[1]);  // seat 1 holds 36..39; seat 0 holds no four
    EXPECT_EQ(deal.presidentUserId[1], 0);
    EXPECT_EQ(f.referee.presidentRecord(1, 1).kind, 13);
    EXPECT_EQ(f.referee.presidentRecord(1, 1).month, 9);
    EXPECT_EQ(f.referee.presidentRecord(1, 2).kind, 1);
}

TEST(GameRefereeRecords, FirstTurnGoStopAndSpecialWins) {
    RefereeFixture f;
    CDrand48 random(3);
    CGameReferee referee(f.s, random);
    for (int i = 0; i < 50; ++i) {
        int32_t values[2];
        referee.drawFirstTurnValues(values);
        EXPECT_NE(values[0], values[1]);
        EXPECT_EQ(values[0] % 4, 0);
        EXPECT_LT(values[0], 48);
    }
    const _tagSelectFirstTurn second = CGameReferee::firstTurnRecord(2, 502, 1, 40, 501, 8);
    // Packed records: fields are compared as copies, never bound by reference (misaligned).
    EXPECT_EQ(int64_t{second.firstUserId}, 502);
    EXPECT_EQ(int64_t{CGameReferee::firstTurnRecord(2, 502, 1, 4, 501, 8).firstUserId}, 501);

    for (CardId c : {0, 8, 28}) f.s.pilesOf(1).add(c);  // three lights: 3 points, the other has none
    f.s.m_nGoCount[1] = 1;
    const _tagRetGoSTOP go = f.referee.goStopRecord(1, _ePlayStateGo);
    EXPECT_EQ(go.goCount, 2);
    const _tagRetGoSTOP stop = f.referee.goStopRecord(1, _ePlayStateStop);
    EXPECT_EQ(stop.goCount, 1);
    EXPECT_EQ(stop.score, 4);       // 3 points and one go
    EXPECT_EQ(stop.multiplier, 2);  // light-bak
    const _tagRetGoSTOP president = f.referee.specialWinRecord(1, WinKind::President);
    EXPECT_EQ(president.choice, _ePlayStateStop);
    EXPECT_EQ(president.score, 7);
    EXPECT_EQ(president.multiplier, 1);
    EXPECT_EQ(president.presidentMark, 7);
    EXPECT_EQ(president.goCount, 1);
    EXPECT_EQ(f.referee.specialWinRecord(1, WinKind::ThreeBbuck).presidentMark, 0);
}

// ---------------------------------------------------------------------------
// Settlement amounts

TEST(Settlement, AmountsCapsFeeAndBonus) {
    struct Case {
        const char* what;
        StopScore score;
        int64_t stake, winnerMoney, loserMoney;
        int32_t fee;
        int64_t amount, feeAmount;
    } cases[] = {
        {"3 points x4 at 1000", {3, 4}, 1000, 1'000'000, 1'000'000, 5, 12'000, 600},
        {"the winner's money caps it", {3, 4}, 1000, 5'000, 1'000'000, 5, 5'000, 250},
        {"the loser's money caps it", {3, 4}, 1000, 1'000'000, 3'000, 5, 3'000, 150},
        {"a loser with nothing pays nothing", {3, 4}, 1000, 1'000'000, 0, 5, 0, 0},
        {"a president win counts 7 x 1", {7, 1}, 10'000, 1'000'000, 1'000'000, 5, 70'000, 3'500},
        {"no fee at rate 0", {7, 1}, 10'000, 1'000'000, 1'000'000, 0, 70'000, 0},
        {"the fee is truncated", {1, 1}, 99, 1'000, 1'000, 5, 99, 4},
        {"an amount beyond int64 is held, then capped",
         {255, std::numeric_limits<uint32_t>::max()},
         std::numeric_limits<int64_t>::max() / 2,
         7'000'000'000,
         9'000'000'000,
         5,
         7'000'000'000,
         350'000'000},
    };
    for (const Case& c : cases) {
        SettlementInput in;
        in.score = c.score;
        in.stake = c.stake;
        in.winnerMoney = c.winnerMoney;
        in.loserMoney = c.loserMoney;
        in.feePercent = c.fee;
        const SettlementAmounts out = settleGame(in);
        EXPECT_EQ(out.amount, c.amount) << c.what;
        EXPECT_EQ(out.fee, c.feeAmount) << c.what;
        EXPECT_EQ(out.bonus, 0) << c.what;
        EXPECT_EQ(out.winnerGain(), c.amount - c.feeAmount) << c.what;
        EXPECT_GE(out.full, out.amount) << c.what;
    }

    // Win bonuses of 30 % and 5 % with a limit of 1 000 000 on 10 000 000.
    SettlementInput in;
    in.score = {10, 1};
    in.stake = 1'000'000;
    in.winnerMoney = in.loserMoney = 100'000'000;
    in.bonusOn[0] = in.bonusOn[3] = true;
    in.bonusLimit = 1'000'000;
    EXPECT_EQ(settleGame(in).bonus, 1'500'000);
    in.bonusLimit = 0;  // no limit received: no bonus
    EXPECT_EQ(settleGame(in).bonus, 0);
}

TEST(Settlement, StopScoreCountsThePushAndSpecialWins) {
    CapturedPiles winner;
    CapturedPiles loser;
    for (CardId c : {0, 8, 28}) winner.add(c);  // 3 points; the loser has no light: x2
    ScoreContext ctx;
    ctx.piles[0] = &loser;
    ctx.piles[1] = &winner;
    EXPECT_EQ(stopScore(ctx, 1, WinKind::Stop).points, 3);
    EXPECT_EQ(stopScore(ctx, 1, WinKind::Stop).multiplier, 2u);
    ctx.pushMultiplier = 4;  // a push of the last game in force
    EXPECT_EQ(stopScore(ctx, 1, WinKind::Stop).multiplier, 8u);
    for (WinKind kind : {WinKind::President, WinKind::ThreeBbuck}) {
        EXPECT_EQ(stopScore(ctx, 1, kind).points, 7);
        EXPECT_EQ(stopScore(ctx, 1, kind).multiplier, 1u);
    }
}

TEST(Settlement, ManyGosMultiplyBeyondAByteAsTheResultShowsThem) {
    CapturedPiles winner;
    CapturedPiles loser;
    for (CardId c : {0, 8, 28}) winner.add(c);  // 3 points; the loser has no light: x2
    ScoreContext ctx;
    ctx.piles[0] = &loser;
    ctx.piles[1] = &winner;
    const struct {
        int32_t goCount;
        uint32_t multiplier;  // 2^(gos - 2) for the gos, x2 for the light-bak, held at 2^32 - 1
    } cases[] = {{9, 256}, {10, 512}, {11, 1024}, {33, 0xFFFFFFFFu}};
    for (const auto& c : cases) {
        ctx.goCount[1] = c.goCount;
        const StopScore score = stopScore(ctx, 1, WinKind::Stop);
        EXPECT_EQ(score.points, 3 + c.goCount) << c.goCount;
        EXPECT_EQ(score.multiplier, c.multiplier) << c.goCount;
        // The stop record the referee sends and the popup's figures count the same.
        EXPECT_EQ(scoreMultiplier(ctx, 1, 0), c.multiplier) << c.goCount;
        EXPECT_EQ(resultScore(resultData(ctx, 1, 0), RESULT_TYPE_STOP).multiplier, score.multiplier) << c.goCount;
        SettlementInput in;
        in.score = score;
        in.stake = 100;
        in.winnerMoney = in.loserMoney = std::numeric_limits<int64_t>::max();
        EXPECT_EQ(settleGame(in).amount, int64_t{score.points} * score.multiplier * 100) << c.goCount;
    }
}
