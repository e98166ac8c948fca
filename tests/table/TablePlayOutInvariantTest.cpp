// Seeded single-mode games on the animated table, the local seat played through real touches
// (some questions left to time out). At every change of turn the table's cards must equal a
// second card state fed the same records through the play-out functions, every card sprite
// must rest where its slot says, and every card must be somewhere exactly once.
#include <cmath>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "net/MessageCatalogue.h"
#include "rules/PlayOut.h"
#include "tests/table/TableFixture.h"

namespace tabletest {
namespace {

// Drives the table frame by frame while an observer mirrors its card state and gathers mismatches
// as text. The table calls recordHandled for a record it has handled, which moves the mirror on,
// and turnChanged, which compares the two. Both tests read the observer's problems and counters
// after their loops, so a mismatch is reported there and not inside the callback. The second test
// first uses the observer as a recorder, rewrites the computer's id in what it gathered, then
// feeds those bytes back through the fake server to an online table with a fresh observer.
std::vector<CardId> compacted(const CardId* hand) {
    std::vector<CardId> out;
    // Gaps are dropped but order is kept: {5, CARD_NONE, 9} equals {5, 9, CARD_NONE}, while {9, 5}
    // still differs. Where the two states leave their empty places therefore does not matter.
    for (int i = 0; i < kHandSize; ++i)
        if (hand[i] != CARD_NONE) out.push_back(hand[i]);
    return out;
}

// The second card state: every record the table handles, played out as the records say.
class ReferenceCards : public ITableObserver {
public:
    // Pass false for checkConservation when the table cannot see the whole deck and the other
    // hand; the remaining comparisons still run.
    explicit ReferenceCards(CGamePlay& table, bool checkConservation = true)
        : m_table(table), m_checkConservation(checkConservation) {}

    struct Recorded {
        int32_t id;
        std::vector<uint8_t> body;
    };
    std::vector<Recorded> recorded;  // every record handled, as handled

