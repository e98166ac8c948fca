// Every decision panel asked, answered and timed out, as a table of cases, online against the
// fake server: the local player plays a card, the server's play record asks the question,
// and the answer (a press or the bar running out) must send exactly the right request.
#include <algorithm>

#include "net/MessageCatalogue.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

// First and Second are the positions of the panel's two buttons, or of the two cards offered in
// the same-card panel; TimeOut touches nothing.
enum class Answer { First, Second, TimeOut };

// One row: the server's play record that raises the question, the way it is answered, and the
// request that must follow.
struct DecisionCase {
    const char* name;
    int panel;              // the panel that opens
    int32_t playState;      // the server's answer to the play
    int32_t handChoice[2];  // same-card candidates of the record (-1: none)
    Answer answer;
    int32_t requestId;          // what the answer sends (0: nothing is sent)
    std::vector<int32_t> body;  // its int32 fields
};

// Replaces the field and the start of the hand in the fixture's first deal and keeps the rest of
// it. All 72 field cells are emptied first, so no card of the original deal stays under or beside
// the new ones. Each field card gets a position of its own, at the bottom of its pile. Sizes are
// not checked: the callers pass eight field cards and ten hand cards.
_tagShuffleCard dealWithField(std::vector<int32_t> field, std::vector<int32_t> hand) {
    _tagShuffleCard deal = firstGameDeal();
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    for (size_t k = 0; k < field.size(); ++k) deal.field[k][0] = field[k];
    std::copy(hand.begin(), hand.end(), deal.hand);
    return deal;
}

// Joins the online table fixture to the rows below, so each row runs on a fresh table.
class TableDecision : public OnlineTableTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(TableDecision, AskedAnsweredOrTimedOut) {
    const DecisionCase& c = GetParam();
    // February 5 and 6 on the field for the same-card questions; December 46 and 47 as well.
    CGamePlay* t = toFirstTurn(dealWithField({5, 6, 9, 13, 17, 32, 46, 47}, {0, 1, 2, 4, 8, 12, 16, 20, 24, 44}));
    ASSERT_NE(t, nullptr);
    // Cards run four to a month, so the played card must share the candidates' month: 5 and 6 go
    // with 4 (February), 46 and 47 with 44 (December). Rows without candidates hold -1 and also
    // play 4.
    const CardId card = c.handChoice[0] >= 44 ? 44 : 4;
    game.expect(FN_CG_REQ_USER_CARD_SELECT);
    harness::tap(harness::worldCentre(t->cardSprite(card)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    _tagRetPlayCard play = playRecord(kLocalId, c.playState, card);
    // Card 21 shares its month with no card on this field (its month is 20 to 23), so it finds no
    // match there.
    play.nextCards[0] = 21;
    play.handChoice[0] = c.handChoice[0];
    play.handChoice[1] = c.handChoice[1];
    // Without a same-card question the play is already settled, so the record lists the played 4
    // and its field partner 5 as taken. In the same-card rows the partner is still the player's to
    // choose.
    if (c.handChoice[0] == CARD_NONE && c.panel != POPUP_SAME_CARD) {
        play.takenCards[0] = card;
        play.takenCards[1] = 5;
    }
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, play);
    ASSERT_TRUE(stepUntil([&] { return t->openPanelKind() == c.panel; }, 60 * 10)) << c.name;
    // The expectation is set once the panel is open and before it is answered, so the request is
    // matched against the row's exact fields.
    if (c.requestId != 0) {
        harness::Body body;
        for (int32_t v : c.body) body.i32(v);
        game.expect(c.requestId, harness::BodyIs(body));
    }
    switch (c.answer) {
        case Answer::First:
        case Answer::Second: {
            const int i = c.answer == Answer::First ? 0 : 1;
            // The same-card panel is answered by touching one of the two offered cards; the other
            // panels have a button image for each position.
            if (c.panel == POPUP_SAME_CARD) {
                ASSERT_TRUE(t->isChoosing());
                harness::tap(harness::worldCentre(t->choiceSprite(i)));
            } else {
                ASSERT_TRUE(harness::pressButton(desktop::PanelButtonImage(c.panel, i))) << c.name;
            }
            break;
        }
        case Answer::TimeOut:
            // The two steps bracket the limit: at 9.9 s the panel must still be open, and at 10.1
            // s the bar has run out. Counting starts when stepUntil first saw the panel.
            harness::stepSeconds(9.9);
            EXPECT_EQ(t->openPanelKind(), c.panel) << c.name << ": the bar runs 10 s";
            harness::stepSeconds(0.2);
            break;
    }
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); })) << c.name;
    // The answer must also close the panel, not just send its request.
    EXPECT_FALSE(t->isPopupOpen()) << c.name;
}

