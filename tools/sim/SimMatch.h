#pragma once
// The match mode's bookkeeping: an opponent whose every decision is timed (CPU time
// of the thread, which a busy machine does not inflate, and wall time), and the mean
// of a money series with its 95 % interval.
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "rules/Opponent.h"
#include "rules/ThreadClock.h"

class CTimedOpponent : public IOpponent {
public:
    explicit CTimedOpponent(std::unique_ptr<IOpponent> inner) : m_inner(std::move(inner)) {}
    OpponentLevel level() const override { return m_inner->level(); }
    bool readsOnlyItsHand() const override { return m_inner->readsOnlyItsHand(); }
    bool readsPlayHistory() const override { return m_inner->readsPlayHistory(); }
    CardId chooseCard(const GameCardState& view, int seat) override {
        return timed([&] { return m_inner->chooseCard(view, seat); });
    }
    bool shake(const GameCardState& view, int seat, const int32_t (&cards)[3]) override {
        return timed([&] { return m_inner->shake(view, seat, cards); });
    }
    bool bomb(const GameCardState& view, int seat, const int32_t (&cards)[3]) override {
        return timed([&] { return m_inner->bomb(view, seat, cards); });
    }
    bool playOnWithPresident(const GameCardState& view, int seat) override {
        return timed([&] { return m_inner->playOnWithPresident(view, seat); });
    }
    bool moveSeptemberAnimal(const GameCardState& view, int seat) override {
        return timed([&] { return m_inner->moveSeptemberAnimal(view, seat); });
    }
    bool go(const GameCardState& view, int seat) override {
        return timed([&] { return m_inner->go(view, seat); });
    }
    int sameCardPick(const GameCardState& view, int seat, const int32_t (&pair)[2]) override {
        return timed([&] { return m_inner->sameCardPick(view, seat, pair); });
    }

    size_t decisions() const { return m_cpuMs.size(); }
    // The p-th percentile (nearest rank) of the decisions' CPU times, in ms; 0 without any.
    double percentileMs(double p) const { return percentile(m_cpuMs, p); }
    // The same of their wall times.
    double percentileWallMs(double p) const { return percentile(m_wallMs, p); }

private:
    static double percentile(const std::vector<double>& ms, double p) {
        if (ms.empty()) return 0.0;
        std::vector<double> sorted = ms;
        const auto rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
        const size_t index = rank == 0 ? 0 : rank - 1;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(index), sorted.end());
        return sorted[index];
    }

    template <typename F>
    decltype(std::declval<F>()()) timed(F&& decide) {
        const double wallStart = steadyMs();
        const double cpuStart = threadCpuMs();
        auto answer = decide();
        m_cpuMs.push_back(threadCpuMs() - cpuStart);
        m_wallMs.push_back(steadyMs() - wallStart);
        return answer;
    }

    std::unique_ptr<IOpponent> m_inner;
    std::vector<double> m_cpuMs;
    std::vector<double> m_wallMs;
};

// Running mean and variance (Welford).
class MoneyTally {
public:
    void add(double value) {
        ++m_count;
        const double delta = value - m_mean;
        m_mean += delta / static_cast<double>(m_count);
        m_m2 += delta * (value - m_mean);
    }
    double mean() const { return m_mean; }
    // 1.96 standard errors of the mean.
    double halfInterval95() const {
        if (m_count < 2) return 0.0;
        return 1.96 * std::sqrt(m_m2 / static_cast<double>(m_count - 1) / static_cast<double>(m_count));
    }

private:
    long long m_count = 0;
    double m_mean = 0.0;
    double m_m2 = 0.0;
};
