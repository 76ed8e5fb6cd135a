// Replays: what recording costs the headless game, what a quiet frame allocates with it, and
// how much faster than real time a replay is proved.
#include <benchmark/benchmark.h>

#include <optional>

#include "app/app.h"
#include "replay/replay_proof.h"
#include "replay/run_recorder.h"

#include "allocation_counter.h"
#include "headless_game.h"

namespace tvk {
namespace {

constexpr uint64_t kSeed = 5;

// The headless game with its runs on their own streams, as the app plays it.
struct Game {
    HeadlessGame g{SceneBuilder()};
    RunRecorder recorder;
    std::optional<Replay> lastRun;

    explicit Game(bool recording) : recorder(g.rt.engine, *makeStreams(g.rt)) {
        recorder.onRun = [this](const Replay& r) { lastRun = r; };
        if (recording) g.rt.engine.setFrameTap(&recorder);
        g.rt.engine.loadScene("Game", runSceneBuilder(g.rt, Options{}, sceneSettings(Options{})));
    }
    ~Game() { g.rt.engine.setFrameTap(nullptr); }
    static RunStreams* makeStreams(Runtime& rt) {
        rt.random = std::make_unique<SeededRandom>(kSeed);
        rt.runs = std::make_unique<RunStreams>(kSeed, *rt.random);
        rt.wireServices();
        return rt.runs.get();
    }
};

// The same frames of the same game, recorded or not (arg 1 or 0): the difference of the two
// is what recording costs.
void BM_HeadlessGame(benchmark::State& state) {
    const bool recording = state.range(0) != 0;
    uint64_t frames = 0, quietFrames = 0, quietAllocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>(recording);
        state.ResumeTiming();
        for (int i = 0; i < 60000; ++i) {
            uint64_t made = game->g.rt.engine.objectsMade();
            size_t live = game->g.rt.engine.liveObjectCount();
            long a = g_allocations.load();
            game->g.frame();
            ++frames;
            if (game->g.rt.engine.objectsMade() == made &&
                game->g.rt.engine.liveObjectCount() == live) {
                ++quietFrames;
                quietAllocs += uint64_t(g_allocations.load() - a);
            }
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames);
    state.counters["quiet_frames"] = double(quietFrames);
    state.counters["allocs_in_quiet_frames"] = double(quietAllocs);
}
BENCHMARK(BM_HeadlessGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);

// One run's proof: `x_real_time` is how many seconds of the run, as its frames took in real
// time, are proved per second on one core.
void BM_VerifyReplay(benchmark::State& state) {
    std::string bytes;
    double realSeconds = 0;
    {
        Game game(true);
        for (int i = 0; i < 2'000'000 && !game.lastRun; ++i)
            game.g.frame();
        if (!game.lastRun) {
            state.SkipWithError("the bot's run did not end");
            return;
        }
        bytes = encodeReplay(*game.lastRun);
        realSeconds = double(game.lastRun->frameCount()) / 60.0;
    }
    bool valid = true;
    for (auto _ : state)
        valid = valid && proveReplay(bytes).verdict == ReplayProof::Verdict::Valid;
    if (!valid) state.SkipWithError("the replay did not prove valid");
    state.counters["bytes"] = double(bytes.size());
    state.counters["run_real_seconds"] = realSeconds;
    state.counters["x_real_time"] =
        benchmark::Counter(realSeconds, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VerifyReplay)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tvk

BENCHMARK_MAIN();
