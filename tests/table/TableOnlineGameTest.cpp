// One online game scripted turn by turn against the fake server, then three short games:
// every play state the server sends, every decision broadcast, both start kinds and the one
// that cannot start. The local player taps its cards (the fake server checks each request's
// body); after each record the table's cards, counters and money are checked against what
// the record says, and no record may fail to play out.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/ChannelTables.h"
#include "app/Options.h"
#include "app/UserRecord.h"
#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/StringFormat.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/resources/Image.h"
#include "engine/resources/TextureCache.h"
#include "net/MessageCatalogue.h"
#include "net/http/NetUtil.h"
#include "net/http/WebServices.h"
#include "rules/Scoring.h"
#include "table/TableText.h"
#include "tests/harness/common/LogCapture.h"
#include "tests/harness/http/HttpTestServer.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

using Cards = std::vector<CardId>;

class RecordWatch : public ITableObserver {
public:
    void recordHandled(int32_t msgId, const void*, size_t) override { ids.push_back(msgId); }
    void turnChanged() override { ++turns; }
    std::vector<int32_t> ids;
    int turns = 0;
};

_tagRetPlayCard record(int64_t userId, int32_t playState, Cards played, Cards next, Cards taken, Cards stolen = {}) {
    _tagRetPlayCard r = playRecord(userId, playState, CARD_NONE);
    std::copy(played.begin(), played.end(), r.playedCards);
    std::copy(next.begin(), next.end(), r.nextCards);
    std::copy(taken.begin(), taken.end(), r.takenCards);
    std::copy(stolen.begin(), stolen.end(), r.stolenPi);
    return r;
}

_tagRetGoSTOP goStop(int64_t userId, int32_t choice, int32_t score, int32_t goCount, int32_t multiplier) {
    _tagRetGoSTOP r{};
    r.userId = userId;
    r.choice = choice;
    r.score = score;
    r.goCount = goCount;
    r.multiplier = multiplier;
    r.pushMultiplier = 1;
    return r;
}

_tagShuffleCard deal(int32_t startKind, Cards hand, Cards field) {
    _tagShuffleCard d = firstGameDeal();
    d.startKind = startKind;
    std::fill(&d.field[0][0], &d.field[0][0] + 72, CARD_NONE);
    for (size_t k = 0; k < field.size(); ++k) d.field[k][0] = field[k];
    std::copy(hand.begin(), hand.end(), d.hand);
    return d;
}

harness::Bytes ints(std::initializer_list<int32_t> values) {
    harness::Body body;
    for (int32_t v : values) body.i32(v);
    return body;
}

class TableOnlineGame : public OnlineTableTest {
protected:
    void SetUp() override {
        OnlineTableTest::SetUp();
        auto backend = std::make_unique<mp::RecordingAudioBackend>();
        audio = backend.get();
        mp::Audio::instance().setBackend(std::move(backend));
        g_STR_Option.m_nSound = 1;
    }
    void TearDown() override {
        if (t) t->setObserver(nullptr);
        OnlineTableTest::TearDown();
        mp::Audio::instance().setBackend(nullptr);
    }
    size_t timesPlayed(const std::string& effect) const {
        size_t n = 0;
        for (const auto& call : audio->callsOf("playEffect")) n += call.name == effect;
        return n;
    }

    const GameCardState& cards() const { return t->cards(); }

    Cards row(int seat, int kind) const {
        const CapturedPiles& piles = cards().pilesOf(seat);
        return Cards(piles.rows[kind], piles.rows[kind] + piles.depth(kind));
    }
    Cards hand() const {
        Cards out;
        for (CardId c : cards().m_nMyHandCard)
            if (c != CARD_NONE) out.push_back(c);
        return out;
    }
    int dummies() const {
        return static_cast<int>(
            std::count(std::begin(cards().m_nMyHandCard), std::end(cards().m_nMyHandCard), DUMMY_CARD));
    }
    bool onField(CardId c) const { return cards().findOnField(c) >= 0; }

    // The cards shown face up that do not rest where their slot says (empty: all in place).
    std::string misplacedCards() const {
        std::string out;
        for (CardId card = 0; card < kDeckCardCount; ++card) {
            CGamePlay::RestPlace place;
            if (!t->restPlaceOf(card, place)) continue;
            const mp::Sprite* sprite = t->cardSprite(card);
            if (!sprite || !sprite->isVisible()) {
                out += " " + std::to_string(card) + " unshown;";
            } else if (std::fabs(sprite->getPosition().x - place.position.x) > 0.5f ||
                       std::fabs(sprite->getPosition().y - place.position.y) > 0.5f) {
                out += " " + std::to_string(card) + " out of place;";
            }
        }
        return out;
    }
    // The same once the short moves not counted as unsettled (the hand lowering, 0.1 s) are over.
    std::string misplacedAfterShortMoves() {
        for (int frame = 0; frame < 60 && !misplacedCards().empty(); ++frame) step();
        return misplacedCards();
    }

    // The turn has changed to `localTurn` and nothing moves.
    bool turnSettled(bool localTurn) const {
        return t->gameState() == E_GAME_STATE_SELECT_HANDS && t->isSettled() && t->isLocalTurn() == localTurn &&
               (!localTurn || !t->isClickLocked());
    }

    // Sends a record and steps until the table has handled it and `done` holds.
    template <class Record>
    void serve(int32_t id, const Record& r, const std::function<bool()>& done) {
        const size_t before = watch.ids.size();
        game.sendRecord(id, r);
        ASSERT_TRUE(stepUntil([&] { return watch.ids.size() > before && done(); }))
            << "record " << id << ": state " << t->gameState() << ", panel " << t->openPanelKind() << ", "
            << watch.ids.size() - before << " handled since; the table's last lines:\n"
            << lastLines(12);
    }
    std::string lastLines(size_t n) const {
        const std::vector<std::string> lines = captured.lines();
        std::string text;
        for (size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) text += lines[i] + "\n";
        return text;
    }

