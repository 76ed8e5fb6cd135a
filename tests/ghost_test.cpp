// The ghost flies a run of before exactly where that run's ball was drawn, frame by frame,
// and leaves where that run ended.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/tavrik_game_manager.h"
#include "platform/engine/game_object.h"
#include "platform/render/renderers.h"
#include "player/player_controller.h"
#include "replay/replay_library.h"
#include "replay/run_streams.h"
#include "scene/game_scene.h"
#include "support/harness.h"
#include "tools/autoplay_bot.h"
#include "ui/game_over_gui.h"
#include "ui/gui_manager.h"
#include "ui/main_menu_gui.h"
#include "world/ghost_ball.h"
#include "world/ghost_track_store.h"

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

// A launch on the game scene at noon of 2031-03-04, with the runs' streams that choose the
// day's corridor; `saved` is the saved data it starts with.
struct DayLaunch {
    explicit DayLaunch(const std::string& saved = {}) : h(3), runs(1, h.random()) {
        GhostBall::forgetLaunch();
        if (!saved.empty()) h.prefs().setString(kGhostDayKey, saved);
        h.clock().setUtcSeconds(1930392000);
        h.engine().services().provide<RunStreams>(&runs);
        h.load(kGameSceneName, [this](Engine& e) {
            runs.beginRun(h.clock().utcSeconds());
            buildGameScene(e);
        });
        h.step(2);
    }
    ~DayLaunch() {
        h.engine().shutdown();
        h.engine().services().provide<RunStreams>(nullptr);
        GhostBall::forgetLaunch();
    }
    void daily() {
        GUIManager::instance->mainMenuGUI->OnDailyButtonClick();
        h.step(3);
    }
    // The bot plays `frames` frames, then lets go until the run has ended.
    void playAttempt(int frames) {
        AutoplayBot bot(h.engine(), h.pointer());
        for (int i = 0; i < frames; ++i) {
            bot.act();
            h.step();
        }
        h.pointer().release();
        ASSERT_TRUE(h.stepUntil([] { return TavrikGameManager::instance->runEnded; }));
    }
    testing::Harness h;
    RunStreams runs;
};

// In the day's corridor every attempt is recorded; the next attempt of the launch flies the
// best so far, and one of another day flies nothing.
TEST(Ghost, TheDaysNextAttemptFliesItsBestSoFar) {
    DayLaunch launch;
    testing::Harness& h = launch.h;
    RunStreams& runs = launch.runs;
    EXPECT_FALSE(GhostBall::instance->track);      // no day's corridor
    EXPECT_FALSE(h.prefs().hasKey(kGhostDayKey));  // the normal corridor keeps no ghost
    launch.daily();
    ASSERT_EQ(runs.runMode(), RunMode::daily);
    EXPECT_FALSE(GhostBall::instance->track);  // the day's first attempt
    // Kept as the run ends, in the frame its end is seen.
    launch.playAttempt(240);
    GhostTrack first = GhostBall::instance->recorded;
    ASSERT_GT(first.poses.size(), 100u);

    GUIManager::instance->gameOverGUI->OnPlayButtonClick();  // the day's corridor again
    h.step(2);
    const GhostTrack* flown = GhostBall::instance->track.get();
    ASSERT_TRUE(flown);
    EXPECT_EQ(flown->poses.size(), first.poses.size());
    EXPECT_EQ(flown->poses.back().ball.x, first.poses.back().ball.x);
    EXPECT_FALSE(GhostBall::bestOfDay("2031-03-05", h.prefs()));
    std::string saved = h.prefs().getString(kGhostDayKey);
    ASSERT_EQ(saved.substr(0, 11), "2031-03-04 ");

    // A new launch on the same saved data flies it in the day's corridor from the first
    // attempt, and a poorer attempt leaves it as it is.
    {
        DayLaunch next(saved);
        EXPECT_FALSE(GhostBall::instance->track);
        next.daily();
        const GhostTrack* kept = GhostBall::instance->track.get();
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->poses.size(), first.poses.size());
        for (size_t i = 0; i < first.poses.size(); ++i) {
            ASSERT_NEAR(kept->poses[i].ball.x, first.poses[i].ball.x, 0.03f) << i;
            ASSERT_NEAR(kept->poses[i].ball.y, first.poses[i].ball.y, 0.03f) << i;
        }
        next.playAttempt(240);
        EXPECT_EQ(next.h.prefs().getString(kGhostDayKey), saved);
    }
}

