// The house ads in a real window on a private X server: the banner during a run, the
// interstitial at game over with its late close button, and the rewarded video watched to
// the end and closed early, through a person's clicks with xdotool.
#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/window/virtual_display.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Rgb {
    int r, g, b;
};

class Picture {
  public:
    explicit Picture(const fs::path& p) { data_ = stbi_load(p.c_str(), &w_, &h_, nullptr, 3); }
    ~Picture() { stbi_image_free(data_); }
    bool ok() const { return data_ != nullptr; }
    int width() const { return w_; }
    int height() const { return h_; }
    // At fractions of the picture, y from the top.
    Rgb at(float fx, float fy) const {
        int x = std::clamp(int(fx * float(w_)), 0, w_ - 1);
        int y = std::clamp(int(fy * float(h_)), 0, h_ - 1);
        const unsigned char* p = data_ + (size_t(y) * size_t(w_) + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    // Whether a pixel of the middle of the row at `fy` satisfies `pred`.
    template <class Pred>
    bool rowHas(float fy, Pred pred) const {
        for (float fx = 0.3f; fx <= 0.7f; fx += 0.005f) {
            if (pred(at(fx, fy))) return true;
        }
        return false;
    }
    int distinctColours() const {
        std::vector<int> seen;
        for (int i = 0; i < w_ * h_; i += 97) {
            const unsigned char* p = data_ + size_t(i) * 3;
            int c = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
        return int(seen.size());
    }

  private:
    unsigned char* data_ = nullptr;
    int w_ = 0, h_ = 0;
};

// The play buttons' warm yellow.
bool isPlayYellow(Rgb c) {
    return c.r > 220 && c.g > 160 && c.g < 225 && c.b < 120;
}

bool isPlate(Rgb c) {
    return c.r > 200 && c.g > 195 && c.b > 180;
}
bool isBannerBlue(Rgb c) {
    return c.b > c.r + 30 && c.b > c.g + 30 && c.r < 100 && c.b < 160;
}
bool isSky(Rgb c) {
    return c.r > 70 && c.r < 120 && c.g > 115 && c.g < 155 && c.b > 185 && c.b < 225;
}
bool isDark(Rgb c) {
    return c.r + c.g + c.b < 75;
}

int run(const std::string& cmd) {
    return std::system(cmd.c_str());
}

class AdsWindowTest : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    void SetUp() override {
        std::string error;
        display_ = tvk::VirtualDisplay::start(1400, 1400, &error);
        if (!display_) GTEST_SKIP() << "no display: " << error;
        if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
        char pattern[] = "/tmp/tavrik-ads-window-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        // TAVRIK_KEEP_SCREENSHOTS=DIR keeps the pictures for a person to look at.
        if (const char* keep = std::getenv("TAVRIK_KEEP_SCREENSHOTS"); keep && !dir_.empty()) {
            auto [w, h] = GetParam();
            fs::path to = fs::path(keep) / (std::to_string(w) + "x" + std::to_string(h));
            fs::create_directories(to);
            for (const fs::path& p : pictures())
                fs::copy_file(p, to / p.filename(), fs::copy_options::overwrite_existing);
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void launch(int w, int h) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("XDG_PICTURES_DIR", dir_.c_str(), 1);
            // The GL driver is unloaded with the window; its leftovers are not ours.
            setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
            std::string size = std::to_string(w) + "x" + std::to_string(h);
            std::string prefs = (dir_ / "prefs.sqlite").string();
            std::string trace = (dir_ / "trace.jsonl").string();
            // Every load brings an ad and every showing starts, so each step is certain.
            execl(TAVRIK_BINARY, "tavrik", "--window", size.c_str(), "--prefs", prefs.c_str(),
                  "--trace", trace.c_str(), "--ad-fill", "1", "--video-fill", "1",
                  "--video-outcome", "finished", "--quit-after", "120",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
        std::string out = (dir_ / "wid").string();
        ASSERT_EQ(run("timeout 20 xdotool search --sync --name '^Tavrik$' | head -n1 > " + out), 0);
        FILE* f = fopen(out.c_str(), "r");
        ASSERT_NE(f, nullptr);
        char buf[64] = {};
        ASSERT_NE(fgets(buf, sizeof buf, f), nullptr);
        fclose(f);
        wid_ = std::string(buf, strcspn(buf, "\n"));
    }
    void xdo(const std::string& args) {
        ASSERT_EQ(run("xdotool " + args + " >/dev/null 2>&1"), 0) << args;
    }
    // F12 saves a picture into the pictures folder; returns it once it is there.
    fs::path screenshot() {
        size_t before = pictures().size();
        xdo("key --window " + wid_ + " F12");
        for (int i = 0; i < 100 && pictures().size() == before; ++i)
            std::this_thread::sleep_for(100ms);
        std::vector<fs::path> all = pictures();
        return all.size() > before ? all.back() : fs::path();
    }
    // Screenshots until one satisfies `shows` (a slow machine takes a while to get there);
    // the last one taken either way.
    template <class Pred>
    fs::path screenshotOnce(Pred shows, std::chrono::seconds within) {
        auto until = std::chrono::steady_clock::now() + within;
        fs::path last;
        do {
            last = screenshot();
            if (!last.empty() && shows(Picture(last))) break;
            std::this_thread::sleep_for(300ms);
        } while (std::chrono::steady_clock::now() < until);
        return last;
    }
    std::vector<fs::path> pictures() {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            if (e.path().extension() == ".png") out.push_back(e.path());
        }
        std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
        });
        return out;
    }
    void click(int x, int y) {
        xdo("mousemove --window " + wid_ + " " + std::to_string(x) + " " + std::to_string(y));
        xdo("click --window " + wid_ + " 1");
    }

    std::unique_ptr<tvk::VirtualDisplay> display_;
    fs::path dir_;
    pid_t pid_ = -1;
    std::string wid_;

    // A point of the 1080 x 1920 reference layout, centre-relative (y up), in window pixels.
    std::pair<int, int> at(float rx, float ry, float ax = 0.5f, float ay = 0.5f) {
        auto [w, h] = GetParam();
        float s = std::min(float(w) / 1080.f, float(h) / 1920.f);
        return {int(ax * float(w) + rx * s), int((1 - ay) * float(h) - ry * s)};
    }
    // The video and store events of the trace so far.
    std::vector<nlohmann::json> traced(const char* ev) {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir_ / "trace.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || j.value("ev", "") != ev) continue;
            out.push_back(j);
        }
        return out;
    }
    int storedPoints() {
        int points = 0;
        for (const auto& j : traced("prefs")) {
            if (j.value("key", "") == "SPECIALPOINTS") points = j.value("value", 0);
        }
        return points;
    }
    // Play from the menu, then let the ball fall.
    void playAndDie() {
        auto [w, h] = GetParam();
        click(w / 2, h / 2);
        std::this_thread::sleep_for(500ms);
        xdo("mousedown --window " + wid_ + " 1");
        std::this_thread::sleep_for(300ms);
        xdo("mouseup --window " + wid_ + " 1");
    }
    bool closeButtonUp(const Picture& p) {
        auto [w, h] = GetParam();
        auto [x, y] = at(290 - 165, 675 - 42);
        return isPlate(p.at(float(x) / float(w), float(y) / float(h)));
    }
    // The screenshot once it shows what `shows` looks for (or the last one taken).
    fs::path waitFor(std::function<bool(const Picture&)> shows, std::chrono::seconds within) {
        return screenshotOnce(shows, within);
    }
    // Whether the window came to show it within the time.
    bool cameTo(std::function<bool(const Picture&)> shows, std::chrono::seconds within) {
        Picture p(waitFor(shows, within));
        return p.ok() && shows(p);
    }
};

