// The house ads in a real window on a private X server: the banner during a run, the
// interstitial at game over with its late close button, and the rewarded video watched to
// the end and closed early, through a person's clicks with xdotool.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/game_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using tvk::testing::isPlayYellow;
using tvk::testing::Picture;
using tvk::testing::Rgb;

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

class AdsWindowTest : public tvk::testing::WindowedGame {
  protected:
    // Every load brings an ad and every showing starts, so each step is certain.
    void launch(int w, int h) {
        WindowedGame::launch(w, h,
                             {"--ad-fill", "1", "--video-fill", "1", "--video-outcome", "finished",
                              "--quit-after", "120"});
    }

    // A point of the reference layout of the window's shape (1080 x 1920 in portrait,
    // 1920 x 1080 in landscape), centre-relative (y up), in window pixels.
    std::pair<int, int> at(float rx, float ry, float ax = 0.5f, float ay = 0.5f) {
        auto [w, h] = GetParam();
        float s = w > h ? std::min(float(w) / 1920.f, float(h) / 1080.f)
                        : std::min(float(w) / 1080.f, float(h) / 1920.f);
        return {int(ax * float(w) + rx * s), int((1 - ay) * float(h) - ry * s)};
    }
    bool landscape() {
        auto [w, h] = GetParam();
        return w > h;
    }
    // The interstitial's close button: over the card's top right corner.
    std::pair<int, int> closeAt(float dx = 0, float dy = 0) {
        return landscape() ? at(600 + dx, 385 + dy) : at(290 + dx, 675 + dy);
    }
    // The game-over screen's buttons: in the middle column in portrait, the right one in
    // landscape.
    std::pair<int, int> playAgainAt() {
        auto [w, h] = GetParam();
        return landscape() ? at(480, 60) : std::pair{w / 2, int(0.6f * float(h))};
    }
    std::pair<int, int> coinsAt() {
        auto [w, h] = GetParam();
        return landscape() ? at(480, -115) : std::pair{w / 2, int(0.72f * float(h))};
    }
    // The game-over screen is up: its play-again button's row is yellow.
    std::function<bool(const Picture&)> gameOverShown() {
        auto [w, h] = GetParam();
        float row = float(playAgainAt().second) / float(h);
        return [row](const Picture& p) { return p.rowHas(row, isPlayYellow); };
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
        die();
    }
    // In a run: one short swing, then the fall.
    void die() {
        xdo("mousedown --window " + wid_ + " 1");
        std::this_thread::sleep_for(300ms);
        xdo("mouseup --window " + wid_ + " 1");
    }
    bool closeButtonUp(const Picture& p) {
        auto [w, h] = GetParam();
        auto [x, y] = closeAt(-165, -42);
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
    EXPECT_FALSE(gameOverShown()(card)) << "the results are under the card";
    EXPECT_FALSE(card.rowHas(0.995f, isBannerBlue)) << "the banner went at game over";
    EXPECT_FALSE(closeButtonUp(card)) << "no close button at first";
    Picture closable(waitFor([&](const Picture& p) { return closeButtonUp(p); }, 10s));
    EXPECT_TRUE(closeButtonUp(closable));
    auto [cx, cy] = closeAt();
    click(cx, cy);
    Picture over(waitFor(gameOverShown(), 10s));
    EXPECT_TRUE(gameOverShown()(over)) << "the game-over screen is back";

    // Get coins: the video plays for 6 s and closes itself; the coins are paid.
    int before = storedPoints();
    click(coinsAt().first, coinsAt().second);
    Picture video(waitFor([](const Picture& p) { return p.rowHas(0.35f, isSky); }, 10s));
    EXPECT_TRUE(video.rowHas(0.35f, isSky)) << "the video's sky";
    std::this_thread::sleep_for(7s);
    Picture paid(waitFor(gameOverShown(), 10s));
    EXPECT_TRUE(gameOverShown()(paid));
    std::vector<nlohmann::json> outcomes = traced("video");
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back().value("outcome", ""), "finished");
    int coins = outcomes.back().value("coins", 0);
    EXPECT_GE(coins, 75);
    EXPECT_LT(coins, 100);
    EXPECT_EQ(storedPoints(), before + coins);

    // Again, straight into the next run, and this time the player closes the video early:
    // skipped, nothing paid.
    click(playAgainAt().first, playAgainAt().second);
    ASSERT_TRUE(cameTo([](const Picture& p) { return p.rowHas(0.995f, isBannerBlue); }, 10s))
        << "play again starts the run, with its banner";
    die();
    ASSERT_TRUE(cameTo([&](const Picture& p) { return closeButtonUp(p); }, 25s));
    click(cx, cy);
    ASSERT_TRUE(cameTo(gameOverShown(), 10s));
    before = storedPoints();
    click(coinsAt().first, coinsAt().second);
    ASSERT_TRUE(cameTo([](const Picture& p) { return p.rowHas(0.35f, isSky); }, 10s));
    auto [vx, vy] = at(-210, -85, 1, 1);
    click(vx, vy);
    EXPECT_TRUE(cameTo(gameOverShown(), 10s));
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
