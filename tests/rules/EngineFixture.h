/*
 * Lets a test lay out a table, make an engine call and read the outcome from the recorded results
 * or the state. The engine works on the fixture's own state, sink and random source, so a test may
 * change these between calls. Cards are laid by direct writes, without checks that they form a
 * whole deck. Lay the table before calling the engine, then read the sink.
 */
#pragma once
// A single-mode engine over a hand-laid table: field positions, hands, piles and
// the deck in drawing order, with a sink that keeps every record delivered.
#include <initializer_list>
#include <vector>

#include "RulesTestSupport.h"
#include "rules/SingleModeEngine.h"

constexpr int64_t kLocalId = 1001;

// Stores a copy of each record in delivery order, with one list per callback. Plays and completed
// card selections share a record type but stay in separate lists, so a test can tell which
// callback fired.
struct RecordingSink : ISingleModeSink {
    std::vector<_tagShuffleCard> deals;
    std::vector<_tagSelectFirstTurn> picks;
    std::vector<_tagRetPlayCard> plays;
    std::vector<_tagRetPlayCard> completions;
    std::vector<_tagRetShakeCard> shakes;
    std::vector<_tagRetSelectChongtong> presidents;
    std::vector<_tagRetSelectNine> nines;
    std::vector<_tagRetGoSTOP> goStops;
    void FN_GC_BROADCAST_START_GAME(const _tagShuffleCard& r) override { deals.push_back(r); }
    void FN_GC_BROADCAST_SUN_SELECT_CARD_CHOICE(const _tagSelectFirstTurn& r) override { picks.push_back(r); }
    void BroadcastPlayCard(const _tagRetPlayCard& r) override { plays.push_back(r); }
    void BroadcastSelectCard(const _tagRetPlayCard& r) override { completions.push_back(r); }
    void FN_GC_BROADCAST_USER_CARD_SELECT_SHAKE(const _tagRetShakeCard& r) override { shakes.push_back(r); }
    void BroadcastUserPresident(const _tagRetSelectChongtong& r) override { presidents.push_back(r); }
    void FN_GC_BROADCAST_9_SSANG_PI_CHOICE(const _tagRetSelectNine& r) override { nines.push_back(r); }
    void FN_GC_BROADCAST_USER_GO_STOP_CHOICE(const _tagRetGoSTOP& r) override { goStops.push_back(r); }
};

struct EngineFixture {
    GameCardState s;
    RecordingSink sink;
    CScriptedRandom random;
    // Members are initialised in declaration order, so the engine must stay below the three it is
    // given. The clock returns 0, which keeps seeding the same on each run.
    CSingleModeEngine engine{s, sink, random, [] { return int64_t{0}; }};

    EngineFixture() {
        s.seatUserId[0] = kLocalId;
        s.seatUserId[1] = COMPUTER_USER_ID;
        s.m_nFirstUserId = kLocalId;
    }
    static int64_t idOf(int seat) { return seat == 0 ? kLocalId : COMPUTER_USER_ID; }

    // Positions and slots that are not listed keep their cards, so a second call adds to or
    // overwrites the first layout.
    void field(const std::vector<std::vector<CardId>>& positions) {
        int p = 0;
        for (const auto& cards : positions) {
            int slot = 0;
            for (CardId c : cards) s.m_nBadakCard[p][slot++] = c;
            ++p;
        }
    }
    // Cards in the order they will be drawn.
    void deck(const std::vector<CardId>& drawOrder) {
        // The deck is drawn from its back, so the list is stored reversed: for {30, 10, 11} the
        // vector holds 11, 10, 30 and 30 comes first.
        s.m_vDeck.assign(drawOrder.rbegin(), drawOrder.rend());
        s.m_nDeckCount = static_cast<int32_t>(drawOrder.size());
    }
    void hand(int seat, const std::vector<CardId>& cards) {
        CardId* h = s.handOf(seat);
        // Clearing all slots first means a shorter hand leaves no cards from an earlier call. Pass
        // at most kHandSize cards.
        for (int i = 0; i < kHandSize; ++i) h[i] = CARD_NONE;
        int i = 0;
        for (CardId c : cards) h[i++] = c;
    }
    // Adds to what the seat has captured already, and add picks the row for each card.
    void pile(int seat, const std::vector<CardId>& cards) {
        for (CardId c : cards) s.pilesOf(seat).add(c);
    }
    // Plays as the table does: the local card is still in the hand, the computer's
    // slot was emptied by its choice.
    const _tagRetPlayCard& play(int seat, CardId a, CardId b = CARD_NONE, CardId c = CARD_NONE) {
        // Empties one slot for card a. The other cards of a bomb stay in the hand, where the
        // engine turns them into dummies.
        if (seat == 1) {
            for (CardId& slot : s.m_nYourHandCard) {
                if (slot == a) {
                    slot = CARD_NONE;
                    break;
                }
            }
        }
        const int32_t cards[3] = {a, b, c};
        engine.SingleModePlayGame(idOf(seat), cards);
        // Needs a play to have been delivered. The reference points into a growing vector, so copy
        // the record if it must outlast the next play.
        return sink.plays.back();
    }
};

// Stops at the first CARD_NONE, so count is the most that will be read and a card behind a gap is
// not listed.
inline std::vector<CardId> listOf(const int32_t* values, int count) {
    std::vector<CardId> out;
    for (int i = 0; i < count && values[i] != CARD_NONE; ++i) out.push_back(values[i]);
    return out;
}
inline std::vector<CardId> taken(const _tagRetPlayCard& r) { return listOf(r.takenCards, 10); }
inline std::vector<CardId> stolen(const _tagRetPlayCard& r) { return listOf(r.stolenPi, 10); }
inline std::vector<CardId> flipped(const _tagRetPlayCard& r) { return listOf(r.nextCards, 4); }
