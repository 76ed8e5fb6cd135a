// Cost of drawing a frame of the real game through the GL device on Mesa's software
// renderer: the game scene with the bot playing (world, ball, rings, rope, effects and the
// screens) at the multisampling the renderer chooses for the device, and at 4x, against an
// empty frame (clear and swap) at each setting. The four are drawn in turn, frame after
// frame, so that a busy machine weighs on all alike; each frame is timed to its end
// (glFinish), in CPU time of every thread (the renderer's workers included) and in wall
// time. Also the draw calls of a frame and what a quiet frame allocates: any allocation there
// fails the program. Starts its own Xvfb when DISPLAY is unset.
#include <benchmark/benchmark.h>

#include <time.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/runtime.h"
#include "assets/textures.h"
#include "platform/core/memory_log.h"
#include "platform/prefs/memory_prefs_store.h"
#include "platform/render/gl_renderer.h"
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

// The window's game as `runWindowed` wires it, on a fixed frame clock, with two renderers
// that take turns: one at the multisampling it chooses for the device, one at 4x. (One game
// only: the game's managers are one of a kind in a process.)
struct Game {
    Runtime rt;
    FixedFrameClock clock;
    ScriptedPointer pointer;
    AutoplayBot bot{rt.engine, pointer};
    UiPressRouter pressRouter{rt.engine};
    UiRenderer ui;
    std::array<std::unique_ptr<GlRenderer>, 2> renderers;  // chosen, 4x

    // The empty one shows a scene with nothing in it.
    explicit Game(bool withScene) {
        int w = g_window->pixelWidth(), h = g_window->pixelHeight();
        ui.setSpriteLibrary([](const Sprite& s) { return proceduralPicture(s.name); });
        for (auto& r : renderers) {
            GlRendererConfig config;
            config.pictures = [](std::string_view name) { return proceduralPicture(name); };
            config.particlePicture = std::string(kParticleSoft);
            std::string error;
            r = GlRenderer::create(config, &error);
            if (!r) {
                std::fprintf(stderr, "bench_render: %s\n", error.c_str());
                std::exit(1);
            }
            r->setFramebufferSize(w, h);
            r->setUiSource([this](Engine& e, int width, int height, UiDrawList& list) {
                ui.buildUiDrawList(e, width, height, list);
            });
        }
        renderers[1]->setSamples(4);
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
        rt.engine.setRenderer(renderers[0].get());
        rt.engine.loadScene("bench", withScene ? SceneBuilder(buildGameScene) : SceneBuilder());
    }
    ~Game() {
        rt.engine.shutdown();
        rt.engine.setRenderer(nullptr);
        rt.engine.input().setPressRouter(nullptr);
    }
    void frame(int renderer) {
        rt.engine.setRenderer(renderers[size_t(renderer)].get());
        bot.act();
        rt.engine.runFrame();
        g_window->swap(0);
    }
};

double processSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

enum Kind { kScene, kScene4x, kEmpty, kEmpty4x, kKinds };
const char* const kNames[kKinds] = {"scene", "scene_4x", "empty", "empty_4x"};

struct Totals {
    std::array<double, kKinds> cpu{}, wall{};
    double frames = 0;
    int samples = 0;
};
Totals g_totals;

// The games, made once and played on across the benchmark's runs (it is run more than once
// to find how many frames it takes): the game runs on a fixed clock with a seeded bot, so the
// frames after the first 600 are the same stretch of play in every run of the program.
struct Games {
    Game scene{true}, empty{false};
    uint64_t sceneFrames = 0;  // since the first 600
    uint64_t quietFrames = 0, quietAllocs = 0;
    // The scene's objects as each renderer last drew them. The two take turns, so what came
    // in the other one's frame is new to it, as it is to a window's one renderer in the frame
    // it came in.
    std::array<uint64_t, 2> seenMade{};
    std::array<size_t, 2> seenLive{};

