// Watching a run again in the game's own engine: played by its recorded frames to the same
// result under the viewer, at 1x, 2x or 4x or skipped to its end, without counting anything
// in the player's saved data, and given back as it was on the way back.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/options.h"
#include "app/replay_watch.h"
#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"
#include "replay/replay_library.h"
#include "replay/replay_viewing.h"
#include "replay/run_recorder.h"
#include "replay/run_streams.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"
#include "ui/board_gui.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/in_game_gui.h"
#include "ui/main_menu_gui.h"
#include "ui/replay_viewer_gui.h"
#include "world/ghost_ball.h"

namespace tvk {
namespace {

// One run of the bot on seed 5, as the game records it.
Replay recordARun() {
    testing::Harness h(5);
    RunStreams runs(5, h.random());
    h.engine().services().provide<RunStreams>(&runs);
    RunRecorder recorder(h.engine(), runs);
    std::optional<Replay> recorded;
    recorder.onRun = [&](const Replay& r) { recorded = r; };
    h.engine().setFrameTap(&recorder);
    h.prefs().setInt("TUTORIALSHOWN", 1);
    h.load(kGameSceneName, [&](Engine& e) {
        runs.beginRun(0);
        buildGameScene(e);
    });
    h.step(5);
    AutoplayBot bot(h.engine(), h.pointer());
    for (int i = 0; i < 60 * 6 && !recorded; ++i) {
        bot.act();
        h.step();
    }
    h.pointer().release();
    h.stepUntil([&] { return recorded.has_value(); }, 60 * 60);
    h.engine().setFrameTap(nullptr);
    h.engine().shutdown();
    h.engine().services().provide<RunStreams>(nullptr);
    return recorded.value_or(Replay{});
}

class ReplayViewer : public ::testing::Test {
  protected:
    // Before any test's scene: the game's single live instances are the process's.
    static void SetUpTestSuite() { recorded = new Replay(recordARun()); }
    static void TearDownTestSuite() { delete recorded; }
    static Replay* recorded;

    void SetUp() override {
        h.prefs().setInt("NUMBEROFGAMES", 7);
        h.prefs().setInt("SPECIALPOINTS", 11);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
    }
    ReplayViewerGUI& viewer() { return *GUIManager::instance->replayViewerGUI; }

    testing::Harness h{9};
    ReplayWatch watch{
        h.rt, {&h.pointer(), &h.pressRouter(), nullptr, nullptr, buildGameScene}, SceneSettings{}};
};
Replay* ReplayViewer::recorded = nullptr;

TEST_F(ReplayViewer, PlaysTheRunToItsResultAtEachSpeedAndCountsNothing) {
    const Replay& run = *ReplayViewer::recorded;
    ASSERT_GT(run.result.distance, 0);
    for (int speed : {1, 2, 4}) {
        watch.start(run);
        watch.runFrame();
        ASSERT_TRUE(viewer().gameObject().activeInHierarchy());
        while (viewer().speed() != speed)
            viewer().OnSpeedButtonClick();
        uint64_t before = watch.player()->framesPlayed();
        watch.runFrame();
        EXPECT_EQ(watch.player()->framesPlayed() - before, uint64_t(speed));
        while (!watch.player()->finished())
            watch.runFrame();
        // Under the viewer, never the run's own display with its pause.
        EXPECT_FALSE(GUIManager::instance->inGameGUI->gameObject().activeSelf());
        EXPECT_FALSE(watch.player()->endedEarly()) << speed;
        EXPECT_EQ(watch.player()->result(), run.result) << speed;
    }
    // The run played again was counted in the scratch store only.
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 7);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), 11);
    EXPECT_EQ(h.prefs().getInt("HIGHSCORE"), 0);

    // Skipped: the end in one frame. Back: the menu of a fresh load, the engine as it was.
    watch.start(run);
    watch.runFrame();
    viewer().OnSkipButtonClick();
    watch.runFrame();
    EXPECT_TRUE(watch.player()->finished());
    EXPECT_EQ(watch.player()->result(), run.result);
    viewer().OnBackButtonClick();
    watch.runFrame();
    EXPECT_FALSE(watch.active());
    h.step(2);
    EXPECT_TRUE(GUIManager::instance->mainMenuGUI->gameObject().activeInHierarchy());
    EXPECT_EQ(&h.engine().prefs(), &h.prefs());
    GUIManager::instance->mainMenuGUI->OnPlayButtonClick();
    h.step(2);
    EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 8);  // the player's own run counts again
}