    // The local player taps `card` (a dummy card: the first in the hand); the server checks the body.
    void tap(CardId card, std::initializer_list<int32_t> body) {
        game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(ints(body)));
        mp::Sprite* sprite = nullptr;
        if (card == DUMMY_CARD) {
            for (int i = 0; i < kHandSize && !sprite; ++i)
                if (cards().m_nMyHandCard[i] == DUMMY_CARD) sprite = t->handSprite(i);
        } else {
            sprite = t->cardSprite(card);
        }
        ASSERT_NE(sprite, nullptr) << "card " << card;
        harness::tap(harness::worldCentre(sprite));
        ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); })) << "card " << card;
    }

    mp::test::LogCapture captured;
    CGamePlay* t = nullptr;
    mp::RecordingAudioBackend* audio = nullptr;
    RecordWatch watch;
};

TEST_F(TableOnlineGame, EveryPlayStateAndDecisionOfAScriptedGame) {
    const int64_t stake = ChannelStakeOf(g_STR_MyInfo.m_nChannel);
    // Hand: a bonus card, three Aprils (April 15 on the field), two Decembers (46, 47 on the field).
    t = toFirstTurn(deal(2, {4, 12, 13, 14, 19, 28, 36, 44, 45, 48}, {15, 17, 38, 39, 46, 47, 41, 42}));
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    ASSERT_TRUE(t->isLocalTurn());
    EXPECT_EQ(cards().m_nDeckCount, 23);
    EXPECT_EQ(t->deckSpriteCount(), 23);
    EXPECT_EQ(cards().m_nYourHandCount, 10);

    // The bonus card from the hand: it goes to the pi row, the drawn card takes its place, and
    // the same player plays again.
    tap(48, {1, 48, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateBonus, {48}, {9}, {}),
          [&] { return turnSettled(true); });
    EXPECT_EQ(row(0, ROW_PI), Cards({48}));
    EXPECT_EQ(hand(), Cards({4, 12, 13, 14, 19, 28, 36, 44, 45, 9}));
    EXPECT_EQ(watch.turns, 0);
    EXPECT_EQ(cards().m_nDeckCount, 22);

    // A bomb of three with two bonus flips before the card that stays: two dummy cards, one shake.
    tap(12, {3, 12, 13, 14, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT,
          record(kLocalId, _ePlayStateNormal, {12, 13, 14}, {49, 50, 20}, {12, 13, 14, 15, 49, 50}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(dummies(), 2);
    EXPECT_EQ(cards().m_nShakeCount[0], 1);
    EXPECT_EQ(row(0, ROW_ANIMAL), Cards({12}));
    EXPECT_EQ(row(0, ROW_PI), Cards({48, 14, 15, 49, 50}));
    EXPECT_TRUE(onField(20));
    EXPECT_FALSE(onField(15));
    EXPECT_EQ(cards().m_nDeckCount, 19);
    EXPECT_EQ(t->deckSpriteCount(), 19);

    // The other player's first turn makes a ppuk: a first ppuk, ten stakes from the local seat.
    bool firstPpukShown = false;
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateNormal, {16}, {18}, {}), [&] {
        firstPpukShown |= harness::findLabel("첫뻑!") != nullptr;
        return turnSettled(true);
    });
    EXPECT_TRUE(firstPpukShown);
    EXPECT_EQ(cards().checkBadakDepth(cards().checkUserToBadak(16)), 3);
    EXPECT_EQ(cards().m_nYourHandCount, 9);
    EXPECT_EQ(cards().m_nMyBbuckCount, 0);  // the other player's
    EXPECT_EQ(cards().seatMoney[0], kLocalMoney - 10 * stake);
    EXPECT_EQ(cards().seatMoney[1], kOtherMoney + 10 * stake);
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, kLocalMoney - 10 * stake);
    EXPECT_NE(harness::findLabel(TableMoneyText(kOtherMoney + 10 * stake)), nullptr);

    // 20017 with nothing in it changes nothing; the other seat's profile answer (2001) sets its money.
    game.send(FN_GC_BROADCAST_MONEY_CHANGE, harness::Body().i64(0).i32(0));
    social.expectConnection().send(FN_SC_ACK_VISIT_USER, harness::Body().i64(kOtherId).i64(777000));
    ASSERT_TRUE(stepUntil([&] { return harness::findLabel(TableMoneyText(777000)) != nullptr; }));
    EXPECT_EQ(cards().seatMoney[0], kLocalMoney - 10 * stake);
    EXPECT_EQ(g_STR_UserInRoom[1].money, 777000);

    // Both cards miss.
    tap(4, {1, 4, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNormal, {4}, {10}, {}),
          [&] { return turnSettled(false); });
    EXPECT_NE(cards().findOnField(4), cards().findOnField(10));

    // The other player's same-card choice: the local table waits, then 20013 resolves it.
    _tagRetPlayCard choice = record(kOtherId, _ePlayStateSelectCard, {43}, {11}, {43, 11, 10});
    choice.handChoice[0] = 41;
    choice.handChoice[1] = 42;
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, choice,
          [&] { return t->gameState() == E_GAME_STATE_SELECT_GET && t->openPanelKind() == POPUP_SAME_CARD; });
    EXPECT_FALSE(t->isChoosing());
    // The waiting view: both cards and a 20-second bar (half gone after 10 s).
    EXPECT_EQ(harness::findBySpriteFrame(CardFrameName(41)).size(), 2u);
    harness::stepSeconds(10.0);
    const auto bars = harness::findBySpriteFrame("InGame_Popup_Timer.pvr.ccz");
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_NEAR(static_cast<mp::ProgressTimer*>(bars[0])->getPercentage(), 50.0f, 2.0f);
    serve(FN_GC_BROADCAST_USER_SAME_CARD_CHOICE, record(kOtherId, _ePlayStateNormal, {43}, {11}, {43, 41, 11, 10}),
          [&] { return turnSettled(true); });
    EXPECT_FALSE(t->isPopupOpen());
    EXPECT_EQ(row(1, ROW_PI), Cards({43, 41, 11, 10}));
    EXPECT_TRUE(onField(42));
    EXPECT_EQ(cards().m_nDeckCount, 16);

    // A jjok that steals a pi.
    tap(28, {1, 28, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNormal, {28}, {29}, {28, 29}, {10}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(cards().m_nMyJjokCount, 1);
    EXPECT_EQ(row(0, ROW_LIGHT), Cards({28}));
    EXPECT_EQ(row(0, ROW_PI), Cards({48, 14, 15, 49, 50, 10}));
    EXPECT_EQ(row(1, ROW_PI), Cards({43, 41, 11}));

    // The other player shakes, then plays.
    serve(FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE, _tagRetShakeCard{kOtherId, {24, 25, 26}},
          [&] { return t->openPanelKind() == POPUP_SHAKE_SHOW; });
    ASSERT_TRUE(stepUntil([&] { return !t->isPopupOpen(); }));
    EXPECT_EQ(cards().m_nShakeCount[1], 1);
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateNormal, {24}, {30}, {}),
          [&] { return turnSettled(true); });

    // Eating the ppuk (a stacked capture) steals a pi.
    tap(19, {1, 19, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT,
          record(kLocalId, _ePlayStateNormal, {19}, {31}, {19, 17, 16, 18, 31, 30}, {11}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(row(0, ROW_ANIMAL), Cards({12, 29, 16}));
    EXPECT_EQ(row(0, ROW_RIBBON), Cards({13, 17}));
    EXPECT_EQ(row(1, ROW_PI), Cards({43, 41}));
    EXPECT_EQ(cards().checkUserToBadak(16), -1);

    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateNormal, {25}, {32}, {25, 24}),
          [&] { return turnSettled(true); });

    // A ttadak.
    tap(36, {1, 36, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNormal, {36}, {37}, {36, 37, 38, 39}, {43}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(cards().m_nMyTtadakCount, 1);
    EXPECT_EQ(row(1, ROW_PI), Cards({41}));

    // The other player's double-pi question: the local table waits for 20009.
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateSelectNine, {34}, {26}, {34, 32}),
          [&] { return t->gameState() == E_GAME_STATE_SELECT_NINE && t->openPanelKind() == POPUP_NINE; });
    _tagRetSelectNine nine{};
    nine.userId = kOtherId;
    nine.choice = 1;
    nine.playState = _ePlayStateNormal;
    serve(FN_GC_BROADCAST_9_SSANG_PI_CHOICE, nine, [&] { return turnSettled(true); });
    EXPECT_EQ(row(1, ROW_ANIMAL), Cards({24}));
    EXPECT_EQ(row(1, ROW_PI), Cards({41, 34, 32}));

    // A bomb of two: both hand cards, one dummy card, no shake.
    tap(44, {2, 44, 45, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT,
          record(kLocalId, _ePlayStateNormal, {44, 45}, {5}, {44, 45, 46, 47, 5, 4}, {34}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(dummies(), 3);
    EXPECT_EQ(cards().m_nShakeCount[0], 1);
    EXPECT_EQ(row(0, ROW_LIGHT), Cards({28, 44}));
    EXPECT_EQ(row(1, ROW_PI), Cards({41, 32}));

    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateNormal, {21}, {27}, {21, 20, 27, 26}),
          [&] { return turnSettled(true); });
    EXPECT_EQ(cards().fieldCardCount(), 1);  // 42

    // A dummy card: nothing leaves the hand but the dummy; the flip clears the field: a sweep,
    // counted online as well (seven cards are still face down).
    tap(DUMMY_CARD, {1, DUMMY_CARD, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNormal, {DUMMY_CARD}, {40}, {40, 42}, {27}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(timesPlayed("Effect/Effect_Sweep.ogg"), 1u);
    EXPECT_EQ(cards().m_nMySweepCount, 1);
    EXPECT_EQ(cards().fieldCardCount(), 0);
    EXPECT_EQ(dummies(), 2);
    EXPECT_EQ(cards().m_nDeckCount, 7);
    EXPECT_EQ(t->deckSpriteCount(), 7);
    EXPECT_EQ(row(1, ROW_PI), Cards({41, 32, 26}));
    EXPECT_EQ(row(0, ROW_PI).size(), 18u);

    // The other player wins with a jjok and a sweep of its own (not the local counts), waits
    // for its go/stop answer, and goes.
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateWin, {0}, {1}, {0, 1}, {42, 10}),
          [&] { return t->gameState() == E_GAME_STATE_SELECT_GOSTOP && t->openPanelKind() == POPUP_GOSTOP; });
    EXPECT_EQ(cards().m_nMyJjokCount, 1);
    EXPECT_EQ(cards().m_nMySweepCount, 1);
    EXPECT_TRUE(harness::findButtons("InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz").empty());  // not the local choice
    serve(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, goStop(kOtherId, _ePlayStateGo, 7, 1, 1),
          [&] { return turnSettled(true); });
    EXPECT_EQ(timesPlayed("Effect/Effect_Go12.ogg"), 1u);
    EXPECT_EQ(timesPlayed("Effect/Effect_Sweep.ogg"), 2u);  // the other player's sweep shows too
    EXPECT_EQ(cards().m_nGoCount[1], 1);
    EXPECT_EQ(cards().m_nDeckCount, 6);

    // The local player wins and stops: the announced score equals the local count, so no
    // score report goes out; the result shows.
    tap(9, {1, 9, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateWin, {9}, {8}, {9, 8}),
          [&] { return t->openPanelKind() == POPUP_GOSTOP && t->isSettled(); });
    game.expect(FN_CG_REQ_USER_GO_STOP_CHOICE, harness::BodyIs(ints({2})));
    ASSERT_TRUE(harness::pressButton("InGame_Popup_GoStop_Btn_Stop_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    const ScoreContext ctx = cards().scoreContext();
    serve(FN_GC_BROADCAST_USER_GO_STOP_CHOICE,
          goStop(kLocalId, _ePlayStateStop, scorePoints(ctx, 0), 0, static_cast<int32_t>(scoreMultiplier(ctx, 0, 1))),
          [&] { return t->isResultShown(); });
    EXPECT_EQ(t->gameState(), E_GAME_STATE_RESULT);

    // The winner continues (10014 confirm), the countdown asks for the next game (10006); the
    // server's push (20014) doubles it.
    game.expect(FN_CG_REQ_RESULT_CHOICE, harness::BodyIs(ints({2})))
        .expect(FN_CG_REQ_GAME_READY, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    _tagRetGoSTOP push = goStop(kLocalId, _ePlayStateStop, 0, 0, 1);
    push.pushMultiplier = 2;
    serve(FN_GC_BROADCAST_USER_SELECT_PUSH, push, [] { return true; });

    // The next game (start kind 1): the push notice with its multiplier; the other player holds
    // four of a month and plays on (20011); the local player's third ppuk wins at once.
    _tagShuffleCard second = deal(1, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}, {1, 5, 9, 13, 17, 21, 25, 29});
    second.presidentUserId[0] = kOtherId;
    serve(FN_GC_BROADCAST_START_GAME, second,
          [&] { return harness::findLabel("밀기 선택으로\n이번판은 X2배로 진행됩니다.") != nullptr; });
    EXPECT_EQ(cards().m_nPushMulti, 2);
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Confirm_Off.pvr.ccz"));
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_PRESIDENT && t->isSettled(); }));
    _tagRetSelectChongtong playsOn{1, kOtherId, 10};
    serve(FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, playsOn, [&] { return turnSettled(true); });
    tap(0, {1, 0, -1, -1, -1});
    // (A request the record brings is expected after the record is sent: the script runs in order.)
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateWinThreeBBuck, {0}, {40}, {0, 1}))
        .expect(FN_CG_REQ_USER_GO_STOP_CHOICE, harness::BodyIs(ints({2})));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_WINEND);
    // An announced score that differs from the local count: the score report goes out.
    game.sendRecord(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, goStop(kLocalId, _ePlayStateStop, 99, 0, 1))
        .expect(FN_CG_REQ_SCORE_REPORT, harness::BodySizeIs(452));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    ASSERT_TRUE(stepUntil([&] { return t->isResultShown(); }));
    EXPECT_NE(harness::findLabel("삼뻑 7점"), nullptr);
    game.expect(FN_CG_REQ_RESULT_CHOICE, harness::BodyIs(ints({2})))
        .expect(FN_CG_REQ_GAME_READY, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    // No push: the money is settled now.
    _tagRetGoSTOP settled = goStop(kLocalId, _ePlayStateStop, 0, 0, 1);
    settled.chooserMoney = 1200000;
    settled.otherMoney = 300000;
    serve(FN_GC_BROADCAST_USER_SELECT_PUSH, settled,
          [&] { return harness::findLabel(TableMoneyText(300000)) != nullptr; });
    EXPECT_EQ(g_STR_MyInfo.m_llMoney, 1200000);
    EXPECT_EQ(cards().seatMoney[1], 300000);
    EXPECT_NE(harness::findLabel(TableMoneyText(1200000)), nullptr);

    // A draw: the leader asks for the next game a second later.
    serve(FN_GC_BROADCAST_START_GAME, deal(1, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}, {1, 5, 9, 13, 17, 21, 25, 29}),
          [&] { return turnSettled(true); });
    EXPECT_EQ(cards().m_nPushMulti, 1);
    tap(0, {1, 0, -1, -1, -1});
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNagari, {0}, {40}, {0, 1}))
        .expect(FN_CG_REQ_GAME_READY, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    EXPECT_EQ(t->gameState(), E_GAME_STATE_READY);

    // The other player's last card wins (win end): the local table sends nothing and shows the loss.
    serve(FN_GC_BROADCAST_START_GAME, deal(1, {0, 4, 8, 12, 16, 20, 24, 28, 32, 36}, {1, 5, 9, 13, 17, 21, 25, 29}),
          [&] { return turnSettled(true); });
    tap(4, {1, 4, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNormal, {4}, {3}, {4, 5}),
          [&] { return turnSettled(false); });
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateWinEnd, {10}, {44}, {10, 9}),
          [&] { return t->gameState() == E_GAME_STATE_WINEND && t->isSettled(); });
    serve(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, goStop(kOtherId, _ePlayStateStop, 7, 0, 1),
          [&] { return t->isResultShown(); });
    EXPECT_EQ(harness::findButtons("Result_Btn_Continue_Off.pvr.ccz").size(), 1u);
    ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
    step(2);

    // A start that cannot be: the table leaves the room.
    game.sendRecord(FN_GC_BROADCAST_START_GAME, deal(7, {}, {}))
        .expect(FN_CG_REQ_EXIT_ROOM, harness::BodyIs(harness::Body().i64(kLocalId)));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));

    EXPECT_FALSE(captured.contains("table: play:"));
    EXPECT_FALSE(captured.contains("table: bonus play:"));
    EXPECT_FALSE(captured.contains("table: same-card choice:"));
    EXPECT_FALSE(captured.contains("table: deal:"));
    EXPECT_FALSE(captured.contains("table: double pi:"));
}

