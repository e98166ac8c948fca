// moonpine-sim: whole single-mode games between two computer opponents (the local
// seat decides as the computer does), on a seed. Prints every game and a summary;
// exits non-zero when an invariant broke in any game.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "rules/HeadlessTable.h"

namespace {

constexpr int64_t kLocalUserId = 1001;
constexpr int64_t kStartMoney = 1'000'000'000;
constexpr int64_t kStake = 100;

bool parseNumber(const char* text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text, &end, 10);
    return end != text && *end == '\0';
}

void printLine(const std::string& line) { std::printf("%s\n", line.c_str()); }

int usage() {
    std::fprintf(stderr, "usage: moonpine-sim [--games N] [--seed S] [--quiet] [--trace-game G]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long games = 1000;
    long long seed = 1;
    bool quiet = false;
    long long traceGame = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], games) || games < 0) return usage();
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], seed)) return usage();
        } else if (std::strcmp(argv[i], "--trace-game") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], traceGame)) return usage();
        } else if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else {
            return usage();
        }
    }

    // Every deal seeds the generator from the clock; here the clock counts games, so
    // a seed always gives the same sequence of deals.
    CDrand48 random(seed);
    int64_t dealNumber = 0;
    auto clock = [&]() { return seed * 1'000'003 + dealNumber++; };
    CHeadlessTable table(random, clock, kLocalUserId, kStartMoney, kStake);

    long long wins[2] = {0, 0};
    long long nagari = 0;
    long long pointsTotal = 0;
    bool invariantsOk = true;
    const auto started = std::chrono::steady_clock::now();
    for (long long g = 1; g <= games; ++g) {
        table.setTrace(g == traceGame ? printLine : nullptr);
        const GameOutcome outcome = table.playGame();
        if (outcome.end == GameEnd::Stop) {
            ++wins[outcome.winner];
            pointsTotal += outcome.points;
        } else {
            ++nagari;
        }
        for (const std::string& problem : outcome.problems) {
            invariantsOk = false;
            std::printf("game %lld invariant: %s\n", g, problem.c_str());
        }
        if (!quiet) {
            if (outcome.end == GameEnd::Stop) {
                std::printf("game %lld winner=%d points=%d multiplier=%u money=%lld\n", g, outcome.winner,
                            outcome.points, outcome.multiplier,
                            static_cast<long long>(outcome.moneyChange[outcome.winner]));
            } else {
                std::printf("game %lld winner=nagari points=0 multiplier=0 money=0\n", g);
            }
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long long decided = wins[0] + wins[1];
    std::printf(
        "summary games=%lld wins0=%lld wins1=%lld nagari=%lld avg_points=%.2f games_per_sec=%.0f invariants=%s\n",
        games, wins[0], wins[1], nagari, decided ? static_cast<double>(pointsTotal) / decided : 0.0,
        seconds > 0 ? games / seconds : 0.0, invariantsOk ? "ok" : "FAIL");
    return invariantsOk ? 0 : 1;
}
