// The ghost flies a run of before exactly where that run's ball was drawn, frame by frame,
// and leaves where that run ended.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "replay/run_streams.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/main_menu_gui.h"
#include "world/ghost_ball.h"

namespace tvk {
namespace {

struct Drawn {
    Vec3 ball;
    bool ghostShown;
    Vec3 ghost;
    bool ropeShown;
    std::array<Vec3, 2> rope;
};

// Plays `frames` frames of the bot's run on seed 3; the ghost flies `track` if given, else it
// records the run.
std::vector<Drawn> play(int frames, std::shared_ptr<const GhostTrack> track,
                        GhostTrack* recorded = nullptr) {
    testing::Harness h(3);
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    GhostBall& ghost = *GhostBall::instance;
    ghost.track = track;
    ghost.recordTrack = !track;
    GUIManager::instance->mainMenuGUI->OnPlayButtonClick();
    AutoplayBot bot(h.engine(), h.pointer());
    std::vector<Drawn> out;
    for (int i = 0; i < frames; ++i) {
        bot.act();
        h.step();
        LineRenderer& rope = *ghost.rope;
        out.push_back({PlayerController::instance->gameObject().drawnPosition(),
                       ghost.look->activeInHierarchy(), ghost.gameObject().position(),
                       rope.enabled(), rope.positions});
    }
    if (recorded) *recorded = ghost.recorded;
    h.engine().shutdown();
    return out;
}

TEST(Ghost, FliesWhereTheRecordedBallWasDrawnAndGoesWhereItsRunEnded) {
    auto track = std::make_shared<GhostTrack>();
    std::vector<Drawn> first = play(600, nullptr, track.get());
    ASSERT_GT(track->poses.size(), 100u);
    for (const Drawn& d : first)
        EXPECT_FALSE(d.ghostShown);  // no track, no ghost

    std::vector<Drawn> second = play(600, track);
    int roped = 0;
    // The last frame lies past the recorded steps: its end pose was never written.
    for (size_t i = 0; i + 1 < second.size(); ++i) {
        EXPECT_EQ(second[i].ball.x, first[i].ball.x) << i;  // the same run, played again
        ASSERT_TRUE(second[i].ghostShown) << i;
        EXPECT_NEAR(second[i].ghost.x, first[i].ball.x, 1e-4f) << i;
        EXPECT_NEAR(second[i].ghost.y, first[i].ball.y, 1e-4f) << i;
        if (second[i].ropeShown) {
            ++roped;
            EXPECT_NEAR(second[i].rope[0].x, second[i].ghost.x, 1e-4f) << i;
            EXPECT_GT(second[i].rope[1].y, second[i].rope[0].y) << i;  // up to the ceiling
        }
    }
    EXPECT_GT(roped, 60);

    // A run that ended sooner: the ghost goes once its last step is flown.
    auto shorter = std::make_shared<GhostTrack>(*track);
    shorter->poses.resize(120);
    std::vector<Drawn> third = play(400, shorter);
    EXPECT_TRUE(third[60].ghostShown);
    EXPECT_FALSE(third.back().ghostShown);
}

// In the day's corridor every attempt is recorded; the next attempt of the launch flies the
// best so far, and one of another day flies nothing.
TEST(Ghost, TheDaysNextAttemptFliesItsBestSoFar) {
    testing::Harness h(3);
    h.clock().setUtcSeconds(1930392000);  // 2031-03-04, noon
    RunStreams runs(1, h.random());
    h.engine().services().provide<RunStreams>(&runs);
    h.load(kGameSceneName, [&](Engine& e) {
        runs.beginRun(h.clock().utcSeconds());
        buildGameScene(e);
    });
    h.step(2);
    EXPECT_FALSE(GhostBall::instance->track);  // no day's corridor
    GUIManager::instance->mainMenuGUI->OnDailyButtonClick();
    h.step(3);
    ASSERT_EQ(runs.runMode(), RunMode::daily);
    EXPECT_FALSE(GhostBall::instance->track);  // the day's first attempt
    AutoplayBot bot(h.engine(), h.pointer());
    for (int i = 0; i < 240; ++i) {
        bot.act();
        h.step();
    }
    h.pointer().release();
    // Kept as the run ends, in the frame its end is seen.
    ASSERT_TRUE(h.stepUntil([] { return TavrikGameManager::instance->runEnded; }));
    GhostTrack first = GhostBall::instance->recorded;
    ASSERT_GT(first.poses.size(), 100u);

    GUIManager::instance->gameOverGUI->OnPlayButtonClick();  // the day's corridor again
    h.step(2);
    const GhostTrack* flown = GhostBall::instance->track.get();
    ASSERT_TRUE(flown);
    EXPECT_EQ(flown->poses.size(), first.poses.size());
    EXPECT_EQ(flown->poses.back().ball.x, first.poses.back().ball.x);
    EXPECT_FALSE(GhostBall::bestOfDay("2031-03-05"));
    h.engine().shutdown();
    h.engine().services().provide<RunStreams>(nullptr);
}

}  // namespace
}  // namespace tvk
