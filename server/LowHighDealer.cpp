/*
 * Supplies card orders for the high-low game, either shuffled from a seeded generator or taken in
 * turn from a prepared list. Text for the prepared list goes through ParseLowHighDeals, which
 * accepts it whole or not at all; LoadLowHighDeals adds only the file reading and the path in the
 * error. Each dealer guards its changing state, the generator or the next position, with its own
 * mutex.
 */
#include "server/LowHighDealer.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>

namespace devserver {

namespace {

// An unbiased draw of 0..bound-1 (rejection of the top remainder), the same on every platform
// for a given seed, unlike the standard distributions.
uint64_t Below(std::mt19937_64& generator, uint64_t bound) {
    // The limit is a multiple of bound, so each remainder is equally likely. For bound 48,
    // UINT64_MAX % 48 is 15, and the top 16 values are drawn again. bound must not be 0.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
    uint64_t value = 0;
    do value = generator();
    while (value >= limit);
    return value % bound;
}

}  // namespace

ShuffleDealer::ShuffleDealer() {
    std::random_device device;
    const uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    m_generator.seed(seed);
}

ShuffleDealer::ShuffleDealer(uint64_t seed) : m_generator(seed) {}

LowHighDeal ShuffleDealer::deal() {
    LowHighDeal cards{};
    std::iota(cards.begin(), cards.end(), 0);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Fisher-Yates from the last place down: place i swaps with one of 0..i, itself included. The
    // order of the draws is part of what a seed reproduces, so changing the loop changes the deals
    // of every seed.
    for (size_t i = cards.size() - 1; i > 0; --i) std::swap(cards[i], cards[Below(m_generator, i + 1)]);
    return cards;
}

ScriptedDealer::ScriptedDealer(std::vector<LowHighDeal> deals) : m_deals(std::move(deals)) {}

LowHighDeal ScriptedDealer::deal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without this an empty list would be indexed and then divided by its size of 0; the
    // unshuffled order 0..47 is dealt instead.
    if (m_deals.empty()) {
        LowHighDeal cards{};
        std::iota(cards.begin(), cards.end(), 0);
        return cards;
    }
    const LowHighDeal cards = m_deals[m_nNext];
    m_nNext = (m_nNext + 1) % m_deals.size();
    return cards;
}

std::optional<std::vector<LowHighDeal>> ParseLowHighDeals(const std::string& text, std::string& error) {
    std::vector<LowHighDeal> deals;
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Turning the carriage return into a space lets files with Windows line ends parse too.
        for (char& c : line)
            if (c == ',' || c == '\t' || c == '\r') c = ' ';
        std::istringstream words(line);
        std::vector<int32_t> cards;
        std::string word;
        while (words >> word) {
            char* end = nullptr;
            errno = 0;
            const long value = std::strtol(word.c_str(), &end, 10);
            // errno catches numbers too large for long, end == word a word without digits, and
            // *end trailing characters as in "12x".
            if (errno != 0 || end == word.c_str() || *end != '\0' || value < 0 || value >= kLowHighCardCount) {
                error = "line " + std::to_string(number) + ": \"" + word + "\" is not a card id 0..47";
                return std::nullopt;
            }
            cards.push_back(static_cast<int32_t>(value));
        }
        // A skipped line still advances number, so errors name the line as an editor shows it.
        if (cards.empty()) continue;
        if (!IsLowHighDeal(cards.data(), cards.size())) {
            error = "line " + std::to_string(number) + ": a deal is 48 ids, each of 0..47 exactly once (found " +
                    std::to_string(cards.size()) + " ids)";
            return std::nullopt;
        }
        LowHighDeal deal{};
        std::copy(cards.begin(), cards.end(), deal.begin());
        deals.push_back(deal);
    }
    if (deals.empty()) {
        error = "no deal in the text";
        return std::nullopt;
    }
    return deals;
}

std::optional<std::vector<LowHighDeal>> LoadLowHighDeals(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    std::optional<std::vector<LowHighDeal>> deals = ParseLowHighDeals(text.str(), error);
    if (!deals) error = path + ": " + error;
    return deals;
}

}  // namespace devserver