// The plays whose state asks for nothing (2 and 9) are played out as ordinary plays and pass
// the turn; the other player's bonus card from the hand goes to its pi row, steals a pi, shows
// the drawn card face down whatever the record names, and the same player plays again.
TEST_F(TableOnlineGame, NothingStatesPassTheTurnAndTheOtherPlayersBonusPlayKeepsIt) {
    t = toFirstTurn(deal(2, {6, 12, 16, 20, 24, 28, 33, 37, 41, 45}, {7, 9, 13, 17, 21, 25, 29, 32}));
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    ASSERT_TRUE(t->isLocalTurn());
    EXPECT_EQ(cards().m_nDeckCount, 23);

    // State 2: February's pi takes the other February pi; the flipped November lands alone.
    tap(6, {1, 6, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNone, {6}, {40}, {6, 7}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(watch.turns, 1);
    EXPECT_FALSE(t->isPopupOpen());
    EXPECT_EQ(row(0, ROW_PI), Cards({6, 7}));
    EXPECT_EQ(hand(), Cards({12, 16, 20, 24, 28, 33, 37, 41, 45}));
    EXPECT_TRUE(onField(40));
    EXPECT_FALSE(onField(7));
    EXPECT_EQ(cards().m_nDeckCount, 22);
    EXPECT_EQ(t->deckSpriteCount(), 22);
    EXPECT_EQ(misplacedAfterShortMoves(), "");

    // The other player's bonus card: drawn card 30 stays face down (no sprite of 30 shows), a pi
    // is stolen, the hand keeps ten cards and the turn stays with the other player.
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateBonus, {48}, {30}, {}, {7}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(watch.turns, 1);
    EXPECT_FALSE(t->isPopupOpen());
    EXPECT_EQ(row(1, ROW_PI), Cards({48, 7}));
    EXPECT_EQ(row(0, ROW_PI), Cards({6}));
    EXPECT_EQ(cards().m_nYourHandCount, 10);
    EXPECT_EQ(t->cardSprite(30), nullptr);
    EXPECT_EQ(cards().m_nDeckCount, 21);
    EXPECT_EQ(t->deckSpriteCount(), 21);
    EXPECT_EQ(misplacedAfterShortMoves(), "");

    // State 9: March's light takes the March ribbon, the flipped July pi the July ribbon.
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, 9, {8}, {26}, {8, 9, 26, 25}),
          [&] { return turnSettled(true); });
    EXPECT_EQ(watch.turns, 2);
    EXPECT_FALSE(t->isPopupOpen());
    EXPECT_EQ(row(1, ROW_LIGHT), Cards({8}));
    EXPECT_EQ(row(1, ROW_RIBBON), Cards({9, 25}));
    EXPECT_EQ(row(1, ROW_PI), Cards({48, 7, 26}));
    EXPECT_EQ(cards().m_nYourHandCount, 9);
    EXPECT_FALSE(onField(9));
    EXPECT_FALSE(onField(25));
    EXPECT_EQ(cards().m_nDeckCount, 20);
    EXPECT_EQ(t->deckSpriteCount(), 20);
    EXPECT_EQ(misplacedAfterShortMoves(), "");

    // The local turn goes on as usual after them.
    tap(12, {1, 12, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNormal, {12}, {42}, {12, 13}),
          [&] { return turnSettled(false); });
    EXPECT_EQ(watch.turns, 3);
    EXPECT_EQ(row(0, ROW_ANIMAL), Cards({12}));
    EXPECT_EQ(misplacedAfterShortMoves(), "");

    EXPECT_FALSE(captured.contains("table: play:"));
    EXPECT_FALSE(captured.contains("table: bonus play:"));
}