    // Advances the reference by one record. The copy and the count come before any decoding, so
    // record kinds the switch passes over are still replayed later and still counted as handled.
    // The body is copied because the observer keeps it beyond this call.
    void recordHandled(int32_t msgId, const void* body, size_t size) override {
        const auto* bytes = static_cast<const uint8_t*>(body);
        recorded.push_back({msgId, std::vector<uint8_t>(bytes, bytes + size)});
        ++handled;
        // The engine's own side (the deck it draws from, the computer's hand) is not in the
        // records; the reference reads it from the table before each play-out.
        m_ref.m_vDeck = m_table.cards().m_vDeck;
        // These cards are an input to the play-out, not something under test: compare() looks at
        // the other hand's count, which is not copied here and must come out of the records.
        std::copy(std::begin(m_table.cards().m_nYourHandCard), std::end(m_table.cards().m_nYourHandCard),
                  m_ref.m_nYourHandCard);
        // The seat ids must be in place before the switch, since dealNow turns the leader's id
        // into a seat through them.
        m_ref.seatUserId[0] = m_table.cards().seatUserId[0];
        m_ref.seatUserId[1] = m_table.cards().seatUserId[1];
        std::string error;
        bool ok = true;
        switch (msgId) {
            case FN_GC_BROADCAST_START_GAME: {
                _tagShuffleCard deal;
                if (!readRecord(body, size, deal)) return;
                // The deal is kept because the leader may not be known yet. With startKind 1 it is
                // played out at once; otherwise the cards wait here until a first-turn pick of
                // kind 2 names the leader.
                m_deal = deal;
                m_ref.resetForNewGame();
                m_ref.m_nPushMulti = m_table.cards().m_nPushMulti;
                if (deal.startKind == 1) dealNow(m_table.cards().m_nFirstUserId);
                break;
            }
            case FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE: {
                _tagSelectFirstTurn pick;
                // Picks of another kind leave the reference undealt, so the stored deal is played
                // out when the deciding pick arrives.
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
        // A refused play-out is noted and the run goes on; the reference is not brought back in
        // line with the table, so later comparisons may fail from the same cause.
        if (!ok) problems.push_back("play-out of " + std::to_string(msgId) + ": " + error);
    }

    void turnChanged() override {
        ++turnChanges;
        compare();
    }

    // Compares the table with the reference and gathers every difference of one turn into a single
    // line. It changes neither card state, but it does update the sweep tally.
    void compare() {
        const GameCardState& t = m_table.cards();
        std::ostringstream why;
        if (compacted(t.m_nMyHandCard) != compacted(m_ref.m_nMyHandCard)) why << " local hand;";
        if (t.m_nYourHandCount != m_ref.m_nYourHandCount) why << " other hand count;";
        // Unlike the hand, the field and the piles are compared slot by slot: the same cards in a
        // different order count as a mismatch, because a slot also decides where the sprite rests.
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
        if (t.m_nDeckCount != m_ref.m_nDeckCount) why << " deck count;";
        // This compares the table with itself: the cards drawn on the deck must match its own
        // count, whatever the reference says.
        if (m_table.deckSpriteCount() != t.m_nDeckCount)
            why << " " << m_table.deckSpriteCount() << " cards shown on the deck, " << t.m_nDeckCount << " left;";
        // Counts rises, not sweeps. Counts of 0, 1, 1, 0, 1 over five turns give 2, and a jump
        // from 1 to 3 adds one. The last value is stored on every comparison, so after a fall back
        // to 0 the next rise counts again.
        sweeps = m_ref.m_nMySweepCount > m_lastSweeps ? sweeps + 1 : sweeps;
        m_lastSweeps = m_ref.m_nMySweepCount;
        if (m_checkConservation) {
            // Online the other hand and the deck are the server's: only single mode sees them.
            const std::vector<CardId> aside = m_table.cardsHeldAside();
            // Cards held aside are passed in as well; without them a card that is between places
            // would look lost.
            const std::string conservation = checkCardConservation(t, aside.data(), static_cast<int>(aside.size()));
            if (!conservation.empty()) why << " " << conservation << ";";
            if (static_cast<size_t>(t.m_nDeckCount) != t.m_vDeck.size())
                why << " deck count " << t.m_nDeckCount << " for " << t.m_vDeck.size() << " cards;";
        }
        for (CardId card = 0; card < kDeckCardCount; ++card) {
            CGamePlay::RestPlace place;
            // A card with no resting place at this moment has no position to check and is skipped.
            if (!m_table.restPlaceOf(card, place)) continue;
            mp::Sprite* sprite = m_table.cardSprite(card);
            if (!sprite || !sprite->isVisible()) {
                why << " card " << card << " has no sprite;";
                continue;
            }
            const mp::Vec2 at = sprite->getPosition();
            // Half a unit on either axis is allowed for float rounding: a card due at x = 100
            // passes at 100.4 and fails at 100.6.
            if (std::fabs(at.x - place.position.x) > 0.5f || std::fabs(at.y - place.position.y) > 0.5f)
                why << " card " << card << " rests at (" << at.x << "," << at.y << ") not (" << place.position.x << ","
                    << place.position.y << ");";
        }
        if (!why.str().empty()) problems.push_back("turn " + std::to_string(turnChanges) + ":" + why.str());
    }

    std::vector<std::string> problems;
    // Grows together with recorded, and the online test also reads it as the sign that the record
    // it sent last has been dealt with.
    size_t handled = 0;
    int turnChanges = 0;
    int plays = 0;
    int shakes = 0;
    int nines = 0;
    int gos = 0;
    int sweeps = 0;  // turns on which the local sweep count rose

private:
    int32_t m_lastSweeps = 0;
    // Plays out the stored deal with the given leader. It reports its own error, because the ok
    // flag in recordHandled does not cover it.
    void dealNow(int64_t leaderId) {
        m_ref.m_nFirstUserId = leaderId;
        std::string error;
        if (!playOutDeal(m_ref, m_deal, m_ref.seatOf(leaderId), &error)) problems.push_back("deal: " + error);
    }

    CGamePlay& m_table;
    bool m_checkConservation;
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
    // The limit of 1,440,000 frames ends a stuck game; the count of finished games below then
    // fails instead of the test hanging.
    for (int frame = 0; frame < 60 * 60 * 400 && results + nagari < kGames; ++frame) {
        // A result stays up for several frames, so waitingForNext makes it count once and the
        // button be pressed once. The flag is held until the next game reaches
        // E_GAME_STATE_SETTING.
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
        // A draw shows no result; it is seen as a step that brings the table back to
        // E_GAME_STATE_READY. The same return after a result is not counted, as waitingForNext is
        // still set then.
        if (before != E_GAME_STATE_READY && t->gameState() == E_GAME_STATE_READY && !waitingForNext) ++nagari;
        // One early mismatch can repeat on later turns, so the run stops once six have been
        // gathered.
        if (reference.problems.size() > 5) break;
    }
    for (const std::string& problem : reference.problems) ADD_FAILURE() << problem;
    EXPECT_GE(results + nagari, kGames) << "state " << t->gameState();
    // Guards against an empty pass: with 110 games, more than 1,100 comparisons must really have
    // taken place.
    EXPECT_GT(reference.turnChanges, kGames * 10);
    EXPECT_GT(player.timeouts, 0);
    std::printf(
        "table play-out invariant: %d games (%d results, %d draws), %d plays, %d changes of turn, %d shakes, "
        "%d double-pi answers, %d gos, %d local sweeps, %d questions left to time out\n",
        results + nagari, results, nagari, reference.plays, reference.turnChanges, reference.shakes, reference.nines,
        reference.gos, reference.sweeps, player.timeouts);
    // The observer lives on this function's stack, so the table must let go of it before the
    // function returns.
    t->setObserver(nullptr);
}

// The computer's id in a recorded single-mode record becomes the other player's.
void renameComputer(ReferenceCards::Recorded& r, int64_t otherId) {
    // Rewrites one 8-byte id in place, and only if it is the computer's, so the local player's id
    // stays. A body too short for the field is left alone: offset 20 needs at least 28 bytes.
    // memcpy is used because offsets such as 4 and 20 are not aligned for an int64_t.
    auto rename = [&](size_t offset) {
        if (r.body.size() < offset + 8) return;
        int64_t id = 0;
        std::memcpy(&id, r.body.data() + offset, 8);
        if (id == COMPUTER_USER_ID) std::memcpy(r.body.data() + offset, &otherId, 8);
    };
    switch (r.id) {
        case FN_GC_BROADCAST_START_GAME: rename(384), rename(392); break;
        case FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE: rename(4), rename(20); break;
        case FN_GC_BROADCAST_9_SSANG_PI_CHOICE:
        case FN_GC_BROADCAST_USER_PRESIDENT_CHOICE: rename(4); break;
        // Other records are taken to begin with the id; if their first eight bytes hold anything
        // else, nothing changes.
        default: rename(0); break;
    }
}

class TableOnlinePlayOut : public OnlineTableTest {};

// Three recorded games played online: the fake server sends each record as soon as the table
// has handled the one before (as a server answers at once), so records keep arriving while the
// table still animates and wait in its deferred queue. The table's requests (time-outs,
// answers) are not answered: the records already say what happened.
TEST_F(TableOnlinePlayOut, RecordedGamesFromTheServerMatchTheRecordsPlayedOut) {
    // Record three single-mode games.
    std::vector<ReferenceCards::Recorded> records;
    {
        for (auto& seat : g_STR_UserInRoom) seat = _STR_UserInRoom{};
        g_STR_UserInRoom[0].userId = kLocalId;
        g_STR_UserInRoom[0].money = kLocalMoney;
        g_STR_UserInRoom[0].status = 2;
        CGamePlay* t = enterTable(8080);
        ASSERT_NE(t, nullptr);
        ReferenceCards recorder(*t);
        t->setObserver(&recorder);
        ASSERT_TRUE(harness::pressButton("InGame_Wait_Single_Off.pvr.ccz"));
        SeededPlayer player(17, 4);
        int games = 0;
        for (int frame = 0; frame < 60 * 60 * 30 && games < 3; ++frame) {
            if (t->isResultShown()) {
                // Counts result screens, so a drawn game adds its records without raising the
                // count. After the third result the button is left alone and no further game is
                // recorded.
                ++games;
                if (games < 3) harness::pressButton("Result_Btn_Continue_Off.pvr.ccz");
            } else {
                player.act(*t);
            }
            step();
        }
        ASSERT_EQ(games, 3);
        t->setObserver(nullptr);
        // Copied out because the recorder ends with this block, while the records are needed for
        // the replay.
        records = recorder.recorded;
        for (auto& r : records) renameComputer(r, kOtherId);
    }
    // The same records from the server, to an online table.
    g_STR_UserInRoom[1].userId = kOtherId;
    g_STR_UserInRoom[1].money = kOtherMoney;
    g_STR_UserInRoom[1].status = 2;
    for (int32_t id : {FN_CG_REQ_USER_CARD_SELECT, FN_CG_REQ_SUN_SELECT_CARD_CHOICE, FN_CG_REQ_9_SSANG_PI_CHOICE,
                       FN_CG_REQ_USER_GO_STOP_CHOICE, FN_CG_REQ_USER_PRESIDENT_CHOICE, FN_CG_REQ_SHAKE_CHOICE,
                       FN_CG_REQ_USER_SAME_CARD_CHOICE, FN_CG_REQ_GAME_READY, FN_CG_REQ_RESULT_CHOICE,
                       FN_CG_REQ_SCORE_REPORT, FN_CG_REQ_ROULETTE_TICKET})
        game.ignore(id);
    g_MainScene.ChangeGameMode(GAME_MODE_LOADING_LOBBY);  // leave the single-mode table
    step(2);
    CGamePlay* t = enterTable(1);
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->singleMode());
    ReferenceCards reference(*t, false);
    t->setObserver(&reference);
    size_t sent = 0;
    for (int frame = 0; frame < 60 * 60 * 30 && reference.handled < records.size(); ++frame) {
        // Keeps at most one record on its way: with 7 sent and 7 handled, records[7] goes out, and
        // nothing more until handled reaches 8. A record waiting in the deferred queue thus holds
        // back the next.
        if (sent == reference.handled && sent < records.size()) {
            game.send(records[sent].id, records[sent].body);
            ++sent;
        }
        step();
        // Delivery takes real time while frames can run much faster. The pause keeps the 108,000
        // frames from being used up first: waiting through all of them lasts at least 21.6
        // seconds.
        if (sent > reference.handled) std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (reference.problems.size() > 5) break;
    }
    for (const std::string& problem : reference.problems) ADD_FAILURE() << problem;
    // Equality shows that no record was lost or left in the queue. On failure the message names
    // the record the table stopped at, and the bounds test there avoids reading past the end.
    EXPECT_EQ(reference.handled, records.size())
        << "state " << t->gameState() << ", deferred " << t->deferredCount() << ", next record "
        << (reference.handled < records.size() ? records[reference.handled].id : 0);
    EXPECT_GT(reference.turnChanges, 20);
    std::printf("online play-out: %zu recorded records, %d changes of turn\n", records.size(), reference.turnChanges);
    t->setObserver(nullptr);
}

}  // namespace
}  // namespace tabletest
