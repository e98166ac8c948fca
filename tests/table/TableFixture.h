#pragma once
// The table screen on the headless engine, under the root scene whose game connection is up
// against a scripted fake server, and a seeded player that plays the local seat through
// real touches: it taps hand cards, same-card choices, panel buttons and the result popup's
// buttons where a player would, and leaves some questions to time out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "account/MatgoPosition.h"
#include "app/ChannelTables.h"
#include "app/RoomRecords.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/FileUtils.h"
#include "engine/storage/Settings.h"
#include "net/MessageCatalogue.h"
#include "net/NetGlobals.h"
#include "rules/Random.h"
#include "shell/desktop/TablePlayer.h"
#include "table/GamePlay.h"
#include "table/PopupGameResult.h"
#include "tests/app/RootSceneFixture.h"
#include "tests/harness/engine/EngineSelectors.h"

namespace tabletest {

constexpr int64_t kLocalId = 7;
constexpr int64_t kLocalMoney = 1000000;

class TableTest : public apptest::RootSceneTest {
protected:
    void SetUp() override {
        apptest::RootSceneTest::SetUp();
        ReadMatgoPositions(mp::FileUtils::instance().getStringFromFile(MATGO_POSITION_FILE));
        g_STR_MyInfo.m_llUserID = kLocalId;
        g_STR_MyInfo.m_llMoney = kLocalMoney;
        g_STR_MyInfo.m_nChannel = 0;
        std::snprintf(g_STR_MyInfo.m_szNickName, sizeof g_STR_MyInfo.m_szNickName, "%s", "달빛");
        for (auto& seat : g_STR_UserInRoom) seat = _STR_UserInRoom{};
        g_STR_UserInRoom[0].userId = kLocalId;
        g_STR_UserInRoom[0].money = kLocalMoney;
        g_STR_UserInRoom[0].status = 2;
        std::snprintf(g_STR_UserInRoom[0].nickname, sizeof g_STR_UserInRoom[0].nickname, "%s", "달빛");
        InstallTableScreens();
        // The roulette gauge's count lives in the stored settings: every test starts from none.
        mp::Settings::instance().setInt(std::to_string(kLocalId) + ":RoulettePoint", 0);
    }
    void TearDown() override {
        ClearTableRandomSeed();
        apptest::RootSceneTest::TearDown();
    }

    // Enters the table alone (mode 5); the table asks for the deal table at once.
    CGamePlay* enterTable(int64_t seed) {
        SetTableRandomSeed(seed);
        game.expect(FN_CG_REQ_CHANNEL_DEAL, harness::BodyIs(harness::Body().i64(kLocalId)));
        g_MainScene.ChangeGameMode(GAME_MODE_TABLE);
        step(2);
        auto* table = dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer());
        EXPECT_NE(table, nullptr);
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
        return table;
    }

    CGamePlay* table() const { return dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer()); }
};

constexpr int64_t kOtherId = 8;
constexpr int64_t kOtherMoney = 500000;

inline _tagShuffleCard firstGameDeal() {
    _tagShuffleCard deal{};
    deal.startKind = 2;
    deal.missionKind = 22;
    std::fill(std::begin(deal.missionCards), std::end(deal.missionCards), CARD_NONE);
    deal.missionReward = 1;
    // Three Januaries in hand and none on the field: playing one asks the shake question.
    const int32_t hand[10] = {0, 1, 2, 4, 8, 12, 16, 20, 24, 28};
    std::copy(std::begin(hand), std::end(hand), deal.hand);
    std::fill(&deal.field[0][0], &deal.field[0][0] + 72, CARD_NONE);
    const int32_t field[8] = {32, 36, 40, 44, 5, 9, 13, 17};
    for (int k = 0; k < 8; ++k) deal.field[k][0] = field[k];
    std::fill(std::begin(deal.dealBonus), std::end(deal.dealBonus), CARD_NONE);
    std::fill(std::begin(deal.fieldPresident), std::end(deal.fieldPresident), CARD_NONE);
    return deal;
}

// A play record with nothing in it but the player, the state and the played card.
inline _tagRetPlayCard playRecord(int64_t userId, int32_t playState, CardId card) {
    _tagRetPlayCard play{};
    play.userId = userId;
    play.playState = playState;
    std::fill(std::begin(play.playedCards), std::end(play.playedCards), CARD_NONE);
    play.playedCards[0] = card;
    std::fill(std::begin(play.nextCards), std::end(play.nextCards), CARD_NONE);
    std::fill(std::begin(play.takenCards), std::end(play.takenCards), CARD_NONE);
    std::fill(std::begin(play.stolenPi), std::end(play.stolenPi), CARD_NONE);
    std::fill(std::begin(play.handChoice), std::end(play.handChoice), CARD_NONE);
    std::fill(std::begin(play.flipChoice), std::end(play.flipChoice), CARD_NONE);
    std::fill(std::begin(play.reserved1), std::end(play.reserved1), -1);
    return play;
}
inline _tagRetPlayCard localPlay(CardId card, CardId flip) {
    _tagRetPlayCard play = playRecord(kLocalId, _ePlayStateNormal, card);
    play.nextCards[0] = flip;
    return play;
}

