// Cost of the UI draw list for a screen of ten labels over a few panels and buttons: the
// first frame (cold glyph cache), a steady frame, a frame where one score label changes,
// and finding the fonts at start-up; with the heap allocations of a steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "assets/house_ad_art.h"
#include "house/house_ads_client.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_library.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/widgets.h"

#include "allocation_counter.h"

namespace tvk {
namespace {

const char* const kTexts[] = {"Score 1234",        "Best 98765",    "Höchster Punktestand",
                              "¡Juega otra vez!",  "Игра окончена", "もう一度プレイ",
                              "再玩一次",          "Chơi lại",      "Tekrar oyna",
                              "Rejouer maintenant"};

// A game-over-like screen: a backdrop, three buttons and ten labels down the window.
struct Screen {
    Engine engine;
    TextLabel* score = nullptr;

    Screen() {
        GameObject* root = engine.createObject("Screen");
        root->addComponent<Canvas>();
        auto* backdrop = engine.createObject("Backdrop", root)->addComponent<RectTransform>();
        backdrop->anchorMin = {0, 0};
        backdrop->anchorMax = {1, 1};
        backdrop->sizeDelta = {0, 0};
        backdrop->gameObject().addComponent<Image>()->color = {0, 0, 0, 0.6f};
        for (int i = 0; i < 3; ++i) {
            GameObject* b = engine.createObject("Button", root);
            auto* rt = b->addComponent<RectTransform>();
            rt->anchorMin = rt->anchorMax = {0.5f, 0};
            rt->anchoredPosition = {float(i - 1) * 320, 200};
            rt->sizeDelta = {280, 160};
            b->addComponent<Image>()->color = {0.2f, 0.6f, 1, 1};
            b->addComponent<Button>();
        }
        for (int i = 0; i < 10; ++i) {
            GameObject* o = engine.createObject("Label", root);
            auto* rt = o->addComponent<RectTransform>();
            rt->anchorMin = rt->anchorMax = {0.5f, 1};
            rt->anchoredPosition = {0, -150 - 140 * float(i)};
            rt->sizeDelta = {900, 120};
            auto* l = o->addComponent<TextLabel>();
            l->text = kTexts[i];
            l->fontSize = 64;
            if (i == 0) score = l;
        }
    }
};

void BM_UiFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto fonts = std::make_unique<FontLibrary>();
        auto screen = std::make_unique<Screen>();
        UiRenderer renderer(*fonts);
        UiDrawList list;
        state.ResumeTiming();
        renderer.buildUiDrawList(screen->engine, 720, 1280, list);
        benchmark::DoNotOptimize(list.batches.data());
        state.PauseTiming();
        screen.reset();
        fonts.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UiFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_UiSteadyFrame(benchmark::State& state) {
    FontLibrary fonts;
    Screen screen;
    UiRenderer renderer(fonts);
    UiDrawList list;
    renderer.buildUiDrawList(screen.engine, 720, 1280, list);
    uint64_t rasters = fonts.rasterizations();
    long before = g_allocations.load();
    for (auto _ : state)
        renderer.buildUiDrawList(screen.engine, 720, 1280, list);
    state.counters["allocs_per_frame"] =
        double(g_allocations.load() - before) / double(state.iterations());
    state.counters["rasterized"] = double(fonts.rasterizations() - rasters);
    size_t vertices = 0;
    for (const UiBatch& b : list.batches)
        vertices += b.vertices.size();
    state.counters["batches"] = double(list.batches.size());
    state.counters["vertices"] = double(vertices);
}
BENCHMARK(BM_UiSteadyFrame)->Unit(benchmark::kMicrosecond);

// The same screen with the house banner up: what a frame of the run adds for it, with the
// ads client's own step on the frame loop. Against BM_UiSteadyFrame's figures.
void BM_UiSteadyFrameWithBanner(benchmark::State& state) {
    FontLibrary fonts;
    Screen screen;
    UiRenderer renderer(fonts);
    UiDrawList list;
    renderer.buildUiDrawList(screen.engine, 720, 1280, list);
    size_t without = list.batches.size();
    HouseAdsClient ads(screen.engine, SimulatedAdsConfig{}, houseAdsLook());
    AdHandle banner = ads.createBanner("banner", AdPosition::Bottom);
    ads.loadBanner(banner);
    screen.engine.runFrame();
    renderer.buildUiDrawList(screen.engine, 720, 1280, list);
    long before = g_allocations.load();
    for (auto _ : state) {
        screen.engine.runFrame();
        renderer.buildUiDrawList(screen.engine, 720, 1280, list);
    }
    state.counters["allocs_per_frame"] =
        double(g_allocations.load() - before) / double(state.iterations());
    state.counters["banner_on_screen"] = ads.bannerOnScreen() ? 1 : 0;
    state.counters["extra_batches"] = double(list.batches.size()) - double(without);
}
BENCHMARK(BM_UiSteadyFrameWithBanner)->Unit(benchmark::kMicrosecond);

// The in-game case: a score that counts up every frame, its digits already cached.
void BM_UiScoreChangesEveryFrame(benchmark::State& state) {
    FontLibrary fonts;
    Screen screen;
    UiRenderer renderer(fonts);
    UiDrawList list;
    renderer.buildUiDrawList(screen.engine, 720, 1280, list);
    std::vector<std::string> scores;
    for (int i = 0; i < 100; ++i)
        scores.push_back("Score " + std::to_string(1000 + i));
    size_t frame = 0;
    for (auto _ : state) {
        screen.score->text = scores[frame++ % scores.size()];
        renderer.buildUiDrawList(screen.engine, 720, 1280, list);
    }
}
BENCHMARK(BM_UiScoreChangesEveryFrame)->Unit(benchmark::kMicrosecond);

void BM_FindFonts(benchmark::State& state) {
    for (auto _ : state) {
        FontLibrary fonts;
        benchmark::DoNotOptimize(fonts.available());
    }
}
BENCHMARK(BM_FindFonts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvk

BENCHMARK_MAIN();