// In the same-card rows the body is the chosen card followed by -1, so the second of 5 and 6 gives
// {6, -1}. For the other two panels it is the number of the answer, 1 for the first and 2 for the
// second. Each time-out row expects the same body as the first answer. The December row offers 46
// and 47, the third and fourth cards of their month, which in February would be taken without
// asking. The row names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableDecision,
    ::testing::Values(
        DecisionCase{"SameCardFirst",
                     POPUP_SAME_CARD,
                     _ePlayStateSelectCard,
                     {5, 6},
                     Answer::First,
                     FN_CG_REQ_USER_SAME_CARD_CHOICE,
                     {5, -1}},
        DecisionCase{"SameCardSecond",
                     POPUP_SAME_CARD,
                     _ePlayStateSelectCard,
                     {5, 6},
                     Answer::Second,
                     FN_CG_REQ_USER_SAME_CARD_CHOICE,
                     {6, -1}},
        DecisionCase{"SameCardTimeOutTakesTheFirst",
                     POPUP_SAME_CARD,
                     _ePlayStateSelectCard,
                     {5, 6},
                     Answer::TimeOut,
                     FN_CG_REQ_USER_SAME_CARD_CHOICE,
                     {5, -1}},
        DecisionCase{"DecemberIsAsked",
                     POPUP_SAME_CARD,
                     _ePlayStateSelectCard,
                     {46, 47},
                     Answer::Second,
                     FN_CG_REQ_USER_SAME_CARD_CHOICE,
                     {47, -1}},
        DecisionCase{"GoWithItsCount",
                     POPUP_GOSTOP,
                     _ePlayStateWin,
                     {-1, -1},
                     Answer::First,
                     FN_CG_REQ_USER_GO_STOP_CHOICE,
                     {1}},
        DecisionCase{
            "Stop", POPUP_GOSTOP, _ePlayStateWin, {-1, -1}, Answer::Second, FN_CG_REQ_USER_GO_STOP_CHOICE, {2}},
        DecisionCase{"GoStopTimeOutGoes",
                     POPUP_GOSTOP,
                     _ePlayStateWin,
                     {-1, -1},
                     Answer::TimeOut,
                     FN_CG_REQ_USER_GO_STOP_CHOICE,
                     {1}},
        DecisionCase{"DoublePiMove",
                     POPUP_NINE,
                     _ePlayStateSelectNine,
                     {-1, -1},
                     Answer::First,
                     FN_CG_REQ_9_SSANG_PI_CHOICE,
                     {1}},
        DecisionCase{"DoublePiKeep",
                     POPUP_NINE,
                     _ePlayStateSelectNine,
                     {-1, -1},
                     Answer::Second,
                     FN_CG_REQ_9_SSANG_PI_CHOICE,
                     {2}},
        DecisionCase{"DoublePiTimeOutMoves",
                     POPUP_NINE,
                     _ePlayStateSelectNine,
                     {-1, -1},
                     Answer::TimeOut,
                     FN_CG_REQ_9_SSANG_PI_CHOICE,
                     {1}}),
    [](const ::testing::TestParamInfo<DecisionCase>& testCase) { return std::string(testCase.param.name); });