// A game played down to the last face-down card: the local player's last play clears the field
// with one card left in the deck, which is no sweep (neither counted nor sounded). On the way the
// other player plays a bonus card (the server names the draw 54) and a flip turns up two bonus
// cards, so the deck runs out before the other hand does.
TEST_F(TableOnlineGame, ClearingTheFieldOnTheLastFlipsIsNoSweep) {
    t = toFirstTurn(deal(2, {1, 9, 17, 25, 33, 41, 3, 11, 23, 39}, {0, 4, 8, 12, 16, 20, 24, 28}));
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    ASSERT_TRUE(t->isLocalTurn());
    struct Play {
        bool local;
        CardId played;
        Cards next;
        Cards taken;
    };
    // Each play takes the oldest month on the field and lays the flip on a month not there; the
    // last four take with the flip as well, emptying the field.
    const Play script[] = {
        {true, 1, {32}, {1, 0}},
        {false, 5, {36}, {5, 4}},
        {true, 9, {49, 50, 40}, {9, 8, 49, 50}},
        {false, 13, {44}, {13, 12}},
        {true, 17, {2}, {17, 16}},
        {false, 21, {6}, {21, 20}},
        {true, 25, {10}, {25, 24}},
        {false, 29, {14}, {29, 28}},
        {true, 33, {18}, {33, 32}},
        {false, 37, {22}, {37, 36}},
        {true, 41, {26}, {41, 40}},
        {false, 45, {30}, {45, 44}},
        {true, 3, {34}, {3, 2}},
        {false, 7, {38}, {7, 6}},
        {true, 11, {42}, {11, 10}},
        {false, 15, {19}, {15, 14, 19, 18}},
        {true, 23, {27}, {23, 22, 27, 26}},
        {false, 31, {35}, {31, 30, 35, 34}},
        {true, 39, {43}, {39, 38, 43, 42}},
    };
    int deck = cards().m_nDeckCount;
    ASSERT_EQ(deck, 23);
    bool otherBonusPlayed = false;
    for (const Play& play : script) {
        SCOPED_TRACE("card " + std::to_string(play.played));
        if (!play.local && !otherBonusPlayed) {
            otherBonusPlayed = true;
            serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateBonus, {48}, {54}, {}),
                  [&] { return turnSettled(false); });
            EXPECT_EQ(row(1, ROW_PI), Cards({48}));
            EXPECT_EQ(cards().m_nDeckCount, --deck);
        }
        if (play.local) tap(play.played, {1, play.played, -1, -1, -1});
        serve(FN_GC_BROADCAST_USER_CARD_SELECT,
              record(play.local ? kLocalId : kOtherId, _ePlayStateNormal, {play.played}, play.next, play.taken),
              [&] { return turnSettled(!play.local); });
        deck -= static_cast<int>(play.next.size());
        EXPECT_EQ(cards().m_nDeckCount, deck);
        EXPECT_EQ(t->deckSpriteCount(), deck);
        EXPECT_EQ(misplacedAfterShortMoves(), "");
        if (::testing::Test::HasFatalFailure()) return;
    }
    EXPECT_EQ(cards().fieldCardCount(), 0);
    EXPECT_EQ(cards().m_nDeckCount, 1);
    EXPECT_TRUE(hand().empty());
    EXPECT_EQ(cards().m_nYourHandCount, 1);
    EXPECT_EQ(cards().m_nMySweepCount, 0);
    EXPECT_EQ(timesPlayed("Effect/Effect_Sweep.ogg"), 0u);
    // Every card of the script was taken: 46 regular cards and the three bonus cards.
    size_t taken = 0;
    for (int seat = 0; seat < 2; ++seat)
        for (int kind = 0; kind < kCapturedRows; ++kind) taken += row(seat, kind).size();
    EXPECT_EQ(taken, 49u);
    EXPECT_FALSE(captured.contains("table: play:"));
    EXPECT_FALSE(captured.contains("table: bonus play:"));
}

}  // namespace
}  // namespace tabletest

