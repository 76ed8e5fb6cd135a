// The rate prompt and the share panel in a real window on a private X server: a person's
// clicks through xdotool, screenshots with F12, and the trace of what the game did.
#define STB_IMAGE_IMPLEMENTATION
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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
    Picture(const Picture&) = delete;
    bool ok() const { return data_ != nullptr; }
    int width() const { return w_; }
    int height() const { return h_; }
    // At window pixels, y from the top.
    Rgb px(int x, int y) const {
        x = std::clamp(x, 0, w_ - 1);
        y = std::clamp(y, 0, h_ - 1);
        const unsigned char* p = data_ + (size_t(y) * size_t(w_) + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    // The share of the pixels of row `y` between `x0` and `x1` that satisfy `pred`.
    template <class Pred>
    float rowShare(int y, int x0, int x1, Pred pred) const {
        int hit = 0, all = 0;
        for (int x = x0; x < x1; x += 3, ++all)
            hit += pred(px(x, y)) ? 1 : 0;
        return all ? float(hit) / float(all) : 0;
    }

  private:
    unsigned char* data_ = nullptr;
    int w_ = 0, h_ = 0;
};

// The cards' cream plate.
bool isCream(Rgb c) {
    return c.r > 240 && c.g > 234 && c.b > 220 && c.b < 248;
}

// The play buttons' warm yellow.
bool isPlayYellow(Rgb c) {
    return c.r > 220 && c.g > 160 && c.g < 225 && c.b < 120;
}

int run(const std::string& cmd) {
    return std::system(cmd.c_str());
}

std::vector<nlohmann::json> events(const fs::path& trace, const std::string& kind) {
    std::vector<nlohmann::json> out;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.value("ev", "") == kind) out.push_back(j);
    }
    return out;
}

// Where the cards' parts land in a w x h window: the cards are laid out on a square
// 1080 reference scaled to the window's short side, centred.
struct CardGeometry {
    int w, h;
    float s() const { return float(std::min(w, h)) / 1080.f; }
    // A point of a plate of `size` reference pixels at its anchor fraction (0,0 bottom left).
    std::pair<int, int> at(float plateW, float plateH, float ax, float ay) const {
        return {int(float(w) / 2 + (ax - 0.5f) * plateW * s()),
                int(float(h) / 2 - (ay - 0.5f) * plateH * s())};
    }
    std::pair<int, int> rate(float ax, float ay) const { return at(900, 660, ax, ay); }
};

