#include "rules/OpponentStrong.h"

#include <algorithm>
#include <cmath>

#include "rules/OpponentGreedy.h"
#include "rules/OpponentMoves.h"
#include "rules/OpponentPlayOut.h"
#include "rules/RulesLog.h"
#include "rules/ThreadClock.h"

namespace {

uint64_t splitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// The play-outs score thousands of piles: the single-mode count's log line is not
// written for them.
class CQuietRulesLog {
public:
    CQuietRulesLog() : m_saved(rulesLogWriter()) { setRulesLogWriter(nullptr); }
    ~CQuietRulesLog() { setRulesLogWriter(m_saved); }
    CQuietRulesLog(const CQuietRulesLog&) = delete;
    CQuietRulesLog& operator=(const CQuietRulesLog&) = delete;

private:
    RulesLogWriter m_saved;
};

}  // namespace

CStrongOpponent::CStrongOpponent(const StrongOpponentSettings& settings)
    : m_settings(settings), m_rng(settings.seed), m_clock(threadCpuMs) {}

GameCardState CStrongOpponent::sampleWorld(const GameCardState& view, int seat) {
    GameCardState world;
    sampleWorldInto(view, seat, world);
    return world;
}

void CStrongOpponent::sampleWorldInto(const GameCardState& view, int seat, GameCardState& world) {
    readEvidence(view, seat);
    drawWorld(view, seat, world);
}

uint64_t CStrongOpponent::nextRandom() { return splitMix(m_rng); }

namespace {

CapturedPiles pilesOfBits(uint64_t bits) {
    CapturedPiles piles;
    for (CardId card = 0; card < kDeckCardCount; ++card) {
        if ((bits & cardBit(card)) != 0) piles.add(card);
    }
    return piles;
}

// What a reasonable player expects of playing `card` on the field of the memory:
// nothing when it takes nothing, else more for more card points, then more worth.
double captureScore(const HandPlayMemory& memory, const CapturedPiles& piles, int pointsNow, CardId card) {
    CardId taken[4] = {card, CARD_NONE, CARD_NONE, CARD_NONE};
    int count = 1;
    if (isRegularCard(card)) {
        CardId month[4];
        int onField = 0;
        for (CardId other = cardMonth(card) * 4; other < cardMonth(card) * 4 + 4; ++other) {
            if ((memory.fieldBefore & cardBit(other)) != 0) month[onField++] = other;
        }
        if (onField == 0) return 0.0;
        if (onField == 2) {
            // Of two it takes the better one.
            const CaptureGain first = captureGain(piles, &month[0], 1, pointsNow);
            taken[count++] = captureGain(piles, &month[1], 1, pointsNow).betterThan(first) ? month[1] : month[0];
        } else {
            for (int i = 0; i < onField; ++i) taken[count++] = month[i];
        }
    } else if (!isBonusCard(card)) {
        return 0.0;
    }
    const CaptureGain gain = captureGain(piles, taken, count, pointsNow);
    return 1.0 + gain.points + gain.worth / 4.0;
}

}  // namespace

void CStrongOpponent::readEvidence(const GameCardState& view, int seat) {
    m_evidence.clear();
    if (m_settings.handCandidates <= 1) return;
    const PlayHistory& history = view.m_playHistory;
    uint64_t heldSince = 0;  // the cards the other seat played from this play on
    for (int t = std::min(history.count, PlayHistory::kMaxPlays) - 1; t >= 0; --t) {
        const HandPlayMemory& memory = history.plays[t];
        if (memory.seat != 1 - seat) continue;
        for (int16_t card : memory.cards) heldSince |= cardBit(card);
        const CardId played = memory.cards[0];
        if (!isRegularCard(played) && !isBonusCard(played)) continue;  // a dummy card: nothing was chosen
        const CapturedPiles piles = pilesOfBits(memory.pilesBefore);
        const int pointsNow = cardPoints(piles);
        PlayEvidence& evidence = m_evidence.emplace_back();
        evidence.known = 0;
        for (CardId card = 0; card < kDeckCardCount; ++card) {
            evidence.weight[card] = std::exp(m_settings.playSharpness * captureScore(memory, piles, pointsNow, card));
            if ((heldSince & cardBit(card)) != 0 && card != DUMMY_CARD) evidence.known += evidence.weight[card];
        }
    }
}

