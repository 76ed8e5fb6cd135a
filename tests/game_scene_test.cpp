// The whole game scene on the headless harness: the menu, a run, the rings' sizes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_events_collection.h"
#include "game/score_handler.h"
#include "game/tavrik_game_manager.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/widgets.h"
#include "player/player_controller.h"
#include "player/player_empower.h"
#include "scene/game_scene.h"
#include "scene/layout.h"
#include "support/harness.h"
#include "ui/game_over_gui.h"
#include "ui/main_menu_gui.h"
#include "world/ring_score.h"

namespace tvk {
namespace {

class GameSceneTest : public ::testing::Test {
  protected:
    void SetUp() override { h.load(kGameSceneName, buildGameScene); }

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

    pressPlay("GameOverGUI");
    h.step(2);
    EXPECT_TRUE(h.find("MainMenuGUI")->activeInHierarchy());
    EXPECT_EQ(h.prefs().getInt("NUMBEROFGAMES"), 1);
}

// The ball is carried through the first ring at a height off its centre; the ring's trigger
// must tell a smash, an outer pass and a miss apart with the scene's sizes.
struct RingPass {
    float offset;
    int specialPoints;
    int empower;
};

class RingPassTest : public GameSceneTest, public ::testing::WithParamInterface<RingPass> {};

TEST_P(RingPassTest, CarryingTheBallThroughTheFirstRing) {
    h.step(2);
    RingScore* ring = h.findComponent<RingScore>();
    ASSERT_NE(ring, nullptr);
    Vec3 centre = ring->internalRing->position();
    int before = ScoreHandler::instance->specialPoints;
    Rigidbody* body = PlayerController::instance->body();
    ASSERT_TRUE(body->isKinematic());
    for (float x = centre.x - 3; x <= centre.x + 3; x += 0.25f) {
        ball().setPosition({x, centre.y + GetParam().offset, 0});
        h.stepPhysics();
    }
    EXPECT_TRUE(ring->destroyed);
    EXPECT_EQ(ScoreHandler::instance->specialPoints - before, GetParam().specialPoints);
    EXPECT_EQ(PlayerEmpower::instance->value(), GetParam().empower);
}

INSTANTIATE_TEST_SUITE_P(Offsets, RingPassTest,
                         ::testing::Values(RingPass{0.0f, 2, 1}, RingPass{-0.5f, 2, 1},
                                           RingPass{1.2f, 1, 0}, RingPass{-1.8f, 1, 0},
                                           RingPass{2.4f, 0, 0}));

}  // namespace
}  // namespace tvk