namespace tabletest {
namespace {

std::string pngBytes(int width, int height) {
    mp::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<size_t>(width * height * 4), 200);
    const std::vector<uint8_t> bytes = mp::encodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

// The seat photos from a loopback image service: photo 1 on the panels and the banner, photo 3
// over the panel when both cards of a turn miss, photos 2 and 3 at a go and in the waiting
// view's frame; a missing photo 1 shows the default picture, a missing photo 2 or 3 nothing.
class TableSeatPhotos : public TableOnlineGame {
protected:
    static void forgetPhotos() {
        for (int64_t id : {kLocalId, kOtherId})
            for (int n = 1; n <= 3; ++n) mp::TextureCache::instance().removeTextureForKey(GetProfilePhotoName(id, n));
    }
    void SetUp() override {
        forgetPhotos();
        m_savedProfileUrl = g_strURLGetProfile;
        g_strURLGetProfile = web.url("/profile/");
        TableOnlineGame::SetUp();
    }
    void TearDown() override {
        TableOnlineGame::TearDown();
        NetUtil::CancelAllRequest();
        forgetPhotos();
        g_strURLGetProfile = m_savedProfileUrl;
    }
    mp::Sprite* flashOver(int seat) const {
        return static_cast<mp::Sprite*>(t->seatPanelPhoto(seat)->getChildByTag(7101));
    }
    harness::HttpTestServer web;
    std::string m_savedProfileUrl;
};

TEST_F(TableSeatPhotos, AreShownOnThePanelsAndFlashedAtAMissAndAGo) {
    web.serve("/profile/p_7_1.png", pngBytes(60, 30), "image/png");
    web.serve("/profile/p_7_3.png", pngBytes(30, 30), "image/png");  // the local photo 2 is missing
    web.serve("/profile/p_8_1.png", pngBytes(40, 80), "image/png");
    web.serve("/profile/p_8_2.png", pngBytes(20, 20), "image/png");
    web.serve("/profile/p_8_3.png", pngBytes(30, 30), "image/png");
    t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    ASSERT_TRUE(web.waitForRequests("/profile/p_7_2.png", 1, std::chrono::seconds(10)));
    ASSERT_TRUE(stepUntil([&] {
        return t->seatPhoto(0, 1) && t->seatPhoto(0, 3) && t->seatPhoto(1, 1) && t->seatPhoto(1, 2) &&
               t->seatPhoto(1, 3);
    }));
    EXPECT_EQ(t->seatPhoto(0, 2), nullptr);
    EXPECT_EQ(t->seatPanelPhoto(0)->getTexture(), t->seatPhoto(0, 1));
    EXPECT_FLOAT_EQ(t->seatPanelPhoto(0)->getScaleX(), 54.0f / 60.0f);
    EXPECT_EQ(t->seatPanelPhoto(1)->getTexture(), t->seatPhoto(1, 1));
    EXPECT_FLOAT_EQ(t->seatPanelPhoto(1)->getScaleX(), 54.0f / 80.0f);
    EXPECT_EQ(t->bannerPhoto()->getTexture(), t->seatPhoto(1, 1));
    EXPECT_FLOAT_EQ(t->bannerPhoto()->getScaleX(), 43.0f / 80.0f);

    // July played and August flipped, both onto free positions: the local photo 3 for a second.
    tap(24, {1, 24, -1, -1, -1});
    bool flashed = false;
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, localPlay(24, 30), [&] {
        if (mp::Sprite* flash = flashOver(0)) flashed |= flash->getTexture() == t->seatPhoto(0, 3);
        return turnSettled(false);
    });
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(stepUntil([&] { return flashOver(0) == nullptr; }));

