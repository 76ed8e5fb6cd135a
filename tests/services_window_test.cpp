// The rate prompt and the share panel in a real window on a private X server: a person's
// clicks through xdotool, screenshots with F12, and the trace of what the game did.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/memory_log.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "support/game_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tvk::testing::isCream;
using tvk::testing::isPlayYellow;
using tvk::testing::Picture;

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
    std::pair<int, int> rate(float ax, float ay) const { return at(900, 760, ax, ay); }
    // A point of the game's screens, centre-relative (y up) in reference pixels of the
    // window's shape, in window pixels.
    std::pair<int, int> screen(float rx, float ry) const {
        float k = w > h ? std::min(float(w) / 1920.f, float(h) / 1080.f)
                        : std::min(float(w) / 1080.f, float(h) / 1920.f);
        return {int(float(w) / 2 + rx * k), int(float(h) / 2 - ry * k)};
    }
};

class ServicesWindowTest : public tvk::testing::WindowedGame {
  protected:
    // No ads: the cards are what this test looks at.
    void launch(int w, int h, int rateEvery) {
        WindowedGame::launch(w, h,
                             {"--rate-every", std::to_string(rateEvery),
                              "--banner-id=", "--interstitial-id=", "--quit-after", "90"});
    }
    void click(std::pair<int, int> at) { WindowedGame::click(at.first, at.second); }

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
        std::vector<nlohmann::json> got = awaitTraced("dialog", nth);
        ASSERT_EQ(got.size(), nth) << "no answer for " << expected;
        EXPECT_EQ(got.back().value("kind", ""), "rate");
        EXPECT_EQ(got.back().value("answer", ""), expected);
    }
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
    Picture over(screenshotOnce(rateCardShown(), 30s));
    ASSERT_TRUE(rateCardShown()(over)) << "the rate card over the game-over screen";
    EXPECT_TRUE(traced("dialog").empty());

    answer(0.27f, 0.15f, "later", 1);
    Picture after(screenshot());
    EXPECT_FALSE(rateCardShown()(after)) << "the card is gone after Later";
    // Another 5 seconds: asked again; the close control closes it without a choice.
    ASSERT_TRUE(rateCardShown()(Picture(screenshotOnce(rateCardShown(), 20s))));
    answer(0.906f, 0.888f, "closed", 2);

    // Share from the game-over screen: the picture of the world at the moment of death, the
    // panel over the screen.
    // The share button: under the results in portrait, in the right column in landscape.
    click(w > h ? g.screen(685, -270) : std::pair{w * 70 / 100, h * 81 / 100});
    std::vector<nlohmann::json> shares = awaitTraced("share", 1);
    ASSERT_EQ(shares.size(), 1u);
    fs::path shared = shares[0].value("file", "");
    EXPECT_EQ(shared.parent_path(), dir_ / "Tavrik");
    Picture shot(shared);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.width(), w);
    EXPECT_EQ(shot.height(), h);
    auto [playLeft, playRow] = w > h ? g.screen(200, 60) : std::pair{w * 3 / 10, h * 60 / 100};
    int playRight = w > h ? g.screen(760, 60).first : w * 7 / 10;
    EXPECT_LT(shot.rowShare(playRow, playLeft, playRight, isPlayYellow), 0.05f)
        << "none of the game-over screen's buttons";
    // The distance's plate of the in-game display, at the top in the middle, beside its text.
    const float k = w > h ? std::min(float(w) / 1920.f, float(h) / 1080.f)
                          : std::min(float(w) / 1080.f, float(h) / 1920.f);
    tvk::testing::Rgb plate = shot.at(0.5f - 200 * k / float(w), 140 * k / float(h));
    EXPECT_NEAR(plate.r, 43, 16) << "the distance drawn on the world";
    EXPECT_NEAR(plate.g, 38, 16);
    EXPECT_NEAR(plate.b, 66, 16);
    std::ifstream png(shared, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), {});
    EXPECT_NE(bytes.find("iTXt"), std::string::npos);
    EXPECT_NE(bytes.find("Tavrik"), std::string::npos) << "the share text in the picture";

    auto panelShown = [g](const Picture& p) {
        // The plate between the picture's frame and the line that says where it went.
        int y = g.at(940, 840, 0.5f, 0.307f).second;
        return p.rowShare(y, g.at(940, 840, 0.08f, 0).first, g.at(940, 840, 0.92f, 0).first,
                          isCream) > 0.9f;
    };
    Picture panel(screenshotOnce(panelShown, 10s));
    ASSERT_TRUE(panelShown(panel)) << "the share panel";
    click(g.at(940, 840, 0.73f, 0.107f));  // open the folder
    std::this_thread::sleep_for(800ms);
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0], (dir_ / "Tavrik").string());
    xdo("key --window " + wid_ + " Escape");
    EXPECT_FALSE(
        panelShown(Picture(screenshotOnce([&](const Picture& p) { return !panelShown(p); }, 10s))))
        << "Escape dismissed the panel";
    quit();

    // The next launch asks at once, on the menu, as the last question was left open: Escape
    // closes it without a choice again; then Rate, then (asked anew) Decline.
    launch(w, h, 5);
    ASSERT_TRUE(rateCardShown()(Picture(screenshotOnce(rateCardShown(), 30s))));
    xdo("key --window " + wid_ + " Escape");
    std::vector<nlohmann::json> got = awaitTraced("dialog", 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value("answer", ""), "closed");
    quit();

    launch(w, h, 5);
    ASSERT_TRUE(rateCardShown()(Picture(screenshotOnce(rateCardShown(), 30s))));
    answer(0.5f, 0.42f, "rated", 1);
    std::vector<nlohmann::json> urls = awaitTraced("url", 1);
    ASSERT_EQ(urls.size(), 1u);
    std::string store = urls[0].value("url", "");
    EXPECT_EQ(store.rfind("https://", 0), 0u) << store;
    std::this_thread::sleep_for(500ms);
    std::vector<std::string> lines = opened();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], store) << "the store page went to the desktop's opener";
    quit();

    {
        tvk::MemoryLog log;
        auto prefs = tvk::SqlitePrefsStore::open((dir_ / "prefs.sqlite").string(), log);
        ASSERT_NE(prefs, nullptr);
        EXPECT_EQ(prefs->getString("RATEPOPUPPREF"), "RATED");
        prefs->setString("RATEPOPUPPREF", "REMIND");
        prefs->setInt("POPUPSECONDS", 5);
    }
    launch(w, h, 5);
    ASSERT_TRUE(rateCardShown()(Picture(screenshotOnce(rateCardShown(), 30s))));
    answer(0.73f, 0.15f, "declined", 1);
    quit();
    tvk::MemoryLog log;
    auto prefs = tvk::SqlitePrefsStore::open((dir_ / "prefs.sqlite").string(), log);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->getString("RATEPOPUPPREF"), "DECLINE");
}

INSTANTIATE_TEST_SUITE_P(Shapes, ServicesWindowTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{720, 1280}),
                         [](const auto& shape) {
                             return std::to_string(shape.param.first) + "x" +
                                    std::to_string(shape.param.second);
                         });

}  // namespace
