#pragma once
// Small builders shared by the rules tests.
#include <initializer_list>
#include <vector>

#include "rules/CapturedPiles.h"
#include "rules/OpponentStrong.h"
#include "rules/Random.h"

inline CapturedPiles pilesOf(std::initializer_list<CardId> cards) {
    CapturedPiles piles;
    for (CardId c : cards) piles.add(c);
    return piles;
}

// Hands out the given values in order, then zeros; seeding changes nothing.
class CScriptedRandom : public IRandomSource {
public:
    explicit CScriptedRandom(std::vector<int32_t> values = {}) : m_values(std::move(values)) {}
    void srand48(int64_t seed) override { m_seeds.push_back(seed); }
    int32_t lrand48() override { return m_next < m_values.size() ? m_values[m_next++] : 0; }
    const std::vector<int64_t>& seeds() const { return m_seeds; }

private:
    std::vector<int32_t> m_values;
    size_t m_next = 0;
    std::vector<int64_t> m_seeds;
};

// The strong opponent stopped by an iteration cap alone, never by the clock: the same choices
// on every run for a seed.
inline StrongOpponentSettings cappedSearch(uint64_t seed, int iterations) {
    StrongOpponentSettings settings;
    settings.seed = seed;
    settings.maxIterations = iterations;
    settings.budgetMs = 0;
    return settings;
}
