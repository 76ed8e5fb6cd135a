// The whole game scene on the headless harness: the menu, a run, the rings' sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "player/hook.h"
#include "player/player_controller.h"
#include "player/player_empower.h"
#include "scene/game_scene.h"
#include "scene/layout.h"
#include "support/harness.h"
#include "ui/game_over_gui.h"
#include "ui/main_menu_gui.h"
#include "world/circles_spawner.h"
#include "world/ring_score.h"
#include "world/tile_trail.h"
#include "world/world_tile_base.h"
#include "world/world_tile_spawner.h"

namespace tvk {
namespace {

class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A player who has seen the tutorial: Play starts the run at once.
        h.prefs().setInt("TUTORIALSHOWN", 1);
        h.load(kGameSceneName, buildGameScene);
    }

    void pressPlay(const char* screen) {
        GameObject* play = h.find(screen)->findChild("PlayButton");
        ASSERT_NE(play, nullptr);
        play->getComponent<Button>()->click();
    }
    GameObject& ball() { return PlayerController::instance->gameObject(); }

    testing::Harness h;
};

TEST_F(GameSceneTest, MenuShowsAndTheBallWaitsUntilTheFirstTouch) {
    h.step(2);
    EXPECT_TRUE(h.find("MainMenuGUI")->activeInHierarchy());
    for (const char* screen : {"InGameGUI", "GameOverGUI"}) {
        EXPECT_FALSE(h.find(screen)->activeInHierarchy()) << screen;
    }
    Vec3 start = ball().position();
    h.step(180);
    EXPECT_EQ(ball().position(), start);

    pressPlay("MainMenuGUI");
    EXPECT_EQ(TavrikGameManager::instance->gameState, TavrikGameManager::GameState::game);
    h.step(60);
    EXPECT_EQ(ball().position(), start) << "no touch yet, the ball stays";

    // A touch: the hook flies, catches the ceiling, and the ball swings.
    h.pointer().press();
    ASSERT_TRUE(h.stepUntil([&] { return PlayerController::instance->hooked; }, 60));
    h.step(30);
    EXPECT_NE(ball().position(), start);
}

TEST_F(GameSceneTest, ABallLeftToFallDiesAndTheGameOverScreenFollows) {
    h.step(2);
    pressPlay("MainMenuGUI");
    h.pointer().press();
    h.step(2);
    h.pointer().release();
    ASSERT_TRUE(h.stepUntil([] { return GameEventsCollection::instance->isDead(); }, 600));
    int expected = int(ball().position().x / 6.f);
    EXPECT_EQ(ScoreHandler::instance->score, expected);
    EXPECT_FALSE(h.find("GameOverGUI")->activeInHierarchy());
    double diedAt = h.engine().time().time;
    ASSERT_TRUE(h.stepUntil([&] { return h.find("GameOverGUI")->activeInHierarchy(); }, 200));
    EXPECT_NEAR(h.engine().time().time - diedAt, 1.0, 0.03);

    // Play again: the next run in a fresh world, at once, the ball waiting for its first touch.
    pressPlay("GameOverGUI");
    h.step(2);
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 2);  // counted as the second run starts
    for (const char* screen : {"MainMenuGUI", "GameOverGUI"})
        EXPECT_FALSE(h.find(screen)->activeInHierarchy()) << screen;
    EXPECT_TRUE(h.find("InGameGUI")->activeInHierarchy());
    EXPECT_FALSE(GameEventsCollection::instance->isDead());
    Vec3 start = ball().position();
    h.step(120);
    EXPECT_EQ(ball().position(), start);
    EXPECT_FALSE(PlayerController::instance->gameStart);
    h.pointer().press();
    h.step(2);
    EXPECT_TRUE(PlayerController::instance->gameStart);

    // Home, from the next game over: the main menu, with no run started.
    h.pointer().release();
    ASSERT_TRUE(h.stepUntil([&] { return h.find("GameOverGUI")->activeInHierarchy(); }, 900));
    h.find("GameOverGUI")->findChild("HomeButton")->getComponent<Button>()->click();
    h.step(2);
    EXPECT_TRUE(h.find("MainMenuGUI")->activeInHierarchy());
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 2);
}