double CStrongOpponent::handLikelihood(const CardId* hand, int count) const {
    // The played card's own weight is the same for every hand: only the sums differ.
    double likelihood = 1.0;
    for (const PlayEvidence& evidence : m_evidence) {
        double sum = evidence.known;
        for (int i = 0; i < count; ++i) {
            if (hand[i] >= 0 && hand[i] < kDeckCardCount) sum += evidence.weight[hand[i]];
        }
        likelihood /= sum;
    }
    return likelihood;
}

void CStrongOpponent::drawWorld(const GameCardState& view, int seat, GameCardState& world) {
    bool seen[kDeckCardCount] = {};
    auto see = [&seen](CardId card) {
        if (card >= 0 && card < kDeckCardCount) seen[card] = true;
    };
    for (int i = 0; i < kHandSize; ++i) see(view.handOf(seat)[i]);
    for (int i = 0; i < kHandSize; ++i) see(view.handOf(1 - seat)[i]);  // shown by a shake
    for (CardId card = 0; card < kDeckCardCount; ++card) {
        // Shown cards are known wherever they are, a shaken card waiting to be played included.
        if (((view.m_playHistory.shown[0] | view.m_playHistory.shown[1]) & cardBit(card)) != 0) see(card);
    }
    for (const auto& position : view.m_nBadakCard) {
        for (CardId card : position) see(card);
    }
    for (int side = 0; side < 2; ++side) {
        for (const auto& row : view.pilesOf(side).rows) {
            for (CardId card : row) see(card);
        }
    }
    CardId hidden[kDeckCardCount];
    int hiddenCount = 0;
    for (CardId card = 0; card < kDeckCardCount; ++card) {
        if (!seen[card]) hidden[hiddenCount++] = card;
    }
    const auto below = [this](int bound) { return static_cast<int>(nextRandom() % static_cast<uint64_t>(bound)); };

    world = view;  // the deck keeps its storage
    CardId* other = world.handOf(1 - seat);
    int faceDown = 0;
    for (int i = 0; i < kHandSize; ++i) faceDown += other[i] == FACE_DOWN_CARD;
    faceDown = std::min(faceDown, hiddenCount);
    if (!m_evidence.empty() && faceDown > 0) {
        // Weighted choice among drawn hands, kept one at a time (a reservoir of one): each
        // draw puts a uniform choice of faceDown cards first in `hidden`.
        CardId hand[kHandSize];
        int known = 0;
        for (int i = 0; i < kHandSize; ++i) {
            if (other[i] != FACE_DOWN_CARD && other[i] != CARD_NONE) hand[known++] = other[i];
        }
        CardId chosen[kHandSize];
        double total = 0;
        for (int candidate = 0; candidate < m_settings.handCandidates; ++candidate) {
            for (int i = 0; i < faceDown; ++i) {
                std::swap(hidden[i], hidden[i + below(hiddenCount - i)]);
                hand[known + i] = hidden[i];
            }
            const double likelihood = handLikelihood(hand, known + faceDown);
            total += likelihood;
            const double unit = static_cast<double>(nextRandom() >> 11) * 0x1.0p-53;
            if (candidate == 0 || unit * total < likelihood) std::copy(hidden, hidden + faceDown, chosen);
        }
        // The chosen hand first, the rest after it.
        uint64_t inHand = 0;
        for (int i = 0; i < faceDown; ++i) inHand |= cardBit(chosen[i]);
        int next = faceDown;
        std::copy(chosen, chosen + faceDown, hidden);
        for (CardId card = 0; card < kDeckCardCount; ++card) {
            if (!seen[card] && (inHand & cardBit(card)) == 0) hidden[next++] = card;
        }
    } else {
        faceDown = 0;
    }
    // The cards after the hand (all of them without evidence) in a uniform order; without
    // evidence this is the plain shuffle of every hidden card.
    for (int i = hiddenCount - 1; i > faceDown; --i) std::swap(hidden[i], hidden[faceDown + below(i - faceDown + 1)]);

    int next = 0;
    for (int i = 0; i < kHandSize; ++i) {
        if (other[i] == FACE_DOWN_CARD) other[i] = next < hiddenCount ? hidden[next++] : CARD_NONE;
    }
    world.m_vDeck.clear();
    const size_t deckSize = view.m_vDeck.size();
    while (world.m_vDeck.size() < deckSize && next < hiddenCount) world.m_vDeck.push_back(hidden[next++]);
    world.m_playHistory.recording = false;  // play-outs need no history
}

