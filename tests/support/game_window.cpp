/*
 * Drives the real game binary in a window on a virtual display and reads back what it did. SetUp
 * prepares a temporary folder, launch starts the game there and finds its window, and xdotool then
 * sends clicks and keys. Results come back through files in that folder: screenshots, a JSON-lines
 * trace and a list of opened links. Picture decodes a screenshot for colour checks. The macro
 * below makes stb_image.h emit its function bodies, so it must precede that include and be defined
 * in a single source file of the program.
 */
#define STB_IMAGE_IMPLEMENTATION
#include "support/game_window.h"

#include "platform/core/memory_log.h"
#include "platform/prefs/sqlite_prefs_store.h"

#include <signal.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace tvk::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

int run(const std::string& cmd) {
    return std::system(cmd.c_str());
}

}  // namespace

Picture::Picture(const fs::path& p) {
    // The final 3 forces RGB output whatever channels the file has, which the three-byte strides
    // elsewhere rely on.
    data_ = stbi_load(p.c_str(), &w_, &h_, nullptr, 3);
}

Picture::~Picture() {
    stbi_image_free(data_);
}

Rgb Picture::at(float fx, float fy) const {
    // Fractions run from the top left: 0.5 of a 1280-pixel width is column 640, while 1.0 gives
    // 1280, which px clamps to 1279.
    return px(int(fx * float(w_)), int(fy * float(h_)));
}

