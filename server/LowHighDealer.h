#pragma once
// Where the high-low service's deals come from. The default shuffles 0..47 with a generator
// seeded once per start from the system's random source; a seed gives the same deals again
// (tests), and a list of fixed deals is used in turn and then again from the first (tests,
// and `--lowhigh-deals FILE` for trying fixed games by hand). Any thread may deal.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "rules/LowHigh.h"

namespace devserver {

using LowHighDeal = std::array<int32_t, kLowHighCardCount>;

class LowHighDealer {
public:
    virtual ~LowHighDealer() = default;
    virtual LowHighDeal deal() = 0;
};

class ShuffleDealer : public LowHighDealer {
public:
    ShuffleDealer();  // seeded from std::random_device
    explicit ShuffleDealer(uint64_t seed);
    LowHighDeal deal() override;

private:
    std::mutex m_mutex;
    std::mt19937_64 m_generator;
};

class ScriptedDealer : public LowHighDealer {
public:
    // `deals` must not be empty and each must be a permutation of 0..47 (see ParseLowHighDeals).
    explicit ScriptedDealer(std::vector<LowHighDeal> deals);
    LowHighDeal deal() override;

private:
    std::mutex m_mutex;
    std::vector<LowHighDeal> m_deals;
    size_t m_nNext = 0;
};

// Reads deals, one a line: 48 ids separated by spaces or commas, each of 0..47 exactly once.
// Empty lines are skipped. On a line that breaks the rules returns nullopt with `error`
// naming the line number; a text without any deal is refused too.
std::optional<std::vector<LowHighDeal>> ParseLowHighDeals(const std::string& text, std::string& error);
// The same from a file.
std::optional<std::vector<LowHighDeal>> LoadLowHighDeals(const std::string& path, std::string& error);

}  // namespace devserver
