#include "rules/OpponentPlayOut.h"

#include "rules/OpponentMoves.h"
#include "rules/PlayOut.h"
#include "rules/Scoring.h"

namespace {
// A bound on the plays of one play-out (a game has about twenty).
constexpr int kMaxPlays = 64;
}  // namespace

CPlayOutGame::CPlayOutGame(GameCardState& world, int viewer)
    : m_world(world), m_viewer(viewer), m_referee(world, m_unused) {
    m_referee.setAsksSameCardChoice(0, false);
    m_referee.setAsksSameCardChoice(1, false);
}

int64_t CPlayOutGame::stopValue(int seat) const {
    const ScoreContext ctx = m_world.scoreContext();
    const int64_t money = scoreMoney(ctx, seat, 1 - seat, 1);
    return seat == m_viewer ? money : -money;
}

int CPlayOutGame::quickSlot(int seat) const {
    const CardId* hand = m_world.handOf(seat);
    int best = -1;
    int bestScore = 0;
    for (int slot = 0; slot < kHandSize; ++slot) {
        const CardId card = hand[slot];
        if (card == CARD_NONE) continue;
        int score = 0;
        if (isBonusCard(card)) {
            score = 100;  // a free pi and another move
        } else if (isRegularCard(card)) {
            const int position = m_world.checkUserToBadak(card);
            if (position >= 0) {
                int fieldWorth = 0;
                for (int i = 0; i < m_world.checkBadakDepth(position); ++i)
                    fieldWorth += capturedCardWorth(m_world.m_nBadakCard[position][i]);
                score = 20 + fieldWorth + capturedCardWorth(card);
            } else {
                score = -capturedCardWorth(card);
            }
        }
        if (best < 0 || score > bestScore) {
            best = slot;
            bestScore = score;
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
    m_world.m_nLastScore[seat] = cardPoints(m_world.pilesOf(seat));
    m_world.m_nTurnUserId = m_world.seatUserId[1 - seat];
    return fromTurn();
}

int64_t CPlayOutGame::fromTurn() {
    static thread_local int depth = 0;
    const int seat = m_world.seatOf(m_world.m_nTurnUserId);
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

int64_t CPlayOutGame::nineAnswer(int seat, bool move) {
    // The computer's seat answers by its own rule, as the engine does.
    const _tagRetSelectNine record = m_referee.nineAnswer(seat, move ? 1 : 2, seat == 1);
    playOutNineChoice(m_world, record);
    return afterPlay(seat, record.playState == _ePlayStateSelectNine ? _ePlayStateNormal : record.playState);
}
