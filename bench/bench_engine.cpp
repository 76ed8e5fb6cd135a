// Frame cost of the engine: 1,000 objects with a frame callback, against an empty scene,
// and the heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/engine/engine.h"

#include "allocation_counter.h"

namespace tvk {
namespace {

class Spinner : public Behaviour<Spinner> {
  public:
    float angle = 0;
    void onFrame() override { angle += engine().time().frameDelta; }
};

// Its routine never finishes: each pass of the loop suspends at waitFrame(), so it adds the cost
// of a coroutine resume to the frame callbacks.
class Ticker : public Behaviour<Ticker> {
  public:
    void onStart() override { startRoutine(run()); }
    Routine run() {
        for (;;)
            co_await waitFrame();
    }
};

void buildScene(Engine& engine, int objects) {
    engine.loadScene("bench", [objects](Engine& e) {
        for (int i = 0; i < objects; ++i) {
            GameObject* o = e.createObject("spinner");
            o->addComponent<Spinner>();
            // Every tenth object also gets a routine: for 1,000 objects that is i = 0, 10, ...
            // 990, so 100 Tickers.
            if (i % 10 == 0) o->addComponent<Ticker>();
        }
    });
    engine.setTimeScale(1.1f);
    // Runs before the caller's timed loop, which keeps first-frame work such as onStart out of the
    // figures.
    engine.runFrames(10);
}

void BM_EmptyFrame(benchmark::State& state) {
    Engine engine;
    buildScene(engine, 0);
    for (auto _ : state)
        engine.runFrame();
}
BENCHMARK(BM_EmptyFrame);

void BM_FrameWithCallbacks(benchmark::State& state) {
    const int n = int(state.range(0));
    Engine engine;
    buildScene(engine, n);
    // Read after buildScene, so setup allocations are left out.
    long before = g_allocations.load();
    for (auto _ : state)
        engine.runFrame();
    long allocations = g_allocations.load() - before;
    state.counters["callbacks"] = n;
    // Inverted rate: elapsed seconds over frames times n. 1,000 frames of 1,000 objects in 0.05 s
    // give 5e-8 s, or 50 ns; Ticker resumes add time but not to the divisor.
    state.counters["ns_per_callback"] = benchmark::Counter(
        double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_FrameWithCallbacks)->Arg(1000);

}  // namespace
}  // namespace tvk

BENCHMARK_MAIN();
