// The real game in a real window on a private X server: a person's clicks through xdotool,
// screenshots with F12, and a look at what each one shows.
#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/prefs/sqlite_prefs_store.h"
#include "platform/services/memory_log.h"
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
    // The share of the middle of the row at `fy` that satisfies `pred`, 0 to 1.
    template <class Pred>
    float rowShare(float fy, Pred pred) const {
        int hit = 0, all = 0;
        for (float fx = 0.3f; fx <= 0.7f; fx += 0.005f, ++all) {
            if (pred(at(fx, fy))) ++hit;
        }
        return float(hit) / float(all);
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

// The keyboard's and gamepads' focus ring: a brighter, greener yellow than the buttons'.
bool isFocusRing(Rgb c) {
    return c.r > 240 && c.g > 226 && c.b > 60 && c.b < 130;
}

bool anyPixel(const Picture& p, bool (*pred)(Rgb)) {
    for (float fy = 0.01f; fy < 1; fy += 0.004f) {
        for (float fx = 0.01f; fx < 1; fx += 0.004f) {
            if (pred(p.at(fx, fy))) return true;
        }
    }
    return false;
}

int run(const std::string& cmd) {
    return std::system(cmd.c_str());
}

class GameWindowTest : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    void SetUp() override {
        std::string error;
        display_ = tvk::VirtualDisplay::start(1400, 1400, &error);
        if (!display_) GTEST_SKIP() << "no display: " << error;
        if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
        char pattern[] = "/tmp/tavrik-window-XXXXXX";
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
            // No interstitial covers the results here; the ads have a test of their own.
            execl(TAVRIK_BINARY, "tavrik", "--window", size.c_str(), "--prefs", prefs.c_str(),
                  "--interstitial-id=", "--quit-after", "60", static_cast<char*>(nullptr));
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
};

TEST_P(GameWindowTest, MenuThenARunThenGameOver) {
    auto [w, h] = GetParam();
    launch(w, h);
    std::this_thread::sleep_for(2s);

    Picture menu(
        screenshotOnce([](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); }, 20s));
    ASSERT_TRUE(menu.ok());
    EXPECT_EQ(menu.width(), w);
    EXPECT_EQ(menu.height(), h);
    EXPECT_GT(menu.distinctColours(), 6) << "a menu, not a blank window";
    EXPECT_TRUE(menu.rowHas(0.5f, isPlayYellow)) << "the Play button in the middle";

    // Play, then two swings: hold, let go.
    click(w / 2, h / 2);
    for (int swing = 0; swing < 2; ++swing) {
        std::this_thread::sleep_for(500ms);
        xdo("mousedown --window " + wid_ + " 1");
        std::this_thread::sleep_for(400ms);
        xdo("mouseup --window " + wid_ + " 1");
    }
    std::this_thread::sleep_for(300ms);
    Picture run(screenshot());
    ASSERT_TRUE(run.ok());
    // The Play button fills the middle of its row; the sparks of a ball that already hit the
    // ground may touch a few of its pixels.
    EXPECT_LT(run.rowShare(0.5f, isPlayYellow), 0.3f) << "the menu is gone during the run";
    EXPECT_GT(run.distinctColours(), 4);

    // Without another touch the ball falls; the game-over screen follows a second later.
    std::this_thread::sleep_for(4s);
    Picture over(
        screenshotOnce([](const Picture& p) { return p.rowHas(0.6f, isPlayYellow); }, 20s));
    ASSERT_TRUE(over.ok());
    EXPECT_TRUE(over.rowHas(0.6f, isPlayYellow)) << "the play-again button";
    Rgb dim = over.at(0.04f, 0.5f);
    EXPECT_LT(dim.r + dim.g + dim.b, 3 * 120) << "the dimmed backdrop of the results";
}