Rgb Picture::px(int x, int y) const {
    x = std::clamp(x, 0, w_ - 1);
    y = std::clamp(y, 0, h_ - 1);
    const unsigned char* p = data_ + (size_t(y) * size_t(w_) + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
}

bool Picture::anyPixel(bool (*pred)(Rgb)) const {
    // Samples a grid instead of every pixel: at 1000 pixels wide the step is 4 pixels, so a
    // smaller detail can be missed.
    for (float fy = 0.01f; fy < 1; fy += 0.004f) {
        for (float fx = 0.01f; fx < 1; fx += 0.004f) {
            if (pred(at(fx, fy))) return true;
        }
    }
    return false;
}

int Picture::distinctColours() const {
    std::vector<int> seen;
    for (int i = 0; i < w_ * h_; i += 97) {
        const unsigned char* p = data_ + size_t(i) * 3;
        // Keeps the top four bits of each channel, so close shades count as one: (255, 128, 16)
        // becomes 0xF81, and so does (250, 130, 20).
        int c = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return int(seen.size());
}

bool isPlayYellow(Rgb c) {
    return c.r > 220 && c.g > 160 && c.g < 225 && c.b < 120;
}

bool isCream(Rgb c) {
    // The upper bound on blue keeps pure white out.
    return c.r > 240 && c.g > 234 && c.b > 220 && c.b < 248;
}

void WindowedGame::SetUp() {
    std::string error;
    display_ = VirtualDisplay::start(1400, 1400, &error);
    // A skip leaves SetUp here, yet TearDown still runs; dir_ is then empty, which is why TearDown
    // tests it.
    if (!display_) GTEST_SKIP() << "no display: " << error;
    if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char pattern[] = "/tmp/tavrik-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ / "bin");
    std::ofstream(dir_ / "bin" / "xdg-open")
        << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (dir_ / "opened").string() << "'\n";
    fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    // A player who has seen the tutorial: Play starts the run at once.
    tvk::MemoryLog log;
    auto prefs = tvk::SqlitePrefsStore::open((dir_ / "prefs.sqlite").string(), log);
    ASSERT_NE(prefs, nullptr);
    prefs->setInt("TUTORIALSHOWN", 1);
}

void WindowedGame::TearDown() {
    // The game has to be gone before its folder is copied and removed.
    quit();
    // TAVRIK_KEEP_SCREENSHOTS=DIR keeps the pictures for a person to look at.
    // Shared pictures, in a folder below, are kept too.
    if (const char* keep = std::getenv("TAVRIK_KEEP_SCREENSHOTS"); keep && !dir_.empty()) {
        auto [w, h] = GetParam();
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        fs::path to = fs::path(keep) / (std::string(test ? test->test_suite_name() : "game") + "-" +
                                        std::to_string(w) + "x" + std::to_string(h));
        fs::create_directories(to);
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            if (e.path().extension() == ".png")
                fs::copy_file(e.path(), to / e.path().filename(),
                              fs::copy_options::overwrite_existing);
        }
    }
    if (!dir_.empty()) fs::remove_all(dir_);
}

void WindowedGame::launch(int w, int h, const std::vector<std::string>& args) {
    // Each launch gets its own trace file, so traced() sees the latest launch only, while the
    // preferences carry over between launches.
    trace_ = dir_ / ("trace-" + std::to_string(launches_++) + ".jsonl");
    std::vector<std::string> all = {"tavrik",
                                    "--window",
                                    std::to_string(w) + "x" + std::to_string(h),
                                    "--prefs",
                                    (dir_ / "prefs.sqlite").string(),
                                    "--trace",
                                    trace_.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of `all`, which must stay unchanged until execv.
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    // These variables are set in the child alone, leaving the test process as it was. If execv
    // fails, _exit ends the child without running the exit handlers inherited from the test.
    if (pid_ == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("XDG_PICTURES_DIR", dir_.c_str(), 1);
        const char* path = std::getenv("PATH");
        setenv("PATH", ((dir_ / "bin").string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(),
               1);
        // The GL driver is unloaded with the window; its leftovers are not ours.
        setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
        execv(TAVRIK_BINARY, argv.data());
        _exit(127);
    }
    ASSERT_GT(pid_, 0);
    std::string out = (dir_ / "wid").string();
    // The shell reports the status of head, not of xdotool, so a search that times out shows up as
    // an empty file and fails at fgets below.
    ASSERT_EQ(run("timeout 20 xdotool search --sync --name '^Tavrik$' | head -n1 > " + out), 0);
    FILE* f = fopen(out.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char buf[64] = {};
    ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
    fclose(f);
    // The newline must go, or it would split the shell commands built from this id.
    wid_ = std::string(buf, strcspn(buf, "\n"));
}

void WindowedGame::xdo(const std::string& args) {
    // A failed assertion returns from xdo only; the caller carries on.
    ASSERT_EQ(run("xdotool " + args + " >/dev/null 2>&1"), 0) << args;
}

void WindowedGame::click(int x, int y) {
    xdo("mousemove --window " + wid_ + " " + std::to_string(x) + " " + std::to_string(y));
    xdo("click --window " + wid_ + " 1");
}

fs::path WindowedGame::screenshot() {
    // A new picture is recognised by the count going up, so take one at a time. After about ten
    // seconds without one the result is an empty path.
    size_t before = pictures().size();
    xdo("key --window " + wid_ + " F12");
    for (int i = 0; i < 100 && pictures().size() == before; ++i)
        std::this_thread::sleep_for(100ms);
    std::vector<fs::path> all = pictures();
    return all.size() > before ? all.back() : fs::path();
}

std::vector<fs::path> WindowedGame::pictures() {
    std::vector<fs::path> out;
    // Looks at the top folder only, so pictures in subfolders do not disturb the count in
    // screenshot().
    for (const auto& e : fs::directory_iterator(dir_)) {
        if (e.path().extension() == ".png") out.push_back(e.path());
    }
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
        return fs::last_write_time(a) < fs::last_write_time(b);
    });
    return out;
}

std::vector<nlohmann::json> WindowedGame::traced(const char* ev) {
    std::vector<nlohmann::json> out;
    std::ifstream in(trace_);
    std::string line;
    while (std::getline(in, line)) {
        // With exceptions off, a line the game has only half written is discarded here; a later
        // call reads the file afresh and picks it up.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || j.value("ev", "") != ev) continue;
        out.push_back(j);
    }
    return out;
}

std::vector<nlohmann::json> WindowedGame::awaitTraced(const char* ev, size_t n) {
    std::vector<nlohmann::json> got;
    // Polls for about ten seconds and then returns whatever was found, so callers must check the
    // size before indexing.
    for (int i = 0; i < 100; ++i) {
        got = traced(ev);
        if (got.size() >= n) break;
        std::this_thread::sleep_for(100ms);
    }
    return got;
}

std::vector<std::string> WindowedGame::opened() {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "opened");
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

void WindowedGame::quit() {
    // Makes a repeated call harmless, such as TearDown after a test that already quit. It also
    // matters for kill, where 0 or -1 would signal a whole group of processes.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace tvk::testing
