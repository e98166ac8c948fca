// The mission on the table, against the fake server: the board's cards by kind, the
// ownership marks as the captured piles change, a mission failing when both sides hold its
// cards, the board opening once both players have played their first turn, the badge on
// mission cards, and the forced and empty kinds.
#include <algorithm>

#include "net/MessageCatalogue.h"
#include "rules/Scoring.h"
#include "table/TableText.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

_tagShuffleCard missionDeal(int32_t kind, std::vector<int32_t> cards, int32_t reward) {
    _tagShuffleCard deal = firstGameDeal();
    deal.missionKind = kind;
    std::fill(std::begin(deal.missionCards), std::end(deal.missionCards), CARD_NONE);
    std::copy(cards.begin(), cards.end(), deal.missionCards);
    deal.missionReward = reward;
    const int32_t hand[10] = {1, 4, 12, 16, 20, 24, 28, 36, 40, 45};
    std::copy(std::begin(hand), std::end(hand), deal.hand);
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    const int32_t field[8] = {5, 8, 13, 17, 21, 25, 29, 33};
    for (int k = 0; k < 8; ++k) deal.field[k][0] = field[k];
    return deal;
}

// The mark of a side on the board's image of a mission card.
bool markShown(CardId card, int side) {
    char mark[32];
    std::snprintf(mark, sizeof mark, "Mission_Own%d.pvr.ccz", side);
    for (mp::Node* image : harness::findBySpriteFrame(CardFrameName(card))) {
        if (std::abs(image->getScale() - 1.0f / 3.0f) > 0.01f) continue;  // the board's small image
        for (const auto& child : image->getChildren())
            if (harness::findSprite(mark, child.get()) == child.get() && child->isVisible()) return true;
    }
    return false;
}

class TableMission : public OnlineTableTest {};

TEST_F(TableMission, MarksFollowTheCapturesAndASplitMissionFails) {
    CGamePlay* t = toFirstTurn(missionDeal(16, {4, 8, 20}, 3));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->cards().m_nMissionMulti, 3);
    EXPECT_FALSE(t->missionOpen());
    // The local player takes 4 with 5.
    game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(harness::Body().i32(1).i32(4).i32(-1).i32(-1).i32(-1)));
    harness::tap(harness::worldCentre(t->cardSprite(4)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
    _tagRetPlayCard mine = localPlay(4, 2);
    mine.takenCards[0] = 4;
    mine.takenCards[1] = 5;
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, mine);
    takeQueued(1);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && !t->isLocalTurn(); }, 60 * 10));
    EXPECT_TRUE(markShown(4, 0));
    EXPECT_FALSE(markShown(8, 1));
    EXPECT_EQ(t->cards().m_nMissionState[0], MISSION_OPEN);
    EXPECT_FALSE(t->missionOpen()) << "the other player has not played yet";
    // The other player takes 8 with 9: the mission's cards are split, it fails.
    _tagRetPlayCard theirs = playRecord(kOtherId, _ePlayStateNormal, 9);
    theirs.nextCards[0] = 46;
    theirs.takenCards[0] = 9;
    theirs.takenCards[1] = 8;
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, theirs);
    takeQueued(1);
    ASSERT_TRUE(stepUntil([&] { return t->isLocalTurn() && t->gameState() == E_GAME_STATE_SELECT_HANDS; }, 60 * 10));
    EXPECT_TRUE(markShown(8, 1));
    EXPECT_EQ(t->cards().m_nMissionState[0], MISSION_FAILED);
    // Both first turns are done: the board slides in and the mission card in hand is badged.
    EXPECT_TRUE(t->missionOpen());
    step(2);
    mp::Sprite* twenty = t->cardSprite(20);
    ASSERT_NE(twenty, nullptr);
    EXPECT_NE(twenty->getChildByTag(104), nullptr);
    EXPECT_EQ(t->cardSprite(24)->getChildByTag(104), nullptr);
    EXPECT_EQ(checkMission(t->cards().scoreContext(), 0), 1) << "a failed mission gives nobody the multiplier";
}

struct KindCase {
    const char* name;
    int32_t kind;
    std::vector<int32_t> cards;
    std::vector<CardId> shown;  // the cards on the board
    bool forced;
    int32_t states[2];
};

class TableMissionKinds : public OnlineTableTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TableMissionKinds, TheBoardShowsTheKind) {
    const KindCase& c = GetParam();
    CGamePlay* t = toFirstTurn(missionDeal(c.kind, c.cards, 2));
    ASSERT_NE(t, nullptr);
    for (CardId card : c.shown) {
        bool onBoard = false;
        for (mp::Node* image : harness::findBySpriteFrame(CardFrameName(card)))
            onBoard |= std::abs(image->getScale() - 1.0f / 3.0f) < 0.01f;
        EXPECT_TRUE(onBoard) << c.name << " card " << card;
    }
    EXPECT_EQ(harness::findSprite("Mission_Force.pvr.ccz") != nullptr, c.forced) << c.name;
    EXPECT_EQ(t->cards().m_nMissionState[0], c.states[0]) << c.name;
    EXPECT_EQ(t->cards().m_nMissionState[1], c.states[1]) << c.name;
    const ScoreContext ctx = t->cards().scoreContext();
    EXPECT_EQ(checkMission(ctx, 0), c.forced ? 2 : 1) << c.name;
    EXPECT_EQ(checkMission(ctx, 1), c.forced ? 2 : 1) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableMissionKinds,
    ::testing::Values(KindCase{"April", 3, {}, {12, 13, 14, 15}, false, {0, 0}},
                      KindCase{"TwoMissions", 21, {6, 30, 31, 40}, {6, 30, 31, 40}, false, {0, 0}},
                      KindCase{"Forced", 23, {}, {}, true, {MISSION_ACHIEVED_BY_SIDE0, MISSION_ACHIEVED_BY_SIDE1}},
                      KindCase{"None", 22, {}, {}, false, {0, 0}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tabletest