// Two pi of one month (the third and fourth card, not December) are taken without a question.
TEST_F(OnlineTableTest, TwoSameMonthPiAreTakenWithoutAsking) {
    // The field holds 6 and 7, February's third and fourth cards, and the hand holds 4 to match
    // them.
    CGamePlay* t = toFirstTurn(dealWithField({6, 7, 9, 13, 17, 32, 36, 40}, {0, 1, 2, 4, 8, 12, 16, 20, 24, 28}));
    ASSERT_NE(t, nullptr);
    game.expect(FN_CG_REQ_USER_CARD_SELECT);
    harness::tap(harness::worldCentre(t->cardSprite(4)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    _tagRetPlayCard play = playRecord(kLocalId, _ePlayStateSelectCard, 4);
    play.nextCards[0] = 21;
    play.handChoice[0] = 6;
    play.handChoice[1] = 7;
    play.takenCards[0] = 4;
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, play);
    // With no touch from the test, the client must answer by itself with the first candidate, in
    // the same form as a tapped choice: 6, then -1.
    game.expect(FN_CG_REQ_USER_SAME_CARD_CHOICE, harness::BodyIs(harness::Body().i32(6).i32(-1)));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
    // The request alone would not prove that no question was shown, since a time-out sends the
    // first candidate too; its 10 s bar is longer than the wait above.
    EXPECT_NE(t->openPanelKind(), POPUP_SAME_CARD);
}

// The shake question: no plays the one card; the time-out shakes.
TEST_F(OnlineTableTest, ShakeNoPlaysTheCardAndTheTimeOutShakes) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    // The tap opens the question instead of sending the play, so the request is expected only
    // after the panel has been seen.
    harness::tap(harness::worldCentre(t->cardSprite(1)));
    step(2);
    ASSERT_EQ(t->openPanelKind(), POPUP_SHAKE);
    // Declining sends the ordinary card request, not a shake choice.
    game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(harness::Body().i32(1).i32(1).i32(-1).i32(-1).i32(-1)));
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
}

TEST_F(OnlineTableTest, ShakeTimeOutShakes) {
    CGamePlay* t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    // Card 2 is tapped, yet the shake must name all three cards of the set, 0, 1 and 2, in
    // ascending order.
    harness::tap(harness::worldCentre(t->cardSprite(2)));
    step(2);
    ASSERT_EQ(t->openPanelKind(), POPUP_SHAKE);
    game.expect(FN_CG_REQ_SHAKE_CHOICE, harness::BodyIs(harness::Body().i32(0).i32(1).i32(2)));
    // Just past the 10 s bar, with no button pressed.
    harness::stepSeconds(10.2);
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
}

// The president question at the end of the deal: play on, take the win, time-out plays on.
class TablePresident : public OnlineTableTest, public ::testing::WithParamInterface<std::pair<Answer, int32_t>> {};

// Runs once per answer. The hand holds all four cards of the first month, 0 to 3, and the deal
// record names the local player as president, so the question must come at the end of the deal,
// before any card is played.
TEST_P(TablePresident, AskedAtTheEndOfTheDeal) {
    _tagShuffleCard deal = dealWithField({32, 36, 40, 44, 5, 9, 13, 17}, {0, 1, 2, 3, 8, 12, 16, 20, 24, 28});
    deal.presidentUserId[0] = kLocalId;
    CGamePlay* t = startFirstGame(deal);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(stepUntil([&] { return t->openPanelKind() == POPUP_PRESIDENT; }, 60 * 20));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SELECT_PRESIDENT);
    game.expect(FN_CG_REQ_USER_PRESIDENT_CHOICE, harness::BodyIs(harness::Body().i32(GetParam().second)));
    // The pair's first member selects the action and its second is the single int32 the request
    // must carry.
    if (GetParam().first == Answer::TimeOut) {
        harness::stepSeconds(10.2);
    } else {
        ASSERT_TRUE(harness::pressButton(GetParam().first == Answer::First ? "Popup_Btn_Yes_Off.pvr.ccz"
                                                                           : "Popup_Btn_No_Off.pvr.ccz"));
    }
    EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
}

// The numbers run opposite to the go/stop panel's: the first button, yes, sends 2 and plays on,
// while the second sends 1 and takes the win. The time-out again equals the first button.
INSTANTIATE_TEST_SUITE_P(Answers, TablePresident,
                         ::testing::Values(std::make_pair(Answer::First, 2), std::make_pair(Answer::Second, 1),
                                           std::make_pair(Answer::TimeOut, 2)));

}  // namespace
}  // namespace tabletest
