// The deal and the first-turn selection of the single-mode engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EngineFixture.h"

namespace {

using Cards = std::vector<CardId>;

// lrand48 values that leave the shuffle as the identity: the draw for i is i, so
// j = i % (i + 1) = i. The deck is then drawn from 50 downwards.
std::vector<int32_t> identityShuffle(int32_t moneyDraw) {
    std::vector<int32_t> values = {moneyDraw};
    for (int i = 1; i <= 50; ++i) values.push_back(i);
    return values;
}

TEST(Dealer, IdentityShuffleDealsFromTheEndOfTheDeck) {
    EngineFixture f;
    f.random = CScriptedRandom(identityShuffle(0));
    f.s.seatMoney[0] = 1'000'000;
    f.engine.setSingleMode();
    ASSERT_EQ(f.sink.deals.size(), 1u);
    const _tagShuffleCard& d = f.sink.deals[0];
    EXPECT_EQ(d.startKind, 2);
    EXPECT_EQ(d.missionKind, 22);
    EXPECT_EQ(d.missionReward, 1);
    EXPECT_EQ(listOf(d.missionCards, 4), Cards());
    // The three bonus cards came up first: kept aside, the draw repeated.
    EXPECT_EQ(listOf(d.dealBonus, 3), Cards({50, 49, 48}));
    // Field 47..40: December is four of a month on the field and goes to the leader.
    EXPECT_EQ(listOf(d.fieldPresident, 4), Cards({47, 46, 45, 44}));
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d.field[k][0], CARD_NONE);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(d.field[k][0], 47 - k);
    for (int k = 8; k < 12; ++k) EXPECT_EQ(d.field[k][0], CARD_NONE);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(d.field[k][1], CARD_NONE);
    // Computer 39..30, local 29..20; both hold four of a month.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f.s.m_nYourHandCard[i], 39 - i);
        EXPECT_EQ(d.hand[i], 29 - i);
    }
    EXPECT_EQ(+d.presidentUserId[0], kLocalId);
    EXPECT_EQ(+d.presidentUserId[1], COMPUTER_USER_ID);
    EXPECT_EQ(f.s.m_vDeck.size(), 20u);
    EXPECT_EQ(f.s.m_vDeck.back(), 19);
    EXPECT_EQ(f.random.seeds(), std::vector<int64_t>({0}));  // seeded from the clock
    EXPECT_EQ(f.s.seatUserId[1], COMPUTER_USER_ID);
    for (int32_t extra : d.resultExtra) EXPECT_EQ(extra, 0);

    f.random = CScriptedRandom(identityShuffle(0));
    f.s.resetForNewGame();
    f.engine.setSingleMode();
    EXPECT_EQ(f.sink.deals[1].startKind, 1);  // later games keep the leader
}

TEST(Dealer, AComputerPresidentIsListedOnce) {
    // As the identity shuffle, but cards 21 and 24 trade places with cards 0 and 1:
    // the local hand (29..20) keeps three of June and three of July only.
    std::vector<int32_t> values = identityShuffle(0);
    values[21] = 0;
    values[24] = 1;
    EngineFixture f;
    f.random = CScriptedRandom(values);
    f.engine.setSingleMode();
    const _tagShuffleCard& d = f.sink.deals.at(0);
    EXPECT_EQ(firstFourOfAMonth(d.hand, 10), -1);
    EXPECT_EQ(+d.presidentUserId[0], COMPUTER_USER_ID);
    EXPECT_EQ(+d.presidentUserId[1], 0);
}