// A new profile: the tutorial opens over the first run with the ball waiting; got it, the
// hint shows until the first touch starts the ball.
TEST_F(GameSceneTest, ANewProfilesFirstRunOpensWithTheTutorialAndTheHint) {
    h.prefs().deleteKey("TUTORIALSHOWN");
    h.step(2);
    pressPlay("MainMenuGUI");
    h.step();
    GameObject* tutorial = h.find("TutorialGUI");
    ASSERT_TRUE(tutorial->activeInHierarchy());
    EXPECT_EQ(h.engine().time().timeScale, 0.f);
    EXPECT_FALSE(h.find("HintText")->activeInHierarchy()) << "the tutorial says it";
    EXPECT_EQ(h.find("ScoreText")->getComponent<TextLabel>()->text, "0.0");
    tutorial->findChild("CloseButton")->getComponent<Button>()->click();
    h.step(30);
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    EXPECT_TRUE(h.find("HintText")->activeInHierarchy());
    EXPECT_FALSE(PlayerController::instance->gameStart);
    h.pointer().press();
    h.step(2);
    EXPECT_TRUE(PlayerController::instance->gameStart);
    EXPECT_FALSE(h.find("HintText")->activeInHierarchy());
}

// Paused in flight, the ball stays where it was through the count after RESUME, and a
// finger put back on during the count fires the hook in the first step the clock runs.
TEST_F(GameSceneTest, AfterResumeAFingerPutBackDuringTheCountCatchesTheBall) {
    h.step(2);
    pressPlay("MainMenuGUI");
    h.pointer().press();
    ASSERT_TRUE(h.stepUntil([] { return PlayerController::instance->hooked; }, 60));
    h.step(40);
    h.pointer().release();
    h.step(3);
    ASSERT_FALSE(PlayerController::instance->hooked);
    GameObject* inGame = h.find("InGameGUI");
    inGame->findChild("PauseButton")->getComponent<Button>()->click();
    h.step(30);
    Vec3 paused = ball().position();
    h.find("PauseGUI")->findChild("CloseButton")->getComponent<Button>()->click();
    h.step(60);
    h.pointer().press();
    h.step(60);
    EXPECT_EQ(ball().position(), paused) << "the clock stands through the count";
    EXPECT_TRUE(h.find("CountdownText")->activeInHierarchy());
    uint64_t steps = h.engine().time().physicsSteps;
    ASSERT_TRUE(h.stepUntil([&] { return h.engine().time().physicsSteps > steps; }, 120));
    EXPECT_FLOAT_EQ(h.engine().time().timeScale, 1.1f);
    EXPECT_GT(Hook::current->gameObject().position().y, ball().position().y) << "firing";
    EXPECT_FALSE(GameEventsCollection::instance->isDead());
}

// The first swing of a run, let go anywhere on it: the ball flies on in the corridor or dies
// there, never falls for ever behind the start or through the floor.
TEST_F(GameSceneTest, EveryFirstHoldEndsInADeathOrARunThatGoesOn) {
    constexpr int kFramesOf30GameSeconds = int(30 / 1.1 * 60);
    for (int quarters = 2; quarters <= 28; ++quarters) {
        float seconds = 0.25f * float(quarters);
        SCOPED_TRACE(::testing::Message() << "held " << seconds << " s");
        h.load(kGameSceneName, buildGameScene);
        h.step(2);
        pressPlay("MainMenuGUI");
        h.step();
        h.pointer().press();
        h.step(int(seconds * 60));
        h.pointer().release();
        ASSERT_TRUE(h.stepUntil([] { return GameEventsCollection::instance->isDead(); },
                                kFramesOf30GameSeconds))
            << "at " << ball().position().x << ", " << ball().position().y;
        EXPECT_TRUE(h.find("Explosion")->activeInHierarchy());
        // Out of the corridor or on its floor, the ball is where the world still is.
        EXPECT_GE(ball().position().x, -3.f);
        EXPECT_GE(ball().position().y, -40.f);
    }
}