// A design bought and chosen by a person's clicks: the saved data starts with points, the
// shop opens from the menu, a drag brings the next design in, unlock buys it, play chooses
// it and leads back to the menu, and the next run starts.
TEST_P(GameWindowTest, ShopDragBuyChooseAndPlay) {
    auto [w, h] = GetParam();
    fs::path prefsFile = dir_ / "prefs.sqlite";
    {
        tvk::MemoryLog log;
        auto prefs = tvk::SqlitePrefsStore::open(prefsFile.string(), log);
        ASSERT_NE(prefs, nullptr);
        prefs->setInt("SPECIALPOINTS", 500);
    }
    launch(w, h);
    Picture start(
        screenshotOnce([](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); }, 20s));
    ASSERT_TRUE(start.rowHas(0.5f, isPlayYellow)) << "the menu";
    click(w * 20 / 100, h * 88 / 100);  // the menu's shop button
    auto shopShows = [](const Picture& p) {
        Rgb c = p.at(0.03f, 0.5f);
        return c.r + c.g + c.b < 3 * 60;
    };
    Picture opened(screenshotOnce(shopShows, 20s));
    ASSERT_TRUE(opened.ok());
    Rgb back = opened.at(0.03f, 0.5f);
    EXPECT_LT(back.r + back.g + back.b, 3 * 60) << "the shop's own dark background";
    EXPECT_TRUE(opened.rowHas(0.84f, isPlayYellow)) << "play: the default design is owned";

    // Escape is the back button while the shop is open.
    xdo("key --window " + wid_ + " Escape");
    Picture menuAgain(
        screenshotOnce([](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); }, 20s));
    EXPECT_TRUE(menuAgain.rowHas(0.5f, isPlayYellow)) << "Escape led back to the menu";
    click(w * 20 / 100, h * 88 / 100);
    Picture reopened(screenshotOnce(shopShows, 20s));
    ASSERT_TRUE(shopShows(reopened));

    // A drag to the left by about one design, let go while moving: a short glide.
    xdo("mousemove --window " + wid_ + " " + std::to_string(w / 2) + " " + std::to_string(h / 2));
    xdo("mousedown --window " + wid_ + " 1");
    for (int i = 1; i <= 6; ++i) {
        xdo("mousemove --window " + wid_ + " " + std::to_string(w / 2 - 16 * i) + " " +
            std::to_string(h / 2));
        std::this_thread::sleep_for(30ms);
    }
    xdo("mouseup --window " + wid_ + " 1");
    std::this_thread::sleep_for(1500ms);
    Picture dragged(
        screenshotOnce([](const Picture& p) { return p.rowHas(0.84f, isPlayYellow); }, 10s));
    ASSERT_TRUE(dragged.ok());
    EXPECT_TRUE(dragged.rowHas(0.84f, isPlayYellow)) << "the unlock button of a new design";

    click(w / 2, h * 84 / 100);  // unlock
    std::this_thread::sleep_for(700ms);
    Picture bought(screenshot());
    click(w / 2, h * 84 / 100);  // play: chooses it and goes back to the menu
    Picture menu(
        screenshotOnce([](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); }, 20s));
    ASSERT_TRUE(menu.ok());
    EXPECT_TRUE(menu.rowHas(0.5f, isPlayYellow)) << "the menu's play button";

    click(w / 2, h / 2);
    for (int swing = 0; swing < 3; ++swing) {
        std::this_thread::sleep_for(500ms);
        xdo("mousedown --window " + wid_ + " 1");
        std::this_thread::sleep_for(400ms);
        xdo("mouseup --window " + wid_ + " 1");
    }
    Picture run(screenshot());
    ASSERT_TRUE(run.ok());
    EXPECT_LT(run.rowShare(0.5f, isPlayYellow), 0.3f) << "the run has started";

    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    tvk::MemoryLog log;
    auto prefs = tvk::SqlitePrefsStore::open(prefsFile.string(), log);
    ASSERT_NE(prefs, nullptr);
    std::string chosen = prefs->getString("SHOPITEMTOUSE");
    EXPECT_FALSE(chosen.empty());
    EXPECT_NE(chosen, "Classic");
    EXPECT_EQ(prefs->getString("BOUGHTITEMS"), chosen + ",");
    EXPECT_LT(prefs->getInt("SPECIALPOINTS"), 500);
}

// The same road with the keyboard alone: arrows and Enter on the menus, Space as the finger,
// Escape to pause, resume and leave the shop.
TEST_P(GameWindowTest, EveryScreenFromTheKeyboard) {
    auto [w, h] = GetParam();
    launch(w, h);
    auto key = [&](const char* k) {
        xdo(std::string("key --window ") + wid_ + " " + k);
        std::this_thread::sleep_for(250ms);
    };
    auto menuShown = [](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); };
    Picture menu(screenshotOnce(menuShown, 20s));
    ASSERT_TRUE(menuShown(menu));
    EXPECT_FALSE(anyPixel(menu, isFocusRing)) << "no focus before a key is used";

    // Down from Play reaches the row of small buttons; left of the middle one is the shop.
    key("Down");
    Picture focused(screenshot());
    EXPECT_TRUE(anyPixel(focused, isFocusRing)) << "the focus shows once a key is used";
    key("Left");
    key("Return");
    std::this_thread::sleep_for(700ms);
    Picture shop(screenshot());
    EXPECT_FALSE(menuShown(shop)) << "the shop covers the menu";
    key("Right");
    key("Escape");
    Picture back(screenshotOnce(menuShown, 10s));
    EXPECT_TRUE(menuShown(back)) << "Escape leaves the shop for the menu";

    // Enter presses Play wherever the focus was left; Space swings.
    key("Up");
    key("Return");
    std::this_thread::sleep_for(500ms);
    xdo("keydown --window " + wid_ + " space");
    std::this_thread::sleep_for(500ms);
    xdo("keyup --window " + wid_ + " space");
    key("Escape");
    std::this_thread::sleep_for(300ms);
    Picture paused(screenshot());
    Rgb dim = paused.at(0.04f, 0.5f);
    EXPECT_LT(dim.r + dim.g + dim.b, 3 * 120) << "the pause screen's backdrop";
    EXPECT_TRUE(anyPixel(paused, isFocusRing)) << "the focus on the pause screen";
    key("Escape");
    std::this_thread::sleep_for(300ms);
    Picture resumed(screenshot());
    Rgb clear = resumed.at(0.04f, 0.5f);
    EXPECT_GT(clear.r + clear.g + clear.b, dim.r + dim.g + dim.b + 60) << "Escape resumed";

    auto overShown = [](const Picture& p) { return p.rowHas(0.6f, isPlayYellow); };
    Picture over(screenshotOnce(overShown, 25s));
    ASSERT_TRUE(overShown(over)) << "the ball fell and the game-over screen came";
    key("Up");
    key("Return");
    std::this_thread::sleep_for(1500ms);
    Picture again(screenshot());
    EXPECT_FALSE(overShown(again)) << "Enter on the game-over screen starts the next run";
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameWindowTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(720, 1280)));

}  // namespace
