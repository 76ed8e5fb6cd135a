// Cost of drawing a frame through the GL device on Mesa's software renderer: a game-sized
// scene (160 pillars, far ground, ball, rings, rope, 4 emitters, a UI list) against an
// empty frame (clear and swap) in the same run, the draw calls of a frame, and the time
// from nothing to the first frame on screen. Starts its own Xvfb when DISPLAY is unset.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "assets/textures.h"
#include "platform/engine/engine.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/particles.h"
#include "platform/window/sdl_window.h"
#include "platform/window/virtual_display.h"

namespace tvk {
namespace {

SdlWindow* g_window = nullptr;

std::shared_ptr<Sprite> sprite(std::string_view name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::string(name);
    return s;
}

void buildGameLikeScene(Engine& e) {
    GameObject* cam = e.createObject("Main Camera");
    cam->setTag("MainCamera");
    cam->setPosition({20, 0, -14});
    cam->addComponent<Camera>()->backgroundColor = {0.2f, 0.3f, 0.5f, 1};
    auto* env = e.createObject("Environment")->addComponent<RenderSettings>();
    env->fogColor = {0.2f, 0.3f, 0.5f, 1};
    env->fogStart = 15;
    env->fogEnd = 60;
    for (int i = 0; i < 80; ++i) {
        for (float y : {-7.f, 7.f}) {
            GameObject* p = e.createObject("pillar");
            p->setPosition({float(i) * 1.2f - 20, y + float(i % 5) * 0.3f, 0});
            p->setLocalScale({1.1f, 6, 4});
            p->addComponent<Renderer>()->material().color = {0.3f + float(i % 2) * 0.2f, 0.4f, 0.6f,
                                                             1};
        }
    }
    for (float y : {-12.f, 12.f}) {
        GameObject* ground = e.createObject("far ground");
        ground->setPosition({20, y, 30});
        ground->setLocalScale({200, 4, 40});
        ground->addComponent<Renderer>()->material().color = {0.1f, 0.15f, 0.3f, 1};
    }
    GameObject* ball = e.createObject("ball");
    ball->setPosition({20, 0, 0});
    ball->addComponent<Renderer>()->shape = MeshShape::Sphere;
    for (int i = 0; i < 4; ++i) {
        GameObject* ring = e.createObject("ring");
        ring->setPosition({float(i) * 24.f, -2, 0});
        ring->setLocalScale({3, 3, 3});
        ring->addComponent<SpriteRenderer>()->sprite = sprite(kRingOuterDefault);
        GameObject* inner = e.createObject("inner", ring);
        inner->addComponent<SpriteRenderer>()->sprite = sprite(kRingInner);
    }
    auto* rope = e.createObject("rope")->addComponent<LineRenderer>();
    rope->positions = {Vec3{20, 0, 0}, Vec3{24, 6, 0}};
    // Halo, fire trail and two ring effects: a steady few hundred particles.
    for (int i = 0; i < 4; ++i) {
        GameObject* o = e.createObject("emitter");
        o->setPosition({18.f + float(i), float(i % 2), 0});
        auto* em = o->addComponent<ParticleEmitter>();
        em->emission.rateOverTime = 120;
        em->main.startLifetime = 1;
        em->main.startSize = 0.4f;
    }
}

// About what the screens show during a run: labels and a banner in a few batches.
void fillUi(Engine&, int w, int h, UiDrawList& list) {
    static auto atlas = [] {
        auto img = std::make_shared<PixelImage>();
        img->width = img->height = 256;
        img->rgba.assign(size_t(256 * 256 * 4), 200);
        return img;
    }();
    auto rect = [](UiBatch& b, float x0, float y0, float x1, float y1, Rgba c) {
        UiVertex tl{x0, y0, 0, 0, c}, tr{x1, y0, 1, 0, c}, bl{x0, y1, 0, 1, c}, br{x1, y1, 1, 1, c};
        b.vertices.insert(b.vertices.end(), {tl, tr, br, tl, br, bl});
    };
    list.clear();
    UiBatch plain, text;
    text.image = atlas;
    rect(plain, 0, float(h) - 100, float(w), float(h), {0, 0, 0, 0.6f});
    for (int i = 0; i < 40; ++i)
        rect(text, 20 + float(i) * 24, 20, 40 + float(i) * 24, 60, {1, 1, 1, 1});
    list.batches.push_back(std::move(plain));
    list.batches.push_back(std::move(text));
}

struct Bench {
    Engine engine;
    std::unique_ptr<GlRenderer> renderer;