TEST(Dealer, ComputerMoneyIsEightyToOneHundredNineteenPointNinePercent) {
    const struct {
        int32_t draw;
        int64_t money;
    } cases[] = {{0, 800'000}, {399, 1'199'000}, {400 + 200, 1'000'000}};
    for (const auto& c : cases) {
        EngineFixture f;
        f.random = CScriptedRandom(identityShuffle(c.draw));
        f.s.seatMoney[0] = 1'000'000;
        f.engine.setSingleMode();
        EXPECT_EQ(f.s.seatMoney[1], c.money) << c.draw;
    }
}

TEST(Dealer, EveryDealConservesTheDeckAndLeavesEnoughRegularCards) {
    for (int64_t seed = 1; seed <= 300; ++seed) {
        GameCardState s;
        s.seatUserId[0] = kLocalId;
        s.seatMoney[0] = 10'000;
        RecordingSink sink;
        CDrand48 random;
        CSingleModeEngine engine(s, sink, random, [seed] { return seed; });
        engine.setSingleMode();
        const _tagShuffleCard& d = sink.deals.at(0);
        std::multiset<CardId> all(s.m_vDeck.begin(), s.m_vDeck.end());
        int fieldCards = 0;
        for (const auto& group : d.field) {
            for (CardId c : group) {
                if (c == CARD_NONE) continue;
                EXPECT_FALSE(isBonusCard(c));
                all.insert(c);
                ++fieldCards;
            }
        }
        for (CardId c : d.fieldPresident) {
            if (c == CARD_NONE) continue;
            all.insert(c);
            ++fieldCards;
        }
        EXPECT_EQ(fieldCards, 8);
        int bonusInHands = 0;
        for (int i = 0; i < 10; ++i) {
            all.insert(d.hand[i]);
            all.insert(s.m_nYourHandCard[i]);
            bonusInHands += isBonusCard(d.hand[i]) + isBonusCard(s.m_nYourHandCard[i]);
        }
        for (CardId c : d.dealBonus) {
            if (c != CARD_NONE) all.insert(c);
        }
        ASSERT_EQ(all.size(), 51u) << seed;
        EXPECT_EQ(std::set<CardId>(all.begin(), all.end()).size(), 51u) << seed;
        const auto regularLeft = std::count_if(s.m_vDeck.begin(), s.m_vDeck.end(), isRegularCard);
        EXPECT_EQ(regularLeft, 20 + bonusInHands) << seed;  // one flip per play and a card per bonus draw
        EXPECT_GE(s.seatMoney[1], 8'000);
        EXPECT_LT(s.seatMoney[1], 12'000);
    }
}

TEST(Dealer, FirstTurnSelection) {
    EngineFixture f;
    // Local draw 5 -> month card 20; computer index draw 1 -> (2 + 1 + 1) % 3 = 1;
    // computer draws 17 (-> 20, same month, drawn again) then 3 (-> 12).
    f.random = CScriptedRandom({5, 1, 17, 3});
    f.engine.SingleModeSelectFirstTurn(2);
    ASSERT_EQ(f.sink.picks.size(), 2u);
    const auto& local = f.sink.picks[0];
    const auto& computer = f.sink.picks[1];
    EXPECT_EQ(local.kind, 1);
    EXPECT_EQ(+local.userId, kLocalId);
    EXPECT_EQ(local.cardIndex, 2);
    EXPECT_EQ(local.cardValue, 20);
    EXPECT_EQ(computer.kind, 2);
    EXPECT_EQ(+computer.userId, COMPUTER_USER_ID);
    EXPECT_EQ(computer.cardIndex, 1);
    EXPECT_EQ(computer.cardValue, 12);
    EXPECT_EQ(+computer.firstUserId, kLocalId);  // the later month leads

    // The computer's pick exists already: one record with the local pick and the result.
    f.random = CScriptedRandom({3, 11});  // 12 equals the computer's card: drawn again -> 44
    f.engine.SingleModeSelectFirstTurn(0);
    ASSERT_EQ(f.sink.picks.size(), 3u);
    EXPECT_EQ(f.sink.picks[2].kind, 2);
    EXPECT_EQ(f.sink.picks[2].cardValue, 44);
    EXPECT_EQ(+f.sink.picks[2].firstUserId, kLocalId);
}

}  // namespace

namespace {

TEST(TakeOver, TheComputerTakesTheLeaversHandAndTheUndealtCards) {
    EngineFixture f;
    f.s.seatUserId[1] = 555;
    f.s.m_nFirstUserId = 555;
    f.s.m_nTurnUserId = 555;
    _tagRetOtherPlayerInfo info{};
    info.result = 1;
    const int32_t hand[10] = {4, -1, 53, 17, -1, -1, -1, -1, -1, 99};
    std::copy(hand, hand + 10, info.hand);
    std::fill(std::begin(info.deck), std::end(info.deck), -1);
    info.deck[0] = 30;
    info.deck[1] = 31;
    info.deck[5] = 8;
    ASSERT_TRUE(f.engine.takeOver(info));
    EXPECT_TRUE(f.engine.singleMode());
    EXPECT_EQ(f.s.m_vDeck, std::vector<CardId>({30, 31, 8}));  // drawn from the end: 8 first
    EXPECT_EQ(f.s.m_nYourHandCard[0], 4);
    EXPECT_EQ(f.s.m_nYourHandCard[2], DUMMY_CARD);
    EXPECT_EQ(f.s.m_nYourHandCard[9], CARD_NONE);  // not a card: dropped
    EXPECT_EQ(f.s.seatUserId[1], COMPUTER_USER_ID);
    EXPECT_EQ(f.s.m_nTurnUserId, COMPUTER_USER_ID);
    EXPECT_EQ(f.s.m_nFirstUserId, COMPUTER_USER_ID);

    info.result = 2;
    f.s.m_vDeck.clear();
    EXPECT_FALSE(f.engine.takeOver(info));
    EXPECT_TRUE(f.s.m_vDeck.empty());

    f.engine.endSingleMode();
    f.s.resetForNewGame();
    f.random = CScriptedRandom(identityShuffle(0));
    f.engine.setSingleMode();
    EXPECT_EQ(f.sink.deals.back().startKind, 2);  // a new session starts with the first-turn selection
}

}  // namespace
