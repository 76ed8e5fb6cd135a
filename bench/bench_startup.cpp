// Start-up as a player waits for it: from launching the game to its first frame on the
// screen (the moment it says so on stderr), measured from outside the process, so the
// loading of its libraries counts too. Baseline in the same run: this program launched to
// open a bare window with a GL context and show one cleared frame. Twenty launches each, in
// turn; the medians and their ratio are printed. Starts its own Xvfb when DISPLAY is unset.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/render/gl_api.h"
#include "platform/window/sdl_window.h"
#include "platform/window/virtual_display.h"

extern char** environ;

namespace tvk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kShown = "first frame shown";
std::string g_self;
std::string g_game_binary = TAVRIK_BINARY;  // --game=PATH measures another build
fs::path g_folder;

// Seconds from the launch to the line that says the first frame is shown; < 0 when it never
// came. The process is left to quit by itself and waited for outside the figure.
double launch(std::vector<std::string> args, double* ownFigure = nullptr) {
    int out[2];
    if (pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    Clock::time_point launched = Clock::now();
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double seconds = -1;
    std::string seen;
    char buffer[4096];
    ssize_t n;
    while (!failed && (n = read(out[0], buffer, sizeof buffer)) > 0) {
        seen.append(buffer, size_t(n));
        if (seconds < 0 && seen.find(kShown) != std::string::npos)
            seconds = std::chrono::duration<double>(Clock::now() - launched).count();
    }
    close(out[0]);
    // The game's own figure, on the same line: "... shown 0.245 s after ...".
    if (size_t at = seen.find(kShown); ownFigure && at != std::string::npos)
        *ownFigure = std::atof(seen.c_str() + at + std::strlen(kShown));
    int status = 0;
    if (!failed) waitpid(pid, &status, 0);
    if (seconds < 0)
        std::fprintf(stderr, "bench_startup: no first frame from %s:\n%s\n", argv[0], seen.c_str());
    return seconds;
}

int g_launch = 0;

std::vector<std::string> gameCommand() {
    // A saved-data file of its own each time: one launch at a time uses a file.
    fs::path prefs = g_folder / ("prefs-" + std::to_string(g_launch++) + ".sqlite");
    return {g_game_binary, "--verbose", "--quit-after", "0.2", "--prefs", prefs.string()};
}

std::vector<double> g_game, g_bare, g_own;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// The game and the bare window take turns, so a busy machine weighs on both alike.
void BM_LaunchToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        double own = 0;
        double game = launch(gameCommand(), &own);
        double bare = launch({g_self, "--bare-window"});
        if (game < 0 || bare < 0) {
            state.SkipWithError("a launch showed no frame");
            return;
        }
        g_game.push_back(game);
        g_bare.push_back(bare);
        g_own.push_back(own);
        g_own.push_back(own);
        state.SetIterationTime(game);
    }
    state.counters["median_game_ms"] = 1e3 * median(g_game);
    state.counters["median_bare_ms"] = 1e3 * median(g_bare);
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The baseline's own process: a window, its context, one cleared frame shown.
int bareWindow() {
    WindowOptions options;
    options.vsync = false;
    std::string error;
    auto window = SdlWindow::open(options, &error);
    if (!window) {
        std::fprintf(stderr, "bench_startup: %s\n", error.c_str());
        return 1;
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    window->swap(0);
    std::fprintf(stderr, "%s\n", kShown);
    return 0;
}

}  // namespace
}  // namespace tvk

int main(int argc, char** argv) {
    using namespace tvk;
    if (argc == 2 && std::strcmp(argv[1], "--bare-window") == 0) return bareWindow();
    g_self = fs::canonical("/proc/self/exe").string();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--game=", 7) == 0) {
            g_game_binary = argv[i] + 7;
        } else {
            rest.push_back(argv[i]);
        }
    }
    argc = int(rest.size());
    argv = rest.data();
    std::string error;
    auto display = VirtualDisplay::start(1920, 1080, &error);
    if (!display) {
        std::fprintf(stderr, "bench_startup: skipped, %s\n", error.c_str());
        return 0;
    }
    char folder[] = "/tmp/tavrik-bench-startup-XXXXXX";
    if (!mkdtemp(folder)) {
        std::fprintf(stderr, "bench_startup: no temporary folder\n");
        return 1;
    }
    g_folder = folder;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (!g_game.empty()) {
        double game = median(g_game), bare = median(g_bare);
        auto [lo, hi] = std::minmax_element(g_game.begin(), g_game.end());
        std::printf(
            "launch to first frame shown, median of %zu: game %.0f ms (%.0f to %.0f), "
            "bare window %.0f ms: %.2fx\n",
            g_game.size(), 1e3 * game, 1e3 * *lo, 1e3 * *hi, 1e3 * bare, game / bare);
        std::printf("the game's own figure (from its process start), median: %.0f ms\n",
                    1e3 * median(g_own));
    }
    std::error_code ignored;
    fs::remove_all(g_folder, ignored);
    benchmark::Shutdown();
    return 0;
}
