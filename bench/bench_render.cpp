// Cost of drawing a frame of the real game through the GL device on Mesa's software
// renderer: the game scene with the bot playing (world, ball, rings, rope, effects and the
// screens) against an empty frame (clear and swap) in the same run, the draw calls of a
// frame, and what a quiet frame allocates. Starts its own Xvfb when DISPLAY is unset.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/runtime.h"
#include "assets/textures.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/render/gl_renderer.h"
#include "platform/services/memory_log.h"
#include "platform/ui/press_router.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/sdl_window.h"
#include "platform/window/virtual_display.h"
#include "scene/game_scene.h"
#include "scene/sound_table.h"
#include "tools/autoplay_bot.h"

#include "allocation_counter.h"

namespace tvk {
namespace {

SdlWindow* g_window = nullptr;

// The window's game as `runWindowed` wires it, on a fixed frame clock so every run of the
// benchmark plays the same game.
struct Game {
    Runtime rt;
    FixedFrameClock clock;
    ScriptedPointer pointer;
    AutoplayBot bot{rt.engine, pointer};
    UiPressRouter pressRouter{rt.engine};
    UiRenderer ui;
    std::unique_ptr<GlRenderer> renderer;

    Game(bool withScene, int warmUpFrames) {
        GlRendererConfig config;
        config.pictures = [](std::string_view name) { return proceduralPicture(name); };
        config.particlePicture = std::string(kParticleSoft);
        std::string error;
        renderer = GlRenderer::create(config, &error);
        if (!renderer) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            std::exit(1);
        }
        int w = g_window->pixelWidth(), h = g_window->pixelHeight();
        renderer->setFramebufferSize(w, h);
        ui.setSpriteLibrary([](const Sprite& s) { return proceduralPicture(s.name); });
        renderer->setUiSource([this](Engine& e, int width, int height, UiDrawList& list) {
            ui.buildUiDrawList(e, width, height, list);
        });
        rt.log = std::make_unique<MemoryLog>();
        rt.random = std::make_unique<SeededRandom>(1);
        rt.prefs = std::make_unique<MemoryPrefsStore>();
        rt.clock = std::make_unique<FakeClock>(0);
        rt.install("", nullptr);
        rt.engine.setFrameClock(&clock);
        rt.engine.setInputDevice(&pointer);
        rt.engine.input().setScreenSize(w, h);
        rt.engine.input().setPressRouter(&pressRouter);
        pressRouter.setScreenSize(w, h);
        rt.engine.setRenderer(renderer.get());
        useSynthesizedSounds();
        rt.engine.loadScene("bench", withScene ? SceneBuilder(buildGameScene) : SceneBuilder());
        for (int i = 0; i < warmUpFrames; ++i)  // into a run, past the start-up copies
            frame();
    }
    ~Game() {
        rt.engine.shutdown();
        rt.engine.setRenderer(nullptr);
        rt.engine.input().setPressRouter(nullptr);
    }
    void frame() {
        bot.act();
        rt.engine.runFrame();
        g_window->swap(0);
    }
};

void BM_EmptyFrame(benchmark::State& state) {
    Game g(false, 120);
    for (auto _ : state)
        g.frame();
    state.counters["draw_calls"] = g.renderer->drawCalls();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The same with the CPU time of every thread, the software renderer's workers included.
BENCHMARK(BM_EmptyFrame)
    ->Name("BM_EmptyFrame/all_threads")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_GameSceneFrame(benchmark::State& state) {
    Game g(true, 600);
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
    state.counters["draw_calls"] = g.renderer->drawCalls();
    state.counters["world_calls"] = g.renderer->worldDrawCalls();
    state.counters["ui_calls"] = g.renderer->uiDrawCalls();
    state.counters["quiet_frames"] = double(quietFrames);
    state.counters["allocs_per_quiet_frame"] =
        quietFrames ? double(quietAllocs) / double(quietFrames) : 0.0;
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_GameSceneFrame)
    ->Name("BM_GameSceneFrame/all_threads")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// Keeps the console output and remembers the times of each run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            g_cpu[r.benchmark_name()] = r.GetAdjustedCPUTime();
            g_real[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> g_cpu, g_real;
};

}  // namespace
}  // namespace tvk

int main(int argc, char** argv) {
    using namespace tvk;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    auto display = VirtualDisplay::start(1920, 1080, &error);
    if (!display) {
        std::fprintf(stderr, "bench_render: skipped, %s\n", error.c_str());
        return 0;
    }
    WindowOptions options;
    options.vsync = false;
    auto window = SdlWindow::open(options, &error);
    if (!window) {
        std::fprintf(stderr, "bench_render: skipped, %s\n", error.c_str());
        return 0;
    }
    g_window = window.get();

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Names carry the run's settings ("/min_time:2.000"): found by their start and threads.
    auto find = [](const std::map<std::string, double>& times, const std::string& start,
                   bool allThreads) {
        for (const auto& [name, t] : times) {
            bool all = name.find("/all_threads") != std::string::npos;
            if (name.rfind(start, 0) == 0 && all == allThreads) return t;
        }
        return 0.0;
    };
    auto ratio = [&](const char* what, const std::map<std::string, double>& times,
                     bool allThreads) {
        double e = find(times, "BM_EmptyFrame", allThreads);
        double s = find(times, "BM_GameSceneFrame", allThreads);
        if (e > 0) std::printf("scene frame / empty frame, %s: %.2fx\n", what, s / e);
    };
    ratio("CPU time of the main thread", reporter.g_cpu, false);
    ratio("wall time", reporter.g_real, false);
    ratio("CPU time of all threads", reporter.g_cpu, true);
    std::printf("context: %s, %dx%d\n", window->describeContext().c_str(), window->pixelWidth(),
                window->pixelHeight());
    benchmark::Shutdown();
    return 0;
}