// Far back in a run the strip's pillars have moved to the front; what stands behind the
// ball is the trail, which the ball cannot touch. It dies where it meets the trail's floor,
// and at once behind the trail.
TEST_F(GameSceneTest, ABallFlyingBackPastTheStripDiesAtTheTrailsFloorOrAtOnceBehindIt) {
    h.step(2);
    pressPlay("MainMenuGUI");
    h.pointer().press();
    h.step();
    h.pointer().release();
    Rigidbody& body = *PlayerController::instance->body();
    auto columnAt = [](float x) -> const WorldTileBase& {
        const auto& tiles = WorldTileSpawner::instance->tilesList;
        float first = tiles.front()->gameObject().position().x;
        return *tiles[size_t(std::lround((x - first) / 4))];
    };
    auto middleOf = [](const WorldTileBase& column) {
        return (column.top->position().y - 45 + column.bottom->position().y + 45) / 2;
    };
    // Carried far ahead, held still while the strip catches up.
    body.setKinematic(true);
    ball().setPosition({300, middleOf(columnAt(300)), 0});
    h.step(120);
    ASSERT_FALSE(GameEventsCollection::instance->isDead());
    float stripBack = WorldTileSpawner::instance->tilesList.front()->gameObject().position().x;
    ASSERT_GT(stripBack, 250.f);
    const auto& trail = h.find("WorldTileSpawner")->getComponent<TileTrail>()->tiles();
    ASSERT_FALSE(trail.empty());

    // Into the trail, with the gap still around it: it falls until it meets the floor.
    const WorldTileBase& column = *trail[trail.size() - 4];
    float x = column.gameObject().position().x;
    float floor = column.bottom->position().y + 45;
    ball().setPosition({x, middleOf(column), 0});
    body.setKinematic(false);
    body.setVelocity({0, 0, 0});
    h.step();
    EXPECT_FALSE(GameEventsCollection::instance->isDead());
    ASSERT_TRUE(h.stepUntil([] { return GameEventsCollection::instance->isDead(); }, 120));
    EXPECT_NEAR(ball().position().y - 0.5f, floor, 1.f);
    EXPECT_TRUE(h.find("Explosion")->activeInHierarchy());

    // Behind the trail too: nothing stands there, and the ball dies in the next step.
    h.load(kGameSceneName, buildGameScene);
    h.step(2);
    pressPlay("MainMenuGUI");
    h.pointer().press();
    h.step();
    PlayerController::instance->body()->setKinematic(true);
    ball().setPosition({300, middleOf(columnAt(300)), 0});
    h.step(120);
    ASSERT_FALSE(GameEventsCollection::instance->isDead());
    ball().setPosition({150, 0, 0});
    h.stepPhysics();
    h.step();
    EXPECT_TRUE(GameEventsCollection::instance->isDead());
}

// Rings ahead of the ball stay through any wait on the menu; those the ball has left behind
// go, judged or not.
TEST_F(GameSceneTest, RingsAheadStayOnALongMenuAndThoseLeftBehindGo) {
    h.step(2);
    std::vector<Ref<GameObject>> rings;
    for (GameObject* o : h.engine().objects()) {
        if (o && o->alive() && !o->isTemplate() && o->getComponent<RingScore>()) rings.push_back(o);
    }
    ASSERT_EQ(rings.size(), 3u);
    h.frameClock().setStep(0.25);  // long frames: three minutes of menu in few of them
    h.step(int(180 / (0.25 * 1.1)));
    h.frameClock().setStep(1.0 / 60);
    for (const Ref<GameObject>& ring : rings)
        EXPECT_TRUE(ring);

    // Carried high above the first ring: never judged, gone once 15 units behind.
    GameObject& first = *rings[0];
    float x = first.position().x;
    ball().setPosition({x + 14, 20, 0});
    h.step(2);
    EXPECT_TRUE(rings[0]);
    ball().setPosition({x + 15.5f, 20, 0});
    h.step(2);
    EXPECT_FALSE(rings[0]);
    EXPECT_TRUE(rings[1]);
    EXPECT_TRUE(rings[2]);
}