// Watched from the day's corridor, a run is no attempt at it: the load it plays in records
// no ghost and flies none, and its corridor is the replay's own.
TEST(ReplayWatchedAfterADailyRun, IsNoAttemptAtTheDay) {
    Replay run = recordARun();
    run.mode = RunMode::daily;  // an attempt at the day's corridor, kept
    run.date = "2031-03-04";
    testing::Harness h(9);
    RunStreams runs(2, h.random());
    h.engine().services().provide<RunStreams>(&runs);
    runs.playDaily("2031-03-04");
    h.load(kGameSceneName, [&](Engine& e) {
        runs.beginRun(0);
        buildGameScene(e);
    });
    h.step(2);
    ASSERT_EQ(GhostBall::instance->day, "2031-03-04");
    ReplayWatch watch{
        h.rt, {&h.pointer(), &h.pressRouter(), nullptr, nullptr, buildGameScene}, SceneSettings{}};
    watch.start(run);
    watch.runFrame();
    EXPECT_EQ(runs.runMode(), RunMode::daily);
    EXPECT_EQ(runs.runSeed(), run.seed);
    GhostBall* ghost = h.find("Ghost")->getComponent<GhostBall>();
    EXPECT_TRUE(ghost->day.empty());
    EXPECT_FALSE(ghost->recordTrack);
    while (!watch.player()->finished())
        watch.runFrame();
    EXPECT_EQ(watch.player()->result(), run.result);
    EXPECT_FALSE(GhostBall::bestOfDay("2031-03-04", h.prefs()));
    h.engine().shutdown();
    h.engine().services().provide<RunStreams>(nullptr);
}

// The viewer's buttons take the player's presses, which never reach the replayed game.
TEST_F(ReplayViewer, ThePlayersPressesGoToTheViewerOnly) {
    const Replay& run = *ReplayViewer::recorded;
    watch.start(run);
    watch.runFrame();
    watch.runFrame();
    // The back button of a 720 x 1280 screen, at the bottom right.
    h.pointer().press(0.8f * 720, (1 - 0.08f) * 1280);
    watch.runFrame();
    h.pointer().release();
    EXPECT_FALSE(viewer().gameObject().activeSelf());
    watch.runFrame();
    EXPECT_FALSE(watch.active());
}

TEST_F(ReplayViewer, AReplayOfAnotherVersionSaysSoAndIsNotPlayed) {
    Replay run = *ReplayViewer::recorded;
    run.gameVersion = "0.1-old\x1b[2J";
    watch.start(run);
    watch.runFrame();
    EXPECT_EQ(watch.player(), nullptr);
    EXPECT_TRUE(viewer().messageText->gameObject().activeSelf());
    EXPECT_EQ(viewer().messageText->text,
              "Recorded by another version of the game (0.1-old2J): it cannot be played here.");
    EXPECT_FALSE(viewer().speedButton->gameObject().activeSelf());
    EXPECT_FALSE(viewer().skipButton->gameObject().activeSelf());
    EXPECT_TRUE(viewer().backButton->gameObject().activeSelf());
}

// Where there is a viewer, WATCH on the game-over screen plays this run, on the board the
// row's run, and BEST RUN the best kept; where there is none, none of them shows.
TEST(WatchButtons, PlayTheirKeptRunsInTheViewer) {
    struct Viewer final : ReplayViewing {
        std::vector<int> watched;  // the distances of the replays watched
        void watch(const Replay& replay) override { watched.push_back(replay.result.distance); }
    } viewer;
    testing::Harness h;
    for (int distance : {30, 50, 20}) {
        Replay r;
        r.result.distance = r.result.score = distance;
        ReplayLibrary(h.prefs()).keep(r);
    }
    for (bool withViewer : {false, true}) {
        h.engine().services().provide<ReplayViewing>(withViewer ? &viewer : nullptr);
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        GUIManager& gui = *GUIManager::instance;
        EXPECT_EQ(gui.mainMenuGUI->bestRunButton->gameObject().activeSelf(), withViewer);
        gui.ShowGameOverGUI();
        h.step();
        EXPECT_EQ(gui.gameOverGUI->watchButton->gameObject().activeSelf(), withViewer);
        gui.ShowBoardGUI();
        gui.boardGUI->OnAllTimeClick();
        h.step();
        EXPECT_EQ(gui.boardGUI->rows[0].watchButton->gameObject().activeSelf(), withViewer);
        if (!withViewer) continue;
        gui.boardGUI->rows[2].watchButton->click();
        gui.gameOverGUI->watchButton->click();
        gui.mainMenuGUI->bestRunButton->click();
    }
    EXPECT_EQ(viewer.watched, (std::vector<int>{20, 20, 50}));
    h.engine().shutdown();
    h.engine().services().provide<ReplayViewing>(nullptr);
}

TEST(WatchOption, OpensTheWindowOnAFileAndNeedsAWindow) {
    ParseResult ok = parseOptions({"--watch", "run.tavrik-replay"});
    EXPECT_TRUE(ok.error.empty());
    EXPECT_EQ(ok.options.watchPath, "run.tavrik-replay");
    EXPECT_NE(parseOptions({"--headless", "--watch", "run.tavrik-replay"}).error, "");
    EXPECT_NE(parseOptions({"--watch="}).error, "");
}

}  // namespace
}  // namespace tvk
