// The real game in a real window on a private X server: a person's clicks through xdotool,
// screenshots with F12, and a look at what each one shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/core/memory_log.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "support/game_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using tvk::testing::isPlayYellow;
using tvk::testing::Picture;
using tvk::testing::Rgb;

// The keyboard's and gamepads' focus ring: a brighter, greener yellow than the buttons'.
bool isFocusRing(Rgb c) {
    return c.r > 240 && c.g > 226 && c.b > 60 && c.b < 130;
}

class GameWindowTest : public tvk::testing::WindowedGame {
  protected:
    // No interstitial covers the results here; the ads have a test of their own.
    void launch(int w, int h) {
        WindowedGame::launch(w, h, {"--interstitial-id=", "--quit-after", "60"});
    }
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
    // The play-again button: under the results in portrait, 60 reference pixels above the
    // middle in the right column in landscape.
    float againRow =
        w > h ? 0.5f - 60 * std::min(float(w) / 1920.f, float(h) / 1080.f) / float(h) : 0.6f;
    Picture over(screenshotOnce(
        [againRow](const Picture& p) { return p.rowHas(againRow, isPlayYellow); }, 20s));
    ASSERT_TRUE(over.ok());
    EXPECT_TRUE(over.rowHas(againRow, isPlayYellow)) << "the play-again button";
    Rgb dim = over.at(0.04f, 0.5f);
    EXPECT_LT(dim.r + dim.g + dim.b, 3 * 120) << "the dimmed backdrop of the results";
    // The run just ended can be watched, in the launch's first scene too: WATCH's plate in
    // the top right corner (its left part, clear of the caption).
    float scale = w > h ? float(h) / 1080.f : float(w) / 1080.f;
    int watchX = w > h ? int(float(w) - 240 * scale) : int(0.85f * float(w) - 90 * scale);
    int watchY = w > h ? int(100 * scale) : int(0.07f * float(h));
    Picture watch(
        screenshotOnce([=](const Picture& p) { return isCream(p.px(watchX, watchY)); }, 10s));
    ASSERT_TRUE(watch.ok());
    EXPECT_TRUE(isCream(watch.px(watchX, watchY))) << "WATCH on the first game over";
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

    quit();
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
    EXPECT_FALSE(menu.anyPixel(isFocusRing)) << "no focus before a key is used";

    // Down from Play reaches the row of small buttons; left of the middle one is the shop.
    key("Down");
    Picture focused(screenshot());
    EXPECT_TRUE(focused.anyPixel(isFocusRing)) << "the focus shows once a key is used";
    key("Left");
    key("Return");
    std::this_thread::sleep_for(700ms);
    Picture shop(screenshot());
    EXPECT_FALSE(menuShown(shop)) << "the shop covers the menu";
    key("Right");
    key("Escape");
    Picture back(screenshotOnce(menuShown, 10s));
    EXPECT_TRUE(menuShown(back)) << "Escape leaves the shop for the menu";

    // Down then up brings the focus to Play from wherever it was left (the settings stand
    // above Play); Enter presses it; Space swings.
    key("Down");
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
    EXPECT_TRUE(paused.anyPixel(isFocusRing)) << "the focus on the pause screen";
    key("Escape");
    std::this_thread::sleep_for(300ms);
    Picture resumed(screenshot());
    Rgb clear = resumed.at(0.04f, 0.5f);
    EXPECT_GT(clear.r + clear.g + clear.b, dim.r + dim.g + dim.b + 60) << "Escape resumed";

    float againRow =
        w > h ? 0.5f - 60 * std::min(float(w) / 1920.f, float(h) / 1080.f) / float(h) : 0.6f;
    auto overShown = [againRow](const Picture& p) { return p.rowHas(againRow, isPlayYellow); };
    Picture over(screenshotOnce(overShown, 25s));
    ASSERT_TRUE(overShown(over)) << "the ball fell and the game-over screen came";
    // Its buttons pop in one after another; the keys go to a screen that has finished
    // arriving, as a player's would (a loaded machine draws the first frames slowly).
    std::this_thread::sleep_for(800ms);
    key("Up");
    key("Return");
    // The next run starts as soon as the loaded machine draws it.
    auto overGone = [&overShown](const Picture& p) { return !overShown(p); };
    Picture again(screenshotOnce(overGone, 10s));
    EXPECT_FALSE(overShown(again)) << "Enter on the game-over screen starts the next run";
}

// The settings card from the keyboard: up from Play to the settings, the name typed over
// the drawn one (Space types a space there), Escape back to the menu; all of it kept.
TEST_P(GameWindowTest, TheSettingsCardTakesTheKeyboardAndTypedText) {
    auto [w, h] = GetParam();
    launch(w, h);
    auto key = [&](const char* k) {
        xdo(std::string("key --window ") + wid_ + " " + k);
        std::this_thread::sleep_for(250ms);
    };
    auto menuShown = [](const Picture& p) { return p.rowHas(0.5f, isPlayYellow); };
    ASSERT_TRUE(menuShown(Picture(screenshotOnce(menuShown, 20s))));
    key("Down");
    key("Up");
    key("Return");
    std::this_thread::sleep_for(500ms);
    xdo("key --window " + wid_ + " --repeat 16 --delay 30 BackSpace");
    xdo("type --window " + wid_ + " --delay 60 'Ann Lee'");
    std::this_thread::sleep_for(300ms);
    key("Escape");
    Picture back(screenshotOnce(menuShown, 10s));
    EXPECT_TRUE(menuShown(back)) << "Escape closes the card over the menu";

    quit();
    tvk::MemoryLog log;
    auto prefs = tvk::SqlitePrefsStore::open((dir_ / "prefs.sqlite").string(), log);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->getString("settings.playerName"), "Ann Lee");
}

INSTANTIATE_TEST_SUITE_P(Shapes, GameWindowTest,
                         ::testing::Values(std::make_pair(1280, 720), std::make_pair(720, 1280)));

}  // namespace