// The rings' judgements as they happen.
class RingTrace final : public Trace {
  public:
    void emit(std::string_view ev, nlohmann::json fields) override {
        if (ev == "ring") passes.push_back({fields["result"], fields["distance"]});
    }
    struct Pass {
        std::string result;
        float distance;
    };
    std::vector<Pass> passes;
};

// A ball carried through rings at a game speed, on a level or a slanted path that meets each
// ring's plane `offset` off its centre. Each ring is met at another point of the physics
// step, so the crossing falls anywhere between two steps.
struct Carry {
    float offset;
    float slope;         // height gained per unit forward
    const char* result;  // nullptr: outside the ring, never judged
};
void PrintTo(const Carry& c, std::ostream* os) {
    *os << "offset " << c.offset << " slope " << c.slope << " " << (c.result ? c.result : "none");
}

class RingCrossingTest : public GameSceneTest,
                         public ::testing::WithParamInterface<std::tuple<float, Carry>> {};

TEST_P(RingCrossingTest, EveryCrossingIsJudgedOnceByWhereThePathMeetsThePlane) {
    const auto [speed, carry] = GetParam();
    RingTrace trace;
    h.engine().setTrace(&trace);
    h.step(2);
    // Four more rings between the first batch's three, all plain at this run distance.
    for (float x : {40.f, 120.f, 200.f, 280.f})
        CirclesSpawner::instance->SpawnCircle({x, -60, 0});
    h.step();
    std::vector<RingScore*> rings;
    for (GameObject* o : h.engine().objects()) {
        if (o && o->alive() && !o->isTemplate())
            if (auto* r = o->getComponent<RingScore>()) rings.push_back(r);
    }
    std::sort(rings.begin(), rings.end(), [](RingScore* a, RingScore* b) {
        return a->gameObject().position().x < b->gameObject().position().x;
    });
    ASSERT_EQ(rings.size(), 7u);

    const float dx = speed * h.engine().time().fixedDelta;
    for (size_t k = 0; k < rings.size(); ++k) {
        Vec3 centre = rings[k]->internalRing->position();
        float start = centre.x - 3 - dx * float(k) / float(rings.size());
        for (float x = start; x <= centre.x + 3; x += dx) {
            ball().setPosition({x, centre.y + carry.offset + carry.slope * (x - centre.x), 0});
            h.stepPhysics();
        }
        EXPECT_EQ(rings[k]->destroyed, carry.result != nullptr) << k;
    }
    h.engine().setTrace(nullptr);

    if (!carry.result) {
        EXPECT_TRUE(trace.passes.empty());
        return;
    }
    ASSERT_EQ(trace.passes.size(), rings.size());
    for (const RingTrace::Pass& pass : trace.passes) {
        EXPECT_EQ(pass.result, carry.result);
        EXPECT_NEAR(pass.distance, std::abs(carry.offset), 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SpeedsAndOffsets, RingCrossingTest,
    ::testing::Combine(::testing::Values(5.f, 13.f, 22.f, 30.f, 45.f, 60.f),
                       ::testing::Values(Carry{0, 0, "smash"}, Carry{0.5f, -1, "smash"},
                                         Carry{-0.65f, 0.5f, "smash"}, Carry{1.2f, 0, "outer"},
                                         Carry{-1.8f, 1, "outer"}, Carry{0.75f, -1, "outer"},
                                         Carry{2.4f, 0, "miss"}, Carry{3.2f, 0, nullptr})));

}  // namespace
}  // namespace tvk
