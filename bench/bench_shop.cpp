// The shop's cost: a run's frame with the shop closed against the same frame without the
// shop's objects (its carousel step then never runs), in the same run; and what a frame of
// the open shop allocates while a finger drags the row to and fro.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "scene/game_scene.h"
#include "shop/shop_handler.h"
#include "ui/gui_manager.h"

#include "allocation_counter.h"
#include "headless_game.h"

namespace tvk {
namespace {

// The game with or without the shop's objects; the bot never goes shopping by itself.
struct Game : HeadlessGame {
    explicit Game(bool withShop)
        : HeadlessGame([withShop](Engine& e) {
              buildGameScene(e);
              if (!withShop) {
                  e.find("ShopHandler")->setActive(false);
                  e.find("ShopItemContainer")->setActive(false);
              }
          }) {
        bot.shopEveryGameOvers = 0;
    }
};

void BM_RunFrame(benchmark::State& state) {
    Game g(state.range(0) != 0);
    for (int i = 0; i < 600; ++i) {  // into a run, past the start-up copies
        g.frame();
    }
    for (auto _ : state) {
        g.frame();
    }
}
BENCHMARK(BM_RunFrame)->ArgName("shop")->Arg(0)->Arg(1)->MinTime(2);

void BM_ShopFrame(benchmark::State& state) {
    Game g(true);
    g.rt.engine.runFrames(2);
    GUIManager::instance->ShowShopGUI();
    g.rt.engine.runFrames(120);
    long before = g_allocations.load();
    uint64_t frames = 0;
    // A drag of 40 frames one way and 40 back, the finger lifted in between: the row moves,
    // glides and settles, and the screen's labels change with the selection.
    for (auto _ : state) {
        uint64_t phase = frames % 100;
        if (phase == 0) g.pointer.press(360, 640);
        if (phase > 0 && phase < 80)
            g.pointer.moveTo(phase < 40 ? 360 - 8 * float(phase) : 40 + 8 * float(phase - 40), 640);
        if (phase == 80) g.pointer.release();
        g.rt.engine.runFrame();
        ++frames;
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames);
}
BENCHMARK(BM_ShopFrame)->MinTime(1);

// Keeps the console output and prints the closed shop's cost as a ratio to no shop.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> cpu;
};

}  // namespace
}  // namespace tvk

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    tvk::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    double without = 0, closed = 0;
    for (const auto& [name, t] : reporter.cpu) {
        if (name.find("BM_RunFrame/shop:0") == 0) without = t;
        if (name.find("BM_RunFrame/shop:1") == 0) closed = t;
    }
    if (without > 0 && closed > 0)
        std::printf("run frame, shop closed / no shop: %.3f\n", closed / without);
    benchmark::Shutdown();
    return 0;
}
