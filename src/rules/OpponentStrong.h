#pragma once
// The strong opponent: determinized search. For each decision it samples the hidden
// cards (the other hand and the undealt cards) among the cards it has not seen,
// consistently with what it sees (sizes, dummy cards, cards shown by a shake). The
// other hand is read from the other seat's plays so far: of several hands drawn
// alike, a sample keeps one with a chance in proportion to how likely a reasonable
// player holding it was to play as the other seat did (a softmax over the immediate
// capture of each card it held: throwing a card that takes nothing when another would
// have taken cards is evidence that it held no such card). It tries every choice on
// the same sample with a fast play-out (OpponentPlayOut.h), and takes the choice of
// the best mean outcome (points × multiplier, and a bonus for a win, so that how
// often it wins comes first). Choices that trail clearly are dropped as the samples
// come in, so the rest get more of them. It reads only the view it is given;
// samples come from its own generator, so a seed and an iteration cap give the same
// choices. A budget of thread CPU time ends the sampling early (at least one sample).
// The same-card choice is searched too: each pick's capture is made on the sample and
// the game played out from the other seat's move (when it is asked while the play
// resolves, the play's cards not yet on the field, the same for both picks, are left out).
#include <cstdint>
#include <functional>
#include <vector>

#include "rules/Opponent.h"

class CStrongOpponent : public IOpponent {
public:
    explicit CStrongOpponent(const StrongOpponentSettings& settings);

    OpponentLevel level() const override { return OpponentLevel::Strong; }
    bool readsPlayHistory() const override { return true; }
    CardId chooseCard(const GameCardState& view, int seat) override;
    bool shake(const GameCardState& view, int seat, const int32_t (&cards)[3]) override;
    bool bomb(const GameCardState& view, int seat, const int32_t (&cards)[3]) override;
    bool playOnWithPresident(const GameCardState& view, int seat) override;
    bool moveSeptemberAnimal(const GameCardState& view, int seat) override;
    bool go(const GameCardState& view, int seat) override;
    int sameCardPick(const GameCardState& view, int seat, const int32_t (&pair)[2]) override;

    // Milliseconds of the thread's CPU time; tests pass their own.
    using ClockMs = std::function<double()>;
    void setClock(ClockMs clock) { m_clock = std::move(clock); }
    // Samples drawn by the last decision.
    int lastIterations() const { return m_lastIterations; }

    // Every undealt and other-hand card as a sample: the hidden cards of the view
    // placed from the generator, the other hand weighed by its plays. Exposed for tests.
    GameCardState sampleWorld(const GameCardState& view, int seat);
    void sampleWorldInto(const GameCardState& view, int seat, GameCardState& world);

private:
    struct Move {
        CardId card;
        bool show;
    };
    // One play of the other seat read as evidence: the weight a reasonable player gives
    // to playing each card it may have held then, and the summed weight of the cards it
    // is known to have held then (those of this play and of its later plays).
    struct PlayEvidence {
        double weight[kDeckCardCount];
        double known;
    };
    void readEvidence(const GameCardState& view, int seat);
    // How likely the other seat's plays were with `hand` (and the cards it played since) held.
    double handLikelihood(const CardId* hand, int count) const;
    void drawWorld(const GameCardState& view, int seat, GameCardState& world);
    uint64_t nextRandom();
    // Mean outcome of each choice over the samples; evaluate(k, world) plays choice k on a copy.
    int bestChoice(const GameCardState& view, int seat, int choices,
                   const std::function<int64_t(int, GameCardState&)>& evaluate);
    bool showDecision(const GameCardState& view, int seat, const int32_t (&cards)[3]);
    // Marks the choices that trail the leader clearly after `iterations` samples.
    void dropTrailingChoices(int choices, int iterations);
    // The outcome of choice `choice` (of `choices`) on sample `sample`.
    int64_t valueOf(int sample, int choice, int choices) const;

    StrongOpponentSettings m_settings;
    uint64_t m_rng;
    ClockMs m_clock;
    int m_lastIterations = 0;
    // The shake or bomb chosen together with the card (asked right after).
    CardId m_chosenCard = CARD_NONE;
    bool m_chosenShow = true;
    // The sample and the copy a choice is played out on, kept to reuse their storage.
    GameCardState m_world;
    GameCardState m_playOut;
    // The outcome of each choice on each sample (sample-major) and the choices still weighed.
    std::vector<int64_t> m_values;
    std::vector<bool> m_alive;
    std::vector<PlayEvidence> m_evidence;
};
