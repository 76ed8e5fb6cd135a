// A run played by a person in the real window, with real timing: presses of random lengths,
// a pause, the tutorial and a loss of the focus in the middle. Its replay proves valid to the
// score it ended with.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "replay/replay_file.h"
#include "support/game_window.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ReplayWindowTest : public tvk::testing::WindowedGame {
  protected:
    void hold(std::chrono::milliseconds length) {
        xdo("mousemove --window " + wid_ + " 900 320 mousedown 1");
        std::this_thread::sleep_for(length);
        xdo("mouseup --window " + wid_ + " 1");
    }
    void key(const char* name) { xdo("key --window " + wid_ + " " + name); }
};

TEST_P(ReplayWindowTest, ARunPlayedWithRealTimingProvesToItsScore) {
    fs::path replays = dir_ / "replays";
    launch(1280, 720,
           {"--interstitial-id=", "--quit-after", "90", "--replay-dir", replays.string()});
    std::this_thread::sleep_for(2s);
    std::mt19937 random(24);
    // Long holds keep the ball on its rope; short lets-go keep it off the ground.
    std::uniform_int_distribution<int> length(500, 1300), gap(40, 120);
    auto swings = [&](int n) {
        for (int i = 0; i < n; ++i) {
            hold(std::chrono::milliseconds(length(random)));
            std::this_thread::sleep_for(std::chrono::milliseconds(gap(random)));
        }
    };
    click(640, 360);  // Play
    std::this_thread::sleep_for(400ms);
    // The first swing, held through a pause: the clock stops before the ball can fall.
    xdo("mousemove --window " + wid_ + " 900 320 mousedown 1");
    std::this_thread::sleep_for(300ms);
    key("Escape");  // pause
    std::this_thread::sleep_for(900ms);
    key("Escape");  // resume, after a count
    std::this_thread::sleep_for(3500ms);
    xdo("mouseup --window " + wid_ + " 1");
    click(276, 63);  // HELP: the tutorial, over the run
    std::this_thread::sleep_for(700ms);
    click(640, 548);  // GOT IT, then the count back into the run
    std::this_thread::sleep_for(3200ms);
    // Another swing, held while the window loses the focus (which pauses the run) and gets
    // it back; Escape resumes.
    xdo("mousemove --window " + wid_ + " 900 320 mousedown 1");
    std::this_thread::sleep_for(200ms);
    xdo("windowfocus $(xdotool search --maxdepth 0 --name '' | head -1)");
    std::this_thread::sleep_for(800ms);
    xdo("windowfocus " + wid_);
    key("Escape");
    std::this_thread::sleep_for(3500ms);
    xdo("mouseup --window " + wid_ + " 1");
    swings(4);

    // Without another touch the ball falls; its run's replay is written once it has ended.
    fs::path file = replays / "run-0001.tavrik-replay";
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(fs::exists(file)) << "no replay of the run";
    // The score the run ended with, as the game kept it: a fresh profile's first lifetime
    // score (a click meant for the run may have started another on the game-over screen).
    int score = -1;
    for (int i = 0; i < 50 && score < 0; ++i) {
        for (const nlohmann::json& e : traced("prefs")) {
            if (e.value("key", "") == "LIFETIMESCORE") {
                score = e.value("value", -1);
                break;
            }
        }
        if (score < 0) std::this_thread::sleep_for(100ms);
    }
    quit();
    ASSERT_GE(score, 0) << "no score was kept";

    std::string cmd = std::string("'") + TAVRIK_BINARY + "' --verify '" + file.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    auto proof = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(proof.is_object()) << out;
    EXPECT_EQ(proof["valid"], true) << out;
    EXPECT_EQ(proof["score"], score) << out;

    // The pause, the tutorial and the loss of the focus stopped the clock inside the run:
    // frames of no game time after the first press, more than a second of them.
    tvk::Replay replay;
    ASSERT_EQ(tvk::openReplayFile(file.string(), replay), "");
    uint64_t stopped = 0;
    bool pressed = false;
    for (const tvk::ReplaySpan& span : replay.spans) {
        pressed = pressed || span.pressed;
        if (pressed && span.gameDelta == 0) stopped += span.frames;
    }
    EXPECT_GT(stopped, 90u);
}

INSTANTIATE_TEST_SUITE_P(Landscape, ReplayWindowTest, ::testing::Values(std::make_pair(1280, 720)));

}  // namespace