// The ghost of a kept track flies within a small distance of where the recorded ball was
// drawn, its rope out where the ball's was.
TEST(Ghost, AKeptTrackFliesCloseToTheRecordedBall) {
    auto track = std::make_shared<GhostTrack>();
    std::vector<Drawn> first = play(600, nullptr, track.get());
    auto kept = std::make_shared<GhostTrack>();
    std::string bytes = encodeGhostTrack(*track);
    ASSERT_TRUE(decodeGhostTrack(bytes, *kept));
    ASSERT_EQ(kept->poses.size(), track->poses.size());
    // Far fewer poses than steps.
    EXPECT_LT(bytes.size() * 2, track->poses.size() * 5) << track->poses.size();
    std::vector<Drawn> flown = play(600, track);
    std::vector<Drawn> second = play(600, kept);
    float worst = 0;
    for (size_t i = 0; i + 1 < second.size(); ++i) {
        ASSERT_TRUE(second[i].ghostShown) << i;
        worst = std::max({worst, std::fabs(second[i].ghost.x - first[i].ball.x),
                          std::fabs(second[i].ghost.y - first[i].ball.y)});
        ASSERT_EQ(second[i].ropeShown, flown[i].ropeShown) << i;
        if (second[i].ropeShown) {
            EXPECT_NEAR(second[i].rope[1].x, flown[i].rope[1].x, 0.05f) << i;
            EXPECT_NEAR(second[i].rope[1].y, flown[i].rope[1].y, 0.05f) << i;
        }
    }
    EXPECT_LT(worst, kGhostStraightEnough + 2 * kGhostPrecision);
}

// A five-minute attempt, the ball quick and always on the rope, is kept in a few tens of KB.
TEST(Ghost, AFiveMinuteTrackIsKeptSmall) {
    GhostTrack track;
    int steps = 5 * 60 * 50;  // at 50 physics steps a second
    for (int i = 0; i < steps; ++i) {
        float t = float(i) * 0.02f;
        Vec2 ball{t * 14.f, 4.f * std::sin(t * 3.f)};
        track.poses.push_back({ball, {ball.x + 6.f, 12.f}, i % 97 != 0});
    }
    MemoryPrefsStore store;
    keepGhost(store, {"2031-03-04", 4000, track});
    EXPECT_LT(store.getString(kGhostDayKey).size(), 48u * 1024);
    std::optional<KeptGhost> back = readKeptGhost(store, "2031-03-04");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->score, 4000);
    ASSERT_EQ(back->track.poses.size(), track.poses.size());
    EXPECT_NEAR(back->track.poses.back().ball.x, track.poses.back().ball.x, kGhostPrecision);
    EXPECT_NEAR(back->track.poses[1234].hook.y, 12.f, kGhostPrecision);
    // An older day's best never takes the place of a later one's.
    keepGhost(store, {"2031-03-03", 9000, track});
    EXPECT_TRUE(readKeptGhost(store, "2031-03-04"));
}

// A kept value that cannot be read is no ghost: the day's corridor plays without one.
TEST(Ghost, ADamagedKeptTrackGivesNoGhost) {
    GhostTrack track;
    for (int i = 0; i < 40; ++i)
        track.poses.push_back({{float(i), 1}, {float(i) + 2, 9}, i > 10});
    std::string bytes = encodeGhostTrack(track);
    std::string good = "2031-03-04 120 " + toBase64(bytes);
    std::string longer = bytes + '\x01';
    std::string format = bytes;
    format[0] = 9;
    std::string huge = std::string(1, bytes[0]) + "\xff\xff\xff\xff\x0f";
    const std::string damaged[] = {
        "",
        "2031-03-04",
        "2031-03-04 120",
        "2031-03-04 12x " + toBase64(bytes),
        "2031-03-04 120 " + toBase64(bytes).substr(1),
        "2031-03-04 120 " + toBase64(bytes.substr(0, bytes.size() - 1)),
        "2031-03-04 120 " + toBase64(longer),
        "2031-03-04 120 " + toBase64(format),
        "2031-03-04 120 " + toBase64(huge),
    };
    MemoryPrefsStore store;
    store.setString(kGhostDayKey, good);
    ASSERT_TRUE(readKeptGhost(store, "2031-03-04"));
    EXPECT_FALSE(readKeptGhost(store, "2031-03-05"));
    for (const std::string& value : damaged) {
        store.setString(kGhostDayKey, value);
        EXPECT_FALSE(readKeptGhost(store, "2031-03-04")) << value;
    }
    // Any byte of the track changed reads as some track or none, never past its bytes.
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] = char(changed[i] ^ 0x5a);
        GhostTrack out;
        if (decodeGhostTrack(changed, out)) {
            EXPECT_LE(out.poses.size(), 1u << 23);
        }
    }

    DayLaunch launch(damaged[7]);
    launch.daily();
    EXPECT_FALSE(GhostBall::instance->track);
    launch.playAttempt(120);
    // The attempt takes the damaged value's place.
    EXPECT_TRUE(readKeptGhost(launch.h.prefs(), "2031-03-04"));
}

}  // namespace
}  // namespace tvk
