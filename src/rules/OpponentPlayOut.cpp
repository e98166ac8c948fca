/*
 * Plays a known deal to its end by recursion: fromTurn picks a slot, play resolves and applies it,
 * and afterPlay either returns a result or passes the turn and calls fromTurn again. The public
 * entries make one decision and then join this cycle. The world is changed in place, so each
 * choice being compared needs its own copy.
 */
#include "rules/OpponentPlayOut.h"

#include "rules/OpponentGreedy.h"
#include "rules/OpponentMoves.h"
#include "rules/PlayOut.h"
#include "rules/Scoring.h"

namespace {
// A bound on the plays of one play-out (a game has about twenty).
constexpr int kMaxPlays = 64;
}  // namespace

CPlayOutGame::CPlayOutGame(GameCardState& world, int viewer)
    : m_world(world), m_viewer(viewer), m_referee(world, m_unused) {
    // afterPlay has no branch for an open same-card question, so the referee is told not to ask
    // either seat.
    m_referee.setAsksSameCardChoice(0, false);
    m_referee.setAsksSameCardChoice(1, false);
}

int64_t CPlayOutGame::stopValue(int seat) const {
    const ScoreContext ctx = m_world.scoreContext();
    const int64_t money = scoreMoney(ctx, seat, 1 - seat, 1);
    // The sign is set for the viewer: a stop worth 14 counts 14 when the viewer makes it and -14
    // when the other seat does.
    return seat == m_viewer ? money : -money;
}

int CPlayOutGame::quickSlot(int seat) const {
    // Each seat plays as the greedy opponent does: the capture that adds the most card
    // points, then the most worth. A seat without a capture throws its least worth
    // card (the first in slot order among equals), keeping what it may capture later.
    const CardId* hand = m_world.handOf(seat);
    const CapturedPiles& piles = m_world.pilesOf(seat);
    const int pointsNow = cardPoints(piles);
    int best = -1;
    CaptureGain bestGain;
    int bestThrow = 0;
    for (int slot = 0; slot < kHandSize; ++slot) {
        const CardId card = hand[slot];
        if (card == CARD_NONE) continue;
        CaptureGain gain;
        if (isBonusCard(card) || (isRegularCard(card) && m_world.checkUserToBadak(card) >= 0)) {
            gain = immediateGain(m_world, seat, slot, pointsNow);  // a capture's worth is at least 1
        }
        const int throwCost = isRegularCard(card) ? capturedCardWorth(card) : 0;
        // The last clause applies when neither gain is better. With no captures and worths 5, 1, 1
        // the second card is thrown; the strict comparison keeps it ahead of the third. A dummy
        // card costs 0 and so goes before any regular card.
        const bool better =
            best < 0 || gain.betterThan(bestGain) || (!bestGain.betterThan(gain) && throwCost < bestThrow);
        if (better) {
            best = slot;
            bestGain = gain;
            bestThrow = throwCost;
        }
    }
    return best;
}

int64_t CPlayOutGame::play(int seat, int slot, bool show) {
    const HandPlay hp = handPlayOf(m_world, seat, slot);
    int32_t cards[3] = {hp.cards[0], CARD_NONE, CARD_NONE};
    if (hp.kind == HandPlayKind::Shake && show) {
        ++m_world.m_nShakeCount[seat];
    } else if ((hp.kind == HandPlayKind::Bomb && show) || hp.kind == HandPlayKind::Pair) {
        // A pair always hands over both cards, whatever `show` says. A bomb that is not shown
        // leaves only cards[0] filled and is resolved as a single card.
        for (int i = 1; i < hp.count; ++i) cards[i] = hp.cards[i];
    }
    const _tagRetPlayCard record = m_referee.resolvePlay(m_world.seatUserId[seat], cards, true);
    playOutPlayWithBothHands(m_world, record);
    if (record.playState == _ePlayStateBonus) return fromTurn();  // the same seat moves again
    return afterPlay(seat, record.playState);
}

int64_t CPlayOutGame::afterPlay(int seat, int32_t playState) {
    switch (playState) {
        case _ePlayStateSelectNine: return nineAnswer(seat, true);
        case _ePlayStateWin:
        case _ePlayStateWinEnd: return stopValue(seat);
        case _ePlayStateNagari: return 0;
        case _ePlayStateWinThreeBBuck: return seat == m_viewer ? 7 : -7;
        default: break;
    }
    // Recorded before the turn passes, because sameCardPick later stops only on a score above this
    // one.
    m_world.m_nLastScore[seat] = cardPoints(m_world.pilesOf(seat));
    m_world.m_nTurnUserId = m_world.seatUserId[1 - seat];
    return fromTurn();
}

int64_t CPlayOutGame::fromTurn() {
    // Counts the nested fromTurn calls on this thread, shared by its CPlayOutGame objects. Each
    // call takes back its own step, so the count is 0 again when the outermost one returns.
    static thread_local int depth = 0;
    const int seat = m_world.seatOf(m_world.m_nTurnUserId);
    // An unknown turn, an empty hand or the play limit ends the game at 0, the same value as a
    // nagari.
    if (seat < 0 || m_world.handCardCount(seat) == 0 || depth >= kMaxPlays) return 0;
    ++depth;
    const int64_t result = play(seat, quickSlot(seat), true);
    --depth;
    return result;
}

int64_t CPlayOutGame::playCard(int seat, CardId card, bool show) {
    const int slot = handSlotOf(m_world, seat, card);
    if (slot < 0) return fromTurn();
    return play(seat, slot, show);
}

int64_t CPlayOutGame::go(int seat) {
    ++m_world.m_nGoCount[seat];
    m_world.m_nLastScore[seat] = cardPoints(m_world.pilesOf(seat));
    m_world.m_nTurnUserId = m_world.seatUserId[1 - seat];
    return fromTurn();
}

int64_t CPlayOutGame::sameCardPick(int seat, CardId taken, CardId left) {
    for (auto& position : m_world.m_nBadakCard) {
        for (CardId& card : position) {
            // If 8 is taken, 9 is left and the waiting card is 10, this adds 8 and 10 to the piles
            // and keeps 9 on the field.
            if (isRegularCard(card) && cardMonth(card) == cardMonth(taken) && card != left) {
                m_world.pilesOf(seat).add(card);
                card = CARD_NONE;
            }
        }
    }
    m_world.arrangeBadak();
    const int points = SingleModeScoreCalc(m_world.pilesOf(seat));
    // A win needs at least 7 points and more than the last recorded score: after a go at 7,
    // another 7 plays on and 8 stops.
    if (points > 6 && points > m_world.m_nLastScore[seat]) return stopValue(seat);
    return afterPlay(seat, _ePlayStateNormal);
}

int64_t CPlayOutGame::nineAnswer(int seat, bool move) {
    // The computer's seat answers by its own rule, as the engine does.
    const _tagRetSelectNine record = m_referee.nineAnswer(seat, move ? 1 : 2, seat == 1);
    playOutNineChoice(m_world, record);
    // A record that still says SelectNine is passed on as a normal play; otherwise afterPlay would
    // ask the same question again without end.
    return afterPlay(seat, record.playState == _ePlayStateSelectNine ? _ePlayStateNormal : record.playState);
}
