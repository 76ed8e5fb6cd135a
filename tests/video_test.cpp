// Rewarded videos: the front, the simulated client and the game-over screen's coin button.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/score_handler.h"
#include "platform/engine/engine.h"
#include "platform/ui/widgets.h"
#include "services/video_reward_ads.h"
#include "support/event_trace.h"
#include "support/harness.h"
#include "ui/game_over_gui.h"

namespace tvk {
namespace {

using testing::EventTrace;

// A client that answers each showing twice, the second time after the first.
struct TwiceVideo : VideoClient {
    // Callbacks are stored and not run, so show() returns without an answer and the test decides
    // when, and how often, each one is called.
    std::vector<std::function<void(VideoOutcome)>> pending;
    bool isReady(std::string_view) override { return true; }
    void show(std::string_view, std::function<void(VideoOutcome)> done) override {
        pending.push_back(std::move(done));
    }
};

// A score keeper, the video front and a game-over screen with its coin button, made anew
// at every load as in the game.
struct VideoScene {
    Ref<ScoreHandler> score;
    Ref<VideoRewardAds> video;
    Ref<GameOverGUI> over;

    // Reassigns all three refs on every run, so after a reload the same scene object leads to the
    // newest components.
    void build(Engine& e) {
        score = e.createObject("Game")->addComponent<ScoreHandler>();
        video = e.createObject("VideoRewardAds")->addComponent<VideoRewardAds>();
        video->rewardVideoID = "rewardedVideo";
        GameObject* screen = e.createObject("GameOverGUI");
        over = screen->addComponent<GameOverGUI>();
        over->GetCoinButton = e.createObject("Coin", screen)->addComponent<Button>();
    }
};

class VideoTest : public ::testing::Test {
  protected:
    void SetUp() override { h.engine().setTrace(&trace); }
    // Members are destroyed in reverse order, so trace goes before h; detaching it here keeps the
    // engine from holding a pointer to a dead trace.
    void TearDown() override { h.engine().setTrace(nullptr); }
    // Tests that change the video config or provide their own client do so before calling this, so
    // that the scene is built against those settings.
    void load() {
        h.load("Game", [this](Engine& e) { scene.build(e); });
        h.step();
    }