    // The other player wins: its photo 2 in the waiting view's frame; its go shows its photo 2
    // and the local photo 3; the local photo 2 would be skipped.
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateWin, {25}, {3}, {25, 24}),
          [&] { return t->openPanelKind() == POPUP_GOSTOP; });
    bool framed = false;
    for (mp::Node* frame : harness::findBySpriteFrame("InGame_Popup_PhotoFrame.pvr.ccz"))
        for (mp::Node* child : frame->getChildren())
            framed |= static_cast<mp::Sprite*>(child)->getTexture() == t->seatPhoto(1, 2);
    EXPECT_TRUE(framed);
    bool chooserShown = false;
    bool otherShown = false;
    serve(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, goStop(kOtherId, _ePlayStateGo, 7, 1, 1), [&] {
        if (mp::Sprite* flash = flashOver(1)) chooserShown |= flash->getTexture() == t->seatPhoto(1, 2);
        if (mp::Sprite* flash = flashOver(0)) otherShown |= flash->getTexture() == t->seatPhoto(0, 3);
        return turnSettled(true);
    });
    EXPECT_TRUE(chooserShown);
    EXPECT_TRUE(otherShown);
}

// The table opened by the local player's invitation shows the invitee on its overlay: nickname,
// "님을 기다리는 중" and photo 1 in the frame, 106 px on its longer side.
TEST_F(TableSeatPhotos, TheInvitationOverlayShowsTheInvitee) {
    web.serve("/profile/p_8_1.png", pngBytes(50, 100), "image/png");
    SetTableRandomSeed(1);
    game.expect(FN_CG_REQ_CHANNEL_DEAL, harness::BodyIs(harness::Body().i64(kLocalId)));
    g_MainScene.ChangeGameMode(GAME_MODE_TABLE_INVITE_WAIT);
    step(2);
    t = dynamic_cast<CGamePlay*>(g_MainScene.GetCurLayer());
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    mp::Node* waiting = harness::findSprite("txt_wait.pvr.ccz");
    ASSERT_NE(waiting, nullptr);
    mp::Label* nickname = harness::findLabel("상대", waiting->getParent());
    ASSERT_NE(nickname, nullptr);
    EXPECT_FLOAT_EQ(waiting->getPositionY(), 508);
    EXPECT_FLOAT_EQ(nickname->getPositionY(), 508);
    EXPECT_FLOAT_EQ(waiting->getPositionX(), nickname->getPositionX() + nickname->getContentSize().width);
    mp::Node* frame = harness::findSprite("popup_photo_frame.pvr.ccz");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->getChildren().size(), 1u);
    auto* photo = static_cast<mp::Sprite*>(frame->getChildren()[0].get());
    ASSERT_TRUE(web.waitForRequests("/profile/p_8_1.png", 1, std::chrono::seconds(10)));
    ASSERT_TRUE(stepUntil([&] { return std::fabs(photo->getScaleX() - 106.0f / 100.0f) < 1e-4f; }));
    EXPECT_EQ(photo->getContentSize().height, 100.0f);  // the downloaded photo, not the default picture
}