    Games() {
        for (int i = 0; i < 600; ++i)  // into a run, past the start-up copies
            scene.frame(i % 2);
        glFinish();
        seenMade.fill(scene.rt.engine.objectsMade());
        seenLive.fill(scene.rt.engine.liveObjectCount());
    }
    // One frame of `g`. A frame of the scene whose renderer meets no object made or destroyed
    // since its last frame must not allocate, at either multisampling.
    void play(Game& g, int renderer) {
        long allocs = g_allocations.load();
        g.frame(renderer);
        long after = g_allocations.load();
        if (&g != &scene) return;
        ++sceneFrames;
        uint64_t made = g.rt.engine.objectsMade();
        size_t live = g.rt.engine.liveObjectCount();
        size_t r = size_t(renderer);
        if (made == seenMade[r] && live == seenLive[r]) {
            ++quietFrames;
            quietAllocs += uint64_t(after - allocs);
        }
        seenMade[r] = made;
        seenLive[r] = live;
    }
    double allocsPerQuietFrame() const {
        return quietFrames ? double(quietAllocs) / double(quietFrames) : 0.0;
    }
};
std::unique_ptr<Games> g_games;

// Allocations are counted over at least this many frames of the scene (`--quiet-frames=N`),
// untimed past the timed ones: 40 s of play, long enough for rings to bring in pictures not
// seen yet and for the screens to show more labels than before.
uint64_t g_countedSceneFrames = 2400;

void BM_FramesInTurn(benchmark::State& state) {
    useSynthesizedSounds();
    if (!g_games) g_games = std::make_unique<Games>();
    Games& games = *g_games;
    Totals t;
    t.samples = games.scene.renderers[0]->samples();
    for (auto _ : state) {
        for (int k = 0; k < kKinds; ++k) {
            double c0 = processSeconds(), w0 = wallSeconds();
            games.play(k == kScene || k == kScene4x ? games.scene : games.empty,
                       k == kScene4x || k == kEmpty4x ? 1 : 0);
            glFinish();
            t.cpu[size_t(k)] += processSeconds() - c0;
            t.wall[size_t(k)] += wallSeconds() - w0;
        }
        t.frames += 1;
    }
    for (int k = 0; k < kKinds; ++k) {
        std::string name = kNames[k];
        state.counters[name + "_cpu_ms"] = 1e3 * t.cpu[size_t(k)] / t.frames;
        state.counters[name + "_wall_ms"] = 1e3 * t.wall[size_t(k)] / t.frames;
    }
    state.counters["samples"] = t.samples;
    state.counters["draw_calls"] = games.scene.renderers[0]->drawCalls();
    state.counters["quiet_frames"] = double(games.quietFrames);
    state.counters["allocs_per_quiet_frame"] = games.allocsPerQuietFrame();
    g_totals = t;
}
BENCHMARK(BM_FramesInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4);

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
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--quiet-frames=")) {
            g_countedSceneFrames = std::strtoull(argv[i] + 15, nullptr, 10);
        } else {
            std::fprintf(stderr, "bench_render: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    const Totals& t = g_totals;
    if (t.frames > 0) {
        std::printf("context: %s, %dx%d; the game draws with %dx multisampling\n",
                    window->describeContext().c_str(), window->pixelWidth(), window->pixelHeight(),
                    t.samples);
        for (int k = 0; k < kKinds; ++k)
            std::printf("  %-9s CPU of all threads %7.2f ms, wall %6.2f ms per frame\n", kNames[k],
                        1e3 * t.cpu[size_t(k)] / t.frames, 1e3 * t.wall[size_t(k)] / t.frames);
        std::printf("scene frame / 4x-multisampled scene frame, CPU of all threads: %.2f\n",
                    t.cpu[kScene] / t.cpu[kScene4x]);
        std::printf("scene frame / empty frame at the same settings, CPU of all threads: %.2fx\n",
                    t.cpu[kScene] / t.cpu[kEmpty]);
        std::printf("scene frame / empty frame at the same settings, wall: %.2fx\n",
                    t.wall[kScene] / t.wall[kEmpty]);
    }
    benchmark::Shutdown();
    if (!g_games) return 0;
    Games& games = *g_games;
    while (games.sceneFrames < g_countedSceneFrames)
        games.play(games.scene, int(games.sceneFrames % 2));
    std::printf("allocs_per_quiet_frame %.3f: %llu allocations in %llu quiet frames of %llu\n",
                games.allocsPerQuietFrame(), static_cast<unsigned long long>(games.quietAllocs),
                static_cast<unsigned long long>(games.quietFrames),
                static_cast<unsigned long long>(games.sceneFrames));
    bool allocated = games.quietAllocs > 0;
    g_games.reset();
    if (allocated) {
        std::fprintf(stderr, "bench_render: a frame that makes or destroys no object allocates\n");
        return 1;
    }
    return 0;
}