namespace {

// A choice is dropped once it trails the leader on the samples they share by more
// than this many standard errors: the samples it would take go to the close ones.
constexpr double kDropStandardErrors = 3.0;
// Samples between two looks at which choices to drop.
constexpr int kDropEvery = 32;

}  // namespace

int64_t CStrongOpponent::valueOf(int sample, int choice, int choices) const {
    return m_values[static_cast<size_t>(sample) * static_cast<size_t>(choices) + static_cast<size_t>(choice)];
}

void CStrongOpponent::dropTrailingChoices(int choices, int iterations) {
    const auto at = [&](int iteration, int k) { return static_cast<double>(valueOf(iteration, k, choices)); };
    int leader = -1;
    double leaderTotal = 0;
    std::vector<double> totals(static_cast<size_t>(choices), 0.0);
    for (int k = 0; k < choices; ++k) {
        if (!m_alive[static_cast<size_t>(k)]) continue;
        for (int i = 0; i < iterations; ++i) totals[static_cast<size_t>(k)] += at(i, k);
        if (leader < 0 || totals[static_cast<size_t>(k)] > leaderTotal) {
            leader = k;
            leaderTotal = totals[static_cast<size_t>(k)];
        }
    }
    const double n = static_cast<double>(iterations);
    for (int k = 0; k < choices; ++k) {
        if (k == leader || !m_alive[static_cast<size_t>(k)]) continue;
        const double meanGap = (leaderTotal - totals[static_cast<size_t>(k)]) / n;
        double squares = 0;
        for (int i = 0; i < iterations; ++i) {
            const double gap = at(i, leader) - at(i, k) - meanGap;
            squares += gap * gap;
        }
        const double standardError = std::sqrt(squares / (n - 1) / n);
        if (meanGap > kDropStandardErrors * standardError && meanGap > 0) m_alive[static_cast<size_t>(k)] = false;
    }
}

int CStrongOpponent::bestChoice(const GameCardState& view, int seat, int choices,
                                const std::function<int64_t(int, GameCardState&)>& evaluate) {
    m_lastIterations = 0;
    if (choices <= 1) return 0;
    const CQuietRulesLog quiet;
    readEvidence(view, seat);
    m_values.clear();
    m_alive.assign(static_cast<size_t>(choices), true);
    const double started = m_clock();
    const bool timed = m_settings.budgetMs > 0;
    int alive = choices;
    for (int iteration = 0; iteration < m_settings.maxIterations && alive > 1; ++iteration) {
        drawWorld(view, seat, m_world);
        for (int k = 0; k < choices; ++k) {
            int64_t value = 0;
            if (m_alive[static_cast<size_t>(k)]) {
                m_playOut = m_world;
                const int64_t money = evaluate(k, m_playOut);
                value = money + (money > 0 ? m_settings.winBonus : money < 0 ? -m_settings.winBonus : 0);
            }
            m_values.push_back(value);
        }
        ++m_lastIterations;
        if (m_lastIterations % kDropEvery == 0) {
            dropTrailingChoices(choices, m_lastIterations);
            alive = static_cast<int>(std::count(m_alive.begin(), m_alive.end(), true));
        }
        if (timed) {
            // Stop before the next sample would pass the budget; the clock is read once a
            // sample (a reading of the thread's CPU time is a system call).
            const double elapsed = m_clock() - started;
            if (elapsed + elapsed / m_lastIterations > m_settings.budgetMs) break;
        }
    }
    int best = -1;
    int64_t bestTotal = 0;
    for (int k = 0; k < choices; ++k) {
        if (!m_alive[static_cast<size_t>(k)]) continue;
        int64_t total = 0;
        for (int i = 0; i < m_lastIterations; ++i) total += valueOf(i, k, choices);
        if (best < 0 || total > bestTotal) {
            best = k;
            bestTotal = total;
        }
    }
    return best;
}

