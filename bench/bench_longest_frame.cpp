// The longest frame of a long headless game: the bot plays 100,000 game seconds, run after
// run, and every frame's CPU time is measured. Baseline: the median frame of the same run.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "scene/game_scene.h"

#include "headless_game.h"

namespace tvk {
namespace {

// CPU time of this thread: what the frame costs, whatever else the machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

void BM_LongestFrameOver100000GameSeconds(benchmark::State& state) {
    const double gameSeconds = double(state.range(0));
    for (auto _ : state) {
        HeadlessGame game(buildGameScene, uint64_t(state.range(1)));
        Engine& engine = game.rt.engine;

        std::vector<float> frames;
        frames.reserve(size_t(gameSeconds * 60 / 1.1 * 1.05));
        double longest = 0, total = 0;
        uint64_t over2ms = 0;
        while (engine.time().time < gameSeconds) {
            double t0 = threadCpuMs();
            game.frame();
            double ms = threadCpuMs() - t0;
            frames.push_back(float(ms));
            longest = std::max(longest, ms);
            total += ms;
            if (ms > 2.0) ++over2ms;
        }
        auto mid = frames.begin() + std::ptrdiff_t(frames.size() / 2);
        std::nth_element(frames.begin(), mid, frames.end());
        double median = *mid;
        auto p999 = frames.begin() + std::ptrdiff_t(double(frames.size()) * 0.999);
        std::nth_element(frames.begin(), p999, frames.end());

        state.counters["frames"] = double(frames.size());
        state.counters["longest_ms"] = longest;
        state.counters["p99.9_ms"] = double(*p999);
        state.counters["median_ms"] = median;
        state.counters["mean_ms"] = total / double(frames.size());
        state.counters["longest_x_median"] = median > 0 ? longest / median : 0;
        state.counters["frames_over_2ms"] = double(over2ms);
    }
}
// 100,000 game seconds of seed 1, once.
BENCHMARK(BM_LongestFrameOver100000GameSeconds)
    ->Args({100'000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tvk

BENCHMARK_MAIN();
