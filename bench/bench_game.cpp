// The whole headless game with the bot playing: the cost of a frame, and what a steady
// frame allocates. Baseline: an empty scene's frame in the same run.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "scene/game_scene.h"

#include "allocation_counter.h"
#include "headless_game.h"

namespace tvk {
namespace {

// An empty scene's frame is the baseline: the engine, the bot and the press routing alone.
struct Game : HeadlessGame {
    explicit Game(bool withScene)
        : HeadlessGame(withScene ? SceneBuilder(buildGameScene) : SceneBuilder()) {}
};

void BM_EmptySceneFrame(benchmark::State& state) {
    Game g(false);
    for (auto _ : state)
        g.frame();
}
BENCHMARK(BM_EmptySceneFrame);

void BM_GameFrame(benchmark::State& state) {
    Game g(true);
    for (int i = 0; i < 600; ++i)
        g.frame();  // into a run, past the start-up copies
    long before = g_allocations.load();
    uint64_t frames = 0, quietFrames = 0, quietAllocs = 0;
    for (auto _ : state) {
        // A frame that makes or destroys no object must not allocate.
        uint64_t made = g.rt.engine.objectsMade();
        size_t live = g.rt.engine.liveObjectCount();
        long a = g_allocations.load();
        g.frame();
        ++frames;
        if (g.rt.engine.objectsMade() == made && g.rt.engine.liveObjectCount() == live) {
            ++quietFrames;
            quietAllocs += uint64_t(g_allocations.load() - a);
        }
    }
    state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames);
    state.counters["quiet_frames"] = double(quietFrames);
    state.counters["allocs_in_quiet_frames"] = double(quietAllocs);
    state.counters["game_x_realtime"] =
        benchmark::Counter(double(frames) / 60.0 * 1.1, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameFrame)->MinTime(3);

}  // namespace
}  // namespace tvk

BENCHMARK_MAIN();