TEST_F(TableSeatPhotos, AMissingFirstPhotoShowsTheDefaultPicture) {
    t = enterTable(1);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(web.waitForRequests("/profile/p_8_1.png", 1, std::chrono::seconds(10)));
    ASSERT_TRUE(stepUntil([&] {
        return t->seatPanelPhoto(1)->getSpriteFrame() &&
               !harness::findBySpriteFrame(NetUtil::DEFAULT_PHOTO_FILE, t->seatPanelPhoto(1)->getParent()).empty();
    }));
    EXPECT_EQ(t->seatPhoto(1, 1), nullptr);
    EXPECT_EQ(t->seatPhoto(1, 2), nullptr);
}

}  // namespace
}  // namespace tabletest

namespace tabletest {
namespace {

class TableDecisionFlow : public TableOnlineGame {};

// Three wins in a row, each answered with go: the go button carries the next go's number, the
// stop money beyond the other player's money shows the all-in notice, and the third go sounds
// its own effect.
TEST_F(TableDecisionFlow, GoesCountUpWithTheAllInNoticeAndTheThirdGoSound) {
    g_STR_UserInRoom[1].money = 1;  // less than any stop with a point wins
    t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    const CardId local[3] = {4, 8, 12};    // onto 5, 9, 13
    const CardId other[3] = {33, 37, 41};  // onto 32, 36, 40
    const CardId flips[6] = {21, 22, 23, 25, 26, 27};
    for (int go = 1; go <= 3; ++go) {
        const CardId card = local[go - 1];
        tap(card, {1, card, -1, -1, -1});
        serve(FN_GC_BROADCAST_USER_CARD_SELECT,
              record(kLocalId, _ePlayStateWin, {card}, {flips[2 * go - 2]}, {card, card + 1}),
              [&] { return t->openPanelKind() == POPUP_GOSTOP && t->isSettled(); });
        EXPECT_FALSE(harness::findBySpriteFrame(mp::formatText("InGame_Popup_GoStop_Btn_Go%d.pvr.ccz", go)).empty())
            << "go " << go;
        // No point before the first go; the go points after it.
        const bool allIn =
            harness::findLabel("지금 스톱시 상대방이 올인됩니다.\n(올인시 상대방 보유머니만큼 획득가능)") != nullptr;
        EXPECT_EQ(allIn, go >= 2) << "go " << go;
        game.expect(FN_CG_REQ_USER_GO_STOP_CHOICE, harness::BodyIs(ints({1})));
        ASSERT_TRUE(harness::pressButton("InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz"));
        ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
        audio->clearCalls();
        serve(FN_GC_BROADCAST_USER_GO_STOP_CHOICE, goStop(kLocalId, _ePlayStateGo, 7 + go, go, 1),
              [&] { return turnSettled(false); });
        EXPECT_EQ(cards().m_nGoCount[0], go);
        EXPECT_EQ(timesPlayed(go < 3 ? "Effect/Effect_Go12.ogg" : "Effect/Effect_Go3.ogg"), 1u) << "go " << go;
        const CardId theirs = other[go - 1];
        serve(FN_GC_BROADCAST_USER_CARD_SELECT,
              record(kOtherId, _ePlayStateNormal, {theirs}, {flips[2 * go - 1]}, {theirs, theirs - 1}),
              [&] { return turnSettled(true); });
    }
}

// While the connection is restored the card and the go/stop answer are held back, one slot
// each, and go out once the game is rejoined in the state they belong to (a request sent
// twice would fail the fake server's script).
TEST_F(TableDecisionFlow, RequestsMadeWhileReconnectingGoOutAfterTheRejoin) {
    t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    t->m_bWaitReconnect = true;
    harness::tap(harness::worldCentre(t->cardSprite(4)));
    step(2);
    EXPECT_TRUE(t->isClickLocked());
    t->m_bWaitReconnect = false;
    game.expect(FN_CG_REQ_USER_CARD_SELECT, harness::BodyIs(ints({1, 4, -1, -1, -1})));
    t->SendPendingRequests();
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateWin, {4}, {21}, {4, 5}),
          [&] { return t->openPanelKind() == POPUP_GOSTOP && t->isSettled(); });
    t->m_bWaitReconnect = true;
    ASSERT_TRUE(harness::pressButton("InGame_Popup_GoStop_Btn_Go_Off.pvr.ccz"));
    step(2);
    t->m_bWaitReconnect = false;
    game.expect(FN_CG_REQ_USER_GO_STOP_CHOICE, harness::BodyIs(ints({1})));
    t->SendPendingRequests();
    t->SendPendingRequests();  // each stored request goes out once
    // A later request comes next: the go went out only once. (During a game the leave button
    // takes its reserve form: the reservation is that request.)
    game.expect(FN_CG_REQ_EMOTICON, harness::BodyIs(harness::Body().i64(kLocalId).i32(-1)));
    ASSERT_TRUE(harness::pressButton("btn_reserve_gooutroom_off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
}

// Both players hold four of a month: the other holder answers first (the local table waits),
// then the local holder is asked.
TEST_F(TableDecisionFlow, TwoPresidentHoldersAreAskedInTurn) {
    _tagShuffleCard d = deal(2, {0, 1, 2, 3, 8, 12, 16, 20, 24, 28}, {32, 36, 40, 44, 5, 9, 13, 17});
    d.presidentUserId[0] = kOtherId;
    d.presidentUserId[1] = kLocalId;
    t = startFirstGame(d);
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    ASSERT_TRUE(stepUntil([&] { return t->gameState() == E_GAME_STATE_SELECT_PRESIDENT && t->isSettled(); }));
    EXPECT_TRUE(harness::findButtons("Popup_Btn_Yes_Off.pvr.ccz").empty());  // the other holder's question
    _tagRetSelectChongtong playsOn{1, kOtherId, 7};
    serve(FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, playsOn, [&] { return t->openPanelKind() == POPUP_PRESIDENT; });
    game.expect(FN_CG_REQ_USER_PRESIDENT_CHOICE, harness::BodyIs(ints({2})));
    ASSERT_TRUE(harness::pressButton("Popup_Btn_Yes_Off.pvr.ccz"));  // plays on
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    _tagRetSelectChongtong mine{1, kLocalId, 0};
    serve(FN_GC_BROADCAST_USER_PRESIDENT_CHOICE, mine, [&] { return turnSettled(true); });
}

// The double-pi answer decides what follows: a winning answer opens the go/stop question.
TEST_F(TableDecisionFlow, ADoublePiAnswerThatWinsOpensTheGoStopQuestion) {
    t = toFirstTurn(firstGameDeal());
    ASSERT_NE(t, nullptr);
    t->setObserver(&watch);
    tap(28, {1, 28, -1, -1, -1});
    serve(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateSelectNine, {28}, {34}, {34, 32}),
          [&] { return t->openPanelKind() == POPUP_NINE && t->isSettled(); });
    game.expect(FN_CG_REQ_9_SSANG_PI_CHOICE, harness::BodyIs(ints({2})));
    ASSERT_TRUE(harness::pressButton("Popup_Btn_No_Off.pvr.ccz"));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10), [this] { step(); }));
    _tagRetSelectNine answer{};
    answer.userId = kLocalId;
    answer.choice = 2;
    answer.playState = _ePlayStateWin;
    serve(FN_GC_BROADCAST_9_SSANG_PI_CHOICE, answer, [&] { return t->openPanelKind() == POPUP_GOSTOP; });
    EXPECT_EQ(t->gameState(), E_GAME_STATE_SELECT_GOSTOP);
    EXPECT_EQ(row(0, ROW_ANIMAL), Cards({32}));  // kept among the animals
}

}  // namespace
}  // namespace tabletest

