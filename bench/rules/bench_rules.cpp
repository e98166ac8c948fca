// Rules benchmarks: whole simulated games per second on one core, and the cost of
// one full score evaluation (points, multiplier and money of both sides). Each is
// also reported as a ratio to a fixed baseline measured in the same run, since the
// machines are shared and noisy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <numeric>
#include <string>

#include "rules/GameReferee.h"
#include "rules/HeadlessTable.h"
#include "rules/Opponent.h"
#include "rules/OpponentStrong.h"
#include "rules/PlayOut.h"
#include "rules/Scoring.h"

namespace {

// Baseline: shuffle and sort a 51-card deck with the same generator.
void BM_Baseline_ShuffleAndSortDeck(benchmark::State& state) {
    CDrand48 random(1);
    int32_t deck[kDeckCardCount];
    std::iota(deck, deck + kDeckCardCount, 0);
    for (auto _ : state) {
        for (int i = 1; i < kDeckCardCount; ++i) std::swap(deck[i], deck[random.lrand48() % (i + 1)]);
        std::sort(deck, deck + kDeckCardCount);
        benchmark::DoNotOptimize(deck);
    }
}
BENCHMARK(BM_Baseline_ShuffleAndSortDeck);

void BM_SimulatedGames(benchmark::State& state) {
    CDrand48 random(1);
    int64_t deal = 0;
    CHeadlessTable table(
        random, [&] { return 1'000'003 + deal++; }, 1001, 1'000'000'000, 100);
    int64_t problems = 0;
    for (auto _ : state) {
        const GameOutcome outcome = table.playGame();
        problems += static_cast<int64_t>(outcome.problems.size());
        benchmark::DoNotOptimize(outcome.points);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["problems"] = static_cast<double>(problems);
}
BENCHMARK(BM_SimulatedGames);

// One card choice of the computer's seat on a freshly dealt table, by each opponent
// level (0 slot, 1 greedy, 2 strong with its default cap and budget of thread CPU
// time; 3 strong with a cap of 100 samples and no budget: what the search costs without its clock).
GameCardState freshlyDealtTable() {
    GameCardState table;
    table.seatUserId[0] = 1001;
    table.seatUserId[1] = COMPUTER_USER_ID;
    table.m_nFirstUserId = COMPUTER_USER_ID;
    table.m_nTurnUserId = COMPUTER_USER_ID;
    CDrand48 random(1);
    CGameReferee referee(table, random);
    referee.shuffle(42);
    playOutDeal(table, referee.deal(1), 1);
    return table;
}

void BM_OpponentCardChoice(benchmark::State& state) {
    const GameCardState table = freshlyDealtTable();
    const bool hundredSamples = state.range(0) == 3;
    const auto level = hundredSamples ? OpponentLevel::Strong : static_cast<OpponentLevel>(state.range(0));
    StrongOpponentSettings settings;
    if (hundredSamples) {
        settings.maxIterations = 100;
        settings.budgetMs = 0;
    }
    const std::unique_ptr<IOpponent> opponent = makeOpponent(level, settings);
    const GameCardState view = visibleTo(table, 1);
    for (auto _ : state) benchmark::DoNotOptimize(opponent->chooseCard(view, 1));
    state.SetLabel(hundredSamples ? "strong, at most 100 samples" : opponentLevelName(level));
}
BENCHMARK(BM_OpponentCardChoice)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The card check of a freshly dealt table: 0 counts the cards themselves, 1 reads the
// card ledger the moves kept (what the headless table does at every change of turn).
void BM_CardCheck(benchmark::State& state) {
    const bool ledger = state.range(0) == 1;
    GameCardState table;  // built in place: a copy of a state is not followed
    table.m_ledger.enable(true);
    table.seatUserId[0] = 1001;
    table.seatUserId[1] = COMPUTER_USER_ID;
    CDrand48 random(1);
    CGameReferee referee(table, random);
    referee.shuffle(42);
    playOutDeal(table, referee.deal(1), 1);
    int64_t faults = 0;
    for (auto _ : state) {
        const std::string fault = ledger ? checkCardLedger(table) : checkCardConservation(table);
        faults += fault.empty() ? 0 : 1;
        benchmark::DoNotOptimize(fault.data());
    }
    state.SetLabel(ledger ? "card ledger" : "every card counted");
    if (ledger && !table.m_ledger.enabled()) state.SkipWithError("the ledger is not following the table");
    state.counters["faults"] = static_cast<double>(faults);
}
BENCHMARK(BM_CardCheck)->Arg(0)->Arg(1);

// One sample of the hidden cards for the strong search, seen from seat 1 after the
// local seat made five plays: drawn alike (1) or weighed by those plays over 32 drawn
// hands (the default). The reading of the plays, once a decision in the search, is
// counted in each sample here.
void BM_StrongSampleAfterFivePlays(benchmark::State& state) {
    GameCardState table = freshlyDealtTable();
    table.m_playHistory.recording = true;
    CardId* local = table.handOf(0);
    for (int slot = 0; slot < 5; ++slot) {
        const int32_t cards[3] = {local[slot], CARD_NONE, CARD_NONE};
        rememberHandPlay(table, 0, cards);
        table.pilesOf(0).add(local[slot]);
        local[slot] = CARD_NONE;
    }
    StrongOpponentSettings settings;
    settings.handCandidates = static_cast<int>(state.range(0));
    CStrongOpponent strong(settings);
    const GameCardState view = visibleTo(table, 1);
    GameCardState world;
    for (auto _ : state) {
        strong.sampleWorldInto(view, 1, world);
        benchmark::DoNotOptimize(world.m_nMyHandCard[5]);
    }
}
BENCHMARK(BM_StrongSampleAfterFivePlays)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

// A late-game pair of piles: lights, birds, ribbons, a long pi row, gos and a shake.
struct LateGame {
    CapturedPiles winner;
    CapturedPiles loser;
    ScoreContext ctx;
    LateGame() {
        for (CardId c : {0, 8, 44, 4, 12, 29, 16, 20, 1, 5, 9, 13, 21, 2, 3, 6, 7, 10, 11, 14, 15, 41, 47, 48})
            winner.add(c);
        for (CardId c : {24, 32, 36, 17, 25, 33, 18, 19, 22, 23}) loser.add(c);
        ctx.piles[0] = &winner;
        ctx.piles[1] = &loser;
        ctx.goCount[0] = 3;
        ctx.goCount[1] = 1;
        ctx.shakeCount[0] = 1;
    }
};

// One full evaluation: the winner's points, the nine multipliers and the money.
void BM_FullScoreEvaluation(benchmark::State& state) {
    LateGame game;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scoreMoney(game.ctx, 0, 1, 100));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FullScoreEvaluation);

// Every item and multiplier the result popup shows.
void BM_ScoreBreakdown(benchmark::State& state) {
    LateGame game;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scoreBreakdown(game.ctx, 0, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScoreBreakdown);

// Prints each benchmark's time per iteration as a multiple of the baseline's.
class CRatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto base = m_times.find("BM_Baseline_ShuffleAndSortDeck");
        if (base == m_times.end() || base->second <= 0) return;
        for (const auto& [name, time] : m_times) {
            std::printf("ratio %s = %.2f x baseline\n", name.c_str(), time / base->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
