// Cost of one frame step of the table screen in the middle of the deal, headless: the whole
// screen built (seats, boards, overlays, the decision layer and the result popup hidden), 51
// face-down cards shuffled and the dealt cards flying. The empty-scene step is the baseline.
#include <benchmark/benchmark.h>

#include <chrono>

#include "account/MatgoPosition.h"
#include "app/RoomRecords.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/resources/FileUtils.h"
#include "table/GamePlay.h"

namespace {

constexpr double kFrameBudgetNs = 1e9 / 60.0;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFramesPerDeal = 24;  // the 0.4 s of the deal's busiest stretch

struct Table {
    mp::RefPtr<mp::Scene> scene;
    CGamePlay* table = nullptr;
};

// A fresh table, its single-mode game dealt up to the moment the first hand wave flies.
Table tableMidDeal() {
    mp::Director& d = mp::Director::instance();
    d.reset();
    Table t;
    t.scene = mp::Scene::create();
    g_STR_UserInRoom[0] = _STR_UserInRoom{};
    g_STR_UserInRoom[0].userId = 7;
    g_STR_UserInRoom[0].money = 1000000;
    g_STR_UserInRoom[0].status = 2;
    g_STR_UserInRoom[1] = _STR_UserInRoom{};
    SetTableRandomSeed(11);
    auto table = mp::makeRef<CGamePlay>(false);
    table->init();
    table->setPosition(d.getWinSize().width / 2, d.getWinSize().height / 2);
    t.scene->addChild(table.get());
    t.table = table.get();
    d.runWithScene(t.scene.get());
    d.step(kFrame);
    t.table->SingleModeCallback();
    // The first-turn pick, then 3 s to the deal, then 2.8 s into it, when the hand waves fly.
    for (int i = 0; i < 3 && t.table->gameState() != E_GAME_STATE_SETTING; ++i) {
        d.step(kFrame);
        t.table->FN_CG_REQ_SUN_SELECT_CARD_CHOICE(0);
        d.step(kFrame);
    }
    for (int i = 0; i < static_cast<int>((3.0 + 2.8) * 60); ++i) d.step(kFrame);
    return t;
}

void BM_EmptySceneFrame(benchmark::State& state) {
    mp::Director& d = mp::Director::instance();
    d.reset();
    auto scene = mp::Scene::create();
    d.runWithScene(scene.get());
    double totalNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d.step(kFrame);
        totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_frame"] = totalNs / static_cast<double>(state.iterations()) / 1e3;
    d.reset();
}

void BM_TableFrameMidDeal(benchmark::State& state) {
    mp::Director& d = mp::Director::instance();
    double totalNs = 0;
    int64_t frames = 0;
    int64_t actions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Table t = tableMidDeal();
        actions += static_cast<int64_t>(d.getActionManager().totalRunningActions());
        if (t.table->gameState() != E_GAME_STATE_SETTING) state.SkipWithError("the table is not dealing");
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFramesPerDeal; ++i) d.step(kFrame);
        totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        frames += kFramesPerDeal;
        state.PauseTiming();
        t.scene = nullptr;
        d.reset();
        state.ResumeTiming();
    }
    const double perFrame = totalNs / static_cast<double>(frames);
    state.counters["us_per_frame"] = perFrame / 1e3;
    state.counters["pct_of_16.7ms"] = 100.0 * perFrame / kFrameBudgetNs;
    state.counters["actions_at_start"] = static_cast<double>(actions) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_EmptySceneFrame);
BENCHMARK(BM_TableFrameMidDeal)->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    mp::setLogSink([](const std::string&) {});  // missing art logs a line per sprite; not measured
    ReadMatgoPositions(mp::FileUtils::instance().getStringFromFile(MATGO_POSITION_FILE));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
