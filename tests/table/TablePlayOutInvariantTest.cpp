// Seeded single-mode games on the animated table, the local seat played through real touches
// (some questions left to time out). At every change of turn the table's cards must equal a
// second card state fed the same records through the play-out functions, every card sprite
// must rest where its slot says, and every card must be somewhere exactly once.
#include <cmath>
#include <sstream>
#include <vector>

#include "net/MessageCatalogue.h"
#include "rules/PlayOut.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

std::vector<CardId> compacted(const CardId* hand) {
    std::vector<CardId> out;
    for (int i = 0; i < kHandSize; ++i)
        if (hand[i] != CARD_NONE) out.push_back(hand[i]);
    return out;
}

// The second card state: every record the table handles, played out as the records say.
class ReferenceCards : public ITableObserver {
public:
    explicit ReferenceCards(CGamePlay& table) : m_table(table) {}

    void recordHandled(int32_t msgId, const void* body, size_t size) override {
        // The engine's own side (the deck it draws from, the computer's hand) is not in the
        // records; the reference reads it from the table before each play-out.
        m_ref.m_vDeck = m_table.cards().m_vDeck;
        std::copy(std::begin(m_table.cards().m_nYourHandCard), std::end(m_table.cards().m_nYourHandCard),
                  m_ref.m_nYourHandCard);
        m_ref.seatUserId[0] = m_table.cards().seatUserId[0];
        m_ref.seatUserId[1] = m_table.cards().seatUserId[1];
        std::string error;
        bool ok = true;
        switch (msgId) {
            case FN_GC_BROADCAST_START_GAME: {
                _tagShuffleCard deal;
                if (!readRecord(body, size, deal)) return;
                m_deal = deal;
                m_ref.resetForNewGame();
                m_ref.m_nPushMulti = m_table.cards().m_nPushMulti;
                if (deal.startKind == 1) dealNow(m_table.cards().m_nFirstUserId);
                break;
            }
            case FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE: {
                _tagSelectFirstTurn pick;
                if (readRecord(body, size, pick) && pick.kind == 2) dealNow(pick.firstUserId);
                break;
            }
            case FN_GC_BROADCAST_USER_CARD_SELECT: {
                _tagRetPlayCard play;
                if (readRecord(body, size, play)) ok = playOutPlay(m_ref, play, &error);
                ++plays;
                break;
            }
            case FN_GC_BROADCAST_USER_SAME_CARD_CHOICE: {
                _tagRetPlayCard play;
                if (readRecord(body, size, play)) ok = playOutSameCardChoice(m_ref, play, &error);
                break;
            }
            case FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE: {
                _tagRetShakeCard shake;
                if (readRecord(body, size, shake)) ok = playOutShake(m_ref, shake, &error);
                ++shakes;
                break;
            }
            case FN_GC_BROADCAST_9_SSANG_PI_CHOICE: {
                _tagRetSelectNine nine;
                if (readRecord(body, size, nine)) ok = playOutNineChoice(m_ref, nine, &error);
                ++nines;
                break;
            }
            case FN_GC_BROADCAST_USER_GO_STOP_CHOICE: {
                _tagRetGoSTOP goStop;
                if (readRecord(body, size, goStop)) ok = playOutGoStop(m_ref, goStop, &error);
                if (goStop.choice == _ePlayStateGo) ++gos;
                break;
            }
            default: break;
        }
        if (!ok) problems.push_back("play-out of " + std::to_string(msgId) + ": " + error);
    }

    void turnChanged() override {
        ++turnChanges;
        compare();
    }