class ServicesWindowTest : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    void SetUp() override {
        std::string error;
        display_ = tvk::VirtualDisplay::start(1400, 1400, &error);
        if (!display_) GTEST_SKIP() << "no display: " << error;
        if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is missing";
        char pattern[] = "/tmp/tavrik-services-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // The desktop's opener is ours: it only notes what it was given.
        fs::create_directories(dir_ / "bin");
        std::ofstream(dir_ / "bin" / "xdg-open")
            << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (dir_ / "opened").string() << "'\n";
        fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);
    }
    void TearDown() override {
        stop();
        // TAVRIK_KEEP_SCREENSHOTS=DIR keeps the pictures for a person to look at.
        if (const char* keep = std::getenv("TAVRIK_KEEP_SCREENSHOTS"); keep && !dir_.empty()) {
            auto [w, h] = GetParam();
            fs::path to =
                fs::path(keep) / ("services-" + std::to_string(w) + "x" + std::to_string(h));
            fs::create_directories(to);
            for (const auto& e : fs::recursive_directory_iterator(dir_)) {
                if (e.path().extension() == ".png")
                    fs::copy_file(e.path(), to / e.path().filename(),
                                  fs::copy_options::overwrite_existing);
            }
        }
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    void launch(int w, int h, int rateEvery) {
        trace_ = dir_ / ("trace-" + std::to_string(launches_++) + ".jsonl");
        pid_ = fork();
        if (pid_ == 0) {
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("XDG_PICTURES_DIR", dir_.c_str(), 1);
            setenv("PATH", ((dir_ / "bin").string() + ":" + std::getenv("PATH")).c_str(), 1);
            setenv("LSAN_OPTIONS", "detect_leaks=0", 1);
            std::string size = std::to_string(w) + "x" + std::to_string(h);
            std::string prefs = (dir_ / "prefs.sqlite").string();
            std::string every = std::to_string(rateEvery);
            // No ads: the cards are what this test looks at.
            execl(TAVRIK_BINARY, "tavrik", "--window", size.c_str(), "--prefs", prefs.c_str(),
                  "--trace", trace_.c_str(), "--rate-every", every.c_str(),
                  "--banner-id=", "--interstitial-id=", "--quit-after", "90",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(pid_, 0);
        std::string out = (dir_ / "wid").string();
        ASSERT_EQ(run("timeout 20 xdotool search --sync --name '^Tavrik$' | head -n1 > " + out), 0);
        std::ifstream in(out);
        std::getline(in, wid_);
        ASSERT_FALSE(wid_.empty());
    }
    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    void xdo(const std::string& args) {
        ASSERT_EQ(run("xdotool " + args + " >/dev/null 2>&1"), 0) << args;
    }
    void click(std::pair<int, int> at) {
        xdo("mousemove --window " + wid_ + " " + std::to_string(at.first) + " " +
            std::to_string(at.second));
        xdo("click --window " + wid_ + " 1");
    }
    std::vector<fs::path> pngsIn(const fs::path& folder) {
        std::vector<fs::path> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(folder, ec)) {
            if (e.path().extension() == ".png") out.push_back(e.path());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // F12 saves a picture into the pictures folder; returns it once it is there.
    fs::path screenshot() {
        size_t before = pngsIn(dir_).size();
        xdo("key --window " + wid_ + " F12");
        for (int i = 0; i < 100 && pngsIn(dir_).size() == before; ++i)
            std::this_thread::sleep_for(100ms);
        std::vector<fs::path> all = pngsIn(dir_);
        if (all.size() <= before) return {};
        std::sort(all.begin(), all.end(), [](const fs::path& a, const fs::path& b) {
            return fs::last_write_time(a) < fs::last_write_time(b);
        });
        return all.back();
    }
    template <class Pred>
    fs::path screenshotUntil(Pred shows, std::chrono::seconds within) {
        auto until = std::chrono::steady_clock::now() + within;
        fs::path last;
        do {
            last = screenshot();
            if (!last.empty() && shows(Picture(last))) break;
            std::this_thread::sleep_for(250ms);
        } while (std::chrono::steady_clock::now() < until);
        return last;
    }
    // Waits for the trace to hold `n` events of a kind.
    std::vector<nlohmann::json> waitEvents(const std::string& kind, size_t n) {
        std::vector<nlohmann::json> got;
        for (int i = 0; i < 100; ++i) {
            got = events(trace_, kind);
            if (got.size() >= n) break;
            std::this_thread::sleep_for(100ms);
        }
        return got;
    }

    // The rate card is up: its plate across the row between its buttons.
    std::function<bool(const Picture&)> rateCardShown() {
        auto [w, h] = GetParam();
        CardGeometry g{w, h};
        auto row = g.rate(0.5f, 0.26f).second;
        auto x0 = g.rate(0.1f, 0).first, x1 = g.rate(0.9f, 0).first;
        return [=](const Picture& p) { return p.rowShare(row, x0, x1, isCream) > 0.9f; };
    }
    // Answers the open card with a click at an anchor of its plate, and checks the answer.
    void answer(float ax, float ay, const char* expected, size_t nth) {
        auto [w, h] = GetParam();
        click(CardGeometry{w, h}.rate(ax, ay));
        std::vector<nlohmann::json> got = waitEvents("dialog", nth);
        ASSERT_EQ(got.size(), nth) << "no answer for " << expected;
        EXPECT_EQ(got.back().value("kind", ""), "rate");
        EXPECT_EQ(got.back().value("answer", ""), expected);
    }

    std::unique_ptr<tvk::VirtualDisplay> display_;
    fs::path dir_;
    fs::path trace_;
    int launches_ = 0;
    pid_t pid_ = -1;
    std::string wid_;
};

TEST_P(ServicesWindowTest, RatePromptOverGameOverEachAnswerAndTheSharePanel) {
    auto [w, h] = GetParam();
    const CardGeometry g{w, h};

    // A run that ends at once, by a fall after one touch: the prompt's 5 seconds run out
    // during it or on the game-over screen, never over the run.
    launch(w, h, 5);
    std::this_thread::sleep_for(1500ms);
    click({w / 2, h / 2});
    std::this_thread::sleep_for(600ms);
    click({w / 2, h / 2});
    Picture over(screenshotUntil(rateCardShown(), 30s));
    ASSERT_TRUE(rateCardShown()(over)) << "the rate card over the game-over screen";
    EXPECT_TRUE(events(trace_, "dialog").empty());

    answer(0.27f, 0.14f, "later", 1);
    Picture after(screenshot());
    EXPECT_FALSE(rateCardShown()(after)) << "the card is gone after Later";
    // Another 5 seconds: asked again; the close control closes it without a choice.
    ASSERT_TRUE(rateCardShown()(Picture(screenshotUntil(rateCardShown(), 20s))));
    answer(0.935f, 0.905f, "closed", 2);

    // Share from the game-over screen: the picture of the screen as shown, the panel over it.
    click({w * 70 / 100, h * 83 / 100});
    std::vector<nlohmann::json> shares = waitEvents("share", 1);
    ASSERT_EQ(shares.size(), 1u);
    fs::path shared = shares[0].value("file", "");
    EXPECT_EQ(shared.parent_path(), dir_ / "Tavrik");
    Picture shot(shared);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), w);
    EXPECT_EQ(shot.height(), h);
    EXPECT_GT(shot.rowShare(h * 60 / 100, w * 3 / 10, w * 7 / 10, isPlayYellow), 0.3f)
        << "the game-over screen's play-again button, no card over it";
    std::ifstream png(shared, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), {});
    EXPECT_NE(bytes.find("iTXt"), std::string::npos);
    EXPECT_NE(bytes.find("Tavrik"), std::string::npos) << "the share text in the picture";

    auto panelShown = [g](const Picture& p) {
        // The plate between the picture's frame and the line that says where it went.
        int y = g.at(940, 800, 0.5f, 0.312f).second;
        return p.rowShare(y, g.at(940, 800, 0.08f, 0).first, g.at(940, 800, 0.92f, 0).first,
                          isCream) > 0.9f;
    };
    Picture panel(screenshotUntil(panelShown, 10s));
    ASSERT_TRUE(panelShown(panel)) << "the share panel";
    click(g.at(940, 800, 0.73f, 0.09f));  // open the folder
    std::this_thread::sleep_for(800ms);
    std::ifstream opened(dir_ / "opened");
    std::string line;
    std::getline(opened, line);
    EXPECT_EQ(line, (dir_ / "Tavrik").string());
    xdo("key --window " + wid_ + " Escape");
    EXPECT_FALSE(
        panelShown(Picture(screenshotUntil([&](const Picture& p) { return !panelShown(p); }, 10s))))
        << "Escape dismissed the panel";
    stop();

    // The next launch asks at once, on the menu, as the last question was left open: Escape
    // closes it without a choice again; then Rate, then (asked anew) Decline.
    launch(w, h, 5);
    ASSERT_TRUE(rateCardShown()(Picture(screenshotUntil(rateCardShown(), 30s))));
    xdo("key --window " + wid_ + " Escape");
    std::vector<nlohmann::json> got = waitEvents("dialog", 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value("answer", ""), "closed");
    stop();

    launch(w, h, 5);
    ASSERT_TRUE(rateCardShown()(Picture(screenshotUntil(rateCardShown(), 30s))));
    answer(0.5f, 0.38f, "rated", 1);
    std::vector<nlohmann::json> urls = waitEvents("url", 1);
    ASSERT_EQ(urls.size(), 1u);
    std::string store = urls[0].value("url", "");
    EXPECT_EQ(store.rfind("https://", 0), 0u) << store;
    std::this_thread::sleep_for(500ms);
    std::ifstream opened2(dir_ / "opened");
    std::vector<std::string> lines;
    for (std::string l; std::getline(opened2, l);)
        lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], store) << "the store page went to the desktop's opener";
    stop();

    {
        tvk::MemoryLog log;
        auto prefs = tvk::SqlitePrefsStore::open((dir_ / "prefs.sqlite").string(), log);
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(prefs->getString("RATEPOPUPPREF"), "RATED");
        prefs->setString("RATEPOPUPPREF", "REMIND");
        prefs->setInt("POPUPSECONDS", 5);
    }
    launch(w, h, 5);
    ASSERT_TRUE(rateCardShown()(Picture(screenshotUntil(rateCardShown(), 30s))));
    answer(0.73f, 0.14f, "declined", 1);
    stop();
    tvk::MemoryLog log;
    auto prefs = tvk::SqlitePrefsStore::open((dir_ / "prefs.sqlite").string(), log);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->getString("RATEPOPUPPREF"), "DECLINE");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ServicesWindowTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

}  // namespace
