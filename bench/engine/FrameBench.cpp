// Cost of one Director::step for a table-sized scene, as a share of the 16.7 ms frame of
// 60 frames per second. The empty-scene step is the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Layer.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/resources/SpriteFrame.h"
#include "engine/resources/Texture.h"

namespace {

using namespace mp;

constexpr double kFrameBudgetNs = 1e9 / 60.0;

// The card sheet: one texture of 48 cells, as the table's card sheet, built in memory.
struct CardSheet {
    RefPtr<Texture> texture;
    std::vector<RefPtr<SpriteFrame>> frames;
    CardSheet() {
        constexpr int kW = 86, kH = 136, kCols = 12, kRows = 4;
        std::vector<uint8_t> rgba(static_cast<size_t>(kW * kCols) * kH * kRows * 4, 255);
        texture = Texture::create("bench_cards", kW * kCols, kH * kRows, std::move(rgba));
        for (int i = 0; i < kCols * kRows; ++i) {
            const Rect cell(static_cast<float>(i % kCols * kW), static_cast<float>(i / kCols * kH), kW, kH);
            frames.push_back(SpriteFrame::create(texture, cell, false, {}, {kW, kH}));
        }
    }
};

// The table: a screen layer scaled to the window, cards on a few boards at many depths,
// every card moving back and forth and fading in and out for ever.
RefPtr<Scene> buildTable(int cards, const CardSheet& sheet) {
    Director& d = Director::instance();
    d.reset();
    auto scene = Scene::create();
    auto screen = Layer::create();
    screen->setPosition(d.getWinSize().width / 2, d.getWinSize().height / 2);
    screen->setScale(d.getWinSize().width / 576, d.getWinSize().height / 1024);
    scene->addChild(screen);
    RefPtr<Node> boards[4];
    for (int b = 0; b < 4; ++b) {
        boards[b] = Node::create();
        boards[b]->setPosition(-288 + 144.0f * static_cast<float>(b), -400 + 200.0f * static_cast<float>(b));
        screen->addChild(boards[b], 6 + b * 50);
    }
    for (int i = 0; i < cards; ++i) {
        auto card = Sprite::createWithSpriteFrame(sheet.frames[static_cast<size_t>(i) % sheet.frames.size()]);
        card->setScale(0.8667f);
        card->setPosition(static_cast<float>(i % 10) * 20, static_cast<float>(i / 10) * 10);
        card->setRotation(static_cast<float>(i * 7 % 360 - 180));
        boards[i % 4]->addChild(card, 203 + i % 10);
        const float dx = 5.0f + static_cast<float>(i % 7);
        card->runAction(RepeatForever::create(
            Sequence::create({MoveBy::create(0.25 + 0.01 * (i % 5), {dx, 3}), MoveBy::create(0.25, {-dx, -3})})));
        card->runAction(RepeatForever::create(Sequence::create({FadeTo::create(0.5, 96), FadeTo::create(0.5, 255)})));
    }
    d.runWithScene(scene);
    return scene;
}

void runFrames(benchmark::State& state, int cards) {
    CardSheet sheet;
    auto scene = buildTable(cards, sheet);
    Director& d = Director::instance();
    d.advance(1.0);  // warm up: every sequence has turned over at least once
    double totalNs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        d.step(1.0f / 60.0f);
        totalNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    const double perFrame = totalNs / static_cast<double>(state.iterations());
    state.counters["us_per_frame"] = perFrame / 1e3;
    state.counters["pct_of_16.7ms"] = 100.0 * perFrame / kFrameBudgetNs;
    state.counters["quads"] = d.getHeadlessRenderer().lastFrame().quads;
    state.counters["actions"] = d.getActionManager().totalRunningActions();
    scene = nullptr;
    d.reset();
}

void BM_EmptySceneFrame(benchmark::State& state) { runFrames(state, 0); }
void BM_TableFrame(benchmark::State& state) { runFrames(state, static_cast<int>(state.range(0))); }

BENCHMARK(BM_EmptySceneFrame);
BENCHMARK(BM_TableFrame)->Arg(120)->Arg(480);

}  // namespace

BENCHMARK_MAIN();