    Bench(bool scene, int warmUpFrames) {
        std::string error;
        renderer = GlRenderer::create({proceduralPicture, std::string(kParticleSoft)}, &error);
        if (!renderer) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            std::exit(1);
        }
        renderer->setFramebufferSize(g_window->pixelWidth(), g_window->pixelHeight());
        if (scene) {
            renderer->setUiSource(fillUi);
            engine.loadScene("bench", buildGameLikeScene);
        } else {
            engine.loadScene("empty", [](Engine&) {});
        }
        engine.setRenderer(renderer.get());
        for (int i = 0; i < warmUpFrames; ++i)  // the emitters reach their steady count
            frame();
    }
    ~Bench() {
        engine.setRenderer(nullptr);
        engine.shutdown();
    }
    void frame() {
        engine.runFrame();
        g_window->swap(0);
    }
};

std::map<std::string, double> g_cpu, g_real;

void BM_EmptyFrame(benchmark::State& state) {
    Bench b(false, 120);
    for (auto _ : state)
        b.frame();
    state.counters["draw_calls"] = b.renderer->drawCalls();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
// The same with the CPU time of every thread, the software renderer's workers included.
BENCHMARK(BM_EmptyFrame)
    ->Name("BM_EmptyFrame/all_threads")
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_GameSceneFrame(benchmark::State& state) {
    Bench b(true, 120);
    for (auto _ : state)
        b.frame();
    state.counters["draw_calls"] = b.renderer->drawCalls();
    state.counters["world_calls"] = b.renderer->worldDrawCalls();
    state.counters["ui_calls"] = b.renderer->uiDrawCalls();
}
BENCHMARK(BM_GameSceneFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();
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
    // Start to first frame: window and context, shaders and meshes, the scene's first frame
    // with its textures, and the swap that shows it.
    using Ms = std::chrono::duration<double, std::milli>;
    auto started = std::chrono::steady_clock::now();
    WindowOptions options;
    options.vsync = false;
    auto window = SdlWindow::open(options, &error);
    if (!window) {
        std::fprintf(stderr, "bench_render: skipped, %s\n", error.c_str());
        return 0;
    }
    g_window = window.get();
    double windowMs = Ms(std::chrono::steady_clock::now() - started).count();
    {
        Bench first(true, 0);
        first.frame();
        glFinish();
        double totalMs = Ms(std::chrono::steady_clock::now() - started).count();
        std::printf("start to first frame shown: %.1f ms (window and context %.1f ms)\n", totalMs,
                    windowMs);
    }

    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [](const char* what, std::map<std::string, double>& times, const char* scene,
                    const char* empty) {
        double e = times[empty], s = times[scene];
        if (e > 0) std::printf("scene frame / empty frame, %s: %.2fx\n", what, s / e);
    };
    const char* scene = "BM_GameSceneFrame/real_time";
    const char* empty = "BM_EmptyFrame/real_time";
    ratio("CPU time of the main thread", g_cpu, scene, empty);
    ratio("wall time", g_real, scene, empty);
    ratio("CPU time of all threads", g_cpu, "BM_GameSceneFrame/all_threads/process_time/real_time",
          "BM_EmptyFrame/all_threads/process_time/real_time");
    std::printf("context: %s, %dx%d\n", window->describeContext().c_str(), window->pixelWidth(),
                window->pixelHeight());
    benchmark::Shutdown();
    return 0;
}