    testing::Harness h;
    EventTrace trace{"video"};
    VideoScene scene;
};

TEST_F(VideoTest, AWatchedVideoEarnsSeventyFiveToNinetyNine) {
    load();
    std::set<int> seen;
    for (int i = 0; i < 5000; ++i)
        seen.insert(scene.video->GetCoinsToRewardOnVideoWatched());
    // 75 to 99 inclusive is 99 - 75 + 1 = 25 values, so this size together with the two ends
    // leaves no room for a gap.
    EXPECT_EQ(seen.size(), 25u);
    EXPECT_EQ(*seen.begin(), 75);
    EXPECT_EQ(*seen.rbegin(), 99);
}

TEST_F(VideoTest, EachOutcomeComesOnceAfterTheVideoHasClosed) {
    struct Case {
        VideoOutcome outcome;
        const char* log;
        bool paid;
    };
    for (Case c : std::vector<Case>{
             {VideoOutcome::Failed, "The ad failed to be shown.", false},
             {VideoOutcome::Skipped, "The ad was skipped before reaching the end.", false},
             {VideoOutcome::Finished, nullptr, true}}) {
        SCOPED_TRACE(videoOutcomeName(c.outcome));
        // A harness for each outcome keeps coins, log lines and events of one case out of the
        // next.
        testing::Harness run;
        VideoScene one;
        EventTrace events{"video"};
        run.engine().setTrace(&events);
        run.video().config().outcome = c.outcome;
        run.load("Game", [&](Engine& e) { one.build(e); });
        run.step();
        // Drops what loading logged, so the check below sees only messages that follow the click.
        run.log().clear();
        one.over->OnGetCoinButtonClick();
        EXPECT_FALSE(one.over->GetCoinButton->interactable);
        EXPECT_TRUE(run.video().playing());
        EXPECT_EQ(events.events.size(), 1u);  // nothing comes inside the call
        run.step(5);
        EXPECT_FALSE(run.video().playing());
        ASSERT_EQ(events.events.size(), 2u);
        int coins = one.score->specialPoints;
        EXPECT_EQ(c.paid, coins >= 75 && coins < 100) << coins;
        // The event must report the same coins the score keeper holds, whether or not the outcome
        // pays.
        EXPECT_EQ(events.events[1],
                  (nlohmann::json{{"outcome", videoOutcomeName(c.outcome)}, {"coins", coins}}));
        // Finished has no message and its log is null, so "-" is looked up in its place and must
        // not be found.
        EXPECT_EQ(run.log().contains(c.log ? c.log : "-"), c.log != nullptr);
        // events is declared after run and so is destroyed first; the engine must let go of it
        // before the loop body ends.
        run.engine().setTrace(nullptr);
    }
}

TEST_F(VideoTest, NoVideoReadyGivesNothingAndNoCallback) {
    h.video().config().fill = 0;
    load();
    // A long wait, so that the missing video cannot be put down to a load still under way.
    h.step(600);
    scene.over->OnGetCoinButtonClick();
    h.step(10);
    EXPECT_FALSE(scene.over->GetCoinButton->interactable);
    EXPECT_EQ(h.video().shows(), 0);
    EXPECT_EQ(scene.score->specialPoints, 0);
    // The call itself is the only event: an outcome event would mean the callback had run.
    ASSERT_EQ(trace.events.size(), 1u);
    EXPECT_EQ(trace.events[0], (nlohmann::json{{"call", "ShowRewardedAd"}, {"ready", false}}));
}

TEST_F(VideoTest, ANewVideoLoadsAfterEachShowingAndAnEmptyPlacementNeverPlays) {
    h.video().config().loadSeconds = 1;
    load();
    EXPECT_FALSE(h.video().isReady("rewardedVideo"));
    h.step(100);
    scene.over->OnGetCoinButtonClick();
    h.step(2);
    EXPECT_EQ(h.video().shows(), 1);
    // The showing used up the loaded video, and two steps are too few for the next to arrive.
    EXPECT_FALSE(h.video().isReady("rewardedVideo"));
    h.step(100);
    EXPECT_TRUE(h.video().isReady("rewardedVideo"));

    // A video is ready at this point, so only the changed placement can keep the count of shows at
    // 1.
    scene.video->rewardVideoID = "";
    scene.video->ShowRewardedAd([](ShowResult) { FAIL() << "no video, no answer"; });
    h.step(2);
    EXPECT_EQ(h.video().shows(), 1);
}

TEST_F(VideoTest, AClientThatAnswersTwiceOrAfterAReloadPaysOnce) {
    TwiceVideo twice;
    h.engine().services().provide<VideoClient>(&twice);
    load();
    scene.over->OnGetCoinButtonClick();
    // The answer is still pending here, so it arrives after the scene that asked for it has been
    // replaced.
    h.engine().reloadScene();
    h.step();
    ASSERT_EQ(twice.pending.size(), 1u);
    // Two draws are queued so that a second payment would show: paying both would give 90 + 91 =
    // 181, not 90.
    h.random().pushInt(90);
    h.random().pushInt(91);
    twice.pending[0](VideoOutcome::Finished);
    twice.pending[0](VideoOutcome::Finished);
    // Paid once, into the score keeper of the scene load that is current now.
    EXPECT_EQ(scene.score->specialPoints, 90);
    EXPECT_EQ(h.prefs().getInt("SPECIALPOINTS"), 90);
    // The services hold a plain pointer to twice, which dies when this body ends, before TearDown
    // runs.
    h.engine().services().provide<VideoClient>(nullptr);
}

TEST_F(VideoTest, DrawnOutcomesCoverEveryPath) {
    // With no fixed outcome, the client picks one for each showing.
    h.video().config().outcome.reset();
    load();
    std::set<std::string> outcomes;
    for (int i = 0; i < 60; ++i) {
        scene.video->ShowRewardedAd([&](ShowResult r) { outcomes.insert(videoOutcomeName(r)); });
        // Lets each video close and answer before the next is asked for.
        h.step(3);
    }
    EXPECT_EQ(outcomes, (std::set<std::string>{"failed", "skipped", "finished"}));
}

}  // namespace
}  // namespace tvk
