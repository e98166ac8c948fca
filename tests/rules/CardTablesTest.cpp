#include <gtest/gtest.h>

#include "RulesTestSupport.h"
#include "rules/CapturedPiles.h"
#include "rules/Card.h"

namespace {

struct KindCase {
    CardId card;
    int row;    // row the card is sorted into
    int worth;  // piWorth
};

TEST(CardTables, EveryCardSortsIntoItsRowWithItsPiWorth) {
    const KindCase cases[] = {
        {0, ROW_LIGHT, 1},   {44, ROW_LIGHT, 1},   // the rain light is an ordinary light for sorting
        {4, ROW_ANIMAL, 1},  {32, ROW_ANIMAL, 2},  // September animal: an animal, worth two only in the pi row
        {45, ROW_ANIMAL, 1}, {1, ROW_RIBBON, 1},  {46, ROW_RIBBON, 1}, {2, ROW_PI, 1},  {41, ROW_PI, 2},
        {47, ROW_PI, 2},     {48, ROW_PI, 3},     {49, ROW_PI, 2},     {50, ROW_PI, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(capturedRowOf(c.card), c.row) << c.card;
        EXPECT_EQ(piWorth(c.card), c.worth) << c.card;
    }
}

TEST(CardTables, DeckHasFiveLightsNineAnimalsTenRibbonsAndTwentyFourPi) {
    int perRow[4] = {};
    for (CardId card = 0; card < kRegularCardCount; ++card) ++perRow[capturedRowOf(card)];
    EXPECT_EQ(perRow[ROW_LIGHT], 5);
    EXPECT_EQ(perRow[ROW_ANIMAL], 9);
    EXPECT_EQ(perRow[ROW_RIBBON], 10);
    EXPECT_EQ(perRow[ROW_PI], 24);
}

TEST(CardTables, SpecialValuesAreInNoTable) {
    for (CardId card : {CARD_NONE, CardId{48}, CardId{49}, CardId{50}, DUMMY_CARD, FACE_DOWN_CARD}) {
        const auto byte = static_cast<uint8_t>(card);
        EXPECT_EQ(checkGwang(byte) + checkAnimal(byte) + checkFlag(byte), 0) << card;
    }
    // Bonus cards fall in month 12 and the dummy card in 13: no field month matches them.
    EXPECT_EQ(cardMonth(48), 12);
    EXPECT_EQ(cardMonth(50), 12);
    EXPECT_EQ(cardMonth(DUMMY_CARD), 13);
}

TEST(CapturedPiles, RowsFillWithoutGapsAndAFullRowStoresNothingMore) {
    CapturedPiles piles;
    for (CardId c :
         {2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23, 26, 27, 30, 31, 34, 35, 38, 39, 41, 42, 43, 47, 48, 49, 50}) {
        EXPECT_TRUE(piles.add(c));
    }
    EXPECT_EQ(piles.depth(ROW_PI), 27);
    EXPECT_TRUE(piles.appendToRow(ROW_PI, 32));
    EXPECT_EQ(piles.depth(ROW_PI), kCapturedRowSize);
    EXPECT_FALSE(piles.appendToRow(ROW_PI, 32));
    EXPECT_EQ(piles.depth(ROW_LIGHT), 0);
}

TEST(CapturedPiles, SeptemberAnimalMovesToThePiRowAndTheAnimalsCloseUp) {
    CapturedPiles piles = pilesOf({4, 32, 12, 2});
    ASSERT_TRUE(piles.moveSeptemberAnimalToPi());
    EXPECT_EQ(piles.rows[ROW_ANIMAL][0], 4);
    EXPECT_EQ(piles.rows[ROW_ANIMAL][1], 12);
    EXPECT_EQ(piles.rows[ROW_ANIMAL][2], CARD_NONE);
    EXPECT_EQ(piles.rows[ROW_PI][1], 32);
    EXPECT_EQ(piles.piCount(), 3);
    EXPECT_FALSE(piles.moveSeptemberAnimalToPi());  // no longer among the animals
}

TEST(CapturedPiles, CheckCardOwnTellsWhoHoldsACard) {
    const CapturedPiles mine = pilesOf({0, 32, 2});
    const CapturedPiles yours = pilesOf({8, 41});
    EXPECT_EQ(checkCardOwn(mine, yours, 32), 0);
    EXPECT_EQ(checkCardOwn(mine, yours, 41), 1);
    EXPECT_EQ(checkCardOwn(mine, yours, 5), -1);  // in a hand, on the field or in the deck
}

}  // namespace