    void compare() {
        const GameCardState& t = m_table.cards();
        std::ostringstream why;
        if (compacted(t.m_nMyHandCard) != compacted(m_ref.m_nMyHandCard)) why << " local hand;";
        if (t.m_nYourHandCount != m_ref.m_nYourHandCount) why << " other hand count;";
        for (int p = 0; p < kFieldPositions; ++p)
            for (int s = 0; s < kFieldSlots; ++s)
                if (t.m_nBadakCard[p][s] != m_ref.m_nBadakCard[p][s]) why << " field " << p << "/" << s << ";";
        for (int seat = 0; seat < 2; ++seat)
            for (int row = 0; row < kCapturedRows; ++row)
                for (int i = 0; i < kCapturedRowSize; ++i)
                    if (t.pilesOf(seat).rows[row][i] != m_ref.pilesOf(seat).rows[row][i])
                        why << " pile " << seat << "/" << row << "/" << i << ";";
        for (int seat = 0; seat < 2; ++seat) {
            if (t.m_nGoCount[seat] != m_ref.m_nGoCount[seat]) why << " go count;";
            if (t.m_nShakeCount[seat] != m_ref.m_nShakeCount[seat]) why << " shake count;";
        }
        if (t.m_nMyJjokCount != m_ref.m_nMyJjokCount || t.m_nMyBbuckCount != m_ref.m_nMyBbuckCount ||
            t.m_nMyTtadakCount != m_ref.m_nMyTtadakCount || t.m_nMySweepCount != m_ref.m_nMySweepCount)
            why << " special-play counts;";
        if (t.m_bNineAnswered != m_ref.m_bNineAnswered) why << " double-pi answered;";
        const std::vector<CardId> aside = m_table.cardsHeldAside();
        const std::string conservation = checkCardConservation(t, aside.data(), static_cast<int>(aside.size()));
        if (!conservation.empty()) why << " " << conservation << ";";
        for (CardId card = 0; card < kDeckCardCount; ++card) {
            CGamePlay::RestPlace place;
            if (!m_table.restPlaceOf(card, place)) continue;
            mp::Sprite* sprite = m_table.cardSprite(card);
            if (!sprite || !sprite->isVisible()) {
                why << " card " << card << " has no sprite;";
                continue;
            }
            const mp::Vec2 at = sprite->getPosition();
            if (std::fabs(at.x - place.position.x) > 0.5f || std::fabs(at.y - place.position.y) > 0.5f)
                why << " card " << card << " rests at (" << at.x << "," << at.y << ") not (" << place.position.x << ","
                    << place.position.y << ");";
        }
        if (!why.str().empty()) problems.push_back("turn " + std::to_string(turnChanges) + ":" + why.str());
    }

    std::vector<std::string> problems;
    int turnChanges = 0;
    int plays = 0;
    int shakes = 0;
    int nines = 0;
    int gos = 0;

private:
    void dealNow(int64_t leaderId) {
        m_ref.m_nFirstUserId = leaderId;
        std::string error;
        if (!playOutDeal(m_ref, m_deal, m_ref.seatOf(leaderId), &error)) problems.push_back("deal: " + error);
    }

    CGamePlay& m_table;
    GameCardState m_ref;
    _tagShuffleCard m_deal{};
};

class TablePlayOutInvariant : public TableTest {};

TEST_F(TablePlayOutInvariant, SeededSingleModeGamesMatchTheRecordsPlayedOut) {
    constexpr int kGames = 110;
    CGamePlay* t = enterTable(20261224);
    ASSERT_NE(t, nullptr);
    ReferenceCards reference(*t);
    t->setObserver(&reference);
    ASSERT_TRUE(harness::pressButton("InGame_Wait_Single_Off.pvr.ccz"));
    SeededPlayer player(4242, 5);
    int results = 0;
    int nagari = 0;
    bool waitingForNext = false;
    for (int frame = 0; frame < 60 * 60 * 400 && results + nagari < kGames; ++frame) {
        if (t->isResultShown() && !waitingForNext) {
            ++results;
            waitingForNext = true;
            ASSERT_TRUE(harness::pressButton("Result_Btn_Continue_Off.pvr.ccz"));
        } else if (!t->isResultShown()) {
            if (waitingForNext && t->gameState() == E_GAME_STATE_SETTING) waitingForNext = false;
            player.act(*t);
        }
        const E_GAME_STATE before = t->gameState();
        step();
        if (before != E_GAME_STATE_READY && t->gameState() == E_GAME_STATE_READY && !waitingForNext) ++nagari;
        if (reference.problems.size() > 5) break;
    }
    for (const std::string& problem : reference.problems) ADD_FAILURE() << problem;
    EXPECT_GE(results + nagari, kGames) << "state " << t->gameState();
    EXPECT_GT(reference.turnChanges, kGames * 10);
    EXPECT_GT(player.timeouts, 0);
    std::printf(
        "table play-out invariant: %d games (%d results, %d draws), %d plays, %d changes of turn, %d shakes, "
        "%d double-pi answers, %d gos, %d questions left to time out\n",
        results + nagari, results, nagari, reference.plays, reference.turnChanges, reference.shakes, reference.nines,
        reference.gos, player.timeouts);
    t->setObserver(nullptr);
}

}  // namespace
}  // namespace tabletest