// The face-down cards of the first-turn selection, in index order.
inline std::vector<mp::Node*> firstTurnCards() {
    std::vector<mp::Node*> sun;
    for (mp::Node* node : harness::findBySpriteFrame("card_54.pvr.ccz"))
        if (node->getLocalZOrder() == 233) sun.push_back(node);
    return sun;
}

// An online table with a second player seated, against the fake server.
class OnlineTableTest : public TableTest {
protected:
    void SetUp() override {
        TableTest::SetUp();
        g_STR_UserInRoom[1].userId = kOtherId;
        g_STR_UserInRoom[1].money = kOtherMoney;
        g_STR_UserInRoom[1].status = 2;
        std::snprintf(g_STR_UserInRoom[1].nickname, sizeof g_STR_UserInRoom[1].nickname, "%s", "상대");
        social.ignore(FN_CS_REQ_BADGE_LIST);
        social.ignore(FN_CS_REQ_VISIT_USER);
    }
    // Steps frames until `done`: at most `maxFrames` at full speed, then, for what comes over
    // loopback, one frame a millisecond for at most 5 s more.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 60 * 30) {
        for (int i = 0; i < maxFrames && !done(); ++i) step();
        return done() || apptest::WaitUntil([&] {
                   step();
                   return done();
               });
    }
    // Waits, stepping nothing, until `count` messages of the server are queued, then hands them
    // to the table (one a frame): no clock of the table (the turn timer) runs while they travel.
    void takeQueued(size_t count) {
        ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
        ASSERT_TRUE(
            apptest::WaitUntil([count] { return g_NetworkPacket_Queue.Size() >= count; }, std::chrono::seconds(10)));
        step(static_cast<int>(count));
    }
    // The first game of the room up to the deal, the local player leading.
    CGamePlay* startFirstGame(const _tagShuffleCard& deal) {
        CGamePlay* t = enterTable(1);
        if (!t) return nullptr;
        EXPECT_EQ(t->gameState(), E_GAME_STATE_READY);
        game.sendRecord(FN_GC_BROADCAST_START_GAME, deal);
        EXPECT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_FIRST; }));
        // The pick goes to the server; it is shown only when the server's 20008 comes.
        game.expect(FN_CG_REQ_SUN_SELECT_CARD_CHOICE, harness::BodyIs(harness::Body().i32(1)));
        // The three cards are laid once the board has shown (0.4 s).
        EXPECT_TRUE(stepUntil([] { return firstTurnCards().size() == 3; }));
        if (firstTurnCards().size() != 3) return nullptr;
        harness::tap(harness::worldCentre(firstTurnCards()[1]));
        EXPECT_TRUE(game.waitFor(std::chrono::seconds(5), [this] { step(); }));
        _tagSelectFirstTurn mine{1, kLocalId, 1, 40, 0};
        _tagSelectFirstTurn theirs{2, kOtherId, 0, 8, kLocalId};
        game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, mine)
            .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, theirs);
        EXPECT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SETTING; }));
        return t;
    }
    // The first game of the room up to its first turn, the other player leading; null when a
    // step does not come.
    CGamePlay* otherLeadsFirstGame(const _tagShuffleCard& deal) {
        CGamePlay* t = enterTable(1);
        if (!t) return nullptr;
        game.sendRecord(FN_GC_BROADCAST_START_GAME, deal);
        if (!stepUntil([] { return firstTurnCards().size() == 3; })) return nullptr;
        game.sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{1, kLocalId, 0, 4, 0})
            .sendRecord(FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE, _tagSelectFirstTurn{2, kOtherId, 1, 40, kOtherId});
        takeQueued(2);
        if (::testing::Test::HasFatalFailure()) return nullptr;
        if (!stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS; }, 60 * 20)) return nullptr;
        return t;
    }
    // The other player has dropped: the wait runs out (10016) and the server hands its seat to
    // the computer with `hand` and the deck as the record lists it (drawn from its end).
    void handSeatToComputer(const std::vector<CardId>& hand, const std::vector<CardId>& recordDeck) {
        game.expect(FN_CG_REQ_EXPIRE_WAIT, harness::BodyIs(harness::Body().i64(kLocalId)));
        harness::stepSeconds(25.1);
        ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
        _tagRetOtherPlayerInfo info{};
        info.result = 1;
        std::fill(std::begin(info.hand), std::end(info.hand), CARD_NONE);
        std::copy(hand.begin(), hand.end(), info.hand);
        std::fill(std::begin(info.deck), std::end(info.deck), CARD_NONE);
        std::copy(recordDeck.begin(), recordDeck.end(), info.deck);
        game.sendRecord(FN_GC_BROADCAST_OTHER_PLAYER_INFO, info);
    }
    // Up to the local player's first turn, cards clickable.
    CGamePlay* toFirstTurn(const _tagShuffleCard& deal) {
        CGamePlay* t = startFirstGame(deal);
        if (!t) return nullptr;
        EXPECT_TRUE(
            stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_HANDS && !t->isClickLocked(); }, 60 * 20));
        return t;
    }
};

// Plays the local seat through real touches (the desktop script's own player).
using SeededPlayer = desktop::TablePlayer;

}  // namespace tabletest