TEST_P(AdsWindowTest, BannerInterstitialAndRewardedVideo) {
    auto [w, h] = GetParam();
    launch(w, h);
    ASSERT_TRUE(cameTo([](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); }, 30s));

    // The run: a banner across the bottom of the window.
    playAndDie();
    Picture run(waitFor([](const Picture& p) { return p.rowHas(0.995f, isBannerBlue); }, 10s));
    EXPECT_TRUE(run.rowHas(0.995f, isBannerBlue)) << "the banner strip at the bottom";
    EXPECT_FALSE(run.rowHas(0.5f, isPlayYellow));

    // Game over: the interstitial covers everything; its close button comes after 2 s.
    Picture card(waitFor([](const Picture& p) { return isDark(p.at(0.03f, 0.5f)); }, 20s));
    ASSERT_TRUE(isDark(card.at(0.03f, 0.5f))) << "the interstitial's backdrop";
    EXPECT_FALSE(card.rowHas(0.6f, isPlayYellow)) << "the results are under the card";
    EXPECT_FALSE(card.rowHas(0.995f, isBannerBlue)) << "the banner went at game over";
    EXPECT_FALSE(closeButtonUp(card)) << "no close button at first";
    Picture closable(waitFor([&](const Picture& p) { return closeButtonUp(p); }, 10s));
    EXPECT_TRUE(closeButtonUp(closable));
    auto [cx, cy] = at(290, 675);
    click(cx, cy);
    Picture over(waitFor([](const Picture& p) { return p.rowHas(0.6f, isPlayYellow); }, 10s));
    EXPECT_TRUE(over.rowHas(0.6f, isPlayYellow)) << "the game-over screen is back";

    // Get coins: the video plays for 6 s and closes itself; the coins are paid.
    int before = storedPoints();
    click(w / 2, int(0.72f * float(h)));
    Picture video(waitFor([](const Picture& p) { return p.rowHas(0.35f, isSky); }, 10s));
    EXPECT_TRUE(video.rowHas(0.35f, isSky)) << "the video's sky";
    std::this_thread::sleep_for(7s);
    Picture paid(waitFor([](const Picture& p) { return p.rowHas(0.6f, isPlayYellow); }, 10s));
    EXPECT_TRUE(paid.rowHas(0.6f, isPlayYellow));
    std::vector<nlohmann::json> outcomes = traced("video");
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back().value("outcome", ""), "finished");
    int coins = outcomes.back().value("coins", 0);
    EXPECT_GE(coins, 75);
    EXPECT_LT(coins, 100);
    EXPECT_EQ(storedPoints(), before + coins);

    // Again, and this time the player closes the video early: skipped, nothing paid.
    click(w / 2, int(0.6f * float(h)));
    ASSERT_TRUE(cameTo([](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); }, 10s));
    playAndDie();
    ASSERT_TRUE(cameTo([&](const Picture& p) { return closeButtonUp(p); }, 25s));
    click(cx, cy);
    ASSERT_TRUE(cameTo([](const Picture& p) { return p.rowHas(0.6f, isPlayYellow); }, 10s));
    before = storedPoints();
    click(w / 2, int(0.72f * float(h)));
    ASSERT_TRUE(cameTo([](const Picture& p) { return p.rowHas(0.35f, isSky); }, 10s));
    auto [vx, vy] = at(-210, -75, 1, 1);
    click(vx, vy);
    EXPECT_TRUE(cameTo([](const Picture& p) { return p.rowHas(0.6f, isPlayYellow); }, 10s));
    std::this_thread::sleep_for(500ms);
    outcomes = traced("video");
    ASSERT_GE(outcomes.size(), 2u);
    EXPECT_EQ(outcomes.back().value("outcome", ""), "skipped");
    EXPECT_EQ(outcomes.back().value("coins", -1), 0);
    EXPECT_EQ(storedPoints(), before);
}

INSTANTIATE_TEST_SUITE_P(Shapes, AdsWindowTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(720, 1280)));

}  // namespace
