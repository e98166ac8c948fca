// moonpine-sim: whole single-mode games between two computer opponents, on a seed.
// Without --ai0/--ai1 the local seat decides as the computer does (the default
// pair); with them it is a match: the two opponents change seats every game.
// Prints every game and a summary; exits non-zero when an invariant broke in any game.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SimMatch.h"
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
    std::fprintf(stderr,
                 "usage: moonpine-sim [--games N] [--seed S] [--quiet] [--trace-game G]\n"
                 "                    [--ai0 slot|greedy|strong] [--ai1 slot|greedy|strong]\n"
                 "                    [--iterations N] [--budget-ms MS] [--win-bonus P]\n"
                 "                    [--hand-candidates N] [--play-sharpness TENTHS]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long long games = 1000;
    long long seed = 1;
    bool quiet = false;
    long long traceGame = 0;
    bool match = false;
    OpponentLevel levels[2] = {OpponentLevel::Slot, OpponentLevel::Slot};
    StrongOpponentSettings strong;
    for (int i = 1; i < argc; ++i) {
        long long number = 0;
        if (std::strcmp(argv[i], "--games") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], games) || games < 0) return usage();
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], seed)) return usage();
        } else if (std::strcmp(argv[i], "--trace-game") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], traceGame)) return usage();
        } else if ((std::strcmp(argv[i], "--ai0") == 0 || std::strcmp(argv[i], "--ai1") == 0) && i + 1 < argc) {
            const int player = argv[i][4] - '0';
            if (!parseOpponentLevel(argv[++i], levels[player])) return usage();
            match = true;
        } else if (std::strcmp(argv[i], "--iterations") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], number) || number < 1 || number > 1'000'000) return usage();
            strong.maxIterations = static_cast<int>(number);
        } else if (std::strcmp(argv[i], "--budget-ms") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], number) || number < 0) return usage();
            strong.budgetMs = static_cast<double>(number);
        } else if (std::strcmp(argv[i], "--win-bonus") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], number) || number < 0 || number > 1000) return usage();
            strong.winBonus = static_cast<int>(number);
        } else if (std::strcmp(argv[i], "--hand-candidates") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], number) || number < 1 || number > 1000) return usage();
            strong.handCandidates = static_cast<int>(number);
        } else if (std::strcmp(argv[i], "--play-sharpness") == 0 && i + 1 < argc) {
            if (!parseNumber(argv[++i], number) || number < 0 || number > 100) return usage();
            strong.playSharpness = static_cast<double>(number) / 10.0;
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

    // Player p's opponent (match mode), timed decision by decision.
    std::unique_ptr<CTimedOpponent> players[2];
    std::unique_ptr<COpponentPolicy> policies[2];
    for (int p = 0; p < 2 && match; ++p) {
        StrongOpponentSettings settings = strong;
        settings.seed = static_cast<uint64_t>(seed) * 2 + static_cast<uint64_t>(p);
        players[p] = std::make_unique<CTimedOpponent>(makeOpponent(levels[p], settings));
        policies[p] = std::make_unique<COpponentPolicy>(*players[p]);
    }

    long long wins[2] = {0, 0};  // by player (by seat for the default pair)
    long long nagari = 0;
    long long pointsTotal = 0;
    MoneyTally money0;
    bool invariantsOk = true;
    const auto started = std::chrono::steady_clock::now();
    for (long long g = 1; g <= games; ++g) {
        // Player 0 sits at seat 0 in odd games and at seat 1 in even ones.
        const int seatOfPlayer0 = match && g % 2 == 0 ? 1 : 0;
        if (match) {
            table.setLocalPolicy(policies[seatOfPlayer0].get());
            table.engine().setComputerOpponent(players[1 - seatOfPlayer0].get());
            table.state().m_playHistory.recording = players[0]->readsPlayHistory() || players[1]->readsPlayHistory();
        }
        table.setTrace(g == traceGame ? printLine : nullptr);
        const GameOutcome outcome = table.playGame();
        if (outcome.end == GameEnd::Stop) {
            ++wins[outcome.winner == seatOfPlayer0 ? 0 : 1];
            pointsTotal += outcome.points;
        } else {
            ++nagari;
        }
        money0.add(static_cast<double>(outcome.moneyChange[seatOfPlayer0]));
        for (const std::string& problem : outcome.problems) {
            invariantsOk = false;
            std::printf("game %lld invariant: %s\n", g, problem.c_str());
        }
        if (!quiet) {
            if (outcome.end == GameEnd::Stop) {
                std::printf("game %lld winner=%d points=%d multiplier=%u money=%lld", g, outcome.winner, outcome.points,
                            outcome.multiplier, static_cast<long long>(outcome.moneyChange[outcome.winner]));
            } else {
                std::printf("game %lld winner=nagari points=0 multiplier=0 money=0", g);
            }
            if (match) std::printf(" ai0_seat=%d", seatOfPlayer0);
            std::printf("\n");
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long long decided = wins[0] + wins[1];
    std::printf(
        "summary games=%lld wins0=%lld wins1=%lld nagari=%lld avg_points=%.2f games_per_sec=%.0f invariants=%s"
        " wins0_pct=%.2f mean_money0=%.1f mean_money0_ci95=%.1f..%.1f",
        games, wins[0], wins[1], nagari,
        decided ? static_cast<double>(pointsTotal) / static_cast<double>(decided) : 0.0,
        seconds > 0 ? static_cast<double>(games) / seconds : 0.0, invariantsOk ? "ok" : "FAIL",
        decided ? 100.0 * static_cast<double>(wins[0]) / static_cast<double>(decided) : 0.0, money0.mean(),
        money0.mean() - money0.halfInterval95(), money0.mean() + money0.halfInterval95());
    if (match) {
        std::printf(
            " ai0=%s ai1=%s ms_per_decision_p50=%.3f ms_per_decision_p99=%.3f ms1_per_decision_p50=%.3f"
            " ms1_per_decision_p99=%.3f decisions0=%zu wall_ms_per_decision_p50=%.3f wall_ms_per_decision_p99=%.3f",
            opponentLevelName(levels[0]), opponentLevelName(levels[1]), players[0]->percentileMs(50),
            players[0]->percentileMs(99), players[1]->percentileMs(50), players[1]->percentileMs(99),
            players[0]->decisions(), players[0]->percentileWallMs(50), players[0]->percentileWallMs(99));
    }
    std::printf("\n");
    return invariantsOk ? 0 : 1;
}