CardId CStrongOpponent::chooseCard(const GameCardState& view, int seat) {
    std::vector<Move> moves;
    bool dummyListed = false;
    for (int slot = 0; slot < kHandSize; ++slot) {
        const CardId card = view.handOf(seat)[slot];
        if (card == CARD_NONE || (card == DUMMY_CARD && dummyListed)) continue;
        dummyListed = dummyListed || card == DUMMY_CARD;
        moves.push_back({card, true});
        const HandPlayKind kind = handPlayOf(view, seat, slot).kind;
        if (kind == HandPlayKind::Shake || kind == HandPlayKind::Bomb) moves.push_back({card, false});
    }
    if (moves.empty()) return CARD_NONE;
    const int best = bestChoice(view, seat, static_cast<int>(moves.size()), [&](int k, GameCardState& world) {
        const Move& move = moves[static_cast<size_t>(k)];
        return CPlayOutGame(world, seat).playCard(seat, move.card, move.show);
    });
    m_chosenCard = moves[static_cast<size_t>(best)].card;
    m_chosenShow = moves[static_cast<size_t>(best)].show;
    return m_chosenCard;
}

bool CStrongOpponent::showDecision(const GameCardState& view, int seat, const int32_t (&cards)[3]) {
    if (cards[0] == m_chosenCard && m_chosenCard != CARD_NONE) {
        m_chosenCard = CARD_NONE;
        return m_chosenShow;
    }
    // Asked without a card choice of its own: weigh showing against not showing.
    return bestChoice(view, seat, 2, [&](int k, GameCardState& world) {
               return CPlayOutGame(world, seat).playCard(seat, cards[0], k == 0);
           }) == 0;
}

bool CStrongOpponent::shake(const GameCardState& view, int seat, const int32_t (&cards)[3]) {
    return showDecision(view, seat, cards);
}

bool CStrongOpponent::bomb(const GameCardState& view, int seat, const int32_t (&cards)[3]) {
    return showDecision(view, seat, cards);
}

bool CStrongOpponent::playOnWithPresident(const GameCardState& view, int seat) {
    return bestChoice(view, seat, 2, [&](int k, GameCardState& world) -> int64_t {
               if (k == 1) return 7;  // the president win: 7 points × 1
               return CPlayOutGame(world, seat).fromTurn();
           }) == 0;
}

bool CStrongOpponent::moveSeptemberAnimal(const GameCardState& view, int seat) {
    return bestChoice(view, seat, 2, [&](int k, GameCardState& world) {
               return CPlayOutGame(world, seat).nineAnswer(seat, k == 0);
           }) == 0;
}

bool CStrongOpponent::go(const GameCardState& view, int seat) {
    return bestChoice(view, seat, 2, [&](int k, GameCardState& world) {
               CPlayOutGame game(world, seat);
               return k == 0 ? game.stopValue(seat) : game.go(seat);
           }) == 1;
}

int CStrongOpponent::sameCardPick(const GameCardState& view, int seat, const int32_t (&pair)[2]) {
    // The greedy rule's pick is weighed first, so that it keeps the card on a tie.
    const int first = greedySameCardPick(view, seat, pair);
    const int best = bestChoice(view, seat, 2, [&](int k, GameCardState& world) {
        const int pick = k == 0 ? first : 1 - first;
        return CPlayOutGame(world, seat).sameCardPick(seat, pair[pick], pair[1 - pick]);
    });
    return best == 0 ? first : 1 - first;
}