namespace tabletest {
namespace {

class PlayWatch : public ITableObserver {
public:
    void recordHandled(int32_t msgId, const void* body, size_t size) override {
        _tagRetPlayCard play;
        if (msgId == FN_GC_BROADCAST_USER_CARD_SELECT && readRecord(body, size, play))
            plays.emplace_back(play.userId, play.playState);
    }
    std::vector<std::pair<int64_t, int32_t>> plays;
};

class TableDeferral : public TableOnlineGame {};

// Three plays arrive together while the cards are dealt: the other player's (not the turn
// player's: dropped), the local bonus play and a newer local play. The bonus play goes first.
TEST_F(TableDeferral, TheTurnPlayersBonusPlayOvertakesANewerPlayAndAStrangersPlayIsDropped) {
    t = startFirstGame(deal(2, {4, 12, 16, 20, 24, 28, 33, 37, 41, 48}, {5, 9, 13, 17, 21, 25, 29, 45}));
    ASSERT_NE(t, nullptr);
    PlayWatch plays;
    t->setObserver(&plays);
    ASSERT_EQ(t->gameState(), E_GAME_STATE_SETTING);
    game.sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, record(kOtherId, _ePlayStateNormal, {0}, {1}, {}))
        .sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateBonus, {48}, {30}, {}))
        .sendRecord(FN_GC_BROADCAST_USER_CARD_SELECT, record(kLocalId, _ePlayStateNormal, {4}, {40}, {4, 5}));
    ASSERT_TRUE(game.waitFor(std::chrono::seconds(10)));
    ASSERT_TRUE(waitQueued(3));  // all three reach the table during the deal
    for (int frame = 0; frame < 10 && g_NetworkPacket_Queue.Size() > 0; ++frame) step();
    ASSERT_EQ(t->gameState(), E_GAME_STATE_SETTING);
    EXPECT_EQ(t->deferredCount(), 2);
    EXPECT_TRUE(captured.contains("a deferred play of 8 is dropped"));
    ASSERT_TRUE(stepUntil([&] { return plays.plays.size() == 2 && turnSettled(false); }, 60 * 30));
    EXPECT_EQ(plays.plays[0], std::make_pair(kLocalId, int32_t{_ePlayStateBonus}));
    EXPECT_EQ(plays.plays[1], std::make_pair(kLocalId, int32_t{_ePlayStateNormal}));
    EXPECT_EQ(hand(), Cards({12, 16, 20, 24, 28, 33, 37, 41, 30}));  // the drawn card in the bonus card's slot
    EXPECT_EQ(row(0, ROW_PI), Cards({48}));
    EXPECT_EQ(row(0, ROW_ANIMAL), Cards({4}));
    EXPECT_EQ(t->deferredCount(), 0);
    t->setObserver(nullptr);
}

}  // namespace
}  // namespace tabletest
