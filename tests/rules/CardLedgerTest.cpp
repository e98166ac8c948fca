// The card ledger: moves that fit, moves that drop or double a card, and copies of a
// followed state.
#include "rules/CardLedger.h"

#include <gtest/gtest.h>

#include <functional>

#include "rules/CardState.h"
#include "rules/PlayOut.h"

namespace {

// Follows the state from a whole shuffled deck (identity order).
void followFromFullDeck(GameCardState& s) {
    s.m_ledger.enable(true);
    for (CardId c = 0; c < kDeckCardCount; ++c) s.m_vDeck.push_back(c);
    s.m_ledger.startWithFullDeck();
}

TEST(CardLedger, MovesThatDoNotFitAreReported) {
    struct Case {
        const char* name;
        std::function<void(GameCardState&)> moves;
        const char* fault;
    };
    const Case cases[] = {
        {"draw, lay on the field, capture, steal",
         [](GameCardState& s) {
             const CardId a = s.drawFromDeck();  // 50
             const CardId b = s.drawFromDeck();  // 49
             s.putOnField(0, a);
             s.putInHand(1, 0, b);
             s.takeFromField(a);
             s.putInPiles(0, a);
             s.takeFromPileRow(0, ROW_PI, a);
             s.putInPileRow(1, ROW_PI, a);
             s.takeFromHand(1, 0, DUMMY_CARD);  // the dummy card left behind lies nowhere
             s.putInPiles(1, b);
         },
         ""},
        {"a drawn card never laid down",
         [](GameCardState& s) {
             s.putOnField(0, s.drawFromDeck());
             s.drawFromDeck();  // 49
         },
         "card 49 lies nowhere"},
        {"a captured card left off the piles",
         [](GameCardState& s) {
             const CardId a = s.drawFromDeck();
             s.putOnField(3, a);
             s.takeFromField(a);
         },
         "card 50 lies nowhere"},
        {"a field card also put in the piles",
         [](GameCardState& s) {
             const CardId a = s.drawFromDeck();
             s.putOnField(3, a);
             s.putInPiles(1, a);
         },
         "card 50 put in the other piles while in the field"},
        {"a card taken from a hand that does not hold it",
         [](GameCardState& s) {
             s.m_nMyHandCard[0] = 7;  // written past the ledger: it still has 7 in the deck
             s.takeFromHand(0, 0);
         },
         "card 7 taken from the local hand while in the deck"},
        {"an id out of range", [](GameCardState& s) { s.putInHand(0, 0, 60); }, "card 60 out of range"},
        {"the deck shortened past the ledger", [](GameCardState& s) { s.m_vDeck.pop_back(); },
         "the deck holds 50 cards, the ledger 51"},
    };
    for (const Case& c : cases) {
        GameCardState s;
        followFromFullDeck(s);
        c.moves(s);
        EXPECT_EQ(checkCardLedger(s), c.fault) << c.name;
    }
}

TEST(CardLedger, TheFirstFaultIsKeptAndAShuffleStartsAfresh) {
    GameCardState s;
    followFromFullDeck(s);
    const CardId a = s.drawFromDeck();
    s.putOnField(0, a);
    s.putInHand(0, 0, a);  // doubled
    s.drawFromDeck();      // and 49 dropped
    EXPECT_EQ(checkCardLedger(s), "card 50 put in the local hand while in the field");
    EXPECT_EQ(s.m_ledger.placeOf(50), CardPlace::Field);
    EXPECT_EQ(s.m_ledger.count(CardPlace::Transit), 1);
    s.resetForNewGame();
    EXPECT_EQ(checkCardLedger(s), "card 0 lies nowhere");  // cleared away, not yet shuffled
    for (CardId c = 0; c < kDeckCardCount; ++c) s.m_vDeck.push_back(c);
    s.m_ledger.startWithFullDeck();
    EXPECT_EQ(checkCardLedger(s), "");
}

TEST(CardLedger, CopiesOfAFollowedStateAreNotFollowed) {
    GameCardState followed;
    followFromFullDeck(followed);
    // A copy (an opponent's view) changes its cards freely and reports nothing.
    GameCardState copy = followed;
    EXPECT_FALSE(copy.m_ledger.enabled());
    copy.putInHand(0, 0, copy.drawFromDeck());
    copy.drawFromDeck();
    EXPECT_EQ(checkCardLedger(copy), "");
    EXPECT_EQ(checkCardLedger(followed), "");
    // A state assigned over a followed one changed its cards unseen: following stops.
    followed = copy;
    EXPECT_FALSE(followed.m_ledger.enabled());
}

}  // namespace
