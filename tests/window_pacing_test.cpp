// How fast the windowed game runs when the player cannot see it or has left it paused.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "app/loop_pacing.h"
#include "platform/window/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using tvk::frameRateFor;
using tvk::WindowPresence;

TEST(LoopPacing, OutOfSightDrawsNothingAndAPausedGameInTheBackgroundLittle) {
    struct Case {
        WindowPresence presence;
        int expected;
    };
    const Case cases[] = {
        {{true, true, false}, 60},   // playing
        {{true, true, true}, 60},    // paused in front: the pause screen still animates
        {{true, false, false}, 60},  // in the background, not paused (the menu)
        {{true, false, true}, tvk::kBackgroundFrameRate},
        {{false, true, false}, 0},  // hidden or minimised: nothing at all
        {{false, false, true}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frameRateFor(c.presence, 60), c.expected)
            << c.presence.visible << c.presence.focused << c.presence.paused;
    }
    EXPECT_LE(tvk::kBackgroundFrameRate, 5);
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(LoopPacing, AHiddenWindowDrawsNoFrames) {
    std::string error;
    auto display = tvk::VirtualDisplay::start(800, 600, &error);
    if (!display) GTEST_SKIP() << "no display: " << error;
    if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
    char pattern[] = "/tmp/tavrik-pacing-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;

    // The window is found and hidden at once; it stays hidden until the game quits.
    const double seconds = 4;
    pid_t pid = fork();
    if (pid == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // The GL driver is unloaded with the window; its leftovers are not ours.
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        std::string out = (dir / "out").string();
        std::string prefs = (dir / "prefs.sqlite").string();
        std::string quit = std::to_string(seconds);
        if (!freopen(out.c_str(), "w", stdout)) _exit(126);
        execl(TAVRIK_BINARY, "tavrik", "--window", "320x240", "--prefs", prefs.c_str(),
              "--quit-after", quit.c_str(), "--report", static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    auto shown = std::chrono::steady_clock::now();
    // Without a window manager the toolkit gives the window the focus itself once it is
    // mapped; a window unmapped before that makes the X server refuse the focus and end the
    // game, so the window is hidden a moment after it shows.
    int found = std::system(
        "timeout 20 xdotool search --sync --name '^Tavrik$' sleep 0.3 windowunmap --sync "
        ">/dev/null");
    double visibleFor =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_EQ(found, 0) << "the window never showed";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    nlohmann::json report = nlohmann::json::parse(slurp(dir / "out"));
    fs::remove_all(dir);
    ASSERT_LT(visibleFor, seconds - 1) << "too slow to tell";
    // Every frame fell in the moments before it was hidden, and the one that quits.
    EXPECT_LE(report["frames"].get<double>(), visibleFor * 60 + 5) << report.dump();
}

}  // namespace
